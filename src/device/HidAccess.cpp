#include "HidAccess.h"

#include <mutex>

namespace {

// Guards the installed backend; tests swap it between cases.
std::mutex g_backendMutex;
std::shared_ptr<IHidBackend> g_backend;

} // namespace

void InstallHidBackend(std::shared_ptr<IHidBackend> backend)
{
    std::lock_guard<std::mutex> lock(g_backendMutex);
    g_backend = std::move(backend);
}

std::shared_ptr<IHidBackend> CurrentHidBackend()
{
    std::lock_guard<std::mutex> lock(g_backendMutex);
    return g_backend;
}
