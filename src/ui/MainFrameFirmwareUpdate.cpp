// Tool → Firmware Update: the box names its model and the firmware it runs,
// the newest image for that model in the installation's firmware folder is
// offered, and on OK the engine sends it. The version query runs on the
// program thread like every exchange with the box, so the window keeps
// painting while the box answers.

#include "MainFrame.h"

#include "AppPaths.h"
#include "ConfirmMessageDialog.h"
#include "FirmwareFileChoice.h"
#include "ProgramManager.h"
#include "UpdateManager.h"

#include <wx/filefn.h>

void MainFrame::OnFirmwareUpdate(wxCommandEvent&)
{
    Log("Firmware Update...", LevelNormal);
    Manager().StartReadProgrammerVersion(
        [](bool ok, const ProgrammerVersion& version, const wxString& message) {
            // The answer may come after the window closed: then nobody asks.
            if (MainFrame* frame = MainFrame::Instance())
                frame->OnProgrammerVersion(ok, version, message);
        });
}

void MainFrame::OnProgrammerVersion(bool ok, const std::array<uint8_t, 8>& version,
                                    const wxString& message)
{
    if (!ok) {
        Log(message, LevelError);
        SetStatus(2, message, true);
        return;
    }
    const ProgrammerVersionTexts texts = VersionTextsFromBytes(version);
    const wxString folder = GetAppDir() + "app/firmware/";
    const FirmwareChoice choice = ChooseFirmwareFileIn(folder, texts.model);
    // The engine takes the image from the application's update manager.
    UpdateManager& updates = UpdateManager::GetInstance();
    if (choice.Found()) {
        updates.SetFirmwarePath(folder + choice.name);
        m_firmwareVersion = choice.version;
    } else {
        updates.SetFirmwarePath(wxString());
    }
    if (!wxFileExists(updates.GetFirmwarePath())) {
        Log("Firmware Failed: Update file not found.", LevelError);
        return;
    }
    OfferFirmwareUpdate(texts.current);
}

void MainFrame::OfferFirmwareUpdate(const wxString& currentVersion)
{
    const wxString prompt = "Do you want to update?\nLocal firmware version: " + m_firmwareVersion +
                            "\nCurrent firmware version: " + currentVersion;
    ConfirmMessageDialog confirm(this, "Update For Firmware", prompt,
                                 ConfirmMessageDialog::PlainConfirmation);
    if (ShowModalDialog(confirm) != wxID_OK)
        return;
    Manager().StartFirmwareUpdate();
    // The engine took the image's path when it posted the request; an image
    // an update check left in the staging folder is no longer wanted.
    UpdateManager::GetInstance().RemoveLeftovers();
}
