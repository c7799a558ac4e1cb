/*
 * Converts between raw bytes and hexadecimal text, and builds the key check on that conversion.
 * PublisherKeyBytes trims and decodes the text, and IsPublisherKeyText runs the same decoding and
 * drops the bytes, so the two cannot disagree.
 */
#include "PublisherKey.h"

namespace {

constexpr size_t kEd25519KeyBytes = 32;

int HexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

} // namespace

std::string ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        // Plain char may be signed, and a negative value would index outside the table. As
        // unsigned, 0xE9 splits into 14 and 9 and gives "e9".
        const auto value = static_cast<unsigned char>(byte);
        text += digits[value >> 4];
        text += digits[value & 0x0F];
    }
    return text;
}

bool FromHex(const std::string& text, std::string& bytes)
{
    if (text.size() % 2 != 0)
        return false;
    // A bad digit further on leaves the bytes decoded so far, so the output counts only on true.
    bytes.clear();
    for (size_t index = 0; index < text.size(); index += 2) {
        const int high = HexValue(text[index]);
        const int low = HexValue(text[index + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

bool PublisherKeyBytes(const wxString& publicKeyHex, std::string& key)
{
    wxString trimmed = publicKeyHex;
    trimmed.Trim(true).Trim(false);
    return FromHex(trimmed.ToStdString(), key) && key.size() == kEd25519KeyBytes;
}

bool IsPublisherKeyText(const wxString& publicKeyHex)
{
    std::string key;
    return PublisherKeyBytes(publicKeyHex, key);
}
