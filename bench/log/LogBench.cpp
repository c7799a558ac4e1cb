// Writes 100,000 lines to the output log in a shown window and compares the
// cost of the last thousand lines with that of the first thousand: the log
// must not slow down as it grows. The measured lines are each followed by a
// repaint, as a line written by a command is in the running program.
//
// Cost is the process's own processor time, and each thousand is timed in
// batches of a hundred whose median stands for the batch: other programs on a
// busy machine then neither stretch nor spike the figures.

#include "LogLevel.h"
#include "OutputManager.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr int kTotalLines = 100000;
constexpr int kMeasuredLines = 1000;
constexpr int kBatchLines = 100;
constexpr double kGoal = 1.5;

// A typical result line, different on every line as real results are.
wxString LineText(int number)
{
    return wxString::Format("Flash: Successful to program. Block %d at 0x%08X.", number,
                            number * 64);
}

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

// Milliseconds of processor time to write lines [first, first + count),
// repainting after each: the median batch, scaled to the whole count.
double TimeRepaintedLines(wxStyledTextCtrl* log, int first, int count)
{
    std::vector<double> batches;
    for (int batch = first; batch < first + count; batch += kBatchLines) {
        const double start = ProcessorMilliseconds();
        for (int number = batch; number < batch + kBatchLines; ++number) {
            OutputManager::Instance().Output(LineText(number), LevelSuccess);
            log->Update();
        }
        Flush();
        batches.push_back(ProcessorMilliseconds() - start);
    }
    std::nth_element(batches.begin(), batches.begin() + batches.size() / 2, batches.end());
    return batches[batches.size() / 2] * count / kBatchLines;
}

void FillLines(int first, int count)
{
    for (int number = first; number < first + count; ++number) {
        OutputManager::Instance().Output(LineText(number), number % 7 ? LevelNormal : LevelError);
        if (number % 1000 == 0)
            Flush();
    }
    Flush();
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

    auto* frame = new wxFrame(nullptr, wxID_ANY, "log bench", wxDefaultPosition, wxSize(800, 600));
    auto* log = new wxStyledTextCtrl(frame, wxID_ANY);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(log, 1, wxEXPAND);
    frame->SetSizer(column);
    frame->Show();
    Flush();
    OutputManager::Instance().Attach(log);

    const double first = TimeRepaintedLines(log, 0, kMeasuredLines);
    FillLines(kMeasuredLines, kTotalLines - 2 * kMeasuredLines);
    const double last = TimeRepaintedLines(log, kTotalLines - kMeasuredLines, kMeasuredLines);
    const int written = log->GetLineCount() - 1;

    const double ratio = last / first;
    std::printf("figure,ours,reference,ratio,goal,met\n");
    std::printf("ms for log lines %d-%d (ours) vs 1-%d (reference),%.1f,%.1f,%.2f,<=%.1f,%s\n",
                kTotalLines - kMeasuredLines + 1, kTotalLines, kMeasuredLines, last, first, ratio,
                kGoal, ratio <= kGoal ? "yes" : "no");

    frame->Destroy();
    Flush();
    wxEntryCleanup();
    if (written != kTotalLines) {
        std::fprintf(stderr, "wrote %d lines instead of %d\n", written, kTotalLines);
        return 1;
    }
    return 0;
}
