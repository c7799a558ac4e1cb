/*
 * Derives the trace database's path and the station's name from the environment and the host name;
 * it creates no file or folder.
 */
#include "TraceLocation.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

} // namespace

std::string DefaultTraceLocation()
{
    // An XDG base folder given as a relative path is to be ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (IsAbsolute(dataHome)) {
        return std::string(dataHome) + "/velkprog/trace.db";
    }
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home)) {
        return std::string(home) + "/.local/share/velkprog/trace.db";
    }
    return std::string();
}

std::string DefaultStationName()
{
    char name[256] = {};
    // The buffer starts zeroed and its last byte is never offered, so a name cut short still ends
    // in a zero.
    if (gethostname(name, sizeof(name) - 1) != 0 || name[0] == '\0') {
        return "unknown";
    }
    return name;
}
