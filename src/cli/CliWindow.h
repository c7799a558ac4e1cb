#pragma once

#include "EngineWindow.h"
#include "ProgressDisplay.h"

#include <functional>
#include <string>
#include <vector>

// The command line as the engine's window: log lines go to standard error as
// the application words them, questions are answered by --yes (OK) or
// Cancel, and the real progress draws a bar. It also keeps what the current
// operation reported, for the exit code and the JSON result.
class CliWindow : public IEngineWindow {
public:
    CliWindow(bool answerOk, ProgressDisplay& progress);

    // Starts recording a new operation's report.
    void BeginOperation(const std::string& name);
    // The report of the operation since BeginOperation.
    const std::string& Message() const { return m_message; }
    bool AnyError() const { return m_anyError; }
    // Whether a question of the operation was answered No or Cancel.
    bool Declined() const { return m_declined; }
    const OperationTotals& Totals() const { return m_totals; }
    const BlockProgress& LastProgress() const { return m_lastProgress; }

    // Automatic mode's news, for the run that drives it: the watch's view of
    // the socket, and each change of phase or verdict.
    using PresenceListener = std::function<void(bool placed, const std::string& targetId)>;
    using AutomaticListener = std::function<void(const AutomaticStatus& status)>;
    void ListenToAutomatic(PresenceListener presence, AutomaticListener automatic);

    void Log(const wxString& text, LogLevel level) override;
    void SetStatus(int, const wxString&, bool) override {}
    void ShowProgress(int) override {}
    void HideProgress() override {}
    void RefreshDataView(DataView) override {}
    void ShowMessage(MessageKind kind, const wxString& text) override;
    bool AskYesNo(const wxString& title, const wxString& text) override;
    bool AskOkCancel(const wxString& caption, const wxString& text) override;
    bool ConfirmEncrypt() override;
    void ShowBlockProgress(const BlockProgress& progress) override;
    void ShowOperationTotals(const OperationTotals& totals) override;
    void ShowTargetPresence(bool placed, const wxString& targetId) override;
    void ShowAutomatic(const AutomaticStatus& status) override;

private:
    void Print(const wxString& text);
    bool Answer(const wxString& caption, const wxString& text, const char* yesWord,
                const char* noWord);

    bool m_answerOk;
    ProgressDisplay& m_progress;
    std::string m_message;
    bool m_anyError = false;
    bool m_declined = false;
    bool m_inOperation = false;
    OperationTotals m_totals;
    BlockProgress m_lastProgress;
    PresenceListener m_presence;
    AutomaticListener m_automatic;
};
