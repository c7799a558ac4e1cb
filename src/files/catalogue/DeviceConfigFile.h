#pragma once

#include "AppFile.h"
#include "catalogue/DeviceRecords.h"

#include <string>

// One device description (".dvc"): INI text stored scrambled. The file is
// unscrambled in memory and read at construction; nothing is ever written,
// neither back to the description nor beside it, so an installation on a
// read-only medium works and any number of threads may read descriptions at
// once.
class DeviceConfigFile : public AppFile {
public:
    // Reads the scrambled description at `path`. A file that cannot be read
    // gives an empty description; the object is usable either way.
    explicit DeviceConfigFile(const wxString& path);

    // Reading happened at construction.
    bool Load(const wxString& path) override;
    bool IsOk() const override;

    // Never changes after construction.
    const DeviceDescription& GetDescription() const { return m_description; }
    // Why a description was refused (a line longer than kMaxTextLineBytes),
    // naming the file and line; empty otherwise. A refused description is
    // empty, as an unreadable one is.
    const wxString& GetErrorDetail() const { return m_errorDetail; }

    // The description held by plain INI text, as the description tool
    // unscrambles it.
    static DeviceDescription ReadPlainText(const std::string& text);

private:
    DeviceDescription m_description;
    wxString m_errorDetail;
};
