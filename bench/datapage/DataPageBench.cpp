// The Data page's Flash grid at the size of real images, in the real main
// window, beside a plain wxGrid over a wxGridStringTable filled cell by cell
// with the same rows, as a grid that copies its data would be:
//
// - showing 65,536 rows (a 1 MiB image), checksum line included, against
//   filling the string table's 65,536 rows and computing the same checksum;
// - the resident memory a shown 16 MiB image adds, against the rows' own
//   resident size (the grid must hold no copy);
// - a scroll to the last row with its repaint, for a 16 MiB image against a
//   1 KiB one (the cost must not grow with the image);
// - scrolling through 65,536 rows a screen at a time, ours against the
//   string table.
//
// Cost is the process's own processor time. Ours and the reference run in
// alternating rounds, so a busy machine weighs on both alike; the median round
// of each side stands for it.

#include "AppPaths.h"
#include "BenchFigures.h"
#include "Crc16.h"
#include "MainFrame.h"
#include "ProgramManager.h"
#include "VelkApp.h"
#include "rows/RowList.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/simplebook.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr size_t kRowBytes = 16;
constexpr uint32_t kFlashStart = 0x08000000;
constexpr size_t kMiB = size_t(1) << 20;
constexpr int kShowRounds = 5;
constexpr int kScrollRounds = 9;
constexpr int kScrollThroughRounds = 3;
constexpr int kScreensScrolledThrough = 100;

constexpr double kShowGoal = 50.0;
constexpr double kMemoryGoal = 0.10;
constexpr double kScrollGoal = 2.0;
constexpr double kScrollThroughGoal = 2.0;

int g_unexpectedBoxes = 0;

void Flush()
{
    wxTheApp->ProcessPendingEvents();
    while (wxTheApp->Pending())
        wxTheApp->Dispatch();
}

double ProcessorMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double TimeOf(const std::function<void()>& work)
{
    const double start = ProcessorMilliseconds();
    work();
    return ProcessorMilliseconds() - start;
}

double ResidentMiB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / double(kMiB);
}

// An image of `bytes` bytes in rows of 16 from the Flash start, as a binary
// image file loads.
SharedRows MakeImage(size_t bytes)
{
    RowListBuilder builder;
    uint8_t* raw = builder.AppendRawBytes(bytes);
    for (size_t index = 0; index < bytes; ++index)
        raw[index] = static_cast<uint8_t>(index * 7u + (index >> 12));
    builder.AddRowsOverRawBytes(kFlashStart, kRowBytes);
    return SharedRows(builder.Build());
}

void ClearStringTable(wxGrid& grid)
{
    if (grid.GetNumberRows() > 0)
        grid.DeleteRows(0, grid.GetNumberRows());
}

// What a grid over a wxGridStringTable does to show the rows: every label and
// cell text made and stored, and the same checksum computed.
void FillStringTable(wxGrid& grid, const SharedRows& rows)
{
    grid.BeginBatch();
    ClearStringTable(grid);
    grid.AppendRows(static_cast<int>(rows.size()));
    uint32_t checksum = 0xFFFF;
    for (size_t row = 0; row < rows.size(); ++row) {
        const int gridRow = static_cast<int>(row);
        grid.SetRowLabelValue(gridRow, wxString::Format("0x%08X", rows->Address(row)));
        const size_t shown = std::min(rows->Length(row), kRowBytes);
        for (size_t col = 0; col < shown; ++col)
            grid.SetCellValue(gridRow, static_cast<int>(col),
                              wxString::Format("%02X", rows->Values(row)[col]));
        UpdateCrc16ByTable(rows->Values(row), shown, checksum);
    }
    grid.EndBatch();
    if (checksum == 0x10000)
        std::fprintf(stderr, "impossible checksum\n");
}

// Paints of each grid's cell window so far. Under GTK a window paints on the
// toolkit's frame clock, not when asked to update, so a repaint is waited
// for; the waiting itself costs no processor time.
std::map<wxWindow*, int> g_paints;

void CountPaints(wxGrid& grid)
{
    wxWindow* cells = grid.GetGridWindow();
    cells->Bind(wxEVT_PAINT, [cells](wxPaintEvent& event) {
        ++g_paints[cells];
        event.Skip();
    });
}

// Runs the event loop until the grid's cells have been painted again; a grid
// with nothing to repaint ends the wait after a while.
void Repaint(wxGrid& grid)
{
    const int before = g_paints[grid.GetGridWindow()];
    const wxLongLong limit = wxGetLocalTimeMillis() + 1000;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (g_paints[grid.GetGridWindow()] == before && wxGetLocalTimeMillis() < limit)
        loop->DispatchTimeout(2);
    Flush();
}

void ScrollToRow(wxGrid& grid, int row)
{
    grid.MakeCellVisible(row, 0);
    Repaint(grid);
}

// One screen after another from the top to the last row.
void ScrollThrough(wxGrid& grid)
{
    const int rows = grid.GetNumberRows();
    for (int screen = 1; screen <= kScreensScrolledThrough; ++screen)
        ScrollToRow(grid, int(int64_t(rows - 1) * screen / kScreensScrolledThrough));
}

void PrintRow(const char* figure, double ours, double reference, double ratio, const char* goal,
              bool met)
{
    std::printf("%s,%.2f,%.2f,%.3f,%s,%s\n", figure, ours, reference, ratio, goal,
                met ? "yes" : "no");
}

std::filesystem::path MakeScratchFolder()
{
    char pattern[] = "/tmp/velkprog-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? std::filesystem::path(made) : std::filesystem::path();
}

template <typename Control>
Control* Find(wxWindow& frame, const char* name)
{
    return dynamic_cast<Control*>(wxWindow::FindWindowByName(name, &frame));
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "needs a display; run it under xvfb-run\n");
        return 2;
    }
    // The window runs on a scratch copy of the staged installation, so its
    // settings are neither read from nor written to anyone's real ones.
    const std::filesystem::path scratch = MakeScratchFolder();
    if (scratch.empty())
        return 1;
    std::filesystem::create_directories(scratch / "home");
    setenv("HOME", (scratch / "home").c_str(), 1);
    std::filesystem::create_directories(scratch / "install" / "app");
    std::filesystem::copy(VELK_STAGE_APP_DIR, scratch / "install" / "app",
                          std::filesystem::copy_options::recursive);
    SetAppDirForTesting((scratch / "install").string());

    wxApp::SetInstance(new VelkApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    wxLog::EnableLogging(false);
    // Paints come from the toolkit's main loop, so one is kept active while
    // the window lives.
    std::unique_ptr<wxEventLoopBase> loop(wxTheApp->GetTraits()->CreateEventLoop());
    wxEventLoopBase::SetActive(loop.get());
    if (!wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "the application did not start\n");
        return 1;
    }
    MainFrame* frame = MainFrame::Instance();
    frame->SetMessageBoxFunction([](const wxString& text, const wxString& title, long) {
        std::fprintf(stderr, "unexpected message box %s: %s\n", title.utf8_str().data(),
                     text.utf8_str().data());
        ++g_unexpectedBoxes;
        return wxOK;
    });
    // The Flash tab of the Data page, on screen.
    Find<wxSimplebook>(*frame, "m_simpleBookProg")->SetSelection(2);
    Find<wxNotebook>(*frame, "m_notebookData")->SetSelection(0);
    wxGrid& ours = *Find<wxGrid>(*frame, "m_gridFlash");
    frame->Raise();
    Flush();

    // The reference: a grid of the same size in a window of its own beside it.
    auto* referenceFrame = new wxFrame(nullptr, wxID_ANY, "string table");
    auto* reference = new wxGrid(referenceFrame, wxID_ANY);
    reference->CreateGrid(0, int(kRowBytes));
    reference->EnableEditing(false);
    // The same cells on screen as ours, so both paint as many.
    reference->SetRowLabelSize(ours.GetRowLabelSize());
    reference->SetColLabelSize(ours.GetColLabelSize());
    reference->SetDefaultRowSize(ours.GetDefaultRowSize(), true);
    for (int col = 0; col < int(kRowBytes); ++col)
        reference->SetColSize(col, ours.GetColSize(col));
    reference->SetDefaultCellFont(ours.GetDefaultCellFont());
    referenceFrame->SetClientSize(ours.GetSize());
    referenceFrame->Show();
    CountPaints(ours);
    CountPaints(*reference);
    Flush();
    const auto onTop = [&](wxWindow& window) {
        window.Raise();
        Flush();
    };

    // Memory first, before the allocator has room left over from other work.
    const double beforeImage = ResidentMiB();
    const SharedRows large = MakeImage(16 * kMiB);
    const double rowsOwn = ResidentMiB() - beforeImage;
    onTop(*frame);
    const double beforeShown = ResidentMiB();
    frame->ShowFlashData(large);
    Repaint(ours);
    ScrollToRow(ours, ours.GetNumberRows() - 1);
    const double shownRise = ResidentMiB() - beforeShown;

    // Showing 65,536 rows.
    const SharedRows image = MakeImage(kMiB);
    const SharedRows small = MakeImage(1024);
    std::vector<double> oursShow;
    std::vector<double> referenceShow;
    double oursShowMemory = 0;
    double referenceShowMemory = 0;
    for (int round = 0; round < kShowRounds; ++round) {
        frame->ShowFlashData(SharedRows());
        onTop(*frame);
        const double oursBefore = ResidentMiB();
        oursShow.push_back(TimeOf([&] {
            frame->ShowFlashData(image);
            Repaint(ours);
        }));
        if (round == 0)
            oursShowMemory = ResidentMiB() - oursBefore;

        ClearStringTable(*reference);
        onTop(*referenceFrame);
        const double referenceBefore = ResidentMiB();
        referenceShow.push_back(TimeOf([&] {
            FillStringTable(*reference, image);
            Repaint(*reference);
        }));
        if (round == 0)
            referenceShowMemory = ResidentMiB() - referenceBefore;
    }

    // Scrolling through 65,536 rows, both grids holding them.
    std::vector<double> oursThrough;
    std::vector<double> referenceThrough;
    for (int round = 0; round < kScrollThroughRounds; ++round) {
        onTop(*frame);
        ScrollToRow(ours, 0);
        oursThrough.push_back(TimeOf([&] { ScrollThrough(ours); }));
        onTop(*referenceFrame);
        ScrollToRow(*reference, 0);
        referenceThrough.push_back(TimeOf([&] { ScrollThrough(*reference); }));
    }

    // A scroll to the last row, for a 16 MiB and a 1 KiB image.
    std::vector<double> largeScroll;
    std::vector<double> smallScroll;
    onTop(*frame);
    for (int round = 0; round < kScrollRounds; ++round) {
        for (const SharedRows* rows : {&large, &small}) {
            frame->ShowFlashData(*rows);
            ScrollToRow(ours, 0);
            const double cost = TimeOf([&] { ScrollToRow(ours, ours.GetNumberRows() - 1); });
            (rows == &large ? largeScroll : smallScroll).push_back(cost);
        }
    }
    const bool showsAll = ours.GetNumberRows() == int(small.size()) &&
                          reference->GetNumberRows() == int(image.size());

    std::printf("figure,ours,reference,ratio,goal,met\n");
    const double showOurs = Median(oursShow);
    const double showReference = Median(referenceShow);
    const double speedUp = showReference / showOurs;
    PrintRow("ms to show 65536 rows with the checksum line (ours) vs a wxGridStringTable "
             "filled cell by cell (ratio: times faster)",
             showOurs, showReference, speedUp, ">=50", speedUp >= kShowGoal);
    PrintRow("MiB resident added by showing a 16 MiB image (ours) vs the rows' own resident size",
             shownRise, rowsOwn, shownRise / rowsOwn, "<0.10", shownRise < kMemoryGoal * rowsOwn);
    const double scrollLarge = Median(largeScroll);
    const double scrollSmall = Median(smallScroll);
    PrintRow("ms to scroll to the last row and repaint: 16 MiB image (ours) vs 1 KiB image",
             scrollLarge, scrollSmall, scrollLarge / scrollSmall, "<2.0",
             scrollLarge < kScrollGoal * scrollSmall);
    const double throughOurs = Median(oursThrough);
    const double throughReference = Median(referenceThrough);
    PrintRow("ms to scroll through 65536 rows in 100 screens (ours) vs the wxGridStringTable",
             throughOurs, throughReference, throughOurs / throughReference, "<=2.0",
             throughOurs <= kScrollThroughGoal * throughReference);
    PrintRow("MiB resident added by showing 65536 rows (ours) vs the wxGridStringTable (no goal)",
             oursShowMemory, referenceShowMemory, oursShowMemory / referenceShowMemory, "-", true);
    std::fflush(stdout);

    referenceFrame->Destroy();
    if (ProgramManager::Exists())
        ProgramManager::Instance().Shutdown();
    frame->Destroy();
    Flush();
    wxTheApp->ProcessIdle();
    wxEventLoopBase::SetActive(nullptr);
    loop.reset();
    wxTheApp->OnExit();
    wxEntryCleanup();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    if (!showsAll) {
        std::fprintf(stderr, "a grid did not show all its rows\n");
        return 1;
    }
    return g_unexpectedBoxes == 0 ? 0 : 1;
}
