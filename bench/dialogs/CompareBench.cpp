// Opens the memory compare dialog on two images of 1 MiB (the engine's Flash
// rows and a file chosen with "..."), lets it compare and paint, and sets the
// time against the way of filling two string tables cell by cell and
// colouring every cell, in the same run. Both are timed in wall time, as a
// user waits, until the cells of both grids have been painted (after the
// comparison, for ours): an event loop runs until the grids' paint events
// have been handled. Rounds alternate, so a busy machine weighs on both
// alike; the median of each side and of the rounds' ratios stand for it.
//
// Memory: how much the resident memory rises from before an opening to the
// dialog open, compared and painted, less the rows the chosen file itself
// becomes, against what the two row lists take themselves; the largest of
// several openings counts. A closed dialog is deleted before the next opening
// (here when the loop goes idle; the application's modal one as soon as it
// closes), so an opening finds the memory an earlier one freed. The first
// opening in the process also sets up what the toolkit keeps for good
// (theme, fonts, its controls' classes); it is printed on its own line, as is
// an opening over one-row images.

#include "BenchFigures.h"
#include "MemoryCompareDialog.h"
#include "rows/RowList.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

constexpr size_t kImageBytes = 1 << 20;
constexpr size_t kRowBytes = 16;
constexpr size_t kRows = kImageBytes / kRowBytes;
constexpr int kRuns = 3;
constexpr int kRounds = 5;
// A grid that has not painted by then has failed the run.
constexpr int kPaintTimeoutMs = 60000;
constexpr double kSpeedGoal = 50.0;
constexpr double kMemoryGoal = 0.10;

// Runs what the event loop would: pending events, then idle time, when the
// dialogs destroyed meanwhile are deleted.
void Flush()
{
    wxTheApp->ProcessPendingEvents();
    while (wxTheApp->Pending())
        wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
}

// Counts the paints of the cells of `grids` that happen once `ready` says
// what they show is final, and runs the event loop until each has painted.
// Under GTK a window paints on the toolkit's frame clock, not when told to
// update, so the loop has to run for the paint to happen. False when a grid
// did not paint in time.
bool WaitUntilPainted(const std::vector<wxGrid*>& grids, const std::function<bool()>& ready)
{
    auto painted = std::make_shared<std::vector<bool>>(grids.size(), false);
    for (size_t index = 0; index < grids.size(); ++index) {
        grids[index]->GetGridWindow()->Bind(wxEVT_PAINT,
                                            [painted, index, ready](wxPaintEvent& event) {
                                                if (ready())
                                                    (*painted)[index] = true;
                                                event.Skip();
                                            });
    }
    const auto all = [&] {
        return std::all_of(painted->begin(), painted->end(), [](bool done) { return done; });
    };
    const auto limit =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kPaintTimeoutMs);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (!all() && std::chrono::steady_clock::now() < limit)
        loop->DispatchTimeout(1);
    return all();
}

wxGrid* FindGrid(wxWindow* parent, const char* name)
{
    return dynamic_cast<wxGrid*>(wxWindow::FindWindowByName(name, parent));
}

double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

// Freed memory the allocator still holds is given back first: what counts
// is what the dialog keeps, not what reading the file passed through.
size_t ResidentBytes()
{
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    size_t total = 0;
    size_t resident = 0;
    statm >> total >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// What a row list takes itself.
size_t OwnSize(const SharedRows& rows)
{
    // Bytes and runs: an entry and, at most, a place among the longer runs.
    return rows->ByteCount() + rows->RunCount() * 4 * sizeof(uint32_t);
}

SharedRows Image(uint8_t salt)
{
    RowListBuilder builder;
    builder.Reserve(kRows, kImageBytes);
    uint8_t bytes[kRowBytes];
    for (size_t row = 0; row < kRows; ++row) {
        for (size_t i = 0; i < kRowBytes; ++i)
            bytes[i] = static_cast<uint8_t>(row * 7 + i * 13 + (row % 97 == 0 ? salt : 0));
        builder.AddRow(0x08000000 + static_cast<uint32_t>(row * kRowBytes), bytes, kRowBytes);
    }
    return builder.Build();
}

wxString WriteBinary(const SharedRows& rows)
{
    const wxString path = wxFileName::CreateTempFileName("compare_bench") + ".bin";
    wxFFile file(path, "wb");
    for (size_t row = 0; row < rows.size(); ++row)
        file.Write(rows->Values(row), rows->Length(row));
    file.Close();
    return path;
}

struct OursRun {
    double ms = 0;
    size_t residentRise = 0;
    size_t localRowsSize = 0;
    size_t localRows = 0;
    bool painted = false;
};

// The dialog as the View menu opens it, "..." clicked, the comparison run
// and the dialog painted.
OursRun OpenAndCompare(wxFrame* parent, const SharedRows& flash, const wxString& path)
{
    OursRun run;
    const size_t before = ResidentBytes();
    const auto start = std::chrono::steady_clock::now();
    auto* dialog = new MemoryCompareDialog(
        parent, flash, SharedRows(), false, [&](const FileChoice&) { return path; },
        [](const wxString& text) {
            std::fprintf(stderr, "refused: %s\n", text.utf8_str().data());
        });
    dialog->Show();
    wxCommandEvent click(wxEVT_BUTTON);
    auto* button =
        dynamic_cast<wxButton*>(wxWindow::FindWindowByName("m_buttonSelectLocalFile", dialog));
    click.SetId(button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    // The comparison runs after the click's event; the colours it gives are
    // what the user waits to see.
    run.painted =
        WaitUntilPainted({FindGrid(dialog, "m_gridLocal"), FindGrid(dialog, "m_gridMemory")},
                         [dialog] { return dialog->GetResults().KeptCount() > 0; });
    run.ms = Milliseconds(start);
    const size_t after = ResidentBytes();
    run.residentRise = after - std::min(before, after);
    run.localRowsSize = OwnSize(dialog->GetLocalRows());
    run.localRows = dialog->GetLocalRows().size();
    dialog->Destroy();
    Flush();
    return run;
}

void FillStringGrid(wxGrid& grid, const SharedRows& rows)
{
    grid.CreateGrid(static_cast<int>(rows.size()), 16);
    for (size_t row = 0; row < rows.size(); ++row) {
        grid.SetRowLabelValue(static_cast<int>(row),
                              wxString::FromAscii(rows->AddressText(row).c_str()));
        for (size_t col = 0; col < rows->Length(row); ++col)
            grid.SetCellValue(static_cast<int>(row), static_cast<int>(col),
                              wxString::FromAscii(rows->ByteTextAt(row, col).c_str()));
    }
}

struct ReferenceRun {
    double ms = 0;
    bool painted = false;
};

// Two string tables filled cell by cell and every cell coloured.
ReferenceRun FillAndColourStringGrids(wxFrame* parent, const SharedRows& a, const SharedRows& b)
{
    const auto start = std::chrono::steady_clock::now();
    auto* dialog =
        new wxDialog(parent, wxID_ANY, "reference", wxDefaultPosition, wxSize(1000, 600));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxGrid(dialog, wxID_ANY);
    auto* right = new wxGrid(dialog, wxID_ANY);
    // Side by side, half the dialog each: a grid's best size is its whole
    // table, so without a small minimum the first would take all the room
    // and the second, at no width, would never paint.
    for (wxGrid* grid : {left, right}) {
        grid->SetMinSize(wxSize(100, 100));
        row->Add(grid, 1, wxEXPAND);
    }
    dialog->SetSizer(row);
    dialog->Layout();
    left->BeginBatch();
    right->BeginBatch();
    FillStringGrid(*left, a);
    FillStringGrid(*right, b);
    const int rows = std::min(left->GetNumberRows(), right->GetNumberRows());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 16; ++c) {
            const wxColour colour = left->GetCellValue(r, c) != right->GetCellValue(r, c)
                                        ? wxColour(255, 0, 0)
                                        : wxColour(0, 0, 0);
            left->SetCellTextColour(r, c, colour);
            right->SetCellTextColour(r, c, colour);
        }
    }
    left->EndBatch();
    right->EndBatch();
    dialog->Show();
    ReferenceRun run;
    run.painted = WaitUntilPainted({left, right}, [] { return true; });
    run.ms = Milliseconds(start);
    dialog->Destroy();
    Flush();
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "needs a display; run it under xvfb-run\n");
        return 2;
    }
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    wxLog::EnableLogging(false);
    // Paints come from the toolkit's main loop, so one is kept active while
    // the windows live.
    std::unique_ptr<wxEventLoopBase> loop(wxTheApp->GetTraits()->CreateEventLoop());
    wxEventLoopBase::SetActive(loop.get());
    auto* frame =
        new wxFrame(nullptr, wxID_ANY, "compare bench", wxDefaultPosition, wxSize(1000, 600));
    frame->Show();
    Flush();

    const SharedRows flash = Image(0);
    const SharedRows file = Image(1);
    const wxString path = WriteBinary(file);

    const SharedRows oneRow(std::vector<ShapeData>{ShapeData{"", "0x08000000", {"01"}}});
    const wxString smallPath = WriteBinary(oneRow);

    const OursRun firstEver = OpenAndCompare(frame, flash, path);
    const OursRun small = OpenAndCompare(frame, oneRow, smallPath);
    std::vector<OursRun> measured;
    for (int run = 0; run < kRuns; ++run)
        measured.push_back(OpenAndCompare(frame, flash, path));

    bool allPainted = std::all_of(measured.begin(), measured.end(),
                                  [](const OursRun& run) { return run.painted; });
    std::vector<double> ours;
    std::vector<double> reference;
    std::vector<double> speeds;
    for (int round = 0; round < kRounds; ++round) {
        const ReferenceRun referenceRun = FillAndColourStringGrids(frame, flash, file);
        const OursRun oursRun = OpenAndCompare(frame, flash, path);
        allPainted = allPainted && referenceRun.painted && oursRun.painted;
        reference.push_back(referenceRun.ms);
        ours.push_back(oursRun.ms);
        speeds.push_back(referenceRun.ms / oursRun.ms);
        std::fprintf(stderr, "round %d: reference %.1f ms%s, ours %.1f ms%s\n", round,
                     referenceRun.ms, referenceRun.painted ? "" : " (not painted)", oursRun.ms,
                     oursRun.painted ? "" : " (not painted)");
    }
    wxRemoveFile(path);
    wxRemoveFile(smallPath);

    const double oursMs = Median(ours);
    const double referenceMs = Median(reference);
    const double speed = Median(speeds);
    const auto [slowest, fastest] = std::minmax_element(speeds.begin(), speeds.end());
    const double listsSize = double(OwnSize(flash) + OwnSize(file));
    const auto beyondRows = [](const OursRun& run) {
        return double(run.residentRise) - double(run.localRowsSize);
    };
    double overhead = 0;
    for (const OursRun& run : measured)
        overhead = std::max(overhead, beyondRows(run));
    const double memory = overhead / listsSize;
    std::fprintf(stderr,
                 "the first opening in the process: %.0f KiB resident beyond the file's rows\n",
                 beyondRows(firstEver) / 1024);
    std::fprintf(stderr, "an opening over one-row images: %.0f KiB resident\n",
                 beyondRows(small) / 1024);
    std::printf("figure,ours,reference,ratio,spread,goal,met\n");
    std::printf("ms until painted: compare dialog on two 1 MiB images (ours) vs two filled string "
                "tables (ratio: times faster),%.1f,%.1f,%.1f,%.1f..%.1f,>=%.0f,%s\n",
                oursMs, referenceMs, speed, *slowest, *fastest, kSpeedGoal,
                speed >= kSpeedGoal ? "yes" : "no");
    std::printf(
        "KiB resident an opening adds beyond the file's rows (ours) vs the two row lists' own "
        "size (reference),%.0f,%.0f,%.3f,-,<%.2f,%s\n",
        overhead / 1024, listsSize / 1024, memory, kMemoryGoal,
        memory < kMemoryGoal ? "yes" : "no");

    frame->Destroy();
    Flush();
    wxTheApp->ProcessIdle();
    wxEventLoopBase::SetActive(nullptr);
    loop.reset();
    wxEntryCleanup();
    if (!allPainted) {
        std::fprintf(stderr, "a grid did not paint within %d ms\n", kPaintTimeoutMs);
        return 1;
    }
    for (const OursRun& run : measured) {
        if (run.localRows != kRows) {
            std::fprintf(stderr, "the file gave %zu rows instead of %zu\n", run.localRows, kRows);
            return 1;
        }
    }
    return 0;
}
