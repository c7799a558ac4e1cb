#pragma once

#include "MemoryOperateDialogBase.h"
#include "SingleAddressDialog.h"

#include <functional>
#include <memory>

// Reads or writes one byte of the target's Flash at a typed address while it
// stays open. The dialog only holds the two texts: Read and Write hand the
// engine a weak link to them, and a read's completion puts the byte into the
// data field through that link. The dialog owns the link's only strong
// reference and drops it when it closes, so a completion that arrives later
// finds nothing to fill.
class MemoryOperateDialog : public MemoryOperateDialogBase {
public:
    // Starts a single-address operation for the dialog behind the link.
    using StartFunction = std::function<void(const SingleAddressDialogLink& dialog)>;

    explicit MemoryOperateDialog(wxWindow* parent);
    ~MemoryOperateDialog() override;

    // What Read and Write start. Until they are set the buttons start
    // nothing.
    void SetReadStart(StartFunction start) { m_startRead = std::move(start); }
    void SetWriteStart(StartFunction start) { m_startWrite = std::move(start); }

    // The link Read and Write hand over; expired once the dialog has closed.
    SingleAddressDialogLink GetLink() const { return m_link; }

protected:
    // Choosing an address, Enter in the address field and typing data only
    // edit the texts.
    void OnAddressSelected(wxCommandEvent& event) override;
    void OnAddressEnter(wxCommandEvent& event) override;
    void OnDataText(wxCommandEvent& event) override;
    void OnReadClicked(wxCommandEvent& event) override;
    void OnWriteClicked(wxCommandEvent& event) override;

private:
    class Link;

    void OnCloseWindow(wxCloseEvent& event);
    void Start(const StartFunction& start);

    std::shared_ptr<ISingleAddressDialog> m_link;
    StartFunction m_startRead;
    StartFunction m_startWrite;
};
