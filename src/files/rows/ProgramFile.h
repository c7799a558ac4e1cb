#pragma once

#include "AppFile.h"
#include "rows/RowList.h"

// A program image (any format of ImageFormats) read into data lines: the Flash,
// EEPROM, firmware and comparison images. The status text says how the load
// ended; only "SUCCESS" means the whole image was read.
class ProgramFile : public AppFile {
public:
    // Stores the path and loads it.
    explicit ProgramFile(const wxString& path);

    // False only when the file does not exist; a failed read still answers
    // true and leaves its word in the status text and fewer lines.
    bool Load(const wxString& path) override;
    // Always true: whether data was read shows in the lines and the status.
    bool IsOk() const override;

    // The rows in file order, shared: whoever takes them holds the same rows
    // as this object, not a copy.
    const SharedRows& GetRows() const { return m_rows; }
    // Where and why the last load stopped early, for the log; empty otherwise.
    wxString GetErrorDetail() const { return m_errorDetail; }
    // What the image says of itself (an S-record header); empty for most.
    wxString GetComment() const { return m_comment; }

private:
    SharedRows m_rows;
    wxString m_errorDetail;
    wxString m_comment;
};
