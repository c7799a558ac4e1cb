#include "UpdateNetwork.h"

#include "AppPaths.h"

#include <wx/stdpaths.h>

#include <dlfcn.h>

namespace {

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
    // Its libraries stay out of the program's own symbol scope. Loaded once,
    // it stays for the rest of the process (libcurl and OpenSSL do not take
    // well to being unloaded); a later call gets the same library back.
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
    return UpdateNetworkLoad{network, wxString()};
}
