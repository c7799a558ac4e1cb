#pragma once

#include "HidAccess.h"

#include <memory>
#include <string>

// A bus narrowed to the one box with a given USB serial number. The device
// link opens the first box it finds; over this bus that is always the chosen
// one, wherever it comes in the enumeration and however often it is
// replugged, so a run for one box never talks to another.
class OneBoxBackend : public IHidBackend {
public:
    OneBoxBackend(std::shared_ptr<IHidBackend> bus, std::string serialNumber);

    std::vector<HidDeviceInfo> Find(uint16_t vendorId, uint16_t productId) override;
    std::unique_ptr<IHidDevice> Open(const std::string& path) override;

private:
    std::shared_ptr<IHidBackend> m_bus;
    std::string m_serialNumber;
};
