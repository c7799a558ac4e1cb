#include "OutputManager.h"

#include <wx/datetime.h>
#include <wx/stc/stc.h>

#include <algorithm>
#include <vector>

namespace {

const wxColour kBlue(0, 0, 255);
const wxColour kRed(255, 0, 0);
// Room after the last character, so the widest line is never cut at the edge.
constexpr int kScrollWidthSlack = 10;

int StyleForLevel(OutputLevel level)
{
    switch (level) {
    case LevelWarning:
        return 3;
    case LevelError:
        return 2;
    case LevelInfo:
        return 4;
    case LevelSuccess:
        return 1;
    default:
        return 0;
    }
}

// Cuts the pending text after every line feed; any text after the last line
// feed is a last piece without one. Line feeds after the final text would
// only add blank lines at the end of a message, so they are dropped; a text
// of nothing but line feeds still gives one empty line.
std::vector<wxString> SplitIntoPieces(const wxString& text)
{
    std::vector<wxString> pieces;
    size_t start = 0;
    while (start < text.length()) {
        const size_t feed = text.find('\n', start);
        const size_t end = feed == wxString::npos ? text.length() : feed + 1;
        pieces.push_back(text.substr(start, end - start));
        start = end;
    }
    const auto lastText = std::find_if(pieces.rbegin(), pieces.rend(),
                                       [](const wxString& piece) { return piece != "\n"; });
    if (lastText == pieces.rend())
        pieces.resize(std::min<size_t>(pieces.size(), 1));
    else
        pieces.erase(lastText.base(), pieces.end());
    return pieces;
}

wxString WithoutTrailingWhiteSpace(const wxString& line)
{
    const size_t last = line.find_last_not_of(" \t\r\n\v\f");
    return last == wxString::npos ? wxString() : line.substr(0, last + 1);
}

} // namespace

OutputManager& OutputManager::Instance()
{
    static OutputManager instance;
    return instance;
}

OutputManager::~OutputManager() = default;

void OutputManager::Attach(wxStyledTextCtrl* control)
{
    m_control = control;
    m_widestLine = -1;
    m_firstUnstyledLine = -1;
    if (!m_control)
        return;
    // Lines the control already holds keep their colours; the next message
    // colours only its own lines.
    if (m_control->GetLineCount() > 1)
        m_firstUnstyledLine = m_control->GetLineCount() - 1;
    // The manager outlives every window, so the handler may keep `this`. A
    // control attached again keeps a single handler.
    m_control->Unbind(wxEVT_DESTROY, &OutputManager::OnControlDestroyed, this);
    m_control->Bind(wxEVT_DESTROY, &OutputManager::OnControlDestroyed, this);
    SetUpControl();
}

void OutputManager::OnControlDestroyed(wxWindowDestroyEvent& event)
{
    if (event.GetWindow() == m_control)
        m_control = nullptr;
    event.Skip();
}

void OutputManager::SetUpControl()
{
    // Appended lines must never become undoable, and the user never edits.
    m_control->SetUndoCollection(false);
    m_control->EmptyUndoBuffer();
    m_control->SetReadOnly(true);
    // The manager colours every line itself; no lexer may restyle them.
    m_control->SetLexer(wxSTC_LEX_CONTAINER);
    m_control->StyleSetForeground(1, kBlue);
    m_control->StyleSetForeground(2, kRed);
    m_control->StyleSetForeground(3, kRed);
    m_control->StyleSetForeground(4, kRed);
}

void OutputManager::Output(const wxString& text, OutputLevel level)
{
    // Without its window (before start-up ends or after close) the log has
    // nowhere to write; such lines are lost rather than held.
    if (!m_control || text.empty())
        return;
    m_currentLevel = level;
    m_pendingText += text;
    m_pendingText += '\n';
    WriteCompleteLines();
    ColourNewLines();
}

void OutputManager::Clear()
{
    m_firstUnstyledLine = -1;
    m_widestLine = -1;
    if (!m_control)
        return;
    m_control->SetReadOnly(false);
    m_control->ClearAll();
    m_control->SetReadOnly(true);
}

void OutputManager::WriteCompleteLines()
{
    if (m_pendingText.find('\n') == wxString::npos)
        return;
    const std::vector<wxString> pieces = SplitIntoPieces(m_pendingText);
    m_pendingText.clear();
    for (const wxString& piece : pieces) {
        if (!piece.EndsWith("\n")) {
            m_pendingText = piece;
            return;
        }
        WriteLine(piece);
    }
}

void OutputManager::WriteLine(const wxString& piece)
{
    const wxString stamp = wxDateTime::Now().Format("[%H:%M:%S]");
    m_control->SetReadOnly(false);
    const wxString line = WithoutTrailingWhiteSpace(stamp + " " + piece);
    const int lineIndex = m_control->GetLineCount() - 1;
    m_control->AppendText(line + "\n");
    GrowScrollWidthTo(lineIndex);
    m_control->SetReadOnly(true);
    m_control->ScrollToEnd();
}

// The control does not track line widths itself; without this the widest
// line could not be scrolled into view, and a narrower later line must not
// take the range away again.
void OutputManager::GrowScrollWidthTo(int line)
{
    const int start = m_control->PositionFromLine(line);
    const int end = m_control->GetLineEndPosition(line);
    const int width = m_control->PointFromPosition(end).x - m_control->PointFromPosition(start).x +
                      kScrollWidthSlack;
    m_widestLine = std::max(m_widestLine, width);
    if (m_widestLine > 0)
        m_control->SetScrollWidth(m_widestLine);
}

// Only the lines written since the last call are coloured, so a message costs
// the same however long the log has grown.
void OutputManager::ColourNewLines()
{
    const int startLine = m_firstUnstyledLine < 0 ? 0 : m_firstUnstyledLine;
    const int lineCount = m_control->GetLineCount();
    if (lineCount == startLine + 1)
        return;
    const int style = StyleForLevel(m_currentLevel);
    for (int line = startLine; line <= lineCount - 2; ++line) {
        const int from = m_control->PositionFromLine(line);
        m_control->StartStyling(from);
        m_control->SetStyling(m_control->GetLineEndPosition(line) - from, style);
    }
    m_firstUnstyledLine = lineCount - 1;
}
