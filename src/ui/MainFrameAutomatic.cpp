// Automatic mode: the command that starts it, and the verdict and counters
// beside the log while it runs. The engine watches the socket and runs the
// boards; the window only shows where it stands.

#include "MainFrame.h"
#include "ToolIds.h"

#include "LanguageManager.h"
#include "ProgramManager.h"

#include <wx/datetime.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

namespace {

// Numbers of the language file's texts for the panel.
constexpr int kPassedText = 114;
constexpr int kFailedText = 115;
constexpr int kSinceText = 116;
constexpr int kWaitingText = 117;
constexpr int kBusyText = 118;
constexpr int kPassText = 119;
constexpr int kFailText = 120;
constexpr int kEndingText = 121;

// The current language's text, or the English one when the language has none.
wxString Text(int id, const char* english)
{
    const wxString text = LanguageManager::Instance().GetText(id);
    return text.empty() ? wxString(english) : text;
}

const wxColour kPassColour(0x20, 0xA0, 0x40);
const wxColour kFailColour(0xD0, 0x20, 0x20);
const wxColour kBusyColour(0xE0, 0xA0, 0x10);
const wxColour kIdleColour(0x80, 0x80, 0x80);

} // namespace

void MainFrame::SetUpAutomatic()
{
    const int id = ToolId("auto_mode");
    m_menuTool->AppendSeparator();
    m_menuTool->Append(id, _("Automatic"));
    Bind(wxEVT_MENU, &MainFrame::OnAutomatic, this, id);
    Bind(wxEVT_UPDATE_UI, &MainFrame::OnAutomaticUpdate, this, id);
}

bool MainFrame::IsAutomaticRunning() const
{
    return ProgramManager::Exists() && ProgramManager::Instance().IsAutomaticRunning();
}

void MainFrame::OnAutomatic(wxCommandEvent&)
{
    if (IsAutomaticRunning())
        return;
    // The same precondition as Program: a job that names no memory has
    // nothing to put on a board.
    const ProgramConfigRecord& job = Manager().Config();
    if (!job.MemorySelectFlash && !job.MemorySelectEEPROM && !job.MemorySelectOptions) {
        ShowMessage(MessageKind::Warning, "Not memory unit be selected.");
        return;
    }
    Manager().StartAutomatic();
}

void MainFrame::OnAutomaticUpdate(wxUpdateUIEvent& event)
{
    // Started once; Stop ends it.
    event.Enable(!IsAutomaticRunning());
}

void MainFrame::ShowAutomatic(const AutomaticStatus& status)
{
    using Phase = AutomaticStatus::Phase;
    wxString verdict = Text(kWaitingText, "WAITING");
    wxColour colour = kIdleColour;
    if (status.phase == Phase::Programming) {
        verdict = Text(kBusyText, "BUSY");
        colour = kBusyColour;
    } else if (status.lastPassed && status.phase != Phase::WaitingForTarget) {
        // The verdict stays up until the board is taken off.
        verdict = *status.lastPassed ? Text(kPassText, "PASS") : Text(kFailText, "FAIL");
        colour = *status.lastPassed ? kPassColour : kFailColour;
    }
    m_staticTextAutoVerdict->SetLabel(verdict);
    // The verdict is never cut: the box grows to the widest word shown yet.
    const int wide = m_staticTextAutoVerdict->GetTextExtent(verdict).x + FromDIP(8);
    if (wide > m_staticTextAutoVerdict->GetMinSize().x) {
        m_staticTextAutoVerdict->SetMinSize(wxSize(wide, -1));
        m_panelHome->Layout();
    }
    m_staticTextAutoVerdict->SetBackgroundColour(colour);
    m_staticTextAutoVerdict->SetForegroundColour(*wxWHITE);
    m_staticTextAutoPassed->SetLabel(
        wxString::Format("%s: %u", Text(kPassedText, "Passed"), status.passed));
    m_staticTextAutoFailed->SetLabel(
        wxString::Format("%s: %u", Text(kFailedText, "Failed"), status.failed));
    wxString since = wxString::Format("%s %s", Text(kSinceText, "Since"),
                                      wxDateTime(status.startedAt).FormatISOTime());
    if (status.ending)
        since += "\n" + Text(kEndingText, "Ending after this board");
    m_staticTextAutoSince->SetLabel(since);
    // The last verdict and counts stay in view after automatic mode ends.
    if (!m_panelAutomatic->IsShown()) {
        m_panelAutomatic->Show();
        m_panelHome->Layout();
    }
    m_staticTextAutoVerdict->Refresh();
    m_panelAutomatic->Layout();
}
