/*
 * Filters another backend's enumeration down to the devices whose serial number equals a fixed
 * one, and passes opening straight through.
 */
#include "OneBoxBackend.h"

#include <algorithm>

OneBoxBackend::OneBoxBackend(std::shared_ptr<IHidBackend> bus, std::string serialNumber)
    : m_bus(std::move(bus)), m_serialNumber(std::move(serialNumber))
{
}

std::vector<HidDeviceInfo> OneBoxBackend::Find(uint16_t vendorId, uint16_t productId)
{
    std::vector<HidDeviceInfo> found = m_bus->Find(vendorId, productId);
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&](const HidDeviceInfo& device) {
                                   return device.serialNumber != m_serialNumber;
                               }),
                found.end());
    return found;
}

std::unique_ptr<IHidDevice> OneBoxBackend::Open(const std::string& path)
{
    // The path is not compared with the serial number: the restriction holds for paths taken from
    // Find.
    return m_bus->Open(path);
}
