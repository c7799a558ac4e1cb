#include "AppFileFactory.h"

#include "catalogue/DeviceConfigFile.h"
#include "catalogue/DeviceListFile.h"
#include "jobs/ProgramConfigFile.h"
#include "rows/ProgramFile.h"
#include "settings/AppConfigFile.h"
#include "settings/LanguageConfigFile.h"
#include "settings/VersionConfigFile.h"

#include <wx/debug.h>

namespace {

template <class File>
AppFileFactory::Creator MakeCreator()
{
    return [](const wxString& name) { return std::make_shared<File>(name); };
}

// Stands in for a kind whose class is not there yet: answers false to
// everything but keeps the name, so the kind's keep/replace rule holds.
AppFileFactory::Creator PlainNamedFile()
{
    return [](const wxString& name) { return std::make_shared<AppFile>(name); };
}

bool NeedsNewFile(Renewal renewal, const AppFile* kept, const wxString& name)
{
    if (kept == nullptr)
        return true;
    switch (renewal) {
    case Renewal::FirstRequestOnly:
        return false;
    case Renewal::EveryRequest:
        return true;
    case Renewal::NameDiffers:
        return name != kept->GetFileName();
    case Renewal::GivenNameDiffers:
        return !name.empty() && name != kept->GetFileName();
    }
    return true;
}

} // namespace

AppFileFactory& AppFileFactory::GetInstance()
{
    // Never destroyed: workers that outlive the window may still ask for files
    // while the process ends.
    static AppFileFactory* const instance = new AppFileFactory();
    return *instance;
}

AppFileFactory::AppFileFactory()
{
    m_creators[APP_CONFIG_FILE] = MakeCreator<AppConfigFile>();
    m_creators[PROGRAM_FLASH_FILE] = MakeCreator<ProgramFile>();
    m_creators[PROGRAM_EEPROM_FILE] = MakeCreator<ProgramFile>();
    m_creators[FIRMWARE_FILE] = MakeCreator<ProgramFile>();
    m_creators[COMPARE_FILE] = MakeCreator<ProgramFile>();
    m_creators[PROGRAM_CONFIG_FILE] = MakeCreator<ProgramConfigFile>();
    m_creators[DEVICE_LIST_FILE] = MakeCreator<DeviceListFile>();
    // Unscrambles the requested description in memory.
    m_creators[DEVICE_CONFIG_FILE] = MakeCreator<DeviceConfigFile>();
    m_creators[LANGUAGE_CONFIG_FILE] = MakeCreator<LanguageConfigFile>();
    m_creators[VERSION_CONFIG_FILE] = MakeCreator<VersionConfigFile>();

    // ---- Kinds whose classes are still to come -------------------------------
    // Each becomes MakeCreator<TheClass>() here once its class exists in this
    // library. USBMS_FILE lives with the USB link, which is built on this
    // library, so the device library installs it with SetCreator instead.
    m_creators[USBMS_FILE] = PlainNamedFile();
    // ---------------------------------------------------------------------------
}

void AppFileFactory::SetCreator(int kind, Creator creator)
{
    wxCHECK_RET(creator, "a kind needs a creator");
    std::lock_guard<std::mutex> lock(m_creatorsMutex);
    m_creators[kind] = std::move(creator);
}

std::shared_ptr<AppFile> AppFileFactory::GetFile(int kind, const wxString& name)
{
    // Converting a wxString to the file system's encoding caches the result
    // inside the string; threads may pass one string object, so the new file
    // object converts a copy of its own.
    const wxString ownName(name); // NOLINT(performance-unnecessary-copy-initialization)
    const FileKindRule rule = RuleOfKind(kind);
    if (!rule.kept)
        return Create(kind, ownName);
    return GetKeptFile(kind, rule.renewal, ownName, false);
}

std::shared_ptr<AppFile> AppFileFactory::GetFileKeptIfOk(int kind, const wxString& name)
{
    const wxString ownName(name); // NOLINT(performance-unnecessary-copy-initialization)
    const FileKindRule rule = RuleOfKind(kind);
    if (!rule.kept)
        return Create(kind, ownName);
    return GetKeptFile(kind, rule.renewal, ownName, true);
}

std::shared_ptr<AppFile> AppFileFactory::GetKeptFile(int kind, Renewal renewal,
                                                     const wxString& name, bool onlyIfOk)
{
    wxCHECK_MSG(kind >= 0 && kind < kKeptKindSlots, Create(kind, name), "kept kind without a slot");
    // Declared before the lock: a replaced object is released after the lock
    // is given back, so its destructor (a settings file writes itself) does
    // not hold up the next request of the kind.
    std::shared_ptr<AppFile> replaced;
    Slot& slot = m_slots[static_cast<size_t>(kind)];
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (NeedsNewFile(renewal, slot.file.get(), name)) {
        std::shared_ptr<AppFile> made = Create(kind, name);
        if (onlyIfOk && !made->IsOk())
            return made;
        replaced = std::move(slot.file);
        slot.file = std::move(made);
    }
    return slot.file;
}

std::shared_ptr<AppFile> AppFileFactory::Create(int kind, const wxString& name) const
{
    Creator creator;
    {
        std::lock_guard<std::mutex> lock(m_creatorsMutex);
        const auto found = m_creators.find(kind);
        if (found != m_creators.end())
            creator = found->second;
    }
    // A number outside the table stands for no file at all.
    return creator ? creator(name) : std::make_shared<AppFile>();
}
