#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The small HID access layer the device link is written against: find devices
// by vendor and product, open one by path, write one report, read one report
// with a time limit. Closing is destroying the device object.
//
// Reports always travel with their report identifier in byte 0, as the box's
// 65-byte reports are laid out; an implementation whose library strips the
// identifier puts it back.

enum class HidTransferResult {
    Ok,       // the whole transfer completed
    TimedOut, // nothing happened within the time limit
    Failed,   // refused or broken: the device is gone or the handle is bad
};

struct HidDeviceInfo {
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    // The device's USB serial number (UTF-8); empty when it has none. It tells
    // several boxes apart across enumerations, where the path may change.
    std::string serialNumber;
};

class IHidDevice {
public:
    virtual ~IHidDevice() = default;

    // Writes `length` bytes; report[0] is the report identifier.
    virtual HidTransferResult WriteReport(const uint8_t* report, size_t length, size_t& written,
                                          int timeoutMs) = 0;
    // Reads one input report; buffer[0] receives the report identifier and the
    // rest of the buffer past the report's end is zeroed.
    virtual HidTransferResult ReadReport(uint8_t* buffer, size_t length, size_t& read,
                                         int timeoutMs) = 0;
    // The library's last error text, for diagnostics only.
    virtual std::string LastError() const = 0;
};

class IHidBackend {
public:
    virtual ~IHidBackend() = default;

    // Present devices with these identifiers, in the system's enumeration order.
    virtual std::vector<HidDeviceInfo> Find(uint16_t vendorId, uint16_t productId) = 0;
    // Opens the device for reading and writing; null when it cannot be opened.
    virtual std::unique_ptr<IHidDevice> Open(const std::string& path) = 0;
};

// The backend the device link uses: installed once at start-up, before anything
// asks for the device object (hidapi in the application, the virtual box in the
// demo and the tests). Without an installed backend there are no devices.
void InstallHidBackend(std::shared_ptr<IHidBackend> backend);
std::shared_ptr<IHidBackend> CurrentHidBackend();
