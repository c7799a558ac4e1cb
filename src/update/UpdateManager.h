#pragma once

#include "HttpDownload.h"
#include "IProcess.h"
#include "UpdatePackageReader.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class AppFileFactory;
class IUpdateNetwork;
class VersionConfigFile;
struct UpdateNetworkLoad;

// What a check or an installation came to, for the window to show: the
// library shows nothing itself.
struct UpdateOutcome {
    enum class Kind {
        UpdateReady,
        UpToDate,
        // The server offers a version older than the installed one (a
        // replayed old release): refused.
        OlderOffered,
        // The offered version is not a version number: refused.
        VersionUnreadable,
        NoServer,
        PlainHttpRefused,
        NoKey,
        // The update network component cannot be loaded.
        NetworkMissing,
        DescriptionUnavailable,
        NotSigned,
        PackageUnavailable,
        PackageRefused,
        Cancelled,
        Installing,
        NotInstalled,
    };
    Kind kind = Kind::NotInstalled;
    // "Information" or "Error" (translated by the window).
    wxString title;
    wxString text;
    bool isError = false;
    // The versions compared, for the confirmation; set once the description
    // was read.
    wxString installedVersion;
    wxString offeredVersion;
    // Lines for the log at warning level (plain http in use).
    std::vector<wxString> warnings;

    bool Ok() const { return kind == Kind::UpdateReady || kind == Kind::Installing; }
};

// The download limits; tests shorten them.
struct UpdateDownloadLimits {
    std::uint64_t maxDescriptionBytes = 64 * 1024;
    std::uint64_t maxPackageBytes = 256ull * 1024 * 1024;
    long descriptionTimeoutMs = 30000;
    long packageTimeoutMs = 600000;
    PackageLimits package;
};

// The application's self-update and the firmware image path. The check
// downloads the signed version description from the update server, and when
// it names another version, the package; the installation hands the unpacked
// package to an install script that runs after the program has quit.
//
// CheckForUpdate runs on a worker thread while the window shows its
// progress; the other operations run on the GUI thread. The members a check
// writes are guarded by m_mutex.
class UpdateManager {
public:
    enum Mode { APPLICATION_UPDATE = 0, FIRMWARE_UPDATE = 1 };

    // Called with the bytes so far and the expected total (0 when unknown);
    // answering false cancels the check.
    using ProgressFunction = std::function<bool(std::uint64_t done, std::uint64_t total)>;

    // The application's manager, made on first use and never destroyed.
    static UpdateManager& GetInstance();

    // Tests make their own: an installation folder (ending in "/"), the
    // executable's file name and the factory that reads its settings.
    UpdateManager(const wxString& appDir, const wxString& programName, AppFileFactory& factory);
    UpdateManager(const UpdateManager&) = delete;
    UpdateManager& operator=(const UpdateManager&) = delete;

    void SetFirmwarePath(const wxString& path);
    wxString GetFirmwarePath() const;

    // Removes the staging folder and the install script, if they exist.
    void RemoveLeftovers();

    // Asks the server whether it publishes a newer version than the
    // installed one (compared as numbers, part by part); if so, downloads,
    // checks and unpacks its package into the staging folder (outcome
    // UpdateReady). An older version is refused, so an old signed release
    // played back by someone on the way cannot be installed.
    UpdateOutcome CheckForUpdate(int mode, const ProgressFunction& progress = {});

    // Installs the update the last check made ready: writes the install
    // script and starts it detached; the program must then quit. The script
    // waits for `applicationPid` to end (the running program by default).
    // In firmware mode nothing is written and the outcome is NotInstalled.
    UpdateOutcome InstallUpdate(long applicationPid = 0);

    // The published version the last check read; empty before a check.
    wxString GetPublishedVersion() const;
    std::shared_ptr<const VersionConfigFile> GetRemoteVersionFile() const;

    wxString GetStagingFolder() const { return m_stagingFolder; }
    wxString GetScriptPath() const { return m_appDir + "update.sh"; }
    wxString GetVersionFilePath() const { return m_stagingFolder + "/checkupdatefile"; }
    wxString GetSignaturePath() const { return m_stagingFolder + "/checkupdatefile.sig"; }
    wxString GetPackagePath() const { return m_stagingFolder + "/updatePackage.zip"; }
    wxString GetInstallLogPath() const { return m_stagingFolder + "/update.log"; }

    void SetDownloadLimits(const UpdateDownloadLimits& limits);
    // Where the update network component is looked for (ending in "/");
    // beside the running executable unless a test says otherwise.
    void SetNetworkFolder(const wxString& folder);
    // How long the install script waits for the program to end, in seconds.
    void SetInstallWaitSeconds(int seconds) { m_installWaitSeconds = seconds; }

private:
    struct Settings;
    Settings ReadSettings() const;
    UpdateOutcome CheckServer(const IUpdateNetwork& network, int mode, const Settings& settings,
                              const ProgressFunction& progress);
    UpdateOutcome FetchDescription(const IUpdateNetwork& network, int mode,
                                   const Settings& settings, const ProgressFunction& progress,
                                   std::string& text);
    UpdateOutcome FetchPackage(const IUpdateNetwork& network, int mode, const Settings& settings,
                               const wxString& expectedHash, const ProgressFunction& progress);
    // The update network component, loaded by the first call that finds it.
    UpdateNetworkLoad Network();
    bool MakeFreshStagingFolder();
    DownloadOptions OptionsFor(const Settings& settings, std::uint64_t maxBytes, long timeoutMs,
                               const ProgressFunction& progress) const;

    const wxString m_appDir;
    const wxString m_programName;
    AppFileFactory& m_factory;
    const wxString m_stagingFolder;
    int m_installWaitSeconds = 30;

    // Guards every member below.
    mutable std::mutex m_mutex;
    int m_mode = APPLICATION_UPDATE;
    bool m_ready = false;
    wxString m_currentUrl;
    wxString m_firmwarePath;
    std::shared_ptr<const VersionConfigFile> m_remoteVersionFile;
    UpdateDownloadLimits m_limits;
    wxString m_networkFolder;
    // Loaded by the first check; a component that could not be loaded is
    // tried again by the next check, so installing it mends a running
    // program.
    const IUpdateNetwork* m_network = nullptr;
    // The install script's runner; kept until the process ends, as the
    // script outlives the program.
    std::unique_ptr<IProcess> m_installProcess;
};
