#include "MemoryOperateDialog.h"

// The dialog as the engine sees it. It never outlives the dialog: the dialog
// holds the only strong reference and lets it go before it is destroyed.
class MemoryOperateDialog::Link : public ISingleAddressDialog {
public:
    explicit Link(MemoryOperateDialog& dialog) : m_dialog(dialog) {}

    wxString GetAddressText() const override { return m_dialog.m_comboBoxAddress->GetValue(); }
    wxString GetValueText() const override { return m_dialog.m_textCtrlData->GetValue(); }
    void SetValueText(const wxString& text) override { m_dialog.m_textCtrlData->SetValue(text); }

private:
    MemoryOperateDialog& m_dialog;
};

MemoryOperateDialog::MemoryOperateDialog(wxWindow* parent)
    : MemoryOperateDialogBase(parent), m_link(std::make_shared<Link>(*this))
{
    Bind(wxEVT_CLOSE_WINDOW, &MemoryOperateDialog::OnCloseWindow, this);
}

MemoryOperateDialog::~MemoryOperateDialog()
{
    m_link.reset();
}

void MemoryOperateDialog::OnCloseWindow(wxCloseEvent& event)
{
    // A read still running must not fill a dialog the user has closed, even
    // while its window waits to be destroyed.
    m_link.reset();
    event.Skip();
}

void MemoryOperateDialog::OnAddressSelected(wxCommandEvent&) {}

void MemoryOperateDialog::OnAddressEnter(wxCommandEvent&) {}

void MemoryOperateDialog::OnDataText(wxCommandEvent&) {}

void MemoryOperateDialog::OnReadClicked(wxCommandEvent&)
{
    Start(m_startRead);
}

void MemoryOperateDialog::OnWriteClicked(wxCommandEvent&)
{
    Start(m_startWrite);
}

void MemoryOperateDialog::Start(const StartFunction& start)
{
    // Shown again after a close: the texts are there again to be read.
    if (!m_link)
        m_link = std::make_shared<Link>(*this);
    if (start)
        start(m_link);
}
