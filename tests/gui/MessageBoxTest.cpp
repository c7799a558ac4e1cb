// The window's message boxes all go through its one replaceable function, so
// a test sees each box instead of waiting on a modal one.

#include "WindowLookup.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

#include <string>
#include <vector>

namespace {

struct ShownBox {
    std::string text;
    std::string title;
    long style;
};

// Records every box while it lives and answers yes; puts the previous
// function (the test main's guard) back afterwards.
class BoxRecorder {
public:
    BoxRecorder()
    {
        MainFrame::Instance()->SetMessageBoxFunction(
            [this](const wxString& text, const wxString& title, long style) {
                boxes.push_back({text.ToStdString(), title.ToStdString(), style});
                return (style & wxYES_NO) ? wxYES : wxOK;
            });
    }
    ~BoxRecorder() { MainFrame::Instance()->SetMessageBoxFunction(m_previous); }

    std::vector<ShownBox> boxes;

private:
    MainFrame::MessageBoxFunction m_previous = MainFrame::Instance()->GetMessageBoxFunction();
};

TEST(MessageBox, EngineMessagesShowOneOkBoxWithTitleAndIcon)
{
    struct Case {
        IEngineWindow::MessageKind kind;
        const char* title;
        long icon;
    };
    const Case cases[] = {
        {IEngineWindow::MessageKind::Information, "Information", wxICON_INFORMATION},
        {IEngineWindow::MessageKind::Warning, "Warning", wxICON_WARNING},
        {IEngineWindow::MessageKind::Error, "Error", wxICON_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        BoxRecorder recorder;
        MainFrame::Instance()->ShowMessage(c.kind, "Not memory unit be selected.");
        ASSERT_EQ(recorder.boxes.size(), 1u);
        EXPECT_EQ(recorder.boxes[0].text, "Not memory unit be selected.");
        EXPECT_EQ(recorder.boxes[0].title, c.title);
        EXPECT_EQ(recorder.boxes[0].style, wxOK | c.icon);
    }
}

TEST(MessageBox, QuestionsAnswerWithTheBoxesButton)
{
    BoxRecorder recorder;
    EXPECT_TRUE(MainFrame::Instance()->AskYesNo("Question", "Go on?"));
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].style & wxYES_NO, wxYES_NO);
}

} // namespace
