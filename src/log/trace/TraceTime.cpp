/*
 * Writes trace times as fixed-width UTC text and checks typed ones against the same form. Because
 * the fields have fixed widths and the largest unit comes first, comparing the texts orders the
 * times. NormalizeTraceTime walks kFields from the year on, with ReadNumber reading each field's
 * digits, and accepts a text that ends after any field from the day onwards.
 */
#include "TraceTime.h"

#include <cstdio>
#include <ctime>

std::string TraceTimeText(std::chrono::system_clock::time_point when)
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(when.time_since_epoch());
    const std::time_t seconds =
        static_cast<std::time_t>(duration_cast<std::chrono::seconds>(sinceEpoch).count());
    const int millis = static_cast<int>(sinceEpoch.count() % 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[80];
    // Before 1970 the remainder can be negative; zero keeps a minus sign out of the three digits.
    std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  millis < 0 ? 0 : millis);
    return text;
}

std::string TraceTimeNow()
{
    return TraceTimeText(std::chrono::system_clock::now());
}

namespace {

// One field of the form: its separator before it, its digit count and range.
struct TimeField {
    char separator;
    size_t digits;
    int lowest;
    int highest;
};

constexpr TimeField kFields[] = {
    {'\0', 4, 0, 9999}, // year
    {'-', 2, 1, 12},    // month
    {'-', 2, 1, 31},    // day
    {'T', 2, 0, 23},    // hour
    {':', 2, 0, 59},    // minute
    {':', 2, 0, 60},    // second (a leap second is a second)
    {'.', 3, 0, 999},   // millisecond
};

bool ReadNumber(const std::string& text, size_t at, size_t digits, int& value)
{
    // Also catches a separator at the very end of the text, where no digits follow.
    if (at + digits > text.size()) {
        return false;
    }
    value = 0;
    for (size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

bool NormalizeTraceTime(const std::string& typed, std::string& normalized, std::string& error)
{
    std::string text = typed;
    // Z sorts after the dot, so a kept one would put "05:07:12Z" behind a record at
    // "05:07:12.345Z".
    if (!text.empty() && (text.back() == 'Z' || text.back() == 'z')) {
        text.pop_back();
    }
    std::string result;
    size_t at = 0;
    size_t fieldCount = 0;
    // "2026-12-18 05:07" moves at to 4, 7, 10, 13 and 16: five fields, with the space stored as T.
    for (const TimeField& field : kFields) {
        if (at == text.size()) {
            break;
        }
        // A separator must be followed by its whole field.
        size_t next = at;
        if (field.separator != '\0') {
            const bool dateTimeSpace = field.separator == 'T' && text[at] == ' ';
            if (text[at] != field.separator && !dateTimeSpace) {
                break;
            }
            ++next;
        }
        int value = 0;
        if (!ReadNumber(text, next, field.digits, value) || value < field.lowest ||
            value > field.highest) {
            break;
        }
        if (field.separator != '\0') {
            result.push_back(field.separator);
        }
        result.append(text, next, field.digits);
        at = next + field.digits;
        ++fieldCount;
    }
    // "2026-12" ends after two fields and is refused; "2026-12-18T5" leaves at on the T, short of
    // the end.
    if (fieldCount < 3 || at != text.size()) {
        error = "Not a time: \"" + typed +
                "\" (give UTC as YYYY-MM-DD, optionally with THH:MM, :SS and .mmm).";
        return false;
    }
    normalized = result;
    return true;
}
