#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

// The text of one data byte, "3F". Images hold one of these per byte, so the
// text lives inline: a heap string per byte would cost more than twice the
// memory the whole line is allowed. Image bytes are two digits; option values
// keep their prefix ("0x1F"), so a text may hold up to seven characters.
class ByteText {
public:
    static constexpr size_t kCapacity = 7;

    ByteText() noexcept = default;
    // Implicit, so a list of byte texts can be written as {"3F", "00"}.
    ByteText(const char* text) noexcept;
    explicit ByteText(std::string_view text) noexcept;

    // The "%02X" text of a byte value.
    static ByteText FromByte(uint8_t value) noexcept
    {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        ByteText result;
        result.m_text[0] = kDigits[value >> 4];
        result.m_text[1] = kDigits[value & 0x0F];
        return result;
    }

    // Whether a text is short enough to be held.
    static bool Fits(std::string_view text) noexcept { return text.size() <= kCapacity; }

    const char* c_str() const noexcept { return m_text; }
    size_t size() const noexcept { return std::char_traits<char>::length(m_text); }
    bool empty() const noexcept { return m_text[0] == '\0'; }
    std::string_view view() const noexcept { return std::string_view(m_text, size()); }
    std::string str() const { return std::string(view()); }

    friend bool operator==(const ByteText& a, const ByteText& b) noexcept
    {
        return std::memcmp(a.m_text, b.m_text, sizeof a.m_text) == 0;
    }
    friend bool operator!=(const ByteText& a, const ByteText& b) noexcept { return !(a == b); }

private:
    // The characters and the terminator; unused places stay zero so that
    // equality can compare the whole array.
    char m_text[kCapacity + 1] = {};
};

std::ostream& operator<<(std::ostream& stream, const ByteText& text);
