/*
 * A text that is null, too long or contains a NUL is reported and leaves the object empty; for the
 * rest, the zeroed array already holds the terminator after the copied characters.
 */
#include "rows/ByteText.h"

#include <wx/debug.h>

#include <ostream>

ByteText::ByteText(const char* text) noexcept
{
    wxCHECK_RET(text != nullptr, "a byte text needs a text");
    *this = ByteText(std::string_view(text));
}

ByteText::ByteText(std::string_view text) noexcept
{
    wxCHECK_RET(Fits(text), "a byte text holds at most seven characters");
    wxCHECK_RET(text.find('\0') == std::string_view::npos, "a byte text holds no NUL character");
    std::memcpy(m_text, text.data(), text.size());
}

std::ostream& operator<<(std::ostream& stream, const ByteText& text)
{
    return stream << '"' << text.view() << '"';
}
