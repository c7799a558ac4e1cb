#include "PostgresComponent.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace {

// The folder of the running program's real file: a program started through a
// link on the PATH still finds the component installed beside it.
std::string ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::string();
    const std::string program(path, static_cast<size_t>(length));
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

PostgresStoreEntry LoadEntry(std::string& error)
{
    const std::string path = ProgramFolder() + VELK_TRACE_PG_COMPONENT;
    // Loaded once, it stays for the rest of the process: libpq and the TLS
    // library under it do not take well to being unloaded.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        error = "The PostgreSQL component cannot be loaded (" +
                std::string(reason != nullptr ? reason : path) +
                "), so a server's log cannot be used. Installing the program again mends it.";
        return nullptr;
    }
    const auto entry = reinterpret_cast<PostgresStoreEntry>(dlsym(library, kPostgresStoreEntry));
    if (entry == nullptr)
        error = "The PostgreSQL component " + path + " is not the one of this program version.";
    return entry;
}

} // namespace

std::unique_ptr<TraceStore> OpenPostgresTraceStore(const std::string& location, std::string& error)
{
    const PostgresStoreEntry entry = LoadEntry(error);
    if (entry == nullptr)
        return nullptr;
    return std::unique_ptr<TraceStore>(entry(location, error));
}
