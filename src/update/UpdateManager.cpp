#include "UpdateManager.h"

#include "settings/AppConfigFile.h"
#include "AppFileFactory.h"
#include "AppPaths.h"
#include "FileContents.h"
#include "InstallScript.h"
#include "PackageUnpacker.h"
#include "PosixProcess.h"
#include "PublisherSignature.h"
#include "settings/VersionConfigFile.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

// Server resources below the base address, by mode.
struct Resources {
    const char* description;
    const char* package;
};
constexpr Resources kResources[] = {
    {"/app/checkupdatefile", "/app/updatePackage.zip"},
    {"/firmware/checkupdatefile.txt", "/firmware/updatePackage.zip"},
};
// The publisher's detached signature lies beside the description.
constexpr const char* kSignatureSuffix = ".sig";

UpdateOutcome Outcome(UpdateOutcome::Kind kind, const wxString& text, bool isError)
{
    UpdateOutcome outcome;
    outcome.kind = kind;
    outcome.text = text;
    outcome.isError = isError;
    outcome.title = isError ? "Error" : "Information";
    return outcome;
}

UpdateOutcome Cancelled()
{
    return Outcome(UpdateOutcome::Kind::Cancelled, "The update check was cancelled.", false);
}

const Resources& ResourcesOf(int mode)
{
    return kResources[mode == UpdateManager::FIRMWARE_UPDATE ? 1 : 0];
}

// Removes a folder tree without following links out of it.
void RemoveTree(const wxString& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(path.fn_str().data()), ignored);
}

} // namespace

struct UpdateManager::Settings {
    wxString server;
    wxString publicKey;
    wxString caBundle;
    wxString installedAppVersion;
    wxString installedFirmwareVersion;
};

UpdateManager& UpdateManager::GetInstance()
{
    // Never destroyed: the install script's runner must not end its child.
    static UpdateManager* const instance = new UpdateManager(
        GetAppDir(), wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetName(),
        AppFileFactory::GetInstance());
    return *instance;
}

UpdateManager::UpdateManager(const wxString& appDir, const wxString& programName,
                             AppFileFactory& factory)
    : m_appDir(appDir), m_programName(programName), m_factory(factory),
      m_stagingFolder(appDir + "app_update"), m_firmwarePath(appDir + "app/firmware/firmware.hex")
{
}

void UpdateManager::SetFirmwarePath(const wxString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_firmwarePath = path;
}

wxString UpdateManager::GetFirmwarePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_firmwarePath;
}

void UpdateManager::SetDownloadLimits(const UpdateDownloadLimits& limits)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_limits = limits;
}

wxString UpdateManager::GetPublishedVersion() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_remoteVersionFile)
        return wxString();
    return m_mode == FIRMWARE_UPDATE ? m_remoteVersionFile->GetFirmwareVersion()
                                     : m_remoteVersionFile->GetAppVersion();
}

std::shared_ptr<const VersionConfigFile> UpdateManager::GetRemoteVersionFile() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_remoteVersionFile;
}

void UpdateManager::RemoveLeftovers()
{
    RemoveTree(m_stagingFolder);
    if (wxFileExists(GetScriptPath()))
        wxRemoveFile(GetScriptPath());
}

UpdateManager::Settings UpdateManager::ReadSettings() const
{
    Settings settings;
    const auto file =
        m_factory.GetFileAs<AppConfigFile>(APP_CONFIG_FILE, m_appDir + "app/app.prog");
    if (file) {
        settings.server = file->GetUpdateServer().Trim(true).Trim(false);
        settings.publicKey = file->GetUpdatePublicKey();
        settings.caBundle = file->GetUpdateCaBundle();
        settings.installedAppVersion = file->GetVersion();
        settings.installedFirmwareVersion = file->GetFirmwareVersion();
    }
    while (settings.server.EndsWith("/"))
        settings.server.RemoveLast();
    return settings;
}

bool UpdateManager::MakeFreshStagingFolder()
{
    // Nothing a former check left behind may be taken for part of this one.
    RemoveTree(m_stagingFolder);
    return wxFileName::Mkdir(m_stagingFolder, 0755, wxPATH_MKDIR_FULL);
}

DownloadOptions UpdateManager::OptionsFor(const Settings& settings, std::uint64_t maxBytes,
                                          long timeoutMs, const ProgressFunction& progress) const
{
    DownloadOptions options;
    options.maxBytes = maxBytes;
    options.timeoutMs = timeoutMs;
    options.caBundle = settings.caBundle;
    options.progress = progress;
    return options;
}

UpdateOutcome UpdateManager::CheckForUpdate(int mode, const ProgressFunction& progress)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mode = mode == FIRMWARE_UPDATE ? FIRMWARE_UPDATE : APPLICATION_UPDATE;
        m_ready = false;
        m_remoteVersionFile.reset();
    }
    const Settings settings = ReadSettings();
    if (settings.server.empty())
        return Outcome(UpdateOutcome::Kind::NoServer, "No update server is configured.", false);
    if (!IsPublisherKeyText(settings.publicKey))
        return Outcome(UpdateOutcome::Kind::NoKey,
                       "No key for checking updates is configured, so no update can be trusted.",
                       true);
    if (!MakeFreshStagingFolder())
        return Outcome(UpdateOutcome::Kind::DescriptionUnavailable,
                       "The update folder " + m_stagingFolder + " cannot be made.", true);

    std::string text;
    UpdateOutcome fetched = FetchDescription(mode, settings, progress, text);
    if (fetched.kind != UpdateOutcome::Kind::UpdateReady)
        return fetched;
    // Only text whose signature checked is read at all.
    const std::shared_ptr<const VersionConfigFile> description = VersionConfigFile::FromText(text);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_remoteVersionFile = description;
    }
    const bool firmware = mode == FIRMWARE_UPDATE;
    const wxString published =
        firmware ? description->GetFirmwareVersion() : description->GetAppVersion();
    const wxString installed =
        firmware ? settings.installedFirmwareVersion : settings.installedAppVersion;
    // Versions have no order: any other published text is offered, an older
    // one included, so a faulty release can be withdrawn by publishing the
    // one before it again.
    if (published == installed)
        return Outcome(UpdateOutcome::Kind::UpToDate, "You already have the latest version.",
                       false);

    const wxString hash =
        firmware ? description->GetFirmwarePackageHash() : description->GetAppPackageHash();
    UpdateOutcome outcome = FetchPackage(mode, settings, hash, progress);
    if (outcome.kind != UpdateOutcome::Kind::UpdateReady) {
        // No part of a refused package may stay where an installation looks.
        if (outcome.kind == UpdateOutcome::Kind::PackageRefused ||
            outcome.kind == UpdateOutcome::Kind::Cancelled)
            RemoveTree(m_stagingFolder);
        return outcome;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ready = true;
    return outcome;
}

UpdateOutcome UpdateManager::FetchDescription(int mode, const Settings& settings,
                                              const ProgressFunction& progress, std::string& text)
{
    UpdateDownloadLimits limits;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        limits = m_limits;
    }
    const std::string url =
        std::string((settings.server + ResourcesOf(mode).description).utf8_str());
    const DownloadOptions options =
        OptionsFor(settings, limits.maxDescriptionBytes, limits.descriptionTimeoutMs, progress);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_currentUrl = url;
    }
    std::string signature;
    DownloadResult result = DownloadToFile(url, options, GetVersionFilePath());
    if (result.Ok())
        result = DownloadToFile(url + kSignatureSuffix, options, GetSignaturePath());
    if (result.status == DownloadStatus::Cancelled)
        return Cancelled();
    if (!result.Ok() || !ReadFileContents(GetVersionFilePath(), text) ||
        !ReadFileContents(GetSignaturePath(), signature))
        return Outcome(UpdateOutcome::Kind::DescriptionUnavailable,
                       "The version description cannot be downloaded.\n" +
                           DescribeDownloadFailure(result),
                       true);
    switch (VerifyPublisherSignature(settings.publicKey, text, signature)) {
    case SignatureCheck::Valid:
        return Outcome(UpdateOutcome::Kind::UpdateReady, wxString(), false);
    case SignatureCheck::NoKey:
        return Outcome(UpdateOutcome::Kind::NoKey,
                       "No key for checking updates is configured, so no update can be trusted.",
                       true);
    case SignatureCheck::Invalid:
        break;
    }
    return Outcome(UpdateOutcome::Kind::NotSigned,
                   "The version description is not signed by the publisher; nothing was "
                   "installed.",
                   true);
}

UpdateOutcome UpdateManager::FetchPackage(int mode, const Settings& settings,
                                          const wxString& expectedHash,
                                          const ProgressFunction& progress)
{
    std::string expected;
    if (!FromHex(expectedHash.Lower().ToStdString(), expected) || expected.size() != 32)
        return Outcome(UpdateOutcome::Kind::PackageRefused,
                       "The version description names no valid package checksum; nothing was "
                       "installed.",
                       true);
    UpdateDownloadLimits limits;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        limits = m_limits;
    }
    const std::string url = std::string((settings.server + ResourcesOf(mode).package).utf8_str());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_currentUrl = url;
    }
    const DownloadResult result = DownloadToFile(
        url, OptionsFor(settings, limits.maxPackageBytes, limits.packageTimeoutMs, progress),
        GetPackagePath());
    if (result.status == DownloadStatus::Cancelled)
        return Cancelled();
    if (!result.Ok())
        return Outcome(UpdateOutcome::Kind::PackageUnavailable,
                       "Failed to download the update package.\n" + DescribeDownloadFailure(result),
                       false);
    std::string actual;
    if (!Sha256OfFile(GetPackagePath(), actual) || actual != ToHex(expected))
        return Outcome(UpdateOutcome::Kind::PackageRefused,
                       "The update package does not match its published checksum; nothing was "
                       "installed.",
                       true);
    const PackageResult unpacked =
        UnpackUpdatePackage(GetPackagePath(), m_stagingFolder, limits.package);
    if (!unpacked.ok)
        return Outcome(UpdateOutcome::Kind::PackageRefused,
                       unpacked.reason + "\nNothing was installed.", true);
    return Outcome(UpdateOutcome::Kind::UpdateReady, wxString(), false);
}

UpdateOutcome UpdateManager::InstallUpdate(long applicationPid)
{
    InstallScriptPlan plan;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_mode == FIRMWARE_UPDATE || !m_ready || !m_remoteVersionFile)
            return Outcome(UpdateOutcome::Kind::NotInstalled,
                           "There is no application update ready to install.", false);
        plan.version = m_remoteVersionFile->GetAppVersion();
    }
    plan.appDir = m_appDir;
    plan.stagingDir = m_stagingFolder;
    plan.programName = m_programName;
    plan.applicationPid = applicationPid > 0 ? applicationPid : static_cast<long>(getpid());
    plan.waitSeconds = m_installWaitSeconds;
    const auto failed = [this] {
        return Outcome(UpdateOutcome::Kind::NotInstalled,
                       "Failed to create update process." + m_appDir, true);
    };
    if (!WriteInstallScript(plan, GetScriptPath()))
        return failed();

    ChildProcessOptions options;
    options.arguments = {"/bin/sh", GetScriptPath().ToStdString(wxConvFile)};
    options.workingDirectory = m_appDir;
    options.outputLogPath = GetInstallLogPath();
    options.detach = true;
    std::unique_ptr<IProcess> process = CreateChildProcess(options);
    if (!process)
        return failed();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_installProcess = std::move(process);
    return Outcome(UpdateOutcome::Kind::Installing, wxString(), false);
}
