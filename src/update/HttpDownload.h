#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <string>

// One download over https with libcurl, or over plain http too where the
// caller allows it. Redirects are followed only to the same schemes; the
// peer is always verified; caches are asked not to answer; an error status
// (404, 500) is a failure and its body is never kept.
//
// The downloads live in the update network component (UpdateNetwork.h), so
// the program loads libcurl only when it checks for updates; the words about
// a failure are the program's own.

enum class DownloadStatus {
    Done,
    // The server answered with an error status (HttpCode holds it).
    HttpError,
    // Nothing answered: refused connection, unknown host.
    Unreachable,
    TimedOut,
    // The body is larger than the limit.
    TooLarge,
    // The address or a redirect names a scheme not allowed (other than
    // https, or http where plain http is allowed).
    SchemeRefused,
    // The server's certificate could not be verified.
    NotTrusted,
    Cancelled,
    // The local file could not be written.
    WriteFailed,
    Failed,
};

struct DownloadResult {
    DownloadStatus status = DownloadStatus::Failed;
    long httpCode = 0;
    // libcurl's own words, for the log.
    std::string detail;
    // Whether plain http was allowed, for the words about a refused scheme.
    bool plainHttpAllowed = false;

    bool Ok() const { return status == DownloadStatus::Done; }
};

struct DownloadOptions {
    // Largest body accepted.
    std::uint64_t maxBytes = 1024 * 1024;
    // Whole transfer, connection included.
    long timeoutMs = 30000;
    // Certificate authorities for https; empty: the system's.
    wxString caBundle;
    // Plain http for the address and its redirects; the caller decides when
    // that is acceptable and says so.
    bool allowPlainHttp = false;
    // Called during the transfer with the bytes so far and the expected total
    // (0 when unknown); answering false cancels.
    std::function<bool(std::uint64_t done, std::uint64_t total)> progress;
};

// Downloads into memory.
DownloadResult DownloadToMemory(const std::string& url, const DownloadOptions& options,
                                std::string& body);

// Downloads into a file: written under a temporary name beside it and
// renamed on success, so a failed transfer never leaves a partial file.
DownloadResult DownloadToFile(const std::string& url, const DownloadOptions& options,
                              const wxString& path);

// Words for the user about a failed download.
wxString DescribeDownloadFailure(const DownloadResult& result);
