/*
 * Builds a bus with two decoy devices on it. MakeVirtualBench starts from that bus and adds the
 * box last, so the box joins behind the decoys; the returned struct shares ownership of them.
 */
#include "VirtualBench.h"

VirtualBench MakeVirtualBench(VirtualChipLayout layout)
{
    VirtualBench bench = MakeVirtualBus();
    bench.box = std::make_shared<VirtualProgrammerBox>(std::move(layout));
    bench.bus->AddDevice(bench.box);
    return bench;
}

VirtualBench MakeVirtualBus()
{
    VirtualBench bench;
    bench.bus = std::make_shared<FakeHidBackend>();
    bench.decoys = {
        std::make_shared<FakeHidDevice>("virtual:keyboard", 0x1234, 0x0104),
        std::make_shared<FakeHidDevice>("virtual:sibling", VirtualProgrammerBox::kVendorId, 0x5740),
    };
    bench.bus->AddDevice(bench.decoys[0]);
    bench.bus->AddDevice(bench.decoys[1]);
    return bench;
}
