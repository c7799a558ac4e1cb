#pragma once

#include <filesystem>
#include <memory>

class FakeHidBackend;

// What the GUI test main set up before the application started.
struct GuiTestEnvironment {
    static std::shared_ptr<FakeHidBackend> s_backend;  // the fake bus the app talks to
    static std::filesystem::path s_scratch;             // scratch home and installation
};
