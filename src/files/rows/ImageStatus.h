#pragma once

#include <wx/string.h>

#include <cstdint>

// The result words an image load leaves in its status text. Only "SUCCESS"
// means the image was read completely; the engine reports every other word.
namespace ImageStatus {
constexpr const char* kDontExist = "Don't Exist.";
constexpr const char* kOpenFailed = "OPEN_FAILED";
constexpr const char* kFileEmpty = "FILE_EMPTY";
constexpr const char* kFormatError = "FORMAT_ERROR";
constexpr const char* kOverAddress = "OVER_ADDRESS";
constexpr const char* kSuccess = "SUCCESS";
} // namespace ImageStatus

// Why a load did not read the whole image, in words for the user: the reason
// for each status word other than "SUCCESS"; the status itself when it is
// none of them.
wxString ImageStatusReason(const wxString& status);

// No image byte may lie past this address, whatever the target: the engine
// checks the device's own size later.
constexpr uint64_t kImageAddressLimit = 0x3FFF0000;

// What a reader leaves behind besides the data lines.
struct ImageReadResult {
    // One of the ImageStatus words, or null when the reader set none (an
    // Intel HEX file without an end-of-file record).
    const char* status = nullptr;
    // Where and why the read stopped early; empty otherwise.
    wxString detail;
    // What the image says of itself beside its data (an S-record header);
    // empty for formats without such a text.
    wxString comment;
};
