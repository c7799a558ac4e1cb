// Opens the memory compare dialog on two images of 1 MiB (the engine's Flash
// rows and a file chosen with "..."), lets it compare and paint, and sets the
// time against the way of filling two string tables cell by cell and
// colouring every cell, in the same run. Runs alternate, so a busy machine
// weighs on both alike; the median of each side stands for it.
//
// Memory: how much the resident memory rises from before an opening to the
// dialog open and compared, less the rows the chosen file itself becomes,
// against what the two row lists take themselves; the largest of several
// openings counts. A closed dialog is deleted before the next opening (here
// when the loop goes idle; the application's modal one as soon as it
// closes), so an opening finds the memory an earlier one freed. The
// first opening in the process also sets up what the toolkit keeps for good
// (theme, fonts, its controls' classes); it is printed on its own line, as is
// an opening over one-row images.

#include "BenchFigures.h"
#include "MemoryCompareDialog.h"
#include "rows/RowList.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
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
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

constexpr size_t kImageBytes = 1 << 20;
constexpr size_t kRowBytes = 16;
constexpr size_t kRows = kImageBytes / kRowBytes;
constexpr int kRuns = 3;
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

// What a row list takes itself: its bytes and one address and end per row.
size_t OwnSize(const SharedRows& rows)
{
    return rows->ByteCount() + rows.size() * 2 * sizeof(uint32_t);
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
    Flush();
    dialog->Update();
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

// Two string tables filled cell by cell and every cell coloured.
double FillAndColourStringGrids(wxFrame* parent, const SharedRows& a, const SharedRows& b)
{
    const auto start = std::chrono::steady_clock::now();
    auto* dialog =
        new wxDialog(parent, wxID_ANY, "reference", wxDefaultPosition, wxSize(1000, 600));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxGrid(dialog, wxID_ANY);
    auto* right = new wxGrid(dialog, wxID_ANY);
    row->Add(left, 1, wxEXPAND);
    row->Add(right, 1, wxEXPAND);
    dialog->SetSizer(row);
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
    Flush();
    dialog->Update();
    const double ms = Milliseconds(start);
    dialog->Destroy();
    Flush();
    return ms;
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

    std::vector<double> ours;
    std::vector<double> reference;
    for (int run = 0; run < kRuns; ++run) {
        reference.push_back(FillAndColourStringGrids(frame, flash, file));
        ours.push_back(OpenAndCompare(frame, flash, path).ms);
    }
    wxRemoveFile(path);
    wxRemoveFile(smallPath);

    const double oursMs = Median(ours);
    const double referenceMs = Median(reference);
    const double speed = referenceMs / oursMs;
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
    std::printf("figure,ours,reference,ratio,goal,met\n");
    std::printf("ms to open the compare dialog on two 1 MiB images (ours) vs filling two string "
                "tables (reference),%.1f,%.1f,%.1f,>=%.0f,%s\n",
                oursMs, referenceMs, speed, kSpeedGoal, speed >= kSpeedGoal ? "yes" : "no");
    std::printf(
        "KiB resident an opening adds beyond the file's rows (ours) vs the two row lists' own "
        "size (reference),%.0f,%.0f,%.3f,<%.2f,%s\n",
        overhead / 1024, listsSize / 1024, memory, kMemoryGoal,
        memory < kMemoryGoal ? "yes" : "no");

    frame->Destroy();
    Flush();
    wxEntryCleanup();
    for (const OursRun& run : measured) {
        if (run.localRows != kRows) {
            std::fprintf(stderr, "the file gave %zu rows instead of %zu\n", run.localRows, kRows);
            return 1;
        }
    }
    return 0;
}
