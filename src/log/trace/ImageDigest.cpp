#include "ImageDigest.h"

// GLib's checksum rather than OpenSSL's: the window loads GLib anyway, and
// keeping libcrypto out of the programs keeps it out of their start-up (only
// the update component needs it).
#include <glib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

struct ChecksumFree {
    void operator()(GChecksum* checksum) const { g_checksum_free(checksum); }
};

} // namespace

bool ImageDigest(const std::string& path, std::string& digest, std::string& error)
{
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "Cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::unique_ptr<GChecksum, ChecksumFree> checksum(g_checksum_new(G_CHECKSUM_SHA256));
    if (!checksum) {
        error = "Cannot start a SHA-256 digest.";
        return false;
    }
    std::vector<unsigned char> buffer(1 << 16);
    size_t count = 0;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0)
        g_checksum_update(checksum.get(), buffer.data(), static_cast<gssize>(count));
    if (std::ferror(file.get())) {
        error = "Cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    // Lower-case hexadecimal, as sha256sum prints it.
    digest = g_checksum_get_string(checksum.get());
    return true;
}
