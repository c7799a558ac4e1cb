#pragma once

// The main window's tools by name ("new_file", "goto_data", ...): the
// identifier each tool and the menu items sending its command carry, for the
// window that makes them, the language texts that label them and the tests
// that press them. Fixed numbers above the toolkit's own range.

#include <wx/debug.h>
#include <wx/defs.h>
#include <wx/string.h>

#include <cstring>
#include <iterator>

inline int ToolId(const char* name)
{
    static const char* const names[] = {
        "new_file",     "save_file",   "connect_plc",   "blank_check", "erase_file",
        "program_file", "verify_file", "go_start",      "auto_mode",   "stop_operation",
        "goto_home",    "goto_data",   "goto_settings",
    };
    for (size_t index = 0; index < std::size(names); ++index) {
        if (std::strcmp(names[index], name) == 0)
            return wxID_HIGHEST + 1 + int(index);
    }
    wxFAIL_MSG(wxString("no tool named ") + name);
    return wxID_NONE;
}
