/*
 * Carries the HID interface over a table of hidapi functions. Find turns hidapi's linked list into
 * entries with their own strings, Open wraps a handle in a HidapiDevice, and that object then
 * translates each write and read result until its destruction closes the handle. The table is
 * copied into each device, so a device does not depend on the backend object staying alive.
 */
#include "HidapiBackend.h"

#include <chrono>
#include <cstring>
#include <vector>

namespace {

// hidapi gives serial numbers as wide texts; ours are UTF-8.
std::string Utf8Of(const wchar_t* text)
{
    // Each branch picks the sequence length by code point: U+00E9 takes the two-byte branch and
    // becomes C3 A9. Null text gives an empty string, and values from 0x110000 up are left out.
    std::string utf8;
    for (; text && *text; ++text) {
        const uint32_t code = static_cast<uint32_t>(*text);
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (code >> 12));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x110000) {
            utf8 += static_cast<char>(0xF0 | (code >> 18));
            utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

// Owns the handle it is given, which must not be null: Open checks that before constructing one.
class HidapiDevice : public IHidDevice {
public:
    HidapiDevice(const HidapiCalls& calls, hid_device* handle) : m_calls(calls), m_handle(handle) {}
    ~HidapiDevice() override { m_calls.close(m_handle); }

    HidTransferResult WriteReport(const uint8_t* report, size_t length, size_t& written,
                                  int timeoutMs) override
    {
        written = 0;
        const auto started = std::chrono::steady_clock::now();
        const int sent = m_calls.write(m_handle, report, length);
        // Tested before the elapsed time, so a write that fails slowly is reported as Failed, not
        // TimedOut.
        if (sent < 0)
            return HidTransferResult::Failed;
        const auto elapsed = std::chrono::steady_clock::now() - started;
        // The limit cannot interrupt the write, only judge it afterwards. A late write leaves
        // `written` at 0 although hidapi accepted the report.
        if (elapsed > std::chrono::milliseconds(timeoutMs))
            return HidTransferResult::TimedOut;
        written = static_cast<size_t>(sent);
        return HidTransferResult::Ok;
    }

    HidTransferResult ReadReport(uint8_t* buffer, size_t length, size_t& read,
                                 int timeoutMs) override
    {
        read = 0;
        if (length < 1)
            return HidTransferResult::Failed;
        // hidapi delivers the data bytes only; the report identifier goes back
        // in front of them.
        std::vector<unsigned char> data(length - 1);
        const int received = m_calls.readTimeout(m_handle, data.data(), data.size(), timeoutMs);
        if (received < 0)
            return HidTransferResult::Failed;
        if (received == 0)
            return HidTransferResult::TimedOut;
        // With a 65-byte buffer and 2 bytes received, bytes 1 and 2 are filled, the 62 after them
        // are zeroed, and `read` becomes 3 because it counts the identifier.
        const size_t count = std::min(static_cast<size_t>(received), data.size());
        buffer[0] = 0;
        std::memcpy(buffer + 1, data.data(), count);
        std::memset(buffer + 1 + count, 0, length - 1 - count);
        read = count + 1;
        return HidTransferResult::Ok;
    }

    std::string LastError() const override
    {
        const wchar_t* text = m_calls.error(m_handle);
        if (!text)
            return {};
        std::string narrow;
        // Characters outside ASCII become '?', which keeps the text one byte per character.
        for (; *text; ++text)
            narrow += (*text < 0x80) ? static_cast<char>(*text) : '?';
        return narrow;
    }

private:
    HidapiCalls m_calls;
    hid_device* m_handle;
};

} // namespace

HidapiCalls RealHidapiCalls()
{
    return HidapiCalls{hid_enumerate, hid_free_enumeration, hid_open_path,
                       hid_write,     hid_read_timeout,     hid_close,
                       hid_error};
}

HidapiBackend::HidapiBackend(const HidapiCalls& calls) : m_calls(calls) {}

std::vector<HidDeviceInfo> HidapiBackend::Find(uint16_t vendorId, uint16_t productId)
{
    std::vector<HidDeviceInfo> found;
    hid_device_info* devices = m_calls.enumerate(vendorId, productId);
    for (hid_device_info* device = devices; device; device = device->next) {
        // hidapi takes a zero identifier as a wildcard; comparing again keeps the match exact. An
        // entry without a path could not be opened, and a null path must not reach std::string.
        if (!device->path || device->vendor_id != vendorId || device->product_id != productId)
            continue;
        found.push_back(
            {device->path, device->vendor_id, device->product_id, Utf8Of(device->serial_number)});
    }
    // Has to follow the loop, which still reads paths, serial numbers and `next` from the list.
    m_calls.freeEnumeration(devices);
    return found;
}

std::unique_ptr<IHidDevice> HidapiBackend::Open(const std::string& path)
{
    hid_device* handle = m_calls.openPath(path.c_str());
    if (!handle)
        return nullptr;
    return std::make_unique<HidapiDevice>(m_calls, handle);
}
