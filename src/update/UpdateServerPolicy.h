#pragma once

#include <wx/string.h>

// Whether the update server's address may be used, and over what. The
// version description is signed, but plain http lets anyone on the way see
// what is fetched, hold back an update or answer slowly; it is taken only
// from a server on this machine (a local mirror, the tests) or when the
// settings allow it, and then with a warning.
struct UpdateServerPolicy {
    enum class Verdict {
        Https,
        PlainHttpAllowed,
        PlainHttpRefused,
    };
    Verdict verdict = Verdict::PlainHttpRefused;
    // For the log when plain http is used; for the user when it is refused.
    wxString text;
};

// `server` is the base address from the settings; `allowPlainHttp` the
// settings' explicit permission. An address of another scheme is left to the
// download, which refuses it.
UpdateServerPolicy ChooseServerPolicy(const wxString& server, bool allowPlainHttp);

// Whether the host of an http or https address is this machine: "localhost",
// an IPv4 address in 127.0.0.0/8 or the IPv6 address ::1.
bool IsLoopbackAddress(const wxString& url);

// Whether a setting's text says yes ("1", "true", "yes", "on", in any case).
bool IsYesText(const wxString& text);
