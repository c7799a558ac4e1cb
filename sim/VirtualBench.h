#pragma once

#include "FakeHidBackend.h"
#include "VirtualProgrammerBox.h"

#include <memory>

// A simulated USB bus with the virtual box on it, among other HID devices that
// the host must pass over: one of another maker and one of the box's maker
// with another product.
struct VirtualBench {
    std::shared_ptr<FakeHidBackend> bus;
    std::shared_ptr<VirtualProgrammerBox> box;
    std::vector<std::shared_ptr<FakeHidDevice>> decoys;
};

VirtualBench MakeVirtualBench(VirtualChipLayout layout = SampleChipLayout());

// The same bus with its other devices but no box yet, for a caller that
// plugs in boxes of its own (`box` stays empty).
VirtualBench MakeVirtualBus();
