#include "LanguageTextTable.h"

#include <iterator>

namespace {

const LanguageTextRow kRows[] = {
    {0, "/Title", "Programmer"},

    {10, "/Menu", "File"},
    {11, "/Menu", "View"},
    {12, "/Menu", "Tool"},
    {13, "/Menu", "Help"},

    {20, "/Menu_File", "New Config"},
    {21, "/Menu_File", "Save Config"},
    {22, "/Menu_File", "Save Config As"},
    {23, "/Menu_File", "Exit"},

    {30, "/Menu_View", "Specific Memory Operate"},
    {31, "/Menu_View", "Compare Memory Data"},
    {33, "/Menu_View", "Clean Output"},
    {35, "/Menu_View", "Language"},
    {36, "/Menu_View", "Chinese"},
    {37, "/Menu_View", "English"},

    {40, "/Menu_Tool", "Connect"},
    {41, "/Menu_Tool", "Clear Target"},
    {43, "/Menu_Tool", "Use External Power"},
    {45, "/Menu_Tool", "Firmware Update"},
    {47, "/Menu_Tool", "Encrypt Chip"},
    // The Tool menu has no such item; the text is loaded all the same.
    {48, "/Menu_Tool", "Decrypt Chip"},
    // The window adds Stop after a separator at position 8.
    {49, "/Menu_Tool", "Stop"},

    {50, "/Menu_Help", "User Manual"},
    {51, "/Menu_Help", "Check for Updates"},
    {52, "/Menu_Help", "About"},
    // The Tool menu's Automatic, before Stop: the menu walk leaves it out and
    // it is set by its own number.
    {53, "/Menu_Tool", "Automatic"},

    {60, "/Toolbar", "New Config"},
    {61, "/Toolbar", "Save Config"},
    {62, "/Toolbar", "Connect"},
    {63, "/Toolbar", "Blank Check"},
    {64, "/Toolbar", "Erase"},
    {65, "/Toolbar", "Program"},
    {66, "/Toolbar", "Verify"},
    {67, "/Toolbar", "Home"},
    {68, "/Toolbar", "Datas"},
    {69, "/Toolbar", "Settings"},
    {70, "/Toolbar", "Download"},
    {71, "/Toolbar", "Stop the running operation (Esc)"},
    {72, "/Toolbar", "Automatic"},

    {80, "/Statusbar", "Welcome to use Programmer"},
    {81, "/Statusbar", "Device"},
    // Loaded, never shown: the engine reports the connection in its own words.
    {82, "/Statusbar", "Connected"},
    {83, "/Statusbar", "Disconnected"},

    {100, "/Homepage", "User Config"},
    {101, "/Homepage", "Device"},
    {102, "/Homepage", "Device ID"},
    {103, "/Homepage", "Revision ID"},
    {104, "/Homepage", "Flash Size"},
    {105, "/Homepage", "Selected Memory"},
    {106, "/Homepage", "Operates"},
    {107, "/Homepage", "Limited Times"},
    {108, "/Homepage", "Encrypt"},
    {109, "/Homepage", "Specified Program"},
    {110, "/Homepage", "Option"},
    // Where the device's memories lie, beside the Flash size.
    {111, "/Homepage", "Flash Address"},
    {112, "/Homepage", "EEPROM Address"},
    {113, "/Homepage", "EEPROM Size"},
    // Automatic mode's panel beside the log.
    {114, "/Homepage", "Passed"},
    {115, "/Homepage", "Failed"},
    {116, "/Homepage", "Since"},
    {117, "/Homepage", "WAITING"},
    {118, "/Homepage", "BUSY"},
    {119, "/Homepage", "PASS"},
    {120, "/Homepage", "FAIL"},
    {121, "/Homepage", "Ending after this board"},

    {200, "/DataPage", "Read"},
    {201, "/DataPage", "Write"},
    {202, "/DataPage", "Option Name"},
    {203, "/DataPage", "Option Value"},

    {300, "/SettingsPage", "Device"},
    {301, "/SettingsPage", "Blank Check"},
    {302, "/SettingsPage", "Program"},
    {303, "/SettingsPage", "Verify"},
    {304, "/SettingsPage", "EraseType"},
    {305, "/SettingsPage", "Program Times"},
    {306, "/SettingsPage", "Encrypt"},
    {307, "/SettingsPage", "Enable"},
    {308, "/SettingsPage", "Address"},
    {309, "/SettingsPage", "Data"},
    {310, "/SettingsPage", "Increase"},
    {311, "/SettingsPage", "Log operations"},

    {400, "/MemoryOperateDlg", "Memory Unit"},
    {401, "/MemoryOperateDlg", "Address"},
    {402, "/MemoryOperateDlg", "Data"},
    {403, "/MemoryOperateDlg", "Read"},
    {404, "/MemoryOperateDlg", "Write"},

    {500, "/MemoryCompareDlg", "Memory Compare"},
    {501, "/MemoryCompareDlg", "Local File"},
    {502, "/MemoryCompareDlg", "Memory Data"},
    // The difference count and the buttons that step through the differences.
    {503, "/MemoryCompareDlg", "Differences"},
    {504, "/MemoryCompareDlg", "Previous Difference"},
    {505, "/MemoryCompareDlg", "Next Difference"},

    {600, "/ConfirmMessageDialog", "Ok"},
    {601, "/ConfirmMessageDialog", "Cancel"},
    {602, "/ConfirmMessageDialog", "New Config"},
    {603, "/ConfirmMessageDialog", "Config Name"},
    {604, "/ConfirmMessageDialog", "Encrypt"},
    {605, "/ConfirmMessageDialog", "Encrypt chip now"},
    {606, "/ConfirmMessageDialog", "Select binary file"},
    {607, "/ConfirmMessageDialog", "Binary File"},
    // No dialog of kind 8 is ever shown.
    {608, "/ConfirmMessageDialog", "Decrypt"},
    {609, "/ConfirmMessageDialog", "Input Decrypt Character"},

    // The question before unsaved changes are left behind; {name} stands
    // for the configuration's name.
    {620, "/SaveChangesDialog", "Save Changes"},
    {621, "/SaveChangesDialog", "Save changes to {name}?"},
    {622, "/SaveChangesDialog", "Save"},
    {623, "/SaveChangesDialog", "Don't Save"},
    {624, "/SaveChangesDialog", "Cancel"},

    // Menu kind m, item i: 700 + m + i. The Flash grid pops up kind 1, the
    // EEPROM grid kind 2.
    {701, "/EFRightmenu", "Save Flash Data"},
    {702, "/EFRightmenu", "Load EEPROM Data"},
    {703, "/EFRightmenu", "Save EEPROM Data"},
    {704, "/EFRightmenu", "Add Row"},
    {705, "/EFRightmenu", "Delete Row"},

    {800, "/Messages",
     "This copy was installed by the package manager, which also updates it. Please update it "
     "with your package manager."},
};

} // namespace

const LanguageTextRow* LanguageTextRows(size_t& count)
{
    count = std::size(kRows);
    return kRows;
}
