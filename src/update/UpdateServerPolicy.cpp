/*
 * Judges a server address by its text alone, with no name lookup: ChooseServerPolicy looks at the
 * scheme and, for plain http, asks IsLoopbackAddress, which takes the host from HostOf and parses
 * it as a numeric address. A name other than "localhost" therefore never counts as this machine,
 * whatever it resolves to. No state is kept between calls.
 */
#include "UpdateServerPolicy.h"

#include <arpa/inet.h>

#include <cstring>

namespace {

constexpr char kHttp[] = "http://";
constexpr char kHttps[] = "https://";

// The host part of an address: after the scheme, before the path, without
// the user part and the port; an IPv6 address without its brackets.
wxString HostOf(const wxString& url)
{
    const int schemeEnd = url.Find("://");
    if (schemeEnd == wxNOT_FOUND)
        return wxString();
    wxString authority = url.Mid(static_cast<size_t>(schemeEnd) + 3);
    // Cut before the search for "@": in "mirror/x@localhost" the "@" belongs to the path and the
    // host is "mirror".
    const size_t end = authority.find_first_of("/?#");
    if (end != wxString::npos)
        authority.Truncate(end);
    // Searches from the end, so "localhost@mirror" gives "mirror" and a user part cannot pass for
    // the host.
    const int at = authority.Find('@', true);
    if (at != wxNOT_FOUND)
        authority = authority.Mid(static_cast<size_t>(at) + 1);
    // Must come before the cut at a colon: "[::1]:8080" gives "::1", where the first colon would
    // leave only "[".
    if (authority.StartsWith("[")) {
        const int close = authority.Find(']');
        return close == wxNOT_FOUND ? wxString() : authority.Mid(1, static_cast<size_t>(close) - 1);
    }
    const int colon = authority.Find(':');
    return colon == wxNOT_FOUND ? authority : authority.Left(static_cast<size_t>(colon));
}

} // namespace

bool IsLoopbackAddress(const wxString& url)
{
    const wxString host = HostOf(url);
    if (host.CmpNoCase("localhost") == 0)
        return true;
    const std::string text(host.utf8_str());
    // Sized for IPv6; an IPv4 address fills just the first four bytes, in network order, so 127 is
    // at index 0.
    unsigned char address[16] = {};
    // inet_pton takes only a whole dotted quad: "127.0.0.1.example" is a name.
    if (inet_pton(AF_INET, text.c_str(), address) == 1)
        return address[0] == 127;
    static const unsigned char kIpv6Loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return inet_pton(AF_INET6, text.c_str(), address) == 1 &&
           std::memcmp(address, kIpv6Loopback, sizeof address) == 0;
}

bool IsYesText(const wxString& text)
{
    wxString value = text;
    value.Trim(true).Trim(false);
    return value == "1" || value.CmpNoCase("true") == 0 || value.CmpNoCase("yes") == 0 ||
           value.CmpNoCase("on") == 0;
}

UpdateServerPolicy ChooseServerPolicy(const wxString& server, bool allowPlainHttp)
{
    UpdateServerPolicy policy;
    if (!server.Lower().StartsWith(kHttp)) {
        // https, or a scheme the download refuses with its own words.
        policy.verdict = UpdateServerPolicy::Verdict::Https;
        return policy;
    }
    if (IsLoopbackAddress(server) || allowPlainHttp) {
        policy.verdict = UpdateServerPolicy::Verdict::PlainHttpAllowed;
        policy.text = "The update server " + server +
                      " is reached over plain http, without encryption" +
                      (allowPlainHttp && !IsLoopbackAddress(server)
                           ? wxString(": the settings allow it (AllowPlainHttp).")
                           : wxString(": it is on this machine."));
        return policy;
    }
    policy.verdict = UpdateServerPolicy::Verdict::PlainHttpRefused;
    policy.text = "The update server " + server +
                  " uses plain http, which is refused for a server on another machine: use an " +
                  kHttps +
                  " address, or allow plain http with AllowPlainHttp=1 in the [Update] "
                  "section of the settings.";
    return policy;
}
