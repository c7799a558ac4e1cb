#pragma once

#include "HttpDownload.h"
#include "PublisherSignature.h"

#include <wx/string.h>

#include <string>

// What the update check needs from libcurl and OpenSSL, behind one small
// interface. Both libraries and their own dependencies (TLS, ssh, LDAP,
// Kerberos...) are many shared libraries that every start of the program
// would load and relocate; the check is rare, so they live in a component of
// their own, velk_update_net.so beside the programs, loaded on the first
// check.
class IUpdateNetwork {
public:
    virtual DownloadResult DownloadToFile(const std::string& url, const DownloadOptions& options,
                                          const wxString& path) const = 0;
    virtual SignatureCheck VerifySignature(const wxString& publicKeyHex, const std::string& message,
                                           const std::string& signature) const = 0;
    // The SHA-256 of a file as 64 lower-case hexadecimal digits; false when
    // the file cannot be read.
    virtual bool Sha256OfFile(const wxString& path, std::string& hexDigest) const = 0;

protected:
    ~IUpdateNetwork() = default;
};

// The component's file name, and the one function it exports. The function's
// name carries the interface's version: a component left over from another
// build of the program fails to load instead of being called wrongly.
constexpr const char* kUpdateNetworkLibrary = "velk_update_net.so";
constexpr const char* kUpdateNetworkEntry = "VelkUpdateNetworkV1";
extern "C" {
using UpdateNetworkEntry = const IUpdateNetwork* (*)();
}

struct UpdateNetworkLoad {
    // Null when the component cannot be loaded; `problem` then says why.
    const IUpdateNetwork* network = nullptr;
    wxString problem;
};

// Loads the component from `folder` (ending in "/"); loading it again gives
// the same component. It is never unloaded. Safe from any thread.
UpdateNetworkLoad LoadUpdateNetwork(const wxString& folder);

// Where the component is installed: beside the running executable (ending
// in "/").
wxString UpdateNetworkFolder();
