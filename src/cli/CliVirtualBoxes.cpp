/*
 * Sets up the simulated programmer boxes of a run and carries their chips from one run to the next
 * through state files. Build makes the bus, adds the wanted boxes one by one, each with its stored
 * chip or a fresh one, and applies the unplug plan last. The list of boxes with their state paths
 * is what SaveOpened later walks to write the chips back.
 */
#include "CliVirtualBoxes.h"

#include "CatalogueChipLayout.h"
#include "CliOptions.h"
#include "VirtualChipState.h"

#include <wx/filename.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace {

bool IsFolder(const std::string& path)
{
    return !path.empty() && wxFileName::DirExists(wxString::FromUTF8(path));
}

// A box without a kept state holds the chip the command line names, as a box
// wired to that chip would; a name the catalogue lacks leaves the sample chip
// (the run then stops at the name with its own message).
VirtualChipLayout FreshChip(const std::string& deviceName)
{
    if (!deviceName.empty()) {
        try {
            return CatalogueChipLayout(wxString::FromUTF8(deviceName));
        } catch (const std::runtime_error&) {
        }
    }
    return SampleChipLayout();
}

} // namespace

std::string CliVirtualBoxes::SerialOf(int number)
{
    char serial[16];
    std::snprintf(serial, sizeof serial, "VB%04d", number);
    return serial;
}

// The folder check decides the result, not the error code of the creation.
bool CliVirtualBoxes::MakeFolder(const std::string& path)
{
    // The boxes of a run on every box start as processes of their own at the
    // same moment: the folder another one made first serves them all.
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    return IsFolder(path);
}

bool CliVirtualBoxes::Build(const CliOptions& options, bool keepStates, std::string& error)
{
    m_bench = MakeVirtualBus();
    // An empty path stands for "keep nothing" from here on: AddBox then reads no file and
    // SaveOpened skips the box. The reference extends the life of the temporary string, so it
    // stays valid to the end of the method.
    const std::string& kept = keepStates ? options.virtualStatePath : std::string();
    // One box keeps its chip in the file named, as before there were several.
    const bool inFolder = !kept.empty() && (options.virtualBoxCount > 1 || IsFolder(kept));
    if (inFolder && !MakeFolder(kept)) {
        error = "the folder \"" + kept + "\" for the virtual boxes' chips cannot be made";
        return false;
    }
    for (int number = 1; number <= options.virtualBoxCount; ++number) {
        const std::string serial = SerialOf(number);
        // Skipped boxes still use up their number, so a box has the same serial and state file
        // whether it is built alone or with the others.
        if (!options.box.empty() && options.box != CliOptions::kEveryBox && options.box != serial)
            continue;
        // With the folder "states", box 3 keeps its chip in "states/VB0003.state". A path that
        // already ends in a slash gets no second one.
        const std::string statePath =
            inFolder ? kept + (kept.back() == '/' ? "" : "/") + serial + ".state" : kept;
        if (!AddBox(options, number, statePath, error))
            return false;
    }
    PlanUnplug();
    return true;
}

// Puts one box on the bus and records where its chip is kept. A state file that does not exist yet
// is normal and gives a fresh chip, while one that exists but cannot be loaded stops the build, so
// it is not replaced by a fresh chip later.
bool CliVirtualBoxes::AddBox(const CliOptions& options, int number, const std::string& statePath,
                             std::string& error)
{
    std::optional<VirtualChipState> state;
    if (!statePath.empty() && wxFileName::FileExists(wxString::FromUTF8(statePath))) {
        state = LoadVirtualChipState(statePath, error);
        if (!state)
            return false;
    }
    VirtualChipLayout layout = state ? state->chip.Layout() : FreshChip(options.deviceName);
    const std::string path = number == 1 ? std::string("virtual:programmer-box")
                                         : "virtual:programmer-box-" + std::to_string(number);
    auto box = std::make_shared<VirtualProgrammerBox>(std::move(layout), path, SerialOf(number));
    if (state) {
        // The layout only shapes the new box. The stored chip then replaces the box's own as a
        // whole, so its contents come back too.
        box->ModifyChip([&](VirtualChip& chip) { chip = state->chip; });
        if (state->firmwareVersion)
            box->SetVersion(*state->firmwareVersion);
    }
    box->SetReportDelay(std::chrono::milliseconds(options.virtualReportDelayMs));
    if (const char* sockets = std::getenv(kSocketsVariable); sockets && *sockets) {
        const std::string socket = std::string(sockets) + "/" + SerialOf(number);
        // The path is captured by value because the box keeps the check for later, after this
        // local string is gone. With FOLDER "/tmp/s" the first box looks for "/tmp/s/VB0001".
        box->FollowSocket([socket] { return access(socket.c_str(), F_OK) == 0; });
    }
    m_bench.bus->AddDevice(box);
    m_boxes.push_back({box, statePath});
    return true;
}

// Must run after the boxes are added, as it looks for the serial among them. "VB0002:5" splits at
// the colon into the serial and report 5. A plan without a colon, with an unknown serial or with a
// count that reads as 0 changes nothing.
void CliVirtualBoxes::PlanUnplug() const
{
    const char* plan = std::getenv(kUnplugVariable);
    if (!plan)
        return;
    const std::string text = plan;
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return;
    const unsigned long report = std::strtoul(text.c_str() + colon + 1, nullptr, 10);
    for (const Box& box : m_boxes)
        if (box.box->SerialNumber() == text.substr(0, colon) && report > 0)
            box.box->UnplugOnReport(report);
}

// One box that cannot be written does not stop the others: the loop goes on, and the reasons are
// joined in `error` with "; ".
bool CliVirtualBoxes::SaveOpened(std::string& error) const
{
    bool saved = true;
    for (const Box& box : m_boxes) {
        if (box.statePath.empty() || box.box->OpenCount() == 0)
            continue;
        const std::optional<std::vector<uint8_t>> firmware = box.box->Firmware();
        // A box that holds no firmware is stored with a firmware size of 0.
        const VirtualChipState state{box.box->Chip(), box.box->InProgramMode(),
                                     firmware ? firmware->size() : 0, box.box->Version()};
        std::string problem;
        if (!SaveVirtualChipState(state, box.statePath, problem)) {
            error += (error.empty() ? "" : "; ") + problem;
            saved = false;
        }
    }
    return saved;
}
