/*
 * Turns the status word of an image load into a sentence for the user.
 */
#include "rows/ImageStatus.h"

#include "rows/ImageFormats.h"

wxString ImageStatusReason(const wxString& status)
{
    if (status == ImageStatus::kDontExist)
        return "The file does not exist.";
    if (status == ImageStatus::kOpenFailed)
        return "The file cannot be opened.";
    if (status == ImageStatus::kFileEmpty)
        return "The file is empty.";
    if (status == ImageStatus::kFormatError)
        return "A record is malformed, of an unsupported type or fails its checksum.";
    if (status == ImageStatus::kOverAddress)
        return "An address lies past the image limit 0x3FFF0000.";
    // ProgramFile leaves the status empty when it finds no format or the reader sets no word.
    if (status.empty())
        return "The file is not a complete image of a known format: " + ImageFormatList() + ".";
    return status;
}
