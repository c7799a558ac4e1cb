/*
 * Gives engine code a window to report to without a real frame, and lets a test read back
 * afterwards what was reported. Each override first passes through Note(), which checks the
 * thread, and then appends to a public list or raises a counter for its kind of call. Order is
 * kept within one list but not between lists. Nothing here clears the records, so a test that
 * reuses one window sees the earlier calls too.
 */
#pragma once

#include "EngineWindow.h"

#include <wx/thread.h>

#include <functional>
#include <string>
#include <vector>

// An engine window for tests: records every call (all must come on the GUI
// thread) and answers questions with a preset answer.
class RecordingWindow : public IEngineWindow {
public:
    struct LogLine {
        std::string text;
        LogLevel level;
    };
    struct StatusChange {
        int field;
        std::string text;
        bool warn;
    };

    std::vector<LogLine> logLines;
    std::vector<StatusChange> statusChanges;
    std::vector<int> progressValues;
    int hideProgressCalls = 0;
    std::vector<DataView> refreshedViews;
    std::vector<std::string> messages;
    // Both question methods add here in the order asked, text only: the title is dropped.
    std::vector<std::string> questions;
    std::vector<std::string> eepromAreaDevices;
    int configurationsShown = 0;
    std::vector<size_t> flashTablesShown;  // row counts
    std::vector<size_t> eepromTablesShown; // row counts
    // Set the answers before the engine asks: they are returned at once and stay the same for each
    // question until the test changes them.
    bool answerYes = true;
    bool answerOk = true;
    bool calledOffGuiThread = false;

    void Log(const wxString& text, LogLevel level) override
    {
        Note();
        logLines.push_back({text.ToStdString(), level});
    }
    void SetStatus(int field, const wxString& text, bool warn) override
    {
        Note();
        statusChanges.push_back({field, text.ToStdString(), warn});
    }
    void ShowProgress(int value) override
    {
        Note();
        progressValues.push_back(value);
    }
    void HideProgress() override
    {
        Note();
        ++hideProgressCalls;
    }
    void RefreshDataView(DataView view) override
    {
        Note();
        refreshedViews.push_back(view);
    }
    void ShowMessage(MessageKind, const wxString& text) override
    {
        Note();
        messages.push_back(text.ToStdString());
    }
    void ShowEepromAreas(const wxString& deviceName) override
    {
        Note();
        eepromAreaDevices.push_back(deviceName.ToStdString());
    }
    void ShowConfiguration(const ProgramConfigRecord&) override
    {
        Note();
        ++configurationsShown;
    }
    void ShowFlashData(const SharedRows& rows) override
    {
        Note();
        flashTablesShown.push_back(rows.size());
    }
    void ShowEepromData(const SharedRows& rows) override
    {
        Note();
        eepromTablesShown.push_back(rows.size());
    }
    bool AskYesNo(const wxString&, const wxString& text) override
    {
        Note();
        questions.push_back(text.ToStdString());
        return answerYes;
    }
    bool AskOkCancel(const wxString&, const wxString& text) override
    {
        Note();
        questions.push_back(text.ToStdString());
        return answerOk;
    }

private:
    // A call from another thread is flagged but still recorded. The flag is not reset here, so one
    // check at the end of a test covers the calls before it.
    void Note()
    {
        if (!wxThread::IsMain())
            calledOffGuiThread = true;
    }
};
