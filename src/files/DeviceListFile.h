#pragma once

#include "AppFile.h"
#include "AppInitFile.h"
#include "DeviceRecords.h"

// One product list ("*_product_list.*", plain INI): a family's name, its
// version and, per description file, the device names it covers. Read at
// construction; never written.
class DeviceListFile : public AppFile, public AppInitFile {
public:
    explicit DeviceListFile(const wxString& path);

    // Reading happened at construction.
    bool Load(const wxString& path) override;
    bool IsOk() const override;

    // Never changes after construction.
    const DeviceList& GetList() const { return m_list; }

private:
    std::vector<DeviceItem> ReadItems() const;

    DeviceList m_list;
};
