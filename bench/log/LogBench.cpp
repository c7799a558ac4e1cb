// Writes 100,000 lines to the output log in a shown window and compares the
// cost of its last thousand lines with the first thousand lines of a log: the
// log must not slow down as it grows. Every measured line is followed by a
// repaint, as a line written by a command is in the running program.
//
// Cost is the process's own processor time. The two thousands are written in
// alternating batches, to a full log and to a second, fresh one beside it, so
// a busy machine weighs on both alike; the median batch of each side stands
// for it.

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
constexpr int kBatchLines = 50;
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

// Processor milliseconds to write lines [first, first + kBatchLines) to `log`,
// repainting after each.
double TimeBatch(wxStyledTextCtrl* log, int first)
{
    OutputManager::Instance().Attach(log);
    const double start = ProcessorMilliseconds();
    for (int number = first; number < first + kBatchLines; ++number) {
        OutputManager::Instance().Output(LineText(number), LevelSuccess);
        log->Update();
    }
    Flush();
    return ProcessorMilliseconds() - start;
}

void Fill(wxStyledTextCtrl* log, int count)
{
    OutputManager::Instance().Attach(log);
    for (int number = 1; number <= count; ++number) {
        OutputManager::Instance().Output(LineText(number), number % 7 ? LevelNormal : LevelError);
        if (number % 1000 == 0)
            Flush();
    }
    Flush();
}

// The whole thousand, from its median batch.
double Thousand(std::vector<double> batches)
{
    std::nth_element(batches.begin(), batches.begin() + batches.size() / 2, batches.end());
    return batches[batches.size() / 2] * kMeasuredLines / kBatchLines;
}

wxStyledTextCtrl* AddLog(wxFrame* frame, wxSizer* row)
{
    auto* log = new wxStyledTextCtrl(frame, wxID_ANY);
    row->Add(log, 1, wxEXPAND);
    return log;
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

    auto* frame = new wxFrame(nullptr, wxID_ANY, "log bench", wxDefaultPosition, wxSize(1000, 600));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxStyledTextCtrl* fullLog = AddLog(frame, row);
    wxStyledTextCtrl* freshLog = AddLog(frame, row);
    frame->SetSizer(row);
    frame->Show();
    Flush();

    Fill(fullLog, kTotalLines - kMeasuredLines);
    std::vector<double> lastBatches;
    std::vector<double> firstBatches;
    for (int offset = 0; offset < kMeasuredLines; offset += kBatchLines) {
        firstBatches.push_back(TimeBatch(freshLog, 1 + offset));
        lastBatches.push_back(TimeBatch(fullLog, kTotalLines - kMeasuredLines + 1 + offset));
    }
    const int written = fullLog->GetLineCount() - 1;

    const double last = Thousand(lastBatches);
    const double first = Thousand(firstBatches);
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
