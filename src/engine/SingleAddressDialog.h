#pragma once

#include <wx/string.h>

#include <memory>

// The memory operate dialog as the single-address operations see it: the
// engine library knows no window class. The dialog owns the only strong
// reference to its link and drops it when it closes; a request holds a weak
// one, so a completion arriving after the dialog closed finds nothing to fill.
// Called on the GUI thread only.
class ISingleAddressDialog {
public:
    virtual ~ISingleAddressDialog() = default;
    // The address and value fields as the user typed them.
    virtual wxString GetAddressText() const = 0;
    virtual wxString GetValueText() const = 0;
    // Puts a byte read from the target into the value field.
    virtual void SetValueText(const wxString& text) = 0;
};

using SingleAddressDialogLink = std::weak_ptr<ISingleAddressDialog>;
