/*
 * Builds the application's single window and carries the engine's reports to it. The constructor
 * sets up output, image support, status bar, tool bar and menus in an order that later steps
 * depend on, then loads the catalogue, configurations and settings. Device work starts through
 * Manager(), and the engine answers through calls such as Log, SetStatus and ShowProgress. Message
 * boxes, dialogs and file choosers run through stored functions that can be replaced. s_instance
 * and s_closed decide whether a window can be made or found, and both closing and destruction set
 * s_closed.
 */
#include "MainFrame.h"
#include "ToolIds.h"

#include "AppPaths.h"
#include "OutputManager.h"
#include "ProgramManager.h"
#include "StatusBarProgress.h"
#include "WindowTraceRecorder.h"

#include <wx/filefn.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/toolbar.h>

#include <algorithm>

namespace {

const wxColour kStatusWarnColour(255, 135, 55);
const wxColour kStatusNormalColour(252, 252, 252);

constexpr int kToolBitmapSize = 24;

// Pages of m_simpleBookProg.
constexpr int kHomePage = 0;
constexpr int kSettingsPage = 1;
constexpr int kDataPage = 2;

// A bitmap of the installation's resource folder. A missing file leaves an
// empty square, so the tool is still there to press.
wxBitmap LoadResourceBitmap(const wxString& file)
{
    // The two texts are joined as they stand, so the folder has to bring its own trailing
    // separator.
    const wxString path = GetResourceDir() + file;
    wxImage image;
    // Asking for the file first avoids the error wxImage logs when it cannot open one. A file that
    // exists but does not decode gets the same empty square.
    if (!wxFileExists(path) || !image.LoadFile(path, wxBITMAP_TYPE_PNG)) {
        image.Create(kToolBitmapSize, kToolBitmapSize);
        image.InitAlpha();
        // InitAlpha starts fully opaque; zeroing one byte per pixel, 24 * 24 = 576 of them, makes
        // the square invisible.
        std::fill_n(image.GetAlpha(), kToolBitmapSize * kToolBitmapSize, 0);
    }
    // Every picture leaves here at tool size: a 32 x 32 file is scaled down to 24 x 24, the window
    // icon included.
    if (image.GetWidth() != kToolBitmapSize || image.GetHeight() != kToolBitmapSize)
        image.Rescale(kToolBitmapSize, kToolBitmapSize, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image);
}

int ShowMessageBox(const wxString& text, const wxString& title, long style)
{
    // The window's boxes have no parent.
    return wxMessageBox(text, title, style, nullptr);
}

} // namespace

MainFrame* MainFrame::s_instance = nullptr;
bool MainFrame::s_closed = false;

MainFrame* MainFrame::Instance()
{
    // Tested before s_instance, which still points at the window between OnClose and its actual
    // deletion.
    if (s_closed)
        return nullptr;
    // s_instance is set only after the constructor returns. Code run by the constructor must not
    // call Instance(), or it would start building a second window.
    if (!s_instance)
        s_instance = new MainFrame();
    return s_instance;
}

MainFrame::MainFrame()
    : MainFrameBase(nullptr, wxID_ANY, "Programmer"), m_messageBox(ShowMessageBox),
      m_showModal(ShowDialogModally), m_chooseFile(ChooseFileWithDialog)
{
    // The initializer list leaves m_showAbout empty; passing an empty function here installs the
    // toolkit's box.
    SetAboutBoxFunction({});
    OutputManager::Instance().Attach(m_stcOutput);
    // Must precede the icon and the tool bar: without a PNG handler each LoadFile fails and each
    // picture becomes an empty square. The lookup avoids registering a second handler.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    InitStatusBar();
    LoadWindowIcon();
    CreateToolBar();
    SetUpAutomatic();
    SetUpStop();
    CreateGridMenus();
    // Only the Data notebook's page outlives a restart; the window opens at Home.
    m_simpleBookProg->SetSelection(kHomePage);
    // Turns off the text control's built-in right-click menu.
    m_stcOutput->UsePopUp(wxSTC_POPUP_NEVER);
    m_gaugeProgress->Hide();
    LoadDeviceCatalogue();
    LoadConfigNames();
    LoadAppSettings();
    LoadTraceLogSetting();
    Layout();
}

MainFrame::~MainFrame()
{
    SaveLanguageSetting();
    // Manager() hands the recorder on as a raw pointer, and m_traceRecorder dies with the members
    // after this body, so null is passed on first.
    AttachTraceRecorder(nullptr);
    if (s_instance == this)
        s_instance = nullptr;
    // OnClose has usually set this already; here it also covers a window destroyed without a close
    // event.
    s_closed = true;
}

void MainFrame::InitStatusBar()
{
    // Comes first because ShowStatusField refuses a field the bar does not have. The count matches
    // the three entries of m_reportedStatus.
    m_statusBar->SetFieldsCount(3);
    // Field 0 holds the connection state; tool and menu help must not cover it.
    SetStatusBarPane(-1);
    // These opening texts bypass SetStatus, so they do not count as reported and
    // ShowLanguageStatus can replace them with translated ones.
    ShowStatusField(2, "Welcome to Use Programmer!", false);
    ShowStatusField(1, "Device: ------", false);
    ShowStatusField(0, "Disconnected.", false);
}

void MainFrame::LoadWindowIcon()
{
    wxIcon icon;
    icon.CopyFromBitmap(LoadResourceBitmap("app_loge.png"));
    SetIcon(icon);
}

void MainFrame::CreateToolBar()
{
    struct Tool {
        const char* name;
        const char* label;
        const char* shortHelp;
        const char* longHelp;
        const char* bitmap;
        const char* disabledBitmap;
        void (MainFrame::*handler)(wxCommandEvent&);
    };
    // wxTRANSLATE only marks a text for the catalogues. The table is built once and keeps the
    // source texts; wxGetTranslation looks them up when the tools are added.
    static const Tool tools[] = {
        {"new_file", wxTRANSLATE("New"), wxTRANSLATE("New Config"), wxTRANSLATE("New"), "new.png",
         "new.png", &MainFrame::OnNewConfig},
        {"save_file", wxTRANSLATE("Save"), wxTRANSLATE("Save Config"), wxTRANSLATE("Save"),
         "save.png", "save_disable.png", &MainFrame::OnSaveConfig},
        {"connect_plc", wxTRANSLATE("Connect"), wxTRANSLATE("Connect to Target"),
         wxTRANSLATE("Connect to Target"), "connect.png", "connect.png", &MainFrame::OnConnect},
        {"blank_check", wxTRANSLATE("Check"), wxTRANSLATE("Blank Check"), wxTRANSLATE("Check"),
         "blank.png", "blank_disable.png", &MainFrame::OnBlankCheck},
        {"erase_file", wxTRANSLATE("Erase"), wxTRANSLATE("Erase"), wxTRANSLATE("Erase"),
         "clean.png", "clean_disable.png", &MainFrame::OnErase},
        {"program_file", wxTRANSLATE("Program"), wxTRANSLATE("Program"), wxTRANSLATE("Program"),
         "down.png", "down_disable.png", &MainFrame::OnProgram},
        {"verify_file", wxTRANSLATE("Verify"), wxTRANSLATE("Verify"), wxTRANSLATE("Verify"),
         "verify.png", "verify_disable.png", &MainFrame::OnVerify},
        {"go_start", wxTRANSLATE("Start"), wxTRANSLATE("Start"), wxTRANSLATE("Start"), "start.png",
         "start_disable.png", &MainFrame::OnStart},
        {"auto_mode", wxTRANSLATE("Auto"), wxTRANSLATE("Automatic"),
         wxTRANSLATE("Program every board placed on the programmer"), "automatic.png",
         "automatic_disable.png", &MainFrame::OnAutomatic},
        {"stop_operation", wxTRANSLATE("Stop"), wxTRANSLATE("Stop the running operation (Esc)"),
         wxTRANSLATE("Stop the running operation after its current block"), "stop.png",
         "stop_disable.png", &MainFrame::OnStopOperation},
        {"goto_home", wxTRANSLATE("Home"), wxTRANSLATE("Home"), wxTRANSLATE("Home"), "home.png",
         "home.png", &MainFrame::ShowHomePage},
        {"goto_data", wxTRANSLATE("Datas"), wxTRANSLATE("Datas"), wxTRANSLATE("Datas"), "data.png",
         "data.png", &MainFrame::ShowDataPage},
        {"goto_settings", wxTRANSLATE("Settings"), wxTRANSLATE("Settings"), wxTRANSLATE("Settings"),
         "settings.png", "settings.png", &MainFrame::ShowSettingsPage},
    };

    m_toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_FLAT | wxTB_NODIVIDER | wxTB_HORIZONTAL, "m_toolBar");
    m_toolBar->SetToolBitmapSize(wxSize(kToolBitmapSize, kToolBitmapSize));
    for (const Tool& tool : tools) {
        // Other parts of the program address a tool by its name.
        const int id = ToolId(tool.name);
        m_toolBar->AddTool(id, wxGetTranslation(tool.label), LoadResourceBitmap(tool.bitmap),
                           LoadResourceBitmap(tool.disabledBitmap), wxITEM_NORMAL,
                           wxGetTranslation(tool.shortHelp), wxGetTranslation(tool.longHelp));
        // wxEVT_TOOL is the same event type as wxEVT_MENU, so a menu item with one of these ids
        // would run the same handler.
        Bind(wxEVT_TOOL, tool.handler, this, id);
    }
    // Tools added earlier take effect only with Realize, and the bar takes its height from the
    // client area once it is attached, so room is made last.
    m_toolBar->Realize();
    SetToolBar(m_toolBar);
    MakeRoomForThePages();
}

// The tool bar takes its height from a client area fitted without it; give
// that back, or the pages are squeezed and the gauge has no room. A restored
// size that is already large enough stays as it is.
void MainFrame::MakeRoomForThePages()
{
    wxSize client = GetClientSize();
    // IncTo keeps the larger value of each dimension: a client area of 900 x 500 with pages
    // needing 800 x 560 becomes 900 x 560.
    client.IncTo(GetSizer()->ComputeFittingClientSize(this));
    SetClientSize(client);
}

void MainFrame::ShowHomePage(wxCommandEvent& event)
{
    wxUnusedVar(event);
    m_simpleBookProg->SetSelection(kHomePage);
}

void MainFrame::ShowDataPage(wxCommandEvent& event)
{
    wxUnusedVar(event);
    m_simpleBookProg->SetSelection(kDataPage);
}

void MainFrame::ShowSettingsPage(wxCommandEvent& event)
{
    wxUnusedVar(event);
    m_simpleBookProg->SetSelection(kSettingsPage);
}

void MainFrame::OnUserConfigEnter(wxCommandEvent& event)
{
    wxUnusedVar(event);
}

void MainFrame::OnFlashFileEnter(wxCommandEvent& event)
{
    wxUnusedVar(event);
}

void MainFrame::OnEepromPageContextMenu(wxContextMenuEvent& event)
{
    // The event is not skipped, so it counts as handled and goes no further up the window chain.
    wxUnusedVar(event);
}

ProgramManager& MainFrame::Manager()
{
    ProgramManager& manager = ProgramManager::Instance();
    // True on the first call and again whenever the manager was tied to another window. Window and
    // recorder are handed over together so that operations are never recorded for one window and
    // reported to another.
    if (manager.GetWindow() != this) {
        manager.SetWindow(this);
        manager.SetOperationRecorder(m_traceRecorder.get());
    }
    return manager;
}

void MainFrame::SetMessageBoxFunction(MessageBoxFunction function)
{
    // Calling an empty std::function throws, so an empty argument is swapped for the real box and
    // callers need no check. The two setters below do the same.
    m_messageBox = function ? std::move(function) : MessageBoxFunction(ShowMessageBox);
}

void MainFrame::SetModalFunction(ModalFunction function)
{
    m_showModal = function ? std::move(function) : ModalFunction(ShowDialogModally);
}

void MainFrame::SetFileChooserFunction(FileChooserFunction function)
{
    m_chooseFile = function ? std::move(function) : FileChooserFunction(ChooseFileWithDialog);
}

int MainFrame::ShowModalDialog(wxDialog& dialog)
{
    return m_showModal(dialog);
}

wxString MainFrame::ChooseFile(const FileChoice& choice)
{
    return m_chooseFile(choice);
}

void MainFrame::Log(const wxString& text, LogLevel level)
{
    OutputManager::Instance().Output(text, level);
}

void MainFrame::SetStatus(int field, const wxString& text, bool warn)
{
    wxCHECK_RET(field >= 0 && field < int(m_reportedStatus.size()), "no such status field");
    // Kept as well as shown, because ShowLanguageStatus brings this text back after a language
    // switch.
    m_reportedStatus[field] = ReportedStatus{text, warn};
    ShowStatusField(field, text, warn);
}

void MainFrame::ShowLanguageStatus(int field, const wxString& text)
{
    wxCHECK_RET(field >= 0 && field < int(m_reportedStatus.size()), "no such status field");
    // A reported text wins over the language's default: once field 0 was reported as "Connected.",
    // a translated "Disconnected." passed in here is ignored.
    if (const auto& reported = m_reportedStatus[field])
        ShowStatusField(field, reported->text, reported->warn);
    else
        ShowStatusField(field, text, false);
}

void MainFrame::ShowStatusField(int field, const wxString& text, bool warn)
{
    wxCHECK_RET(field >= 0 && field < m_statusBar->GetFieldsCount(), "no such status field");
    // The background belongs to the whole bar, not to one field, so field 2 alone decides it. A
    // warning on field 0 or 1 changes no colour, and the next normal text on field 2 clears an
    // earlier one.
    if (field == 2)
        m_statusBar->SetBackgroundColour(warn ? kStatusWarnColour : kStatusNormalColour);
    m_statusBar->SetStatusText(text, field);
    Refresh();
}

void MainFrame::ShowProgress(int value)
{
    // Real progress in the status bar says more than the pulse.
    if (m_blockProgress->IsShowing())
        return;
    // The layout is redone only when the gauge appears, not on each pulse.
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
    // Either display may be the active one, so both are ended. Until the block progress is reset,
    // ShowProgress returns without showing the gauge.
    m_blockProgress->Reset();
    HidePulseGauge();
}

void MainFrame::HidePulseGauge()
{
    // Spares a needless layout when no pulse was shown.
    if (!m_gaugeProgress->IsShown())
        return;
    m_gaugeProgress->SetValue(m_gaugeProgress->GetRange());
    m_gaugeProgress->Hide();
    Layout();
}

void MainFrame::ShowMessage(MessageKind kind, const wxString& text)
{
    wxString title;
    long icon = wxICON_INFORMATION;
    // Information keeps the icon set above; the other kinds replace it.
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
    m_messageBox(text, title, wxOK | icon);
}

bool MainFrame::AskYesNo(const wxString& title, const wxString& text)
{
    // The title is translated here, while the text is shown as the caller passes it. Any answer
    // but wxYES counts as no.
    return m_messageBox(text, wxGetTranslation(title), wxYES_NO | wxICON_QUESTION) == wxYES;
}

bool MainFrame::AskOkCancel(const wxString& caption, const wxString& text)
{
    // Message boxes answer with wxOK, which is a different value from the wxID_OK that
    // ShowModalDialog returns; a replacement function has to keep to that.
    return m_messageBox(text, wxGetTranslation(caption), wxOK | wxCANCEL | wxICON_QUESTION) == wxOK;
}

void MainFrame::OnClose(wxCloseEvent& event)
{
    // Unsaved changes are asked about first; a forced close cannot wait.
    if (event.CanVeto() && !MayCloseNow()) {
        // The window stays open, either because the user cancelled or because a save has to finish
        // first. A close that cannot be vetoed never gets as far as the question.
        event.Veto();
        return;
    }
    // Closing must end the process promptly even during a long operation:
    // queued requests are dropped and the running one ends within its bounded
    // waits before the window goes.
    if (ProgramManager::Exists())
        ProgramManager::Instance().Shutdown();
    // Destroy only schedules the deletion of a top-level window, so the object lives on for a
    // while. Setting the flag first makes Instance() and Existing() return null from here on.
    s_closed = true;
    Destroy();
    wxUnusedVar(event);
}
