/*
 * Stands in for a window when the engine runs from the command line: texts go to standard error,
 * questions get a fixed answer, and progress goes to the shared display. BeginOperation clears the
 * record of the previous operation, the engine's calls then fill it, and ShowOperationTotals
 * closes it. Until the next BeginOperation the record stays readable, but block progress is
 * ignored.
 */
#include "CliWindow.h"

#include <cstdio>

CliWindow::CliWindow(bool answerOk, ProgressDisplay& progress)
    : m_answerOk(answerOk), m_progress(progress)
{
}

void CliWindow::BeginOperation(const std::string& name)
{
    m_message.clear();
    m_anyError = false;
    m_declined = false;
    m_inOperation = true;
    m_totals = OperationTotals();
    m_lastProgress = BlockProgress();
    m_progress.Begin(name);
}

// Every text goes through here, so that a progress bar still on the screen is ended first and the
// text does not land on the bar's line.
void CliWindow::Print(const wxString& text)
{
    m_progress.End();
    wxString lines = text;
    // The format below adds the line break, so the text's own trailing ones would leave blank
    // lines.
    while (lines.EndsWith("\n"))
        lines.RemoveLast();
    std::fprintf(stderr, "%s\n", lines.utf8_str().data());
    std::fflush(stderr);
}

void CliWindow::Log(const wxString& text, LogLevel level)
{
    // Some successes are reported with no text at all.
    if (!text.empty())
        Print(text);
    // Messages are joined exactly as they came, with their own line breaks, since Print trims only
    // its copy.
    m_message += text.utf8_string();
    if (level == LevelError)
        m_anyError = true;
}

void CliWindow::ShowMessage(MessageKind kind, const wxString& text)
{
    const char* caption = kind == MessageKind::Error     ? "Error"
                          : kind == MessageKind::Warning ? "Warning"
                                                         : "Information";
    // The text is shown but not added to the operation's message; only an error leaves a mark, in
    // the error flag.
    Print(wxString(caption) + ": " + text);
    if (kind == MessageKind::Error)
        m_anyError = true;
}

// Both kinds of question end here, and the answer was settled at construction. Without --yes a
// Yes/No question prints "Answered No: --yes answers Yes.", which tells the user how to get past
// it.
bool CliWindow::Answer(const wxString& caption, const wxString& text, const char* yesWord,
                       const char* noWord)
{
    Print(caption + ": " + text);
    Print(m_answerOk ? wxString::Format("Answered %s (--yes).", yesWord)
                     : wxString::Format("Answered %s: --yes answers %s.", noWord, yesWord));
    // One refusal marks the whole operation, and a later question does not clear it.
    m_declined = m_declined || !m_answerOk;
    return m_answerOk;
}

bool CliWindow::AskYesNo(const wxString& title, const wxString& text)
{
    return Answer(title, text, "Yes", "No");
}

bool CliWindow::AskOkCancel(const wxString& caption, const wxString& text)
{
    return Answer(caption, text, "OK", "Cancel");
}

void CliWindow::ShowBlockProgress(const BlockProgress& progress)
{
    // A report that crossed a finished operation's completion on the way.
    if (!m_inOperation)
        return;
    m_lastProgress = progress;
    m_progress.Update(progress);
}

void CliWindow::ShowOperationTotals(const OperationTotals& totals)
{
    m_totals = totals;
    m_lastProgress = totals.progress;
    // An operation refused before its first block shows no bar at all.
    if (totals.progress.blocksDone > 0)
        m_progress.Update(totals.progress);
    // Ends the bar before the flag drops, so whatever is printed next starts on its own line.
    m_progress.End();
    m_inOperation = false;
}

bool CliWindow::ConfirmEncrypt()
{
    return Answer("Protect", "Protect the chip? It can then no longer be read.", "Yes", "No");
}

void CliWindow::ListenToAutomatic(PresenceListener presence, AutomaticListener automatic)
{
    m_presence = std::move(presence);
    m_automatic = std::move(automatic);
}

void CliWindow::ShowTargetPresence(bool placed, const wxString& targetId)
{
    // Outside automatic mode no listener is set, and calling an empty std::function would throw.
    if (m_presence)
        m_presence(placed, targetId.utf8_string());
}

void CliWindow::ShowAutomatic(const AutomaticStatus& status)
{
    if (m_automatic)
        m_automatic(status);
}
