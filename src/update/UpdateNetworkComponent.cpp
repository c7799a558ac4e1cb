// The update network component itself (velk_update_net.so): the downloads
// with libcurl and the publisher's checks with OpenSSL, reached through the
// one function it exports.

#include "UpdateNetwork.h"

namespace {

class UpdateNetwork final : public IUpdateNetwork {
public:
    DownloadResult DownloadToFile(const std::string& url, const DownloadOptions& options,
                                  const wxString& path) const override
    {
        return ::DownloadToFile(url, options, path);
    }

    SignatureCheck VerifySignature(const wxString& publicKeyHex, const std::string& message,
                                   const std::string& signature) const override
    {
        return VerifyPublisherSignature(publicKeyHex, message, signature);
    }

    bool Sha256OfFile(const wxString& path, std::string& hexDigest) const override
    {
        return ::Sha256OfFile(path, hexDigest);
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) const IUpdateNetwork* VelkUpdateNetworkV1()
{
    static const UpdateNetwork network;
    return &network;
}
