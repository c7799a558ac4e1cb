#include "DeviceEraseNVRDialog.h"

#include <wx/propgrid/props.h>

#include <algorithm>

namespace {

// The two choices of every sector, by index. The sector erase works from the
// names whose choice reads "Erase".
const wxString kNoErase = "No erase";
const wxString kErase = "Erase";

} // namespace

DeviceEraseNVRDialog::DeviceEraseNVRDialog(wxWindow* parent, const SectorMap& sectors,
                                           const std::vector<wxString>& chosenSectors)
    : DeviceEraseNVRDialogBase(parent), m_chosenSectors(chosenSectors)
{
    wxPropertyGridPage* page = m_propertyGridSectors->GetPage(0);
    for (const auto& sector : sectors) {
        const wxString& name = sector.first;
        wxPGChoices choices;
        choices.Add(kNoErase, 0);
        choices.Add(kErase, 1);
        const bool chosen = std::find(m_chosenSectors.begin(), m_chosenSectors.end(), name) !=
                            m_chosenSectors.end();
        page->Append(new wxEnumProperty(name, name, choices, chosen ? 1 : 0));
    }
}

void DeviceEraseNVRDialog::OnSectorChanged(wxPropertyGridEvent& event)
{
    wxPGProperty* property = event.GetProperty();
    if (!property)
        return;
    const wxString name = property->GetName();
    const auto found = std::find(m_chosenSectors.begin(), m_chosenSectors.end(), name);
    if (found != m_chosenSectors.end())
        m_chosenSectors.erase(found);
    if (property->GetValueAsString() == kErase)
        m_chosenSectors.push_back(name);
}

void DeviceEraseNVRDialog::OnOk(wxCommandEvent& event)
{
    wxUnusedVar(event);
    Finish(wxID_OK);
}

void DeviceEraseNVRDialog::OnCancel(wxCommandEvent& event)
{
    wxUnusedVar(event);
    Finish(wxID_CANCEL);
}

// A dialog shown without a modal loop (through a test's modal function) keeps
// the code and hides.
void DeviceEraseNVRDialog::Finish(int code)
{
    SetReturnCode(code);
    if (IsModal())
        EndModal(code);
    else
        Hide();
}
