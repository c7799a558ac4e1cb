#pragma once

#include "BlockProgress.h"

#include <wx/string.h>

#include <chrono>
#include <cstdint>

class wxGauge;
class wxSizeEvent;
class wxStatusBar;

// Real progress of a block-wise operation (blank check, erase, program,
// verify) in two status bar fields of its own after the three message fields:
// a text with the share done, the speed and the time left, and a bar. Both
// fields have no width while no operation reports blocks, so the messages
// keep the whole bar.
class StatusBarProgress {
public:
    static constexpr int kTextField = 3;
    static constexpr int kBarField = 4;
    static constexpr int kFieldCount = 5;

    explicit StatusBarProgress(wxStatusBar& bar);
    ~StatusBarProgress();
    StatusBarProgress(const StatusBarProgress&) = delete;
    StatusBarProgress& operator=(const StatusBarProgress&) = delete;

    void Update(const BlockProgress& progress);
    // Empties and hides both fields: the operation ended.
    void Reset();
    bool IsShowing() const { return m_showing; }

    // The text of one report, e.g. " 42%  123.4 KiB/s  0:12 left"; the speed
    // and time are unknown ("--") until two reports are `seconds` apart.
    static wxString Figures(const BlockProgress& progress, const BlockProgress& first,
                            double seconds);
    static int Percent(const BlockProgress& progress);

private:
    void SetFieldWidths(bool showing);
    void PlaceBar();
    void OnSize(wxSizeEvent& event);

    wxStatusBar& m_statusBar;
    wxGauge* m_bar;
    bool m_showing = false;
    // The first report of the operation: speed and time left are measured
    // from it, as the window does not see the operation start.
    BlockProgress m_first;
    std::chrono::steady_clock::time_point m_firstTime;
};
