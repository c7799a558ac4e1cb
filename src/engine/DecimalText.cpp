/*
 * Collects the number in a local, so the caller's value stays unchanged when the text is refused.
 */
#include "DecimalText.h"

#include <limits>

bool ParseDecimalText(const wxString& text, uint64_t& value)
{
    if (text.empty())
        return false;
    uint64_t result = 0;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    for (wxUniChar c : text) {
        if (c < '0' || c > '9')
            return false;
        const uint64_t digit = static_cast<uint64_t>(c.GetValue() - '0');
        // Tested before multiplying, as the product would wrap: after 1844674407370955161 a 5
        // still fits, a 6 does not.
        if (result > (kMax - digit) / 10)
            return false;
        result = result * 10 + digit;
    }
    value = result;
    return true;
}
