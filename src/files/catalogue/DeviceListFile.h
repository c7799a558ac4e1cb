#pragma once

#include "AppFile.h"
#include "catalogue/DeviceRecords.h"

// One product list ("*_product_list.*", plain INI): a family's name, its
// version and, per description file, the device names it covers. Read at
// construction; never written. The text is read by the same in-memory INI
// reader as the descriptions: in time linear in its size, and without the
// assertions wxFileConfig raises over a repeated group header.
class DeviceListFile : public AppFile {
public:
    explicit DeviceListFile(const wxString& path);

    // Reading happened at construction.
    bool Load(const wxString& path) override;
    // False only for a list refused for a line longer than kMaxTextLineBytes;
    // a missing or unreadable list reads as empty, as before.
    bool IsOk() const override;

    // Never changes after construction.
    const DeviceList& GetList() const { return m_list; }
    // Why the list was refused, naming the file and line; empty otherwise.
    const wxString& GetErrorDetail() const { return m_errorDetail; }

private:
    DeviceList m_list;
    bool m_ok = true;
    wxString m_errorDetail;
};
