// A process that saves one file and ends: the settings ("settings PATH": the
// language becomes "ch") or a job ("job PATH": the device name becomes
// "Saved"). The kill-during-save tests run it with SaveWatch preloaded.

#include "jobs/ProgramConfigFile.h"
#include "settings/AppConfigFile.h"

#include <wx/init.h>

#include <cstring>

int main(int argc, char** argv)
{
    wxInitializer wx;
    if (argc != 3 || !wx.IsOk())
        return 2;
    const wxString path = wxString::FromUTF8(argv[2]);
    if (std::strcmp(argv[1], "settings") == 0) {
        AppConfigFile settings(path);
        settings.SetLanguage("ch");
        return settings.Save() ? 0 : 1;
    }
    if (std::strcmp(argv[1], "job") == 0) {
        ProgramConfigFile job(path);
        ProgramConfigRecord record = job.GetRecord();
        record.MemoryDeviceName = "Saved";
        return job.SaveRecord(record) == ConfigSaveResult::Written ? 0 : 1;
    }
    return 2;
}
