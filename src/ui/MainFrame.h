#pragma once

#include "EngineWindow.h"
#include "MainFrameBase.h"

class ProgramManager;

// The application's one window. It is the engine's window: completions and the
// pulse report through the IEngineWindow operations, always on the GUI thread.
class MainFrame : public MainFrameBase, public IEngineWindow {
public:
    // The one main window, created on the first call. Once it has been closed
    // this returns null: a closed window is never made again.
    static MainFrame* Instance();

    // The application's name, kept for the title and the update.
    void SetAppName(const wxString& name) { m_appName = name; }
    const wxString& GetAppName() const { return m_appName; }

    // The program manager, created on the first action that needs the engine.
    ProgramManager& Manager();

    // IEngineWindow
    void Log(const wxString& text, LogLevel level) override;
    void SetStatus(int field, const wxString& text, bool warn) override;
    void ShowProgress(int value) override;
    void HideProgress() override;
    void RefreshDataView(DataView view) override;
    void ShowMessage(MessageKind kind, const wxString& text) override;
    bool AskYesNo(const wxString& title, const wxString& text) override;

protected:
    void OnClose(wxCloseEvent& event) override;

private:
    MainFrame();
    ~MainFrame() override;

    void InitStatusBar();

    static MainFrame* s_instance;
    static bool s_closed;

    wxString m_appName;
};
