// The output log on the Home page: stamped lines, colours by level, line
// splitting, the scroll width and the read-only control.

#include "LogLevel.h"
#include "OutputManager.h"
#include "WindowLookup.h"

#include <gtest/gtest.h>
#include <wx/regex.h>
#include <wx/stc/stc.h>

#include <vector>

namespace {

// Style numbers of the log's levels.
constexpr int kDefaultStyle = 0;
constexpr int kBlueStyle = 1;
// Error, warning and information share one red but keep separate numbers. Comparing style numbers
// therefore tells these levels apart where comparing colours could not.
constexpr int kErrorStyle = 2;
constexpr int kWarningStyle = 3;
constexpr int kInfoStyle = 4;

// Works on the main window's one log control, which is shared by the tests and therefore cleared
// before each of them, so expected line numbers start at 0. Tests write through OutputManager and
// then read text and styles back from the control itself.
class OutputLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_log = FindControl<wxStyledTextCtrl>("stcwindow");
        // A fatal failure in SetUp makes the framework skip the test body, which is why the tests
        // use m_log without checking it.
        ASSERT_NE(m_log, nullptr);
        OutputManager::Instance().Clear();
    }

    // The lines written so far, without the empty line after the last feed.
    std::vector<wxString> Lines() const
    {
        std::vector<wxString> lines;
        // The control counts an empty line after the last line feed: with "abc" written the count
        // is 2 and one line is returned, and a cleared log has a count of 1 and returns none.
        for (int line = 0; line + 1 < m_log->GetLineCount(); ++line)
            lines.push_back(m_log->GetLineText(line));
        return lines;
    }

    // Checks that `line` is a stamp, then " " and `text` (or the bare stamp
    // for an empty text), and that all of it has `style`.
    void ExpectLine(int line, const wxString& text, int style) const
    {
        SCOPED_TRACE(wxString::Format("line %d", line).ToStdString());
        const wxString shown = m_log->GetLineText(line);
        wxRegEx stamp("^\\[[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\]");
        ASSERT_TRUE(stamp.Matches(shown)) << shown;
        // The stamp "[12:34:56]" fills columns 0 to 9, so what follows starts at 10: " abc" for
        // the text "abc" and nothing at all, not even the space, for an empty text.
        EXPECT_EQ(shown.Mid(10), text.empty() ? wxString() : " " + text);
        // Positions are byte offsets into the whole document, not columns, so both ends are looked
        // up for the line. The end position lies before the line feed, whose own style is left
        // unchecked.
        const int start = m_log->PositionFromLine(line);
        const int end = m_log->GetLineEndPosition(line);
        for (int position = start; position < end; ++position)
            ASSERT_EQ(m_log->GetStyleAt(position), style) << "at column " << position - start;
    }

    wxStyledTextCtrl* m_log = nullptr;
};

// An expected line without its stamp; ExpectLine checks the stamp separately because the time
// differs on each run.
struct WrittenLine {
    const char* text;
    int style;
};

// One call of Output and the lines it must leave in a cleared log. The level accepts plain
// integers, which lets the table pass 7 and -1, values that have no name here.
struct MessageCase {
    const char* what;
    wxString message;
    OutputLevel level;
    std::vector<WrittenLine> lines;
};

TEST_F(OutputLogTest, MessagesBecomeStampedLinesInTheirLevelsColour)
{
    // Line feeds at the start or in the middle make bare stamps, those at the end do not: "a\n\nb"
    // gives three lines and "abc\n\n" gives one. A message of nothing but line feeds still leaves
    // one line, never zero. White space is dropped at the end of each line, including the "\r" of
    // "\r\n", but kept at its start.
    const std::vector<MessageCase> cases = {
        {"one success line is blue", "abc", LevelSuccess, {{"abc", kBlueStyle}}},
        {"trailing line feeds add no blank lines", "abc\n\n", LevelSuccess, {{"abc", kBlueStyle}}},
        {"a blank middle line keeps its bare stamp",
         "a\n\nb",
         LevelError,
         {{"a", kErrorStyle}, {"", kErrorStyle}, {"b", kErrorStyle}}},
        {"a lone line feed is one bare stamp", "\n", LevelNormal, {{"", kDefaultStyle}}},
        {"only line feeds still give one line", "\n\n\n", LevelNormal, {{"", kDefaultStyle}}},
        {"a leading line feed is a bare stamp first",
         "\nabc",
         LevelNormal,
         {{"", kDefaultStyle}, {"abc", kDefaultStyle}}},
        {"trailing white space goes", "abc \t\r", LevelNormal, {{"abc", kDefaultStyle}}},
        {"white space before a line feed goes",
         "a  \r\nb",
         LevelNormal,
         {{"a", kDefaultStyle}, {"b", kDefaultStyle}}},
        {"leading spaces stay", "   indented", LevelNormal, {{"   indented", kDefaultStyle}}},
        {"warnings are red in their own style", "w", LevelWarning, {{"w", kWarningStyle}}},
        {"information is red in its own style", "i", LevelInfo, {{"i", kInfoStyle}}},
        {"level 7 is written like level 0", "seven", 7, {{"seven", kDefaultStyle}}},
        {"level -1 is written like level 0", "minus", -1, {{"minus", kDefaultStyle}}},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.what);
        OutputManager::Instance().Clear();
        OutputManager::Instance().Output(c.message, c.level);
        // Catches surplus lines, and keeps ExpectLine from asking for a line that does not exist.
        ASSERT_EQ(Lines().size(), c.lines.size());
        for (size_t line = 0; line < c.lines.size(); ++line)
            ExpectLine(static_cast<int>(line), c.lines[line].text, c.lines[line].style);
    }
}

TEST_F(OutputLogTest, StylesAreTheLevelColours)
{
    struct StyleColour {
        int style;
        wxColour colour;
    };
    const StyleColour colours[] = {{kBlueStyle, wxColour(0, 0, 255)},
                                   {kErrorStyle, wxColour(255, 0, 0)},
                                   {kWarningStyle, wxColour(255, 0, 0)},
                                   {kInfoStyle, wxColour(255, 0, 0)}};
    for (const StyleColour& c : colours) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(m_log->StyleGetForeground(c.style), c.colour);
    }
    // No fixed colour is expected for plain lines, only the control's own default, so the test
    // holds under any colour theme.
    EXPECT_EQ(m_log->StyleGetForeground(kDefaultStyle),
              m_log->StyleGetForeground(wxSTC_STYLE_DEFAULT));
}

TEST_F(OutputLogTest, EmptyMessageWritesNothing)
{
    OutputManager::Instance().Output("kept", LevelError);
    // An empty message differs from a lone line feed, which does write a bare stamp. The line
    // written first shows that nothing is added and nothing is lost.
    OutputManager::Instance().Output("", LevelSuccess);
    ASSERT_EQ(Lines().size(), 1u);
    ExpectLine(0, "kept", kErrorStyle);
}

TEST_F(OutputLogTest, EachMessageKeepsItsOwnColour)
{
    OutputManager::Instance().Output("fine", LevelSuccess);
    OutputManager::Instance().Output("broken\nstill broken", LevelError);
    OutputManager::Instance().Output("plain", LevelNormal);
    ASSERT_EQ(Lines().size(), 4u);
    ExpectLine(0, "fine", kBlueStyle);
    ExpectLine(1, "broken", kErrorStyle);
    ExpectLine(2, "still broken", kErrorStyle);
    ExpectLine(3, "plain", kDefaultStyle);
}

TEST_F(OutputLogTest, WindowLogWritesThroughTheOutputLog)
{
    MainFrame::Instance()->Log("Successful to connect target.", LevelSuccess);
    ASSERT_EQ(Lines().size(), 1u);
    ExpectLine(0, "Successful to connect target.", kBlueStyle);
}

TEST_F(OutputLogTest, AttachingTheControlAgainKeepsItsLinesAndTheirColours)
{
    OutputManager::Instance().Output("before", LevelError);
    OutputManager::Instance().Attach(m_log);
    OutputManager::Instance().Output("after", LevelSuccess);
    ASSERT_EQ(Lines().size(), 2u);
    ExpectLine(0, "before", kErrorStyle);
    ExpectLine(1, "after", kBlueStyle);
}

TEST_F(OutputLogTest, AfterAClearWritingStartsAgainAtLineZero)
{
    // Three lines go in first, so a line number remembered across the clear would place the new
    // line's style wrongly.
    OutputManager::Instance().Output("one\ntwo\nthree", LevelError);
    OutputManager::Instance().Clear();
    EXPECT_EQ(m_log->GetTextLength(), 0);
    OutputManager::Instance().Output("again", LevelSuccess);
    ASSERT_EQ(Lines().size(), 1u);
    ExpectLine(0, "again", kBlueStyle);
}

TEST_F(OutputLogTest, ScrollWidthGrowsToTheWidestLineUntilAClear)
{
    // Three hundred of a wide letter, far longer than "short" with its stamp, so the two measured
    // widths must differ.
    const wxString wide(wxChar('W'), 300);
    OutputManager::Instance().Output("short", LevelNormal);
    const int shortWidth = m_log->GetScrollWidth();
    OutputManager::Instance().Output(wide, LevelNormal);
    const int wideWidth = m_log->GetScrollWidth();
    OutputManager::Instance().Output("short", LevelNormal);
    EXPECT_GT(shortWidth, 0);
    EXPECT_GT(wideWidth, shortWidth);
    EXPECT_EQ(m_log->GetScrollWidth(), wideWidth) << "a narrower line never shrinks it";

    OutputManager::Instance().Clear();
    OutputManager::Instance().Output("short", LevelNormal);
    EXPECT_EQ(m_log->GetScrollWidth(), shortWidth) << "after a clear it starts from one line";
}

TEST_F(OutputLogTest, UserCanNeitherTypeDeleteNorUndo)
{
    OutputManager::Instance().Output("written", LevelNormal);
    const wxString before = m_log->GetText();
    EXPECT_TRUE(m_log->GetReadOnly());
    // The program's own writes must leave no undo step, or the user could take lines of the log
    // back.
    EXPECT_FALSE(m_log->CanUndo());

    // Typing, deleting, clearing and undoing are tried on the control directly; read-only mode has
    // to refuse each one, and the text at the end must equal the text before.
    m_log->DocumentEnd();
    m_log->AddText("typed");
    m_log->DeleteBack();
    m_log->SelectAll();
    m_log->Clear();
    m_log->Undo();
    EXPECT_EQ(m_log->GetText(), before);
}

TEST_F(OutputLogTest, NewestLineIsScrolledIntoView)
{
    for (int i = 0; i < 200; ++i)
        OutputManager::Instance().Output(wxString::Format("line %d", i), LevelNormal);
    // The 200 messages plus the empty line after the last feed make 201 lines, so the newest
    // message has index 199. With 30 lines on the screen, the first visible line must lie between
    // 169 and 199.
    const int lastLine = m_log->GetLineCount() - 2;
    const int firstShown = m_log->GetFirstVisibleLine();
    EXPECT_GT(firstShown, 0);
    EXPECT_LE(firstShown, lastLine);
    EXPECT_GE(firstShown + m_log->LinesOnScreen(), lastLine);
}

} // namespace
