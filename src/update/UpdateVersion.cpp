/*
 * Splits each text at its dots into 32-bit numbers, then compares the lists from the left; the
 * same parser serves as the validity test.
 */
#include "UpdateVersion.h"

#include <cstdint>
#include <vector>

namespace {

// Nine digits always fit; no version part is that long anyway.
constexpr size_t kMaxPartDigits = 9;

bool PartsOf(const wxString& text, std::vector<std::uint32_t>& parts)
{
    parts.clear();
    std::uint32_t value = 0;
    size_t digits = 0;
    for (const wxUniChar character : text) {
        const wxUniChar::value_type code = character.GetValue();
        if (code == '.') {
            if (digits == 0)
                return false;
            parts.push_back(value);
            value = 0;
            digits = 0;
            continue;
        }
        // The count rises only for a digit, leading zeros included; stopping at nine keeps `value`
        // at most 999999999, so the multiplication cannot overflow.
        if (code < '0' || code > '9' || ++digits > kMaxPartDigits)
            return false;
        value = value * 10 + static_cast<std::uint32_t>(code - '0');
    }
    // Catches an empty text and a trailing dot, as in "1.4.".
    if (digits == 0)
        return false;
    parts.push_back(value);
    return true;
}

} // namespace

std::optional<int> CompareVersions(const wxString& a, const wxString& b)
{
    std::vector<std::uint32_t> left, right;
    if (!PartsOf(a, left) || !PartsOf(b, right))
        return std::nullopt;
    const size_t count = std::max(left.size(), right.size());
    // "1.3" against "1.3.1" becomes 1.3.0 against 1.3.1 and gives -1.
    left.resize(count, 0);
    right.resize(count, 0);
    for (size_t index = 0; index < count; ++index) {
        if (left[index] != right[index])
            return left[index] < right[index] ? -1 : 1;
    }
    return 0;
}

bool IsVersionNumber(const wxString& text)
{
    std::vector<std::uint32_t> parts;
    return PartsOf(text, parts);
}
