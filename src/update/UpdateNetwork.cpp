#include "UpdateNetwork.h"

#include "AppPaths.h"

#include <wx/stdpaths.h>

#include <dlfcn.h>

#include <mutex>
#include <utility>
#include <vector>

namespace {

// Guards the components loaded so far, by path. A loaded component stays
// for the rest of the process: libcurl and OpenSSL do not take well to
// being unloaded.
std::mutex g_loadedMutex;
std::vector<std::pair<wxString, const IUpdateNetwork*>> g_loaded;

// `reason` names the file first, as the loader's own words do.
UpdateNetworkLoad Failure(const wxString& reason)
{
    UpdateNetworkLoad load;
    load.problem = "The update component cannot be loaded (" + reason +
                   "), so updates cannot be checked. Installing the program again mends it.";
    return load;
}

} // namespace

wxString UpdateNetworkFolder()
{
    return AppDirFromExecutable(wxStandardPaths::Get().GetExecutablePath());
}

UpdateNetworkLoad LoadUpdateNetwork(const wxString& folder)
{
    const wxString path = folder + kUpdateNetworkLibrary;
    std::lock_guard<std::mutex> lock(g_loadedMutex);
    for (const auto& [loadedPath, network] : g_loaded) {
        if (loadedPath == path)
            return UpdateNetworkLoad{network, wxString()};
    }
    // Its libraries stay out of the program's own symbol scope.
    void* library = dlopen(path.fn_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        return Failure(reason ? wxString::FromUTF8(reason) : path);
    }
    const auto entry = reinterpret_cast<UpdateNetworkEntry>(dlsym(library, kUpdateNetworkEntry));
    const IUpdateNetwork* network = entry ? entry() : nullptr;
    if (network == nullptr) {
        dlclose(library);
        return Failure(path + ": not the component of this program version");
    }
    g_loaded.emplace_back(path, network);
    return UpdateNetworkLoad{network, wxString()};
}
