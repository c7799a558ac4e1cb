// The update check reaches libcurl and OpenSSL only through the update
// network component beside the programs: with it the check works, and
// without it (missing, damaged, from another build) the check ends with
// words the user can act on, before anything is fetched.

#include "UpdateFixture.h"

#include "UpdateNetwork.h"

#include <wx/filefn.h>

namespace {

using Kind = UpdateOutcome::Kind;

class UpdateNetworkCheck : public UpdateFixture {};

TEST_F(UpdateNetworkCheck, TheCheckRunsThroughTheComponentBesideTheProgram)
{
    const wxString folder = UpdateNetworkFolder();
    ASSERT_TRUE(wxFileExists(folder + kUpdateNetworkLibrary)) << folder;
    const UpdateNetworkLoad load = LoadUpdateNetwork(folder);
    ASSERT_NE(load.network, nullptr) << load.problem;
    EXPECT_EQ(LoadUpdateNetwork(folder).network, load.network);

    WriteSettings("1.3");
    Publish("1.4", NewPackage());
    UpdateManager& update = MakeManager();
    update.SetNetworkFolder(folder);
    const UpdateOutcome outcome = update.CheckForUpdate(UpdateManager::APPLICATION_UPDATE);
    EXPECT_EQ(outcome.kind, Kind::UpdateReady) << outcome.text;
}

TEST_F(UpdateNetworkCheck, AComponentThatCannotBeLoadedIsToldAndNothingIsFetched)
{
    struct Case {
        const char* what;
        // The component's bytes in the folder; null: no file.
        const char* bytes;
        // Copied in instead: a real shared library.
        const char* library;
        // Part of the reason the loader gives.
        const char* reason;
    };
    const Case cases[] = {
        {"missing", nullptr, nullptr, "No such file"},
        {"damaged", "not a library at all", nullptr, "file too short"},
        {"another build's, without this build's entry", nullptr, VELK_OTHER_COMPONENT,
         "not the component of this program version"},
    };
    WriteSettings("1.3");
    Publish("1.4", NewPackage());
    int folderNumber = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        const wxString folder = scratch.PathOf(wxString::Format("component%d/", ++folderNumber));
        ASSERT_TRUE(wxMkdir(folder));
        if (row.bytes)
            scratch.Write(folder.Mid(scratch.Path().length()) + kUpdateNetworkLibrary, row.bytes);
        if (row.library) {
            ASSERT_TRUE(wxCopyFile(row.library, folder + kUpdateNetworkLibrary));
        }
        UpdateManager& update = MakeManager();
        update.SetNetworkFolder(folder);
        const UpdateOutcome outcome = update.CheckForUpdate(UpdateManager::APPLICATION_UPDATE);
        EXPECT_EQ(outcome.kind, Kind::NetworkMissing);
        EXPECT_TRUE(outcome.isError);
        EXPECT_EQ(outcome.title, "Error");
        EXPECT_TRUE(outcome.text.StartsWith("The update component cannot be loaded (" + folder +
                                            kUpdateNetworkLibrary + ": "))
            << outcome.text;
        EXPECT_TRUE(outcome.text.Contains(row.reason)) << outcome.text;
        EXPECT_TRUE(outcome.text.EndsWith(
            "so updates cannot be checked. Installing the program again mends it."))
            << outcome.text;
        EXPECT_EQ(server.Requests(DescriptionPath()), 0);
        EXPECT_FALSE(wxDirExists(update.GetStagingFolder()));
    }
}

// The component installed while the program runs is found by the next check.
TEST_F(UpdateNetworkCheck, AComponentInstalledLaterIsFoundByTheNextCheck)
{
    WriteSettings("1.3");
    Publish("1.4", NewPackage());
    const wxString folder = scratch.PathOf("later/");
    ASSERT_TRUE(wxMkdir(folder));
    UpdateManager& update = MakeManager();
    update.SetNetworkFolder(folder);
    EXPECT_EQ(update.CheckForUpdate(UpdateManager::APPLICATION_UPDATE).kind, Kind::NetworkMissing);
    ASSERT_TRUE(
        wxCopyFile(UpdateNetworkFolder() + kUpdateNetworkLibrary, folder + kUpdateNetworkLibrary));
    const UpdateOutcome outcome = update.CheckForUpdate(UpdateManager::APPLICATION_UPDATE);
    EXPECT_EQ(outcome.kind, Kind::UpdateReady) << outcome.text;
}

} // namespace
