/*
 * Shows block reports as a text and a gauge in the last two fields of a status bar. The first
 * Update after a Reset widens the fields and becomes the starting point for speed and time left;
 * later ones are measured against it. Reset therefore has to come between two operations, or the
 * second is measured from the start of the first. The gauge is placed over its field by hand,
 * whenever the widths or the bar's size change.
 */
#include "StatusBarProgress.h"

#include <wx/gauge.h>
#include <wx/statusbr.h>

#include <algorithm>

namespace {

constexpr int kTextWidth = 220;
constexpr int kBarWidth = 150;
constexpr int kBarRange = 100;

// Rounds to whole seconds, then splits them: 59.6 becomes 60 and reads "1:00". Minutes are not
// carried into hours, so 3600 reads "60:00".
wxString Duration(double seconds)
{
    const auto whole = static_cast<long>(seconds + 0.5);
    return wxString::Format("%ld:%02ld", whole / 60, whole % 60);
}

} // namespace

StatusBarProgress::StatusBarProgress(wxStatusBar& bar) : m_statusBar(bar)
{
    // A child of the status bar, which destroys it; the destructor here only unbinds the handler.
    m_bar = new wxGauge(&m_statusBar, wxID_ANY, kBarRange, wxDefaultPosition, wxDefaultSize,
                        wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "m_gaugeBlockProgress");
    m_bar->Hide();
    SetFieldWidths(false);
    m_statusBar.Bind(wxEVT_SIZE, &StatusBarProgress::OnSize, this);
}

StatusBarProgress::~StatusBarProgress()
{
    // The status bar outlives this while the frame goes.
    m_statusBar.Unbind(wxEVT_SIZE, &StatusBarProgress::OnSize, this);
}

int StatusBarProgress::Percent(const BlockProgress& progress)
{
    if (progress.blocksPlanned == 0)
        return 0;
    // Capped, so a report of more blocks than planned stays within the gauge's range. The division
    // rounds down: 199 of 200 blocks is 99, and 100 appears only when all are done.
    const size_t done = std::min(progress.blocksDone, progress.blocksPlanned);
    return static_cast<int>(done * 100 / progress.blocksPlanned);
}

wxString StatusBarProgress::Figures(const BlockProgress& progress, const BlockProgress& first,
                                    double seconds)
{
    // Only blocks since the first report count, because the time before it is unknown. With 10
    // blocks done at first and 30 of 100 now, 4 seconds later, 20 blocks took 4 seconds, so the
    // remaining 70 need 14: "0:14". A count at or below the first gives the dashes, which also
    // keeps the division below from meeting zero.
    const size_t blocks =
        progress.blocksDone > first.blocksDone ? progress.blocksDone - first.blocksDone : 0;
    if (seconds <= 0 || blocks == 0)
        return wxString::Format("%3d%%  -- KiB/s  -:-- left", Percent(progress));
    const double kib = static_cast<double>(progress.bytesDone - first.bytesDone) / 1024.0;
    const size_t remaining = progress.blocksPlanned > progress.blocksDone
                                 ? progress.blocksPlanned - progress.blocksDone
                                 : 0;
    const double left = seconds * static_cast<double>(remaining) / static_cast<double>(blocks);
    // Formatted without the locale: the figures read the same in either language.
    return wxString::FromCDouble(kib / seconds, 1)
        .Prepend(wxString::Format("%3d%%  ", Percent(progress)))
        .Append(" KiB/s  " + Duration(left) + " left");
}

void StatusBarProgress::Update(const BlockProgress& progress)
{
    if (progress.blocksPlanned == 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!m_showing) {
        m_showing = true;
        m_first = progress;
        m_firstTime = now;
        // Widths first: this also moves the gauge, so it appears in its place.
        SetFieldWidths(true);
        m_bar->Show();
    }
    const double seconds = std::chrono::duration<double>(now - m_firstTime).count();
    m_statusBar.SetStatusText(Figures(progress, m_first, seconds), kTextField);
    m_bar->SetValue(Percent(progress));
}

void StatusBarProgress::Reset()
{
    m_bar->SetValue(0);
    m_statusBar.SetStatusText(wxString(), kTextField);
    if (!m_showing)
        return;
    m_showing = false;
    m_bar->Hide();
    SetFieldWidths(false);
}

void StatusBarProgress::SetFieldWidths(bool showing)
{
    if (m_statusBar.GetFieldsCount() != kFieldCount)
        m_statusBar.SetFieldsCount(kFieldCount);
    // Negative widths share what the fixed fields leave, here in three equal parts. The array must
    // have as many entries as the bar has fields, hence the count is set before.
    const int widths[kFieldCount] = {-1, -1, -1, showing ? kTextWidth : 0, showing ? kBarWidth : 0};
    m_statusBar.SetStatusWidths(kFieldCount, widths);
    PlaceBar();
}

void StatusBarProgress::PlaceBar()
{
    wxRect field;
    if (!m_statusBar.GetFieldRect(kBarField, field))
        return;
    m_bar->SetSize(field.Deflate(2));
}

void StatusBarProgress::OnSize(wxSizeEvent& event)
{
    PlaceBar();
    // Lets the status bar handle its own resizing as well.
    event.Skip();
}
