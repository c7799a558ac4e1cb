#pragma once

#include "HidAccess.h"

#include <hidapi.h>

// The few hidapi calls the backend uses, as a table so that the translation
// from hidapi's conventions to ours can be tested against stubs.
struct HidapiCalls {
    hid_device_info* (*enumerate)(unsigned short vendorId, unsigned short productId);
    void (*freeEnumeration)(hid_device_info* devices);
    hid_device* (*openPath)(const char* path);
    int (*write)(hid_device* device, const unsigned char* data, size_t length);
    int (*readTimeout)(hid_device* device, unsigned char* data, size_t length, int milliseconds);
    void (*close)(hid_device* device);
    const wchar_t* (*error)(hid_device* device);
};

// The real hidapi functions (hidraw backend on Linux).
HidapiCalls RealHidapiCalls();

// HID access over hidapi.
//
// hidapi hands out reports of devices without numbered reports (identifier 0,
// as the box uses) without the identifier byte, and returns 0 for a read that
// timed out and -1 for a failure. This class restores byte 0 and keeps the two
// outcomes apart.
//
// hidapi's write has no time limit on Linux: it blocks until the kernel has
// sent the report, which the kernel itself bounds. A write that returns later
// than the limit is reported as timed out, so the caller drops the link just
// as it would after a cancelled write.
class HidapiBackend : public IHidBackend {
public:
    explicit HidapiBackend(const HidapiCalls& calls = RealHidapiCalls());

    std::vector<HidDeviceInfo> Find(uint16_t vendorId, uint16_t productId) override;
    std::unique_ptr<IHidDevice> Open(const std::string& path) override;

private:
    HidapiCalls m_calls;
};
