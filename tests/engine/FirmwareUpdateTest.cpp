// Replacing the box's firmware: the image the update manager names, checked
// whole before a piece is sent, then sent as one data package in pieces of at
// most 64 bytes. The box keeps an image only when it arrived whole with a good
// checksum and its end marker, and then reports the next version.

#include "AppPaths.h"
#include "BoxPackage.h"
#include "BoxReport.h"
#include "DeviceCommand.h"
#include "EngineFixture.h"
#include "ScratchFolder.h"
#include "UpdateManager.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The update manager of this process lives in a folder of its own, so that
// test processes running side by side never clear each other's staging
// folder.
wxString ProcessAppDir()
{
    // Built once, on the first call, and then the same for the whole process. The process id in
    // the name keeps parallel runs apart.
    static const wxString folder = wxFileName::GetTempDir() + "/velk-engine-firmware-" +
                                   wxString::Format("%lu", wxGetProcessId()) + "/";
    return folder;
}

// Points the process-wide update manager at scratch files and puts its state back after each test.
// A test names an image, runs an update against the virtual box, and then checks the log, the
// reports the box received and the image it kept.
class FirmwareUpdateTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        SetAppDirForTesting(ProcessAppDir());
        // The update manager is a single instance shared by all tests in the process, so its path
        // is remembered here and restored in TearDown.
        m_keptPath = UpdateManager::GetInstance().GetFirmwarePath();
    }

    void TearDown() override
    {
        UpdateManager::GetInstance().SetFirmwarePath(m_keptPath);
        SetAppDirForTesting("");
        // Removes what a test left in the staging folder, so that the next one does not find an
        // image it did not put there.
        wxFileName::Rmdir(ProcessAppDir(), wxPATH_RMDIR_RECURSIVE);
        EngineTest::TearDown();
    }

    // The box is the model 2.0.0.1 and runs 1.0.0.3; the images it is sent
    // make it report 1.0.0.4 unless a test says otherwise.
    void UseImage(const std::string& text, const char* name = "2.0.0.1-1.0.0.4.hex")
    {
        UpdateManager::GetInstance().SetFirmwarePath(m_scratch.Write(name, text));
    }

    // True means that the operation came to its end, not that the box was updated. Tests of
    // failures assert it too and read the result from the log.
    bool Update()
    {
        return Run([](ProgramManager& m) { m.StartFirmwareUpdate(); });
    }

    // Decodes the headers of the firmware commands the box received, in order. The end marker
    // travels under the same command and is therefore the last entry of a closed transfer.
    std::vector<BoxReport::Header> FirmwareBlocks() const
    {
        std::vector<BoxReport::Header> headers;
        for (const HidReport& report : CommandReports(CommandCode::FirmwarePiece))
            headers.push_back(BoxReport::DecodeHeader(report));
        return headers;
    }

    ScratchFolder m_scratch;
    wxString m_keptPath;
};

// The 100 bytes are split into segments of 64 and 36, each with 8 bytes in front, and the package
// starts with 8 more: 8 + 72 + 44 = 124. Cut into pieces of at most 64 that gives 64 and 60, so a
// piece boundary need not fall on a segment boundary.
TEST_F(FirmwareUpdateTest, AHundredBytesGoAsTwoSegmentsInPiecesOf64And60)
{
    UseImage(HexImage(100));
    const std::array<uint8_t, 8> before = Box().Version();
    ASSERT_TRUE(Update());
    EXPECT_EQ(LastLog().level, LevelSuccess) << LastLog().text;
    EXPECT_EQ(LastLog().text, "Firmware updated to version 1.0.0.4.");

    const std::vector<BoxReport::Header> blocks = FirmwareBlocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].length, 64);
    EXPECT_EQ(blocks[1].length, 60);
    EXPECT_EQ(blocks[2].parameter, kEndMarkerParameter);
    for (const BoxReport::Header& block : blocks)
        EXPECT_EQ(block.address, 0u) << "the segments say where the bytes go";

    const std::optional<std::vector<uint8_t>> image = Box().Firmware();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), 124u);
    const std::vector<BoxPackage::Segment> segments = BoxPackage::Segments(*image);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].address, 0u);
    EXPECT_EQ(segments[0].bytes.size(), 64u);
    EXPECT_EQ(segments[1].address, 64u);
    EXPECT_EQ(segments[1].bytes.size(), 36u);
    EXPECT_EQ(segments[1].bytes.back(), 100);
    EXPECT_EQ(Box().Version()[0], before[0] + 1) << "the new firmware answers the version query";
    EXPECT_EQ(CommandReports(CommandCode::ProgrammerVersion).size(), 2u)
        << "the model before the transfer, the version after it";
}

TEST_F(FirmwareUpdateTest, OnlyAWholeImageIsSent)
{
    struct Case {
        const char* what;
        bool present;
        std::string image;
        const char* message;
    };
    // The third image starts with 32 good bytes. That nothing of them is sent shows that the file
    // is read to its end before the transfer begins. The fourth is well formed but has only an end
    // record.
    const Case cases[] = {
        {"no file here nor in the staging folder", false, "", "Firmware File dones't existed."},
        {"an empty file", true, "", "Failed to load Firmware File. The file is empty."},
        {"a broken record after good ones", true, HexImage(32) + ":10000000ZZ\n",
         "Failed to load Firmware File. A record is malformed"},
        {"no data at all", true, ":00000001FF\n",
         "Failed to load Firmware File. The image holds no data."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.present)
            UseImage(c.image);
        else
            UpdateManager::GetInstance().SetFirmwarePath(m_scratch.PathOf("absent.hex"));
        ASSERT_TRUE(Update());
        EXPECT_EQ(LastLog().level, LevelError);
        EXPECT_EQ(LastLog().text.rfind(c.message, 0), 0u) << LastLog().text;
        // No firmware command at all may reach the box, not even an end marker.
        EXPECT_TRUE(FirmwareBlocks().empty());
        EXPECT_FALSE(Box().Firmware());
    }
}

TEST_F(FirmwareUpdateTest, NoPieceOfAnImageForAnotherModelOrOfNoNamedModelIsSent)
{
    struct Case {
        const char* what;
        const char* name;
        bool staged; // the update check's image in the staging folder
        std::array<uint8_t, 8> box;
        const char* message;
    };
    // In the first two cases the box's model does occur in the file name, but as the version after
    // the dash. Searching the whole name for it would accept both images; only the part before the
    // dash may be compared.
    const Case cases[] = {
        {"the box's model text only inside the version",
         "2.0.0.1-1.0.0.4.hex",
         false,
         {3, 0, 0, 1, 4, 0, 0, 1}, // the model 1.0.0.4
         "Failed to Firmware Update. The image \"2.0.0.1-1.0.0.4.hex\" is made for the model "
         "2.0.0.1; this programmer is the model 1.0.0.4."},
        {"another model whose version holds this model's text",
         "3.0.0.1-2.0.0.1.hex",
         false,
         {3, 0, 0, 1, 1, 0, 0, 2},
         "Failed to Firmware Update. The image \"3.0.0.1-2.0.0.1.hex\" is made for the model "
         "3.0.0.1; this programmer is the model 2.0.0.1."},
        {"the staging folder's image names neither model nor version",
         "firmware.hex",
         true,
         {3, 0, 0, 1, 1, 0, 0, 2},
         "Failed to Firmware Update. The file name \"firmware.hex\" does not say the programmer "
         "model and the firmware version (<model>-<version>.hex)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseLayout(m_layout);
        if (c.staged) {
            // The configured path leads to no file, so the update falls back to the image in the
            // staging folder.
            UpdateManager::GetInstance().SetFirmwarePath(m_scratch.PathOf("absent.hex"));
            const wxString staging = UpdateManager::GetInstance().GetStagingFolder();
            ASSERT_TRUE(wxFileName::Mkdir(staging, 0755, wxPATH_MKDIR_FULL));
            // The temporary file object closes at the end of the statement, so the image is
            // complete on disk before the update looks for it.
            wxFile(staging + "/firmware.hex", wxFile::write).Write(HexImage(40));
        } else {
            UseImage(HexImage(40), c.name);
        }
        Box().SetVersion(c.box);
        ASSERT_TRUE(Update());
        EXPECT_EQ(LastLog().level, LevelError);
        EXPECT_EQ(LastLog().text, c.message);
        EXPECT_TRUE(FirmwareBlocks().empty()) << "not a piece is sent";
        EXPECT_FALSE(Box().Firmware());
        EXPECT_FALSE(wxDirExists(UpdateManager::GetInstance().GetStagingFolder()))
            << "the update's leftovers are removed";
    }
}

TEST_F(FirmwareUpdateTest, ARetryAfterAFaultInTheTransferUpdatesTheBox)
{
    // A failed transfer is closed: the box drops the half image and runs its
    // old firmware on, and the next update starts clean.
    struct Case {
        const char* what;
        // Applied once, before the first update. The retry runs without a new setup, so a fault
        // has to be used up by the first transfer or, for the unplugged box, undone by Plug.
        std::function<void(VirtualProgrammerBox&)> fault;
        const char* failure;
        bool closed; // the end marker after the failed piece reaches the box
    };
    // The first three faults leave the connection standing, so the end marker can still be sent to
    // close the transfer. With the box unplugged it cannot arrive, and the last firmware command
    // recorded is a piece.
    const Case cases[] = {
        {"a piece's status goes unanswered",
         [](VirtualProgrammerBox& box) { box.NoAnswerTo(CommandCode::FirmwarePiece, 1); },
         "Failed to Firmware Update.", true},
        {"a piece's status comes too late",
         [](VirtualProgrammerBox& box) { box.LateAnswerTo(CommandCode::FirmwarePiece, 300ms, 1); },
         "Failed to Firmware Update.", true},
        {"a piece is refused",
         [](VirtualProgrammerBox& box) {
             box.InjectStatus(CommandCode::FirmwarePiece, BoxProtocol::Status::ChecksumMismatch, 1);
         },
         "Failed to Firmware Update. Error Code: 08.\n", true},
        {"the box is pulled out at a piece and plugged in again",
         [](VirtualProgrammerBox& box) { box.UnplugOn(CommandCode::FirmwarePiece); },
         "Failed to Firmware Update.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a box that holds no image yet: the retry of the case before it
        // succeeded, and the check after the fault expects none.
        UseLayout(m_layout);
        UseImage(HexImage(300));
        const std::array<uint8_t, 8> before = Box().Version();
        c.fault(Box());
        ASSERT_TRUE(Update());
        EXPECT_EQ(LastLog().level, LevelError);
        EXPECT_EQ(LastLog().text.rfind(c.failure, 0), 0u) << LastLog().text;
        EXPECT_FALSE(Box().Firmware());
        EXPECT_EQ(Box().Version(), before) << "the old firmware runs on";
        const std::vector<BoxReport::Header> blocks = FirmwareBlocks();
        ASSERT_FALSE(blocks.empty());
        // Compares two truth values: the last firmware command is the end marker exactly when the
        // case says that the transfer was closed.
        EXPECT_EQ(blocks.back().parameter == kEndMarkerParameter, c.closed);
        Box().Plug();

        ASSERT_TRUE(Update());
        EXPECT_EQ(LastLog().text, "Firmware updated to version 1.0.0.4.");
        EXPECT_EQ(LastLog().level, LevelSuccess);
        ASSERT_TRUE(Box().Firmware());
        // 300 bytes make four segments of 64 and one of 44. With 8 bytes for each of the five and
        // 8 for the package that is 348, so nothing of the failed transfer was added to the image.
        EXPECT_EQ(Box().Firmware()->size(), 8u + 5 * 8 + 300);
    }
}

TEST_F(FirmwareUpdateTest, ABoxSilentAfterTheEndMarkerIsJudgedByTheVersionItReports)
{
    // A clean update shows where the status query after the end marker lies
    // in the exchange; the second, identical one loses that answer.
    UseImage(HexImage(100));
    // The box's record also holds reports from before this update, so positions in the exchange
    // are counted from here.
    const size_t start = Box().WrittenReports().size();
    const uint64_t answersBefore = Box().InputCount();
    ASSERT_TRUE(Update());
    ASSERT_EQ(LastLog().text, "Firmware updated to version 1.0.0.4.");
    const uint64_t cleanAnswers = Box().InputCount() - answersBefore;
    const std::vector<HidReport> reports = Box().WrittenReports();
    size_t statusAfterEnd = 0;
    // Stops at the first end marker of the update. The bound keeps i + 2 inside the list, and 0
    // remains as the sign that no marker was found, which the assertion below the loop catches.
    for (size_t i = start; i + 2 < reports.size() && statusAfterEnd == 0; ++i)
        if (reports[i][3] == 0x0C && reports[i][4] == CommandCode::FirmwarePiece &&
            BoxReport::DecodeHeader(reports[i]).parameter == kEndMarkerParameter)
            statusAfterEnd = i + 2; // after the marker's command and data reports
    ASSERT_NE(statusAfterEnd, 0u);
    ASSERT_EQ(reports[statusAfterEnd][4], CommandCode::QueryStatus);

    // Silent at the status query, or at the first version query after it
    // (a box still starting its new firmware), which is asked again.
    struct Case {
        const char* what;
        size_t silentAfterStatus; // 0: the status query, 1: the version query
        std::array<uint8_t, 4> imageVersion;
        const char* text;
    };
    const Case cases[] = {
        {"no status, the image's version", 0, {4, 0, 0, 1}, "Firmware updated to version 1.0.0.4."},
        {"no status, another version",
         0,
         {5, 0, 0, 1},
         "Failed to Firmware Update. The programmer runs version 1.0.0.5, not the image's "
         "1.0.0.4."},
        {"no first version answer, then the image's",
         1,
         {4, 0, 0, 1},
         "Firmware updated to version 1.0.0.4."},
    };
    // The cases share one box and one image, so each update repeats the exchange measured above
    // and the position found there stays valid.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the version the box will report once it has taken the image. The updater's
        // expectation still comes from the file name, which says 1.0.0.4.
        Box().SetImageVersion(c.imageVersion);
        const size_t before = Box().WrittenReports().size();
        const uint64_t answers = Box().InputCount();
        const size_t versionQueries = CommandReports(CommandCode::ProgrammerVersion).size();
        // The box counts from the next report, starting at 1, while the difference is an index
        // from 0. If the status query lies 12 reports after the start, 13 silences it and 14
        // silences the version query that follows.
        Box().NoAnswerToReport(statusAfterEnd - start + 1 + c.silentAfterStatus);
        ASSERT_TRUE(Update());
        EXPECT_EQ(LastLog().text, c.text);
        EXPECT_EQ(Box().WrittenReports()[before + statusAfterEnd - start][4],
                  CommandCode::QueryStatus)
            << "the same exchange as before";
        // One answer lost; a lost version answer is asked for once more; and
        // after the time-out the link confirms itself with one status query.
        EXPECT_EQ(Box().InputCount() - answers, cleanAnswers - 1 + c.silentAfterStatus + 1);
        // A clean update asks twice, once before and once after the transfer; the lost version
        // answer makes it three.
        EXPECT_EQ(CommandReports(CommandCode::ProgrammerVersion).size() - versionQueries,
                  2u + c.silentAfterStatus);
    }
}

TEST_F(FirmwareUpdateTest, ABoxThatDoesNotRunTheImagesVersionAfterwardsIsAFailure)
{
    UseImage(HexImage(100));
    Box().SetImageVersion({9, 0, 0, 1}); // the box comes back as 1.0.0.9
    ASSERT_TRUE(Update());
    EXPECT_EQ(LastLog().text,
              "Failed to Firmware Update. The programmer runs version 1.0.0.9, not the image's "
              "1.0.0.4.");
    EXPECT_EQ(LastLog().level, LevelError);
}

TEST_F(FirmwareUpdateTest, AnImageTheBoxDidNotTakeAtTheEndMarkerIsAFailure)
{
    // Another program left a transfer open whose first piece declares a
    // segment far longer than this image: every piece is taken, but the box
    // holds no whole image when the end marker comes.
    const uint8_t stray[16] = {0, 0, 0, 0, 1, 0, 0, 0, 0x00, 0x10, 0, 0, 0, 0, 0, 0};
    // Sent past the update code and without an end marker, so the transfer stays open in the box
    // and the update's own pieces are added to it.
    ASSERT_TRUE(m_manager->DeviceWrite(CommandCode::FirmwarePiece, 0, 0, 16, stray));
    // Ends the session this direct write used, before the update begins its own work with the box.
    m_manager->EndDeviceSession();
    UseImage(HexImage(100));
    const std::array<uint8_t, 8> before = Box().Version();
    ASSERT_TRUE(Update());
    EXPECT_EQ(
        LastLog().text,
        "Failed to Firmware Update. The programmer did not take the image. Error Code: 11.\n");
    EXPECT_EQ(LastLog().level, LevelError);
    EXPECT_EQ(Box().Version(), before);

    // Works without any reset in between: the end marker of the failed update also closed the
    // stray transfer, so the box starts a new package.
    ASSERT_TRUE(Update());
    EXPECT_EQ(LastLog().text, "Firmware updated to version 1.0.0.4.");
}

TEST_F(FirmwareUpdateTest, ClosingDuringTheTransferFinishesItAndSaysSo)
{
    // Slows each report down so that the transfer is still running when the test steps in.
    Box().SetReportDelay(1ms);
    UseImage(HexImage(4096)); // 65 pieces
    m_manager->StartFirmwareUpdate();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The package has 4616 bytes and goes out in pieces of at most 64, which takes far more than
    // 40 reports, so at that count the transfer is under way and not near its end. The deadline
    // keeps a stalled transfer from hanging the test.
    while (Box().WrittenCount() < 40 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    m_manager->Shutdown();
    ASSERT_TRUE(Box().Firmware()) << "the transfer was finished before the close returned";
    // 64 segments of 8 + 64 bytes and the 8 bytes of the package: 4616, the whole image and not a
    // cut one.
    EXPECT_EQ(Box().Firmware()->size(), 8u + 64 * (8 + 64));
    ASSERT_FALSE(m_window.logLines.empty());
    // The warning is the last line, so Shutdown logs no outcome after it, although the box has
    // taken the image.
    EXPECT_EQ(m_window.logLines.back().text, ProgramManager::kFinishingFirmwareText);
    EXPECT_EQ(m_window.logLines.back().level, LevelWarning);
}

TEST_F(FirmwareUpdateTest, TheUsersStopDuringTheTransferFinishesItAndSaysSo)
{
    Box().SetReportDelay(1ms);
    UseImage(HexImage(4096)); // 65 pieces
    m_manager->StartFirmwareUpdate();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (Box().WrittenCount() < 40 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    // Lines logged before the stop are left out of the comparison below.
    const size_t from = m_window.logLines.size();
    m_manager->StopOperation();
    // Unlike Shutdown, a stop does not wait for the transfer. The event loop has to run here until
    // the operation has ended and its result has been logged.
    ASSERT_TRUE(RunEventLoopUntil([&] { return !m_manager->IsOperationRunning(); }, 20s));
    ASSERT_TRUE(Box().Firmware());
    EXPECT_EQ(Box().Firmware()->size(), 8u + 64 * (8 + 64));
    std::vector<std::string> lines;
    for (size_t i = from; i < m_window.logLines.size(); ++i)
        lines.push_back(m_window.logLines[i].text);
    // The exact order matters: the stop is acknowledged, the user is told that the firmware is
    // finished first, and the update then reports success instead of a stopped operation.
    EXPECT_EQ(lines, (std::vector<std::string>{ProgramManager::kStoppingText,
                                               ProgramManager::kFirmwareFinishesFirstText,
                                               "Firmware updated to version 1.0.0.4."}));
}

TEST_F(FirmwareUpdateTest, ClosingWhileTheBoxIsSilentGivesUpAfterTheBlockTimeLimit)
{
    Box().SetReportDelay(1ms);
    UseImage(HexImage(4096));
    m_manager->StartFirmwareUpdate();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (Box().WrittenCount() < 40 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    // Given without a count, unlike in the retry cases: the box stays silent on every further
    // piece and not just on one.
    Box().NoAnswerTo(CommandCode::FirmwarePiece);
    const auto started = std::chrono::steady_clock::now();
    m_manager->Shutdown();
    // Bounds the whole close. Finishing the transfer takes precedence over closing only while the
    // box answers; once it is silent the wait must end, and the box keeps no part of the image.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    EXPECT_FALSE(Box().Firmware());
}

} // namespace
