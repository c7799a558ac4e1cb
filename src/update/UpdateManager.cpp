/*
 * Runs an update from the check to the start of the installation. CheckForUpdate clears the last
 * result, reads the settings, settles the server policy and the key, and loads the network
 * component. CheckServer then fetches the signed description, compares versions, and fetches and
 * unpacks the package. Only then is m_ready set, without which InstallUpdate refuses to write and
 * start its script. Inside the check, an UpdateReady outcome from a helper means "go on", and
 * other kinds are passed back to the caller. m_mutex is held for short accesses to shared members,
 * not during downloads or unpacking.
 */
#include "UpdateManager.h"

#include "AppFileFactory.h"
#include "AppPaths.h"
#include "FileContents.h"
#include "InstallScript.h"
#include "PackageUnpacker.h"
#include "PosixProcess.h"
#include "PublisherKey.h"
#include "UpdateNetwork.h"
#include "UpdateServerPolicy.h"
#include "UpdateVersion.h"
#include "settings/AppConfigFile.h"
#include "settings/AppInitFile.h"
#include "settings/VersionConfigFile.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <filesystem>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace {

// Server resources below the base address, by mode.
struct Resources {
    const char* description;
    const char* package;
};
// The order matters: ResourcesOf takes entry 1 for firmware and entry 0 for any other mode, so an
// unknown mode cannot index outside the table.
constexpr Resources kResources[] = {
    {"/app/checkupdatefile", "/app/updatePackage.zip"},
    {"/firmware/checkupdatefile.txt", "/firmware/updatePackage.zip"},
};
// The publisher's detached signature lies beside the description.
constexpr const char* kSignatureSuffix = ".sig";

// The title follows from isError alone. Versions and warnings stay empty here and are filled in by
// CheckServer and CheckForUpdate.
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

// Only a newer version is offered: an older one, even signed by the
// publisher, may be an old release with known faults played back by someone
// on the way. An installation whose own version is not a number (or is
// missing) can be ordered against nothing, and takes any published version,
// which lets an update mend it. UpdateReady when the version is offered.
UpdateOutcome RefusalOfVersion(const wxString& published, const wxString& installed)
{
    if (!IsVersionNumber(published))
        return Outcome(UpdateOutcome::Kind::VersionUnreadable,
                       "The server offers version \"" + published +
                           "\", which is not a version number; nothing was installed.",
                       true);
    // The published version is known to be a number by now, so a missing order is put down to the
    // installed one and falls through to UpdateReady. Parts compare as numbers: 1.10 published
    // against 1.9 installed is newer, although as text it would sort lower.
    const std::optional<int> order = CompareVersions(published, installed);
    if (order && *order == 0)
        return Outcome(UpdateOutcome::Kind::UpToDate, "You already have the latest version.",
                       false);
    if (order && *order < 0)
        return Outcome(UpdateOutcome::Kind::OlderOffered,
                       "You already have the latest version.\nThe server offers version " +
                           published + ", older than the installed version " + installed +
                           "; it is not installed.",
                       false);
    return Outcome(UpdateOutcome::Kind::UpdateReady, wxString(), false);
}

// Removes a folder tree without following links out of it.
void RemoveTree(const wxString& path)
{
    // With an error code passed in, a failed removal does not throw, and a folder that does not
    // exist is simply nothing to remove.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(path.fn_str().data()), ignored);
}

} // namespace

// The settings as one check sees them. They are read once and handed from step to step, so an edit
// of the file during a check cannot mix two servers or two keys.
struct UpdateManager::Settings {
    wxString server;
    wxString publicKey;
    wxString caBundle;
    bool allowPlainHttp = false;
    // Why the settings file cannot be read now; empty when it can.
    wxString problem;
    wxString installedAppVersion;
    wxString installedFirmwareVersion;
    // Whether this check uses plain http (the server policy allowed it).
    bool plainHttp = false;
};

UpdateManager& UpdateManager::GetInstance()
{
    // Never destroyed: the install script's runner must not end its child.
    static UpdateManager* const instance = new UpdateManager(
        GetAppDir(), wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetName(),
        AppFileFactory::GetInstance());
    return *instance;
}

// Paths are built by plain joining, so appDir must end in "/". From "/opt/demo/" comes
// "/opt/demo/app_update"; without the slash it would be "/opt/demoapp_update", a folder outside
// the installation that the clean-up would then delete.
UpdateManager::UpdateManager(const wxString& appDir, const wxString& programName,
                             AppFileFactory& factory)
    : m_appDir(appDir), m_programName(programName), m_factory(factory),
      m_stagingFolder(appDir + "app_update"), m_firmwarePath(appDir + "app/firmware/firmware.hex"),
      m_networkFolder(UpdateNetworkFolder())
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

void UpdateManager::SetNetworkFolder(const wxString& folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_networkFolder = folder;
    // Forgets the component loaded from the former folder, so the next check loads from the new
    // one.
    m_network = nullptr;
}

wxString UpdateManager::GetPublishedVersion() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_remoteVersionFile)
        return wxString();
    // The mode is that of the last check, so the same description answers with its firmware
    // version after a firmware check and its application version otherwise.
    return m_mode == FIRMWARE_UPDATE ? m_remoteVersionFile->GetFirmwareVersion()
                                     : m_remoteVersionFile->GetAppVersion();
}

std::shared_ptr<const VersionConfigFile> UpdateManager::GetRemoteVersionFile() const
{
    // The caller shares ownership, so the description it holds stays valid when a later check
    // resets the member.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_remoteVersionFile;
}

void UpdateManager::RemoveLeftovers()
{
    RemoveTree(m_stagingFolder);
    // The script lies beside the staging folder, not in it, so it needs a removal of its own.
    if (wxFileExists(GetScriptPath()))
        wxRemoveFile(GetScriptPath());
}

UpdateManager::Settings UpdateManager::ReadSettings() const
{
    Settings settings;
    const wxString path = m_appDir + "app/app.prog";
    // The versions are those of the installation as it started.
    const auto file = m_factory.GetFileAs<AppConfigFile>(APP_CONFIG_FILE, path);
    // Without this file both versions stay empty. RefusalOfVersion can then order nothing and
    // offers any published version that is a number.
    if (file) {
        settings.installedAppVersion = file->GetVersion();
        settings.installedFirmwareVersion = file->GetFirmwareVersion();
    }
    // Where updates come from is read now, so an edit takes effect without a
    // restart.
    const AppInitFile current(path);
    settings.problem = current.GetErrorDetail();
    settings.server = current.ReadText(AppConfigFile::kUpdateServerKey).Trim(true).Trim(false);
    settings.publicKey = current.ReadText(AppConfigFile::kUpdatePublicKeyKey);
    settings.caBundle = current.ReadText(AppConfigFile::kUpdateCaBundleKey);
    settings.allowPlainHttp = IsYesText(current.ReadText(AppConfigFile::kUpdateAllowPlainHttpKey));
    // The resource paths begin with "/", so closing slashes are dropped to keep the joined address
    // from doubling them. A server given as just "/" becomes empty and counts as not configured.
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
    // This is the policy's decision for this server, not the raw setting, so permission in the
    // settings alone does not open plain http.
    options.allowPlainHttp = settings.plainHttp;
    options.progress = progress;
    return options;
}

UpdateOutcome UpdateManager::CheckForUpdate(int mode, const ProgressFunction& progress)
{
    {
        // Cleared before anything can fail, so a check that ends early leaves no update from a
        // former check for InstallUpdate to take. A mode other than FIRMWARE_UPDATE is stored as
        // the application mode, the same rule ResourcesOf follows.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mode = mode == FIRMWARE_UPDATE ? FIRMWARE_UPDATE : APPLICATION_UPDATE;
        m_ready = false;
        m_remoteVersionFile.reset();
    }
    Settings settings = ReadSettings();
    if (!settings.problem.empty())
        return Outcome(UpdateOutcome::Kind::NoServer,
                       "The update settings cannot be read: " + settings.problem, true);
    // Having no server is a normal setup and is shown as information, while unreadable settings,
    // which share this kind, are shown as an error.
    if (settings.server.empty())
        return Outcome(UpdateOutcome::Kind::NoServer, "No update server is configured.", false);
    const UpdateServerPolicy policy = ChooseServerPolicy(settings.server, settings.allowPlainHttp);
    if (policy.verdict == UpdateServerPolicy::Verdict::PlainHttpRefused)
        return Outcome(UpdateOutcome::Kind::PlainHttpRefused, policy.text, true);
    settings.plainHttp = policy.verdict == UpdateServerPolicy::Verdict::PlainHttpAllowed;
    // Tested before the network component is loaded and before CheckServer empties the staging
    // folder, so a check that stops here has sent no request and removed nothing.
    if (!IsPublisherKeyText(settings.publicKey))
        return Outcome(UpdateOutcome::Kind::NoKey,
                       "No key for checking updates is configured, so no update can be trusted.",
                       true);
    const UpdateNetworkLoad network = Network();
    if (!network.network)
        return Outcome(UpdateOutcome::Kind::NetworkMissing, network.problem, true);
    UpdateOutcome outcome = CheckServer(*network.network, mode, settings, progress);
    // Added whatever CheckServer came to, so a failed or refused check over plain http carries the
    // warning too.
    if (settings.plainHttp)
        outcome.warnings.push_back(policy.text);
    return outcome;
}

UpdateNetworkLoad UpdateManager::Network()
{
    wxString folder;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_network)
            return UpdateNetworkLoad{m_network, wxString()};
        folder = m_networkFolder;
    }
    // Loading takes a while; the lock is not held meanwhile.
    const UpdateNetworkLoad load = LoadUpdateNetwork(folder);
    std::lock_guard<std::mutex> lock(m_mutex);
    // SetNetworkFolder may have run while the lock was free. The component loaded from the old
    // folder then still serves this check but is not remembered, so the next call loads from the
    // new folder.
    if (folder == m_networkFolder)
        m_network = load.network;
    return load;
}

UpdateOutcome UpdateManager::CheckServer(const IUpdateNetwork& network, int mode,
                                         const Settings& settings, const ProgressFunction& progress)
{
    if (!MakeFreshStagingFolder())
        return Outcome(UpdateOutcome::Kind::DescriptionUnavailable,
                       "The update folder " + m_stagingFolder + " cannot be made.", true);

    std::string text;
    UpdateOutcome fetched = FetchDescription(network, mode, settings, progress, text);
    // Any kind but UpdateReady ends the check here, before the text is parsed.
    if (fetched.kind != UpdateOutcome::Kind::UpdateReady)
        return fetched;
    // Only text whose signature checked is read at all.
    const std::shared_ptr<const VersionConfigFile> description = VersionConfigFile::FromText(text);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stored before the version is judged, so GetPublishedVersion also tells the version of an
        // offer that is then refused.
        m_remoteVersionFile = description;
    }
    const bool firmware = mode == FIRMWARE_UPDATE;
    const wxString published =
        firmware ? description->GetFirmwareVersion() : description->GetAppVersion();
    const wxString installed =
        firmware ? settings.installedFirmwareVersion : settings.installedAppVersion;
    // Judged before the package is fetched, so an installation that is up to date costs only the
    // two small downloads.
    UpdateOutcome refused = RefusalOfVersion(published, installed);
    if (refused.kind != UpdateOutcome::Kind::UpdateReady) {
        refused.installedVersion = installed;
        refused.offeredVersion = published;
        return refused;
    }

    // The checksum comes from the signed description. That ties the package to the publisher's key
    // although the package has no signature of its own.
    const wxString hash =
        firmware ? description->GetFirmwarePackageHash() : description->GetAppPackageHash();
    UpdateOutcome outcome = FetchPackage(network, mode, settings, hash, progress);
    outcome.installedVersion = installed;
    outcome.offeredVersion = published;
    if (outcome.kind != UpdateOutcome::Kind::UpdateReady) {
        // No part of a refused package may stay where an installation looks.
        if (outcome.kind == UpdateOutcome::Kind::PackageRefused ||
            outcome.kind == UpdateOutcome::Kind::Cancelled)
            RemoveTree(m_stagingFolder);
        return outcome;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Set as the very last step, after signature, version, checksum and unpacking have all passed.
    // Setting it earlier would let InstallUpdate start on a half-filled folder.
    m_ready = true;
    return outcome;
}

UpdateOutcome UpdateManager::FetchDescription(const IUpdateNetwork& network, int mode,
                                              const Settings& settings,
                                              const ProgressFunction& progress, std::string& text)
{
    UpdateDownloadLimits limits;
    {
        // Copied under the lock, so the downloads run without it and one fetch keeps to one set of
        // limits.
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
    DownloadResult result = network.DownloadToFile(url, options, GetVersionFilePath());
    // The signature is requested only once the description has arrived. The result then belongs to
    // the last download tried, so the tests and the message below speak of the one that failed.
    if (result.Ok())
        result = network.DownloadToFile(url + kSignatureSuffix, options, GetSignaturePath());
    if (result.status == DownloadStatus::Cancelled)
        return Cancelled();
    if (!result.Ok() || !ReadFileContents(GetVersionFilePath(), text) ||
        !ReadFileContents(GetSignaturePath(), signature))
        return Outcome(UpdateOutcome::Kind::DescriptionUnavailable,
                       "The version description cannot be downloaded.\n" +
                           DescribeDownloadFailure(result),
                       true);
    // The string verified here is the very one CheckServer parses afterwards. Parsing the file
    // anew instead would read bytes that no signature check had covered.
    switch (network.VerifySignature(settings.publicKey, text, signature)) {
    case SignatureCheck::Valid:
        return Outcome(UpdateOutcome::Kind::UpdateReady, wxString(), false);
    // Possible even though IsPublisherKeyText accepted the text earlier: that test looks at digits
    // and length only, while VerifyPublisherSignature also answers NoKey when OpenSSL rejects the
    // 32 bytes.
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

UpdateOutcome UpdateManager::FetchPackage(const IUpdateNetwork& network, int mode,
                                          const Settings& settings, const wxString& expectedHash,
                                          const ProgressFunction& progress)
{
    std::string expected;
    // A SHA-256 is 32 bytes, so the text must hold 64 hexadecimal digits. An empty checksum
    // decodes without error and is caught by the size. Testing this first saves a download that
    // could not be accepted anyway.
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
    const DownloadResult result = network.DownloadToFile(
        url, OptionsFor(settings, limits.maxPackageBytes, limits.packageTimeoutMs, progress),
        GetPackagePath());
    if (result.status == DownloadStatus::Cancelled)
        return Cancelled();
    if (!result.Ok())
        return Outcome(UpdateOutcome::Kind::PackageUnavailable,
                       "Failed to download the update package.\n" + DescribeDownloadFailure(result),
                       false);
    std::string actual;
    // Comparing with the re-encoded bytes, not the published text, makes both sides lower case, so
    // a checksum published as "AB..." still matches "ab...". The test stands before unpacking, so
    // an archive with another checksum is never opened.
    if (!network.Sha256OfFile(GetPackagePath(), actual) || actual != ToHex(expected))
        return Outcome(UpdateOutcome::Kind::PackageRefused,
                       "The update package does not match its published checksum; nothing was "
                       "installed.",
                       true);
    const PackageResult unpacked =
        UnpackUpdatePackage(GetPackagePath(), m_stagingFolder, limits.package);
    // Unpacking may have stopped after writing some files. CheckServer removes the whole staging
    // folder when it sees PackageRefused.
    if (!unpacked.ok)
        return Outcome(UpdateOutcome::Kind::PackageRefused,
                       unpacked.reason + "\nNothing was installed.", true);
    return Outcome(UpdateOutcome::Kind::UpdateReady, wxString(), false);
}

UpdateOutcome UpdateManager::InstallUpdate(long applicationPid)
{
    InstallScriptPlan plan;
    {
        // The lock covers only the readiness test and the copy of the version, and is released
        // before the script is written and the process started.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_mode == FIRMWARE_UPDATE || !m_ready || !m_remoteVersionFile)
            return Outcome(UpdateOutcome::Kind::NotInstalled,
                           "There is no application update ready to install.", false);
        plan.version = m_remoteVersionFile->GetAppVersion();
    }
    plan.appDir = m_appDir;
    plan.stagingDir = m_stagingFolder;
    plan.programName = m_programName;
    // Zero or a negative number stands for the running program, so the default argument makes the
    // script wait for this very process.
    plan.applicationPid = applicationPid > 0 ? applicationPid : static_cast<long>(getpid());
    plan.waitSeconds = m_installWaitSeconds;
    const auto failed = [this] {
        return Outcome(UpdateOutcome::Kind::NotInstalled,
                       "Failed to create update process." + m_appDir, true);
    };
    if (!WriteInstallScript(plan, GetScriptPath()))
        return failed();

    ChildProcessOptions options;
    // The shell gets the script as an argument, so the file needs no execute permission. The path
    // is converted with wxConvFile, the conversion for file names, so that names outside ASCII
    // still reach the right file.
    options.arguments = {"/bin/sh", GetScriptPath().ToStdString(wxConvFile)};
    options.workingDirectory = m_appDir;
    options.outputLogPath = GetInstallLogPath();
    options.detach = true;
    std::unique_ptr<IProcess> process = CreateChildProcess(options);
    if (!process)
        return failed();
    // Taken only after the process has started, so the lock is not held while it is being created.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_installProcess = std::move(process);
    return Outcome(UpdateOutcome::Kind::Installing, wxString(), false);
}
