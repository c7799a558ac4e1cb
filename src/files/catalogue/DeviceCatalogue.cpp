/*
 * Looks up device families and descriptions below one folder and hands them to several threads.
 * The product list paths are found once, at construction; Select then reads the lists and makes
 * one description current, while FindDescription reads others by name and remembers the last. New
 * state is read without m_stateMutex and then swapped in as a pointer to constant data, so readers
 * wait for no file. Where both are needed, m_selectMutex is taken before m_stateMutex.
 */
#include "catalogue/DeviceCatalogue.h"

#include "catalogue/DeviceConfigFile.h"
#include "catalogue/DeviceListFile.h"
#include "catalogue/ProductListSearch.h"

#include <wx/filefn.h>

#include <utility>

namespace {

// The description file of the first item, in family and item order, that
// lists the device name; empty when none does.
wxString FileNamingDevice(const std::vector<DeviceList>& lists, const wxString& deviceName)
{
    for (const DeviceList& list : lists) {
        for (const DeviceItem& item : list.items) {
            for (const wxString& name : item.names) {
                // Blank names are skipped, so an empty device name finds no file.
                if (!name.empty() && name == deviceName)
                    return item.fileName;
            }
        }
    }
    return wxString();
}

} // namespace

// The snapshots start as empty objects, not null, so the getters can dereference them before the
// first Select. m_lookedUp copies m_current and so must stay declared after it.
DeviceCatalogue::DeviceCatalogue(const wxString& deviceFolder, CatalogueFileSource files)
    : m_deviceFolder(deviceFolder), m_productListPaths(FindProductLists(deviceFolder)),
      m_files(std::move(files)), m_families(std::make_shared<const Families>()),
      m_current(std::make_shared<const DeviceDescription>()), m_lookedUp{wxString(), m_current}
{
}

void DeviceCatalogue::Select(const wxString& reloadKey, const wxString& deviceName)
{
    std::lock_guard<std::mutex> selecting(m_selectMutex);
    // Families come first because MakeCurrent finds the device's folder through them.
    if (!reloadKey.empty() && reloadKey != m_lastReloadKey) {
        m_lastReloadKey = reloadKey;
        std::shared_ptr<const Families> families = ReadFamilies();
        // This lock ends with the block: MakeCurrent locks the same mutex through
        // FamiliesSnapshot, and one thread must not lock a std::mutex twice.
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_families = std::move(families);
    }
    if (!deviceName.empty() && deviceName != m_lastSelectedName) {
        m_lastSelectedName = deviceName;
        MakeCurrent(deviceName);
    }
}

std::shared_ptr<const DeviceCatalogue::Families> DeviceCatalogue::ReadFamilies() const
{
    auto families = std::make_shared<Families>();
    for (const wxString& path : m_productListPaths) {
        const auto file = m_files.openProductList(path);
        if (file && !file->GetErrorDetail().empty())
            NoteRefusal(file->GetErrorDetail());
        if (!file || !file->IsOk())
            continue;
        const DeviceList& list = file->GetList();
        families->lists.push_back(list);
        for (const DeviceItem& item : list.items)
            families->familyOfFile[item.fileName] = list.family;
    }
    return families;
}

// Only a device name that is a description file's stem becomes current; the
// previous description stays when there is no such file.
void DeviceCatalogue::MakeCurrent(const wxString& deviceName)
{
    const wxString path = DescriptionPath(*FamiliesSnapshot(), deviceName + ".dvc");
    // Without this check a missing file could replace the current description with an empty one.
    if (!wxFileExists(path))
        return;
    std::shared_ptr<const DeviceDescription> description = ReadDescription(path);
    if (!description)
        return;
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_current = std::move(description);
}

DeviceDescription DeviceCatalogue::FindDescription(const wxString& deviceName)
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // An empty cached name means nothing is cached, so an empty question must not match it.
        if (!deviceName.empty() && deviceName == m_lookedUp.name)
            return *m_lookedUp.description;
    }
    // The file is read with no lock held; two threads asking for the same name may both read it,
    // and the later one fills the cache.
    const std::shared_ptr<const Families> families = FamiliesSnapshot();
    // A name no family lists still reads (no file at all) and is cached as an
    // empty description.
    std::shared_ptr<const DeviceDescription> description =
        ReadDescription(DescriptionPath(*families, FileNamingDevice(families->lists, deviceName)));

    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (!description) {
        m_lookedUp.name.clear();
        return *m_lookedUp.description;
    }
    m_lookedUp = {deviceName, description};
    return *description;
}

wxString DeviceCatalogue::DescriptionPath(const Families& families, const wxString& fileName) const
{
    const auto found = families.familyOfFile.find(fileName);
    const wxString family = found != families.familyOfFile.end() ? found->second : wxString();
    // With folder "dev/", family "A" and file "x.dvc" this gives "dev/A//x.dvc"; the file system
    // takes repeated slashes as one. A file in no family is sought in the device folder itself.
    return m_deviceFolder + family + "//" + fileName;
}

// Null when the source gives no usable object.
std::shared_ptr<const DeviceDescription>
DeviceCatalogue::ReadDescription(const wxString& path) const
{
    const auto file = m_files.openDescription(path);
    if (file && !file->GetErrorDetail().empty())
        NoteRefusal(file->GetErrorDetail());
    if (!file || !file->IsOk())
        return nullptr;
    // A copy, so the snapshot stays as it is even if the source hands out the same file object
    // again.
    return std::make_shared<const DeviceDescription>(file->GetDescription());
}

void DeviceCatalogue::NoteRefusal(const wxString& detail) const
{
    std::lock_guard<std::mutex> lock(m_refusalMutex);
    // A thread's copy: wxString shares its buffer between copies.
    m_refusals.push_back(wxString(detail.wc_str()));
}

std::vector<wxString> DeviceCatalogue::TakeRefusals()
{
    std::lock_guard<std::mutex> lock(m_refusalMutex);
    std::vector<wxString> taken;
    taken.swap(m_refusals);
    return taken;
}

std::shared_ptr<const DeviceCatalogue::Families> DeviceCatalogue::FamiliesSnapshot() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // The copied pointer keeps these families alive for the caller even when a reload replaces
    // them.
    return m_families;
}

wxString DeviceCatalogue::GetDeviceFolder() const
{
    return m_deviceFolder;
}

std::vector<wxString> DeviceCatalogue::GetProductListPaths() const
{
    return m_productListPaths;
}

std::vector<DeviceList> DeviceCatalogue::GetFamilies() const
{
    return FamiliesSnapshot()->lists;
}

DeviceDescription DeviceCatalogue::GetCurrentDescription() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return *m_current;
}
