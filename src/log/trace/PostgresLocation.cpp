/*
 * Recognises PostgreSQL addresses by their scheme and replaces passwords in them by "***".
 * Redaction takes two passes, first over the part before the host, then over the parameters after
 * '?'. Text that does not begin with one of the two schemes comes back unchanged.
 */
#include "PostgresLocation.h"

#include <cctype>

namespace {

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// `word` must be lower case, as only `text` is lowered. `at` must not lie beyond the end of
// `text`, or the subtraction would wrap round.
bool StartsWithIgnoringCase(const std::string& text, size_t at, const std::string& word)
{
    if (text.size() - at < word.size()) {
        return false;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) {
            return false;
        }
    }
    return true;
}

// "user:secret@" in the part before the host: the password is what follows the
// first ':' up to the last '@' before the path.
std::string RedactUserInfo(const std::string& location, size_t authorityStart)
{
    const size_t authorityEnd = location.find_first_of("/?", authorityStart);
    const std::string authority = location.substr(
        authorityStart,
        authorityEnd == std::string::npos ? std::string::npos : authorityEnd - authorityStart);
    // The last '@' counts, since a password may hold one itself: in "ann:p@ss@db" the colon is at
    // 3 and this '@' at 8, so the 4 characters between them are replaced.
    const size_t at = authority.rfind('@');
    if (at == std::string::npos) {
        return location;
    }
    const size_t colon = authority.find(':');
    // A colon after the '@' introduces the port, as in "ann@db:5432", and there is no password to
    // hide.
    if (colon == std::string::npos || colon > at) {
        return location;
    }
    std::string redacted = location;
    redacted.replace(authorityStart + colon + 1, at - colon - 1, "***");
    return redacted;
}

// Every "password=..." parameter, up to the next '&'.
std::string RedactPasswordParameters(std::string location)
{
    const size_t query = location.find('?');
    if (query == std::string::npos) {
        return location;
    }
    const std::string key = "password=";
    for (size_t at = query + 1; at < location.size();) {
        const size_t end = location.find('&', at);
        const size_t stop = end == std::string::npos ? location.size() : end;
        if (StartsWithIgnoringCase(location, at, key)) {
            location.replace(at + key.size(), stop - at - key.size(), "***");
        }
        // Searched afresh because the replacement may have moved the '&': hiding "secret" behind
        // "***" shifts it 3 places left, and `end` would point past it.
        const size_t next = location.find('&', at);
        if (next == std::string::npos) {
            break;
        }
        at = next + 1;
    }
    return location;
}

} // namespace

bool IsPostgresLocation(const std::string& location)
{
    return StartsWith(location, "postgresql://") || StartsWith(location, "postgres://");
}

std::string RedactPostgresLocation(const std::string& location)
{
    if (!IsPostgresLocation(location)) {
        return location;
    }
    const size_t authorityStart = location.find("://") + 3;
    return RedactPasswordParameters(RedactUserInfo(location, authorityStart));
}
