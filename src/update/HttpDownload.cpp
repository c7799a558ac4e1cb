/*
 * Fetches one address with a blocking libcurl transfer, into a string or a file. Both public
 * functions put a sink in a Transfer and hand it to Download, which sets up the handle, runs it
 * and turns libcurl's code into a DownloadStatus. While it runs, libcurl calls WriteBody and
 * ReportProgress on that same Transfer; the flags they leave there tell StatusOf why a transfer
 * was stopped from this side. The public functions then discard whatever a failed transfer
 * delivered.
 */
#include "HttpDownload.h"

#include <curl/curl.h>
#include <wx/filefn.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace {

struct CurlFree {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Where the body goes, with the running count that enforces the size limit
// even when the server sends no length or a wrong one.
struct Transfer {
    std::uint64_t maxBytes = 0;
    std::uint64_t received = 0;
    // The size limit and a failing sink both reach StatusOf as CURLE_WRITE_ERROR; this flag tells
    // them apart.
    bool tooLarge = false;
    bool cancelled = false;
    std::function<bool(const char*, size_t)> sink;
    // Points into the caller's DownloadOptions, which must therefore outlive the transfer.
    const std::function<bool(std::uint64_t, std::uint64_t)>* progress = nullptr;
};

// Any return value other than the chunk's length ends the transfer. With maxBytes 1000 and 900
// received, a chunk of 100 still passes, while one of 200 is refused before any of it reaches the
// sink.
size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (transfer->received + length > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0; // makes libcurl stop with a write error
    }
    transfer->received += length;
    return transfer->sink(data, length) ? length : 0;
}

// A nonzero answer makes libcurl stop with CURLE_ABORTED_BY_CALLBACK. The two unnamed counts are
// for uploads.
int ReportProgress(void* user, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<Transfer*>(user);
    // Calling an empty std::function would throw, so a caller without a progress function is
    // answered here.
    if (transfer->progress == nullptr || !*transfer->progress)
        return 0;
    const bool goOn =
        (*transfer->progress)(static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total));
    transfer->cancelled = !goOn;
    return goOn ? 0 : 1;
}

void InitialiseCurlOnce()
{
    // curl_global_init must run before the first handle is made; call_once also holds back other
    // threads until it has finished.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Needs the Transfer as well as the code, since two of the codes have more than one cause.
DownloadStatus StatusOf(CURLcode code, const Transfer& transfer)
{
    switch (code) {
    case CURLE_OK:
        return DownloadStatus::Done;
    case CURLE_HTTP_RETURNED_ERROR:
        return DownloadStatus::HttpError;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return DownloadStatus::Unreachable;
    case CURLE_OPERATION_TIMEDOUT:
        return DownloadStatus::TimedOut;
    case CURLE_FILESIZE_EXCEEDED:
        return DownloadStatus::TooLarge;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return DownloadStatus::SchemeRefused;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
        return DownloadStatus::NotTrusted;
    case CURLE_ABORTED_BY_CALLBACK:
        return transfer.cancelled ? DownloadStatus::Cancelled : DownloadStatus::Failed;
    case CURLE_WRITE_ERROR:
        return transfer.tooLarge ? DownloadStatus::TooLarge : DownloadStatus::WriteFailed;
    default:
        return DownloadStatus::Failed;
    }
}

// The caller sets transfer.sink beforehand; the limit and the progress function are filled in here
// from the options.
DownloadResult Download(const std::string& url, const DownloadOptions& options, Transfer& transfer)
{
    InitialiseCurlOnce();
    DownloadResult result;
    const std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) {
        result.detail = "libcurl could not start a transfer";
        return result;
    }
    CURL* handle = curl.get();
    char errorText[CURL_ERROR_SIZE] = "";
    transfer.maxBytes = options.maxBytes;
    transfer.progress = &options.progress;

    // No proxy or server cache may answer with an old description.
    std::unique_ptr<curl_slist, HeaderListFree> headers(
        curl_slist_append(nullptr, "Cache-Control: no-cache"));
    // Appending returns the same head, so the pointer must be released first; otherwise reset
    // would free the list it has just been given.
    headers.reset(curl_slist_append(headers.release(), "Pragma: no-cache"));

    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    const char* const protocols = options.allowPlainHttp ? "http,https" : "https";
    result.plainHttpAllowed = options.allowPlainHttp;
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, protocols);
    // Redirects have their own protocol list in libcurl, so the limit has to be set a second time
    // for them.
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to name the host that was asked for.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caBundle.empty())
        curl_easy_setopt(handle, CURLOPT_CAINFO,
                         static_cast<const char*>(options.caBundle.fn_str()));
    // Unlike string options, the header list is not copied by libcurl; it has to live until the
    // transfer has ended.
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, options.timeoutMs);
    // Refuses at once when the server announces too large a body; WriteBody's count covers the
    // other cases.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, ReportProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    // The progress callback is off by default; 0 turns it on.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(handle);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.httpCode);
    result.status = StatusOf(code, transfer);
    // libcurl does not fill the buffer for every error, so the general text for the code stands
    // in.
    result.detail = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
    if (result.Ok())
        result.detail.clear();
    return result;
}

} // namespace

DownloadResult DownloadToMemory(const std::string& url, const DownloadOptions& options,
                                std::string& body)
{
    body.clear();
    Transfer transfer;
    // This sink never refuses, so a write error here can only come from the size limit.
    transfer.sink = [&body](const char* data, size_t length) {
        body.append(data, length);
        return true;
    };
    DownloadResult result = Download(url, options, transfer);
    if (!result.Ok())
        body.clear();
    return result;
}

DownloadResult DownloadToFile(const std::string& url, const DownloadOptions& options,
                              const wxString& path)
{
    // Beside the target, so the rename stays within one file system and replaces an old file in
    // one step.
    const wxString partPath = path + ".part";
    FILE* file = std::fopen(partPath.fn_str(), "wb");
    if (file == nullptr) {
        DownloadResult result;
        result.status = DownloadStatus::WriteFailed;
        result.detail = "cannot create " + partPath.ToStdString();
        return result;
    }
    Transfer transfer;
    transfer.sink = [file](const char* data, size_t length) {
        return std::fwrite(data, 1, length, file) == length;
    };
    DownloadResult result = Download(url, options, transfer);
    // Closing writes out what is still buffered, so a full disk may show only here. It has to come
    // before the rename, or an incomplete file could take the final name.
    const bool closed = std::fclose(file) == 0;
    if (result.Ok() && !closed)
        result.status = DownloadStatus::WriteFailed;
    if (result.Ok() && std::rename(partPath.fn_str(), path.fn_str()) != 0)
        result.status = DownloadStatus::WriteFailed;
    if (!result.Ok())
        wxRemoveFile(partPath);
    return result;
}
