#pragma once

#include "DeviceEraseNVRDialogBase.h"

#include <map>
#include <vector>

// Lets the user mark, sector by sector, which NVR sectors the sector erase
// clears, starting from the sectors already chosen, and hands back the names
// of the chosen ones.
class DeviceEraseNVRDialog : public DeviceEraseNVRDialogBase {
public:
    // Sector name to its description value, ordered by name as texts (so
    // "NVR10" comes before "NVR2").
    using SectorMap = std::map<wxString, wxString>;

    DeviceEraseNVRDialog(wxWindow* parent, const SectorMap& sectors,
                         const std::vector<wxString>& chosenSectors);

    // Every sector at most once, in the order the user last chose "Erase" for
    // it, after the ones chosen before that were not touched. A chosen name
    // the map lacks stays.
    const std::vector<wxString>& GetChosenSectors() const { return m_chosenSectors; }

protected:
    void OnSectorChanged(wxPropertyGridEvent& event) override;
    void OnOk(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;

private:
    void Finish(int code);

    std::vector<wxString> m_chosenSectors;
};
