#include "MainFrame.h"

#include "ProgramManager.h"

#include <wx/image.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <algorithm>

namespace {

const wxColour kStatusWarnColour(255, 135, 55);
const wxColour kStatusNormalColour(252, 252, 252);

} // namespace

MainFrame* MainFrame::s_instance = nullptr;
bool MainFrame::s_closed = false;

MainFrame* MainFrame::Instance()
{
    if (s_closed)
        return nullptr;
    if (!s_instance)
        s_instance = new MainFrame();
    return s_instance;
}

MainFrame::MainFrame() : MainFrameBase(nullptr, wxID_ANY, "Programmer")
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    InitStatusBar();
}

MainFrame::~MainFrame()
{
    if (s_instance == this)
        s_instance = nullptr;
    s_closed = true;
}

void MainFrame::InitStatusBar()
{
    m_statusBar->SetFieldsCount(3);
    SetStatus(2, "Welcome to Use Programmer!", false);
    SetStatus(1, "Device: ------", false);
    SetStatus(0, "Disconnected.", false);
}

ProgramManager& MainFrame::Manager()
{
    ProgramManager& manager = ProgramManager::Instance();
    if (manager.GetWindow() != this)
        manager.SetWindow(this);
    return manager;
}

void MainFrame::Log(const wxString& text, LogLevel level)
{
    // The output log arrives with the Home page; until then lines are dropped.
    wxUnusedVar(text);
    wxUnusedVar(level);
}

void MainFrame::SetStatus(int field, const wxString& text, bool warn)
{
    wxCHECK_RET(field >= 0 && field < m_statusBar->GetFieldsCount(), "no such status field");
    if (field == 2)
        m_statusBar->SetBackgroundColour(warn ? kStatusWarnColour : kStatusNormalColour);
    m_statusBar->SetStatusText(text, field);
    Refresh();
}

void MainFrame::ShowProgress(int value)
{
    if (!m_gaugeProgress->IsShown()) {
        m_gaugeProgress->Show();
        Layout();
    }
    // The pulse keeps counting past 100 during long operations; the gauge
    // refuses such values, so they show as a full bar.
    m_gaugeProgress->SetValue(std::clamp(value, 0, m_gaugeProgress->GetRange()));
}

void MainFrame::HideProgress()
{
    if (!m_gaugeProgress->IsShown())
        return;
    m_gaugeProgress->SetValue(m_gaugeProgress->GetRange());
    m_gaugeProgress->Hide();
    Layout();
}

void MainFrame::RefreshDataView(DataView view)
{
    wxUnusedVar(view);
}

void MainFrame::ShowMessage(MessageKind kind, const wxString& text)
{
    wxString title;
    long icon = wxICON_INFORMATION;
    switch (kind) {
    case MessageKind::Information:
        title = _("Information");
        break;
    case MessageKind::Warning:
        title = _("Warning");
        icon = wxICON_WARNING;
        break;
    case MessageKind::Error:
        title = _("Error");
        icon = wxICON_ERROR;
        break;
    }
    wxMessageBox(text, title, wxOK | icon, this);
}

bool MainFrame::AskYesNo(const wxString& title, const wxString& text)
{
    return wxMessageBox(text, wxGetTranslation(title), wxYES_NO | wxICON_QUESTION, this) == wxYES;
}

void MainFrame::OnClose(wxCloseEvent& event)
{
    // Closing must end the process promptly even during a long operation:
    // queued requests are dropped and the running one ends within its bounded
    // waits before the window goes.
    if (ProgramManager::Exists())
        ProgramManager::Instance().Shutdown();
    s_closed = true;
    Destroy();
    wxUnusedVar(event);
}
