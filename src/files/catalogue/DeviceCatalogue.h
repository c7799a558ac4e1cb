#pragma once

#include "catalogue/DeviceRecords.h"

#include <wx/string.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class DeviceConfigFile;
class DeviceListFile;

// How the catalogue opens its files. The application reads them through its
// file factory, which keeps the last description for the next request of the
// same name; the factory sits above this library, so it is handed in.
struct CatalogueFileSource {
    // Each answers null when no object could be made at all.
    std::function<std::shared_ptr<DeviceListFile>(const wxString& path)> openProductList;
    std::function<std::shared_ptr<DeviceConfigFile>(const wxString& path)> openDescription;
};

// The families and devices found below the device folder, and the
// descriptions handed out by device name. The window reads it on the GUI
// thread while operations read it on the workers; a reload or a new selection
// builds the new state aside and swaps it in whole, so a reader always sees
// the families, the current description and the cached description either
// before or after the change, never half-way.
class DeviceCatalogue {
public:
    // The application's catalogue over GetDeviceDir(), reading through the
    // application's file factory; made on first use and never destroyed.
    // Defined with the factory (CatalogueFiles.cpp).
    static DeviceCatalogue& GetInstance();

    // Finds the product lists below `deviceFolder` now; reads none yet. Tests
    // make their own catalogues; the application uses GetInstance().
    DeviceCatalogue(const wxString& deviceFolder, CatalogueFileSource files);
    DeviceCatalogue(const DeviceCatalogue&) = delete;
    DeviceCatalogue& operator=(const DeviceCatalogue&) = delete;

    // Reloads the families when `reloadKey` is new and not empty, then makes
    // the device whose description file has the stem `deviceName` current when
    // that name is new and not empty.
    void Select(const wxString& reloadKey, const wxString& deviceName);

    // The description of the device a product list names `deviceName`, in
    // any family; empty when none does. The last answer is kept for the next
    // question with the same name.
    DeviceDescription FindDescription(const wxString& deviceName);

    wxString GetDeviceFolder() const;
    // Every "*_product_list.*" below the device folder: a folder's own lists
    // in name order, then its subfolders' in name order.
    std::vector<wxString> GetProductListPaths() const;
    // The product lists as last reloaded, in the order of their paths.
    std::vector<DeviceList> GetFamilies() const;
    // The description of the device last made current by Select.
    DeviceDescription GetCurrentDescription() const;

    // Why files were refused since the last call (a product list or a
    // description with a line too long to read), one text per refusal
    // naming the file and line, oldest first; the texts are handed out once.
    // The catalogue reads on workers too, so whoever shows the log takes them.
    std::vector<wxString> TakeRefusals();

private:
    // What a reload builds: the families and, per description file name, the
    // family folder that holds it (a later family wins a shared name).
    struct Families {
        std::vector<DeviceList> lists;
        std::map<wxString, wxString> familyOfFile;
    };
    // The one-entry cache of FindDescription.
    struct LookedUp {
        wxString name;
        std::shared_ptr<const DeviceDescription> description;
    };

    std::shared_ptr<const Families> ReadFamilies() const;
    void MakeCurrent(const wxString& deviceName);
    wxString DescriptionPath(const Families& families, const wxString& fileName) const;
    std::shared_ptr<const DeviceDescription> ReadDescription(const wxString& path) const;
    std::shared_ptr<const Families> FamiliesSnapshot() const;

    const wxString m_deviceFolder;
    const std::vector<wxString> m_productListPaths;
    const CatalogueFileSource m_files;

    // Serialises Select: one reload or selection at a time, each reading the
    // state it is about to replace. Held while files are read, so it is never
    // taken by the readers.
    std::mutex m_selectMutex;
    wxString m_lastReloadKey;
    wxString m_lastSelectedName;

    // Guards the three snapshots below, which are swapped, never changed in
    // place; held only to copy or swap a pointer.
    mutable std::mutex m_stateMutex;
    std::shared_ptr<const Families> m_families;
    std::shared_ptr<const DeviceDescription> m_current;
    LookedUp m_lookedUp;

    void NoteRefusal(const wxString& detail) const;
    // Guards the refusals not yet handed out; held only to add or take them.
    mutable std::mutex m_refusalMutex;
    mutable std::vector<wxString> m_refusals;
};
