/*
 * Turns the outcome of a download into a sentence for the user. Success gives an empty text; a
 * status without a sentence of its own gets a general one with the download's detail appended.
 */
#include "HttpDownload.h"

wxString DescribeDownloadFailure(const DownloadResult& result)
{
    switch (result.status) {
    case DownloadStatus::Done:
        return wxString();
    case DownloadStatus::HttpError:
        return wxString::Format("The server answered with status %ld.", result.httpCode);
    case DownloadStatus::Unreachable:
        return "The update server cannot be reached.";
    case DownloadStatus::TimedOut:
        return "The update server did not answer in time.";
    case DownloadStatus::TooLarge:
        return "The download is larger than allowed.";
    case DownloadStatus::SchemeRefused:
        // The refusal names the schemes that were allowed for this download, so the text depends
        // on its plain http setting.
        return result.plainHttpAllowed
                   ? "The update server sent the download elsewhere than http or https."
                   : "The update server sent the download elsewhere than https.";
    case DownloadStatus::NotTrusted:
        return "The update server's certificate cannot be verified.";
    case DownloadStatus::Cancelled:
        return "The download was cancelled.";
    case DownloadStatus::WriteFailed:
        return "The download cannot be saved.";
    case DownloadStatus::Failed:
        break;
    }
    // FromUTF8 yields an empty string for invalid UTF-8; the sentence then ends after the colon.
    return "The download failed: " + wxString::FromUTF8(result.detail);
}
