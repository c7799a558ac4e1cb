// The update check against a real HTTP server on 127.0.0.1: what is offered,
// what is downloaded, and every way the check refuses.

#include "UpdateFixture.h"

#include "PosixProcess.h"
#include "PublisherSignature.h"
#include "UpdateServerPolicy.h"
#include "UpdateVersion.h"
#include "settings/VersionConfigFile.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <chrono>
#include <optional>
#include <sys/wait.h>
#include <thread>

namespace {

using Kind = UpdateOutcome::Kind;

// googletest builds a new fixture object for each TEST_F, so the scratch folder, server, key pair
// and request counts start fresh in every test. The rows of a table inside one test share them,
// which is why some tests give each row a server of its own.
class UpdateCheck : public UpdateFixture {};

// The decision is made from the description alone: it is asked for once and the package not at
// all, although the package is there to be had.
TEST_F(UpdateCheck, EqualVersionsAreTheLatestAndNoPackageIsFetched)
{
    WriteSettings("1.4");
    Publish("1.4", NewPackage());
    const UpdateOutcome outcome = MakeManager().CheckForUpdate(UpdateManager::APPLICATION_UPDATE);
    EXPECT_EQ(outcome.kind, Kind::UpToDate);
    EXPECT_EQ(outcome.text, "You already have the latest version.");
    EXPECT_EQ(outcome.title, "Information");
    EXPECT_EQ(server.Requests(DescriptionPath()), 1);
    EXPECT_EQ(server.Requests(PackagePath()), 0);
}

// Each row rewrites the settings and the server's answers before it makes a new manager, because a
// manager made earlier belongs to a factory that may have read the old settings. No requests are
// counted here, so the rows can share the fixture's server.
TEST_F(UpdateCheck, ANewerVersionIsOfferedAndUnpacked)
{
    struct Case {
        const char* what;
        const char* installed;
        const char* published;
    };
    // In 1.9 against 1.10 the second parts are 9 and 10, so 1.10 is newer, though as text "1.10"
    // sorts before "1.9". An installed version that cannot be read as numbers does not block an
    // update: with "v1.3" installed, even 1.2 is offered.
    const Case cases[] = {
        {"newer", "1.3", "1.4"},
        {"newer by a number, older by its text", "1.9", "1.10"},
        {"a further part", "1.3", "1.3.1"},
        {"an installation without a version", "", "1.4"},
        {"an installation whose version is not a number", "v1.3", "1.2"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        WriteSettings(row.installed);
        Publish(row.published, NewPackage());
        UpdateManager& update = MakeManager();
        const UpdateOutcome outcome = update.CheckForUpdate(UpdateManager::APPLICATION_UPDATE);
        ASSERT_EQ(outcome.kind, Kind::UpdateReady) << outcome.text;
        EXPECT_EQ(outcome.installedVersion, row.installed);
        EXPECT_EQ(outcome.offeredVersion, row.published);
        EXPECT_EQ(update.GetPublishedVersion(), row.published);
        // Three of these names come out of NewPackage; the other three are the downloads, which
        // stay in the staging folder beside the unpacked files. The list has to be written in
        // sorted order, because TreeOf sorts what it returns.
        const std::vector<std::string> expected = {
            "app/config/default.pcf", "app/device/QZ8/new.dvc", "checkupdatefile",
            "checkupdatefile.sig",    "updatePackage.zip",      "velkprog"};
        // TreeOf cuts off exactly the length of the text it is given, so without the added slash
        // each path would begin with one.
        EXPECT_EQ(TreeOf(update.GetStagingFolder() + "/"), expected);
        const auto description = update.GetRemoteVersionFile();
        ASSERT_TRUE(description);
        // Description writes the first name with spaces around it, so this also checks that they
        // are trimmed.
        EXPECT_EQ(description->GetFileList(),
                  (std::vector<wxString>{"velkprog", "app/config/default.pcf"}));
    }
}

// An older release is signed by the publisher all the same: played back by
// someone on the way, it would put old faults back. It is refused before its
// package is fetched, and the user is told why.
TEST_F(UpdateCheck, AnOlderOrUnreadableVersionIsRefusedBeforeItsPackage)
{
    struct Case {
        const char* what;
        const char* installed;
        const char* published;
        Kind kind;
        const char* text;
    };
    // A part that is missing counts as zero, so 1.3.0 against 1.3 is up to date and not newer. A
    // single letter, as in "V1.4", makes the whole published version unreadable; unlike an
    // unreadable installed version, that stops the update.
    const Case cases[] = {
        {"an older signed release played back", "1.3", "1.2", Kind::OlderOffered,
         "You already have the latest version.\nThe server offers version 1.2, older than the "
         "installed version 1.3; it is not installed."},
        {"older by a number, newer by its text", "1.10", "1.9", Kind::OlderOffered,
         "You already have the latest version.\nThe server offers version 1.9, older than the "
         "installed version 1.10; it is not installed."},
        {"the same version written longer", "1.3", "1.3.0", Kind::UpToDate,
         "You already have the latest version."},
        {"a published version that is not a number", "1.3", "V1.4", Kind::VersionUnreadable,
         "The server offers version \"V1.4\", which is not a version number; nothing was "
         "installed."},
        {"no published version", "1.3", "", Kind::VersionUnreadable,
         "The server offers version \"\", which is not a version number; nothing was installed."},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // A server for each row starts its request counts at zero, so the check for no package
        // requests speaks for this row alone.
        TestHttpServer own;
        WriteSettings(row.installed, own.BaseUrl());
        const std::string package = NewPackage();
        const std::string description = Description(row.published, package);
        TestHttpServer::Answer answer;
        answer.body = description;
        own.Set(DescriptionPath(), answer);
        // The description is signed with the key named in the settings, so the signature holds and
        // the version alone decides the outcome.
        answer.body = Sign(description);
        own.Set(DescriptionPath() + ".sig", answer);
        answer.body = package;
        own.Set(PackagePath(), answer);
        UpdateManager& update = MakeManager();
        const UpdateOutcome outcome = update.CheckForUpdate(UpdateManager::APPLICATION_UPDATE);
        EXPECT_EQ(outcome.kind, row.kind);
        EXPECT_EQ(outcome.text, row.text);
        EXPECT_EQ(outcome.installedVersion, row.installed);
        EXPECT_EQ(outcome.offeredVersion, row.published);
        // This holds for the UpToDate row as well, so a false Ok() does not by itself mean that
        // something went wrong.
        EXPECT_FALSE(outcome.Ok());
        EXPECT_EQ(own.Requests(PackagePath()), 0);
        // A check that did not end in UpdateReady leaves nothing to install: the call reports
        // NotInstalled and no script is written.
        EXPECT_EQ(update.InstallUpdate(1).kind, Kind::NotInstalled);
        EXPECT_FALSE(wxFileExists(update.GetScriptPath()));
    }
}

// Plain http only from this machine or where the settings allow it, and
// then with a warning for the log.
TEST_F(UpdateCheck, PlainHttpIsTakenOnlyFromThisMachineOrWhenAllowed)
{
    Publish("1.4", NewPackage());
    UpdateOutcome outcome = MakeManager().CheckForUpdate(UpdateManager::APPLICATION_UPDATE);
    ASSERT_EQ(outcome.kind, Kind::UpdateReady) << outcome.text;
    // This has to be an ASSERT, since the next line reads the first element and an empty list
    // would be read out of bounds.
    ASSERT_EQ(outcome.warnings.size(), 1u);
    EXPECT_EQ(outcome.warnings[0], "The update server " + server.BaseUrl() +
                                       " is reached over plain http, without encryption: it is "
                                       "on this machine.");

    // The address is written with a slash at its end, while the message expected below names it
    // without one.
    WriteSettings("1.3", "http://updates.example.com/");
    outcome = MakeManager().CheckForUpdate(UpdateManager::APPLICATION_UPDATE);
    EXPECT_EQ(outcome.kind, Kind::PlainHttpRefused);
    EXPECT_TRUE(outcome.isError);
    EXPECT_TRUE(outcome.text.StartsWith("The update server http://updates.example.com uses plain "
                                        "http, which is refused"))
        << outcome.text;
}

// Calls the policy function directly, so the example hosts are judged as text and need no server.
TEST(UpdateServerPolicy, PlainHttpOnlyForThisMachineOrWithTheSetting)
{
    using Verdict = UpdateServerPolicy::Verdict;
    const struct {
        const char* server;
        bool allowed;
        Verdict verdict;
    } rows[] = {
        {"https://updates.example.com", false, Verdict::Https},
        {"HTTPS://updates.example.com", false, Verdict::Https},
        {"http://127.0.0.1:8080", false, Verdict::PlainHttpAllowed},
        {"http://127.1.2.3", false, Verdict::PlainHttpAllowed},
        {"http://localhost/updates", false, Verdict::PlainHttpAllowed},
        {"http://[::1]:80", false, Verdict::PlainHttpAllowed},
        {"http://user@127.0.0.1", false, Verdict::PlainHttpAllowed},
        {"http://updates.example.com", false, Verdict::PlainHttpRefused},
        {"http://127.0.0.1.example.com", false, Verdict::PlainHttpRefused},
        {"http://127.0.0.1@updates.example.com", false, Verdict::PlainHttpRefused},
        {"http://10.0.0.1", false, Verdict::PlainHttpRefused},
        {"HTTP://updates.example.com", false, Verdict::PlainHttpRefused},
        {"http://updates.example.com", true, Verdict::PlainHttpAllowed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.server);
        EXPECT_EQ(ChooseServerPolicy(row.server, row.allowed).verdict, row.verdict);
    }
    // Letter case and surrounding spaces do not matter in a yes text, and an empty setting means
    // no.
    EXPECT_TRUE(IsYesText(" TRUE "));
    EXPECT_TRUE(IsYesText("1"));
    EXPECT_FALSE(IsYesText("0"));
    EXPECT_FALSE(IsYesText(""));
}

TEST(UpdateVersion, PartsCompareAsNumbers)
{
    // The order is 1, -1 or 0 for the first version against the second, and nullopt when either
    // cannot be read. The first differing part decides: 2 against 1.99.99 is newer at 2 against 1.
    // Leading zeros are ignored, so 1.03 equals 1.3. An empty part, a part with letters or spaces
    // and a part of ten digits make a version unreadable.
    const struct {
        const char* a;
        const char* b;
        std::optional<int> order;
    } rows[] = {
        {"1.4", "1.3", 1},
        {"1.2", "1.3", -1},
        {"1.10", "1.9", 1},
        {"1.3", "1.3.0", 0},
        {"1.03", "1.3", 0},
        {"2", "1.99.99", 1},
        {"2.0.0.1", "2.0.0.0", 1},
        {"1.3", "", std::nullopt},
        {"1..3", "1.3", std::nullopt},
        {"1.3.", "1.3", std::nullopt},
        {"v1.3", "1.3", std::nullopt},
        {"1.3 beta", "1.3", std::nullopt},
        {"1.1234567890", "1.3", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " against " + row.b);
        // An empty optional equals only another empty one, so a result of 0 for an unreadable
        // version would fail here and cannot pass as "equal".
        EXPECT_EQ(CompareVersions(row.a, row.b), row.order);
    }
}

// The same manager checks twice. Counts of two for both paths show that the second check does not
// reuse the files which the first one left in the staging folder.
TEST_F(UpdateCheck, EveryCheckAsksTheServerAgainAndRefusesCaches)
{
    Publish("1.4", NewPackage());
    UpdateManager& update = MakeManager();
    EXPECT_EQ(update.CheckForUpdate(UpdateManager::APPLICATION_UPDATE).kind, Kind::UpdateReady);
    EXPECT_EQ(update.CheckForUpdate(UpdateManager::APPLICATION_UPDATE).kind, Kind::UpdateReady);
    EXPECT_EQ(server.Requests(DescriptionPath()), 2);
    EXPECT_EQ(server.Requests(PackagePath()), 2);
    // The heads kept are those of the last request, so these are the headers of the second check.
    for (const std::string& path : {DescriptionPath(), PackagePath()}) {
        const std::string head = server.LastRequestHead(path);
        EXPECT_NE(head.find("Cache-Control: no-cache"), std::string::npos) << head;
        EXPECT_NE(head.find("Pragma: no-cache"), std::string::npos) << head;
    }
}

TEST_F(UpdateCheck, ADescriptionThatCannotBeFetchedIsSaidSo)
{
    struct Case {
        const char* what;
        TestHttpServer::Answer answer;
        const char* reason;
        bool unreachable;
    };
    // The error answers carry a readable description with a high version, so a client that
    // overlooked the status would have something to take for an offer.
    TestHttpServer::Answer notFound;
    notFound.status = 404;
    notFound.body = "[App_Update]\nVersion=9\n";
    TestHttpServer::Answer failing;
    failing.status = 500;
    failing.body = "[App_Update]\nVersion=9\n";
    TestHttpServer::Answer toFtp;
    toFtp.status = 302;
    toFtp.headers = {"Location: ftp://127.0.0.1/checkupdatefile"};
    TestHttpServer::Answer toFile;
    toFile.status = 302;
    toFile.headers = {"Location: file:///etc/passwd"};
    TestHttpServer::Answer huge;
    huge.body = std::string(100 * 1024, 'x');
    // The same body without its length: the size cannot be seen in the headers, so the limit has
    // to be applied while the data arrives.
    TestHttpServer::Answer hugeUnannounced = huge;
    hugeUnannounced.noLength = true;
    TestHttpServer::Answer slow;
    slow.body = "[App_Update]\nVersion=9\n";
    // Longer than both the timeout of 1000 ms set below and the bound of 4 seconds on the whole
    // check, so waiting for this answer would fail the test.
    slow.delayMs = 8000;
    const Case cases[] = {
        {"404", notFound, "status 404", false},
        {"500", failing, "status 500", false},
        {"nothing listens", {}, "cannot be reached", true},
        {"redirect to ftp", toFtp, "elsewhere than http or https", false},
        {"redirect to a file", toFile, "elsewhere than http or https", false},
        {"larger than allowed", huge, "larger than allowed", false},
        {"larger than allowed, no length", hugeUnannounced, "larger than allowed", false},
        {"no answer in time", slow, "did not answer in time", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        TestHttpServer own;
        own.Set(DescriptionPath(), row.answer);
        // In the unreachable row the settings point to a port without a listener; the row's own
        // server still runs but is not the one asked.
        const std::string base =
            row.unreachable ? "http://127.0.0.1:" + std::to_string(TestHttpServer::ClosedPort())
                            : own.BaseUrl();
        WriteSettings("1.3", base);
        UpdateManager& update = MakeManager();
        UpdateDownloadLimits limits;
        // MakeManager sets 5000 ms, which is above the bound of 4 seconds below; with that value
        // the slow row would end too late.
        limits.descriptionTimeoutMs = 1000;
        update.SetDownloadLimits(limits);
        const auto started = std::chrono::steady_clock::now();
        const UpdateOutcome outcome = update.CheckForUpdate(UpdateManager::APPLICATION_UPDATE);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
        EXPECT_EQ(outcome.kind, Kind::DescriptionUnavailable);
        EXPECT_TRUE(outcome.text.StartsWith("The version description cannot be downloaded."))
            << outcome.text;
        EXPECT_NE(outcome.text.Find(row.reason), wxNOT_FOUND) << outcome.text;
        EXPECT_EQ(own.Requests(PackagePath()), 0);
        EXPECT_FALSE(wxFileExists(update.GetVersionFilePath())) << "no error body is kept";
        EXPECT_FALSE(update.GetRemoteVersionFile());
    }
}

// The rows share one server, and its package count is checked after each row, so the first row
// that fetched the package would show itself.
TEST_F(UpdateCheck, UntrustedDescriptionsAreRefusedBeforeTheyAreRead)
{
    const std::string package = NewPackage();
    const std::string description = Description("1.4", package);
    std::string otherPrivate;
    std::string otherPublic;
    // A complete second key pair, so the foreign signature is well formed and matches the text,
    // but does not belong to the key in the settings.
    ASSERT_TRUE(MakePublisherKeyPair(otherPrivate, otherPublic));
    std::string foreignSignature;
    ASSERT_TRUE(SignAsPublisher(otherPrivate, description, foreignSignature));
    std::string tampered = description;
    // The first "1.4" in the text is the version. The replacement has the same length, so only the
    // signature can give the change away.
    tampered.replace(tampered.find("1.4"), 3, "6.6");

    struct Case {
        const char* what;
        std::string text;
        std::string signature;
        Kind kind;
    };
    // A signature that does not fit gives NotSigned, while one that cannot be fetched counts as a
    // failed download and gives DescriptionUnavailable.
    const Case cases[] = {
        {"signed with another key", description, foreignSignature, Kind::NotSigned},
        {"changed after signing", tampered, Sign(description), Kind::NotSigned},
        {"signature cut short", description, Sign(description).substr(0, 63), Kind::NotSigned},
        {"no signature published", description, "", Kind::DescriptionUnavailable},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        TestHttpServer::Answer answer;
        answer.body = row.text;
        server.Set(DescriptionPath(), answer);
        answer.body = row.signature;
        // The rows before have set a signature on this shared server, so leaving it alone would
        // serve the old one; once removed, the path answers 404.
        if (row.signature.empty())
            server.Remove(DescriptionPath() + ".sig");
        else
            server.Set(DescriptionPath() + ".sig", answer);
        answer.body = package;
        server.Set(PackagePath(), answer);
        UpdateManager& update = MakeManager();
        const UpdateOutcome outcome = update.CheckForUpdate(UpdateManager::APPLICATION_UPDATE);
        EXPECT_EQ(outcome.kind, row.kind) << outcome.text;
        EXPECT_TRUE(outcome.isError);
        EXPECT_FALSE(update.GetRemoteVersionFile()) << "the text was never read";
        EXPECT_EQ(server.Requests(PackagePath()), 0);
    }
}

TEST_F(UpdateCheck, WithoutServerOrKeyNothingIsAsked)
{
    Publish("1.4", NewPackage());
    struct Case {
        const char* what;
        std::string server;
        std::string key;
        Kind kind;
        const char* text;
    };
    // WriteSettings replaces an empty argument with the fixture's own server or key. The missing
    // server is therefore written as a space, while "" in the other rows stands for the working
    // value.
    const Case cases[] = {
        {"no server", " ", "", Kind::NoServer, "No update server is configured."},
        {"a key that is no key", "", "not-a-key", Kind::NoKey, "No key for checking updates"},
        {"a key one digit short", "", PublicKeyHex().substr(1), Kind::NoKey, "No key"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        WriteSettings("1.3", row.server, row.key);
        const UpdateOutcome outcome =
            MakeManager().CheckForUpdate(UpdateManager::APPLICATION_UPDATE);
        EXPECT_EQ(outcome.kind, row.kind);
        EXPECT_TRUE(outcome.text.StartsWith(row.text)) << outcome.text;
    }
    // The count runs over all rows, so one check after the loop covers them together.
    EXPECT_EQ(server.Requests(DescriptionPath()), 0);
}

TEST_F(UpdateCheck, APackageThatFailsItsChecksIsRefusedWhole)
{
    const std::string good = NewPackage();
    // The first entry is harmless and the second leads one step up from the staging folder. A
    // check made entry by entry during unpacking would already have written velkprog before it met
    // the second.
    const std::string hostile = BuildZip({{"velkprog", "x"}, {"../outside", "x"}});
    struct Case {
        const char* what;
        std::string published;
        std::string served;
        int status;
        Kind kind;
        const char* text;
    };
    std::string flipped = good;
    // Flips one bit in the middle and keeps the length, so the size cannot reveal the change.
    flipped[flipped.size() / 2] ^= 0x01;
    const Case cases[] = {
        {"package missing", good, good, 404, Kind::PackageUnavailable,
         "Failed to download the update package."},
        {"package changed on the server", good, flipped, 200, Kind::PackageRefused,
         "does not match its published checksum"},
        {"a signed package with a parent step", hostile, hostile, 200, Kind::PackageRefused,
         "leads out of the folder"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // Publish also sets the package path, so the answer of this row has to be set after it.
        // The description keeps the checksum of the published bytes: in the second row the served
        // bytes differ from it, in the third they match and only the entry's path is left to
        // refuse.
        Publish("1.4", row.published);
        TestHttpServer::Answer answer;
        answer.status = row.status;
        answer.body = row.served;
        server.Set(PackagePath(), answer);
        UpdateManager& update = MakeManager();
        const UpdateOutcome outcome = update.CheckForUpdate(UpdateManager::APPLICATION_UPDATE);
        EXPECT_EQ(outcome.kind, row.kind);
        EXPECT_NE(outcome.text.Find(row.text), wxNOT_FOUND) << outcome.text;
        EXPECT_FALSE(wxFileExists(update.GetStagingFolder() + "/velkprog"));
        EXPECT_FALSE(wxFileExists(appDir + "outside"));
        EXPECT_EQ(update.InstallUpdate().kind, Kind::NotInstalled);
        EXPECT_FALSE(wxFileExists(update.GetScriptPath()));
    }
}

TEST_F(UpdateCheck, ADescriptionWithoutAPackageChecksumIsRefused)
{
    // No checksum at all, one that is too short, and one of the right length whose letters are not
    // hex digits.
    for (const std::string& hash : {std::string(), std::string("abc"), std::string(64, 'g')}) {
        SCOPED_TRACE(hash);
        const std::string description = "[App_Update]\nVersion=1.4\nPackageSha256=" + hash + "\n";
        TestHttpServer::Answer answer;
        answer.body = description;
        server.Set(DescriptionPath(), answer);
        // The signature is made over each text anew; otherwise the check would end at the
        // signature and never reach the checksum.
        answer.body = Sign(description);
        server.Set(DescriptionPath() + ".sig", answer);
        answer.body = NewPackage();
        server.Set(PackagePath(), answer);
        const UpdateOutcome outcome =
            MakeManager().CheckForUpdate(UpdateManager::APPLICATION_UPDATE);
        EXPECT_EQ(outcome.kind, Kind::PackageRefused);
        EXPECT_NE(outcome.text.Find("names no valid package checksum"), wxNOT_FOUND)
            << outcome.text;
    }
    // Zero after all three rows: the checksum is judged before the package is asked for.
    EXPECT_EQ(server.Requests(PackagePath()), 0);
}

TEST_F(UpdateCheck, StaleStagingFilesAreNotPartOfTheNextUpdate)
{
    // Scratch paths are relative to the scratch folder, so its own path is cut off the front of
    // appDir. NewPackage holds neither of these two files, so finding one after the check would
    // mean that it survived from before.
    scratch.Write(appDir.Mid(scratch.Path().length()) + "app_update/app/resource/stale.png", "old");
    scratch.Write(appDir.Mid(scratch.Path().length()) + "app_update/app/language.mo", "old");
    Publish("1.4", NewPackage());
    UpdateManager& update = MakeManager();
    ASSERT_EQ(update.CheckForUpdate(UpdateManager::APPLICATION_UPDATE).kind, Kind::UpdateReady);
    EXPECT_FALSE(wxDirExists(update.GetStagingFolder() + "/app/resource"));
    EXPECT_FALSE(wxFileExists(update.GetStagingFolder() + "/app/language.mo"));
}

TEST_F(UpdateCheck, CancellingStopsTheCheck)
{
    Publish("1.4", NewPackage());
    UpdateManager& update = MakeManager();
    // The progress callback returns false whenever it is called, which asks for the download to
    // stop.
    const UpdateOutcome outcome = update.CheckForUpdate(
        UpdateManager::APPLICATION_UPDATE, [](std::uint64_t, std::uint64_t) { return false; });
    EXPECT_EQ(outcome.kind, Kind::Cancelled);
    EXPECT_EQ(update.InstallUpdate().kind, Kind::NotInstalled);
}

TEST_F(UpdateCheck, FirmwareModeUsesItsOwnResourcesAndInstallsNothing)
{
    Publish("2.0.0.0", NewPackage(), true);
    UpdateManager& update = MakeManager();
    const UpdateOutcome outcome = update.CheckForUpdate(UpdateManager::FIRMWARE_UPDATE);
    ASSERT_EQ(outcome.kind, Kind::UpdateReady) << outcome.text;
    EXPECT_EQ(update.GetPublishedVersion(), "2.0.0.0");
    EXPECT_EQ(server.Requests(DescriptionPath(true)), 1);
    // UpdateReady alone does not allow an installation: in firmware mode InstallUpdate still
    // declines and writes no script.
    EXPECT_EQ(update.InstallUpdate().kind, Kind::NotInstalled);
    EXPECT_FALSE(wxFileExists(update.GetScriptPath()));
}

TEST_F(UpdateCheck, RemoveLeftoversTakesTheStagingFolderAndTheScript)
{
    UpdateManager& update = MakeManager();
    update.RemoveLeftovers(); // neither there: nothing happens
    EXPECT_FALSE(wxDirExists(update.GetStagingFolder()));
    scratch.Write(appDir.Mid(scratch.Path().length()) + "app_update/app/x", "x");
    scratch.Write(appDir.Mid(scratch.Path().length()) + "update.sh", "x");
    update.RemoveLeftovers();
    EXPECT_FALSE(wxDirExists(update.GetStagingFolder()));
    EXPECT_FALSE(wxFileExists(update.GetScriptPath()));
    // The settings file written by the constructor lies outside the staging folder and has to
    // survive the cleanup.
    EXPECT_TRUE(wxFileExists(appDir + "app/app.prog"));
}

TEST_F(UpdateCheck, TheFirmwarePathIsKept)
{
    UpdateManager& update = MakeManager();
    EXPECT_EQ(update.GetFirmwarePath(), appDir + "app/firmware/firmware.hex");
    update.SetFirmwarePath("/x/y.hex");
    EXPECT_EQ(update.GetFirmwarePath(), "/x/y.hex");
}

// What the publishing tool makes is what the check accepts.
TEST_F(UpdateCheck, ThePublishingToolsDescriptionIsAccepted)
{
    const wxString key = scratch.PathOf("publisher.key");
    const wxString out = scratch.PathOf("checkupdatefile");
    const wxString log = scratch.PathOf("tool.log");
    scratch.Write("updatePackage.zip", NewPackage());
    // Starts the tool, polls until it has ended and returns true only for a normal exit with code
    // 0. The exit code means something only after WIFEXITED, so that test comes first.
    const auto run = [&](const std::vector<std::string>& arguments) {
        ChildProcessOptions options;
        options.arguments = arguments;
        options.outputLogPath = log;
        auto tool = PosixProcess::Start(options);
        EXPECT_TRUE(tool);
        while (tool && tool->IsAlive())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return tool && WIFEXITED(tool->GetWaitStatus()) && WEXITSTATUS(tool->GetWaitStatus()) == 0;
    };
    ASSERT_TRUE(run({VELK_PUBLISH_TOOL, "keygen", key.ToStdString()}));
    // The tool prints the public key as its first line. It is read before the next run, which
    // sends its output to the same log.
    std::string publicKeyHex = scratch.Read("tool.log");
    const size_t lineEnd = publicKeyHex.find('\n');
    ASSERT_NE(lineEnd, std::string::npos);
    publicKeyHex.resize(lineEnd);
    ASSERT_EQ(publicKeyHex.size(), 64u);
    // Writes the description to the given path and its signature beside it with ".sig" added; both
    // are served below.
    ASSERT_TRUE(
        run({VELK_PUBLISH_TOOL, "describe", key.ToStdString(), "app", "1.4",
             scratch.PathOf("updatePackage.zip").ToStdString(), out.ToStdString(), "velkprog"}));

    // The description is signed with the tool's new key, so the settings have to name that key and
    // not the fixture's.
    WriteSettings("1.3", "", publicKeyHex);
    TestHttpServer::Answer answer;
    answer.body = scratch.Read("checkupdatefile");
    server.Set(DescriptionPath(), answer);
    answer.body = scratch.Read("checkupdatefile.sig");
    server.Set(DescriptionPath() + ".sig", answer);
    // The package is built a second time, so BuildZip has to give the same bytes as for the file
    // the tool described; otherwise the checksum would not match.
    answer.body = NewPackage();
    server.Set(PackagePath(), answer);
    UpdateManager& update = MakeManager();
    const UpdateOutcome outcome = update.CheckForUpdate(UpdateManager::APPLICATION_UPDATE);
    EXPECT_EQ(outcome.kind, Kind::UpdateReady) << outcome.text;
    EXPECT_EQ(update.GetPublishedVersion(), "1.4");
}

} // namespace
