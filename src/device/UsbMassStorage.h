#pragma once

#include "HidAccess.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The USB HID transport to the programmer box: finds the box by its vendor and
// product identifiers and moves one 65-byte report at a time, each transfer
// bounded by a time limit.
class UsbMassStorage {
public:
    static constexpr uint16_t kVendorId = 0x0483;   // 1155
    static constexpr uint16_t kProductId = 0xE75E;  // 59230
    static constexpr size_t kReportLength = 65;     // report identifier + 64 data bytes
    static constexpr uint8_t kReportId = 0;
    static constexpr int kTransferTimeoutMs = 100;

    UsbMassStorage() = default;
    virtual ~UsbMassStorage();
    UsbMassStorage(const UsbMassStorage&) = delete;
    UsbMassStorage& operator=(const UsbMassStorage&) = delete;

    // Enumerates afresh and opens the first box found, closing any earlier one.
    virtual bool Open();
    virtual void Close();
    // Always false: the transport keeps no connection it trusts between command
    // blocks, so every block opens the box again and finds a replugged one.
    virtual bool IsOpen() const;

    // Writes one report; byte 0 is set to the report identifier first.
    virtual bool WriteReport(uint8_t* buffer, size_t length, size_t* transferred, int timeoutMs);
    // Reads one report; byte 0 receives the report identifier.
    virtual bool ReadReport(uint8_t* buffer, size_t length, size_t* transferred, int timeoutMs);

    // How the last transfer ended; distinguishes a time-out from a failure.
    HidTransferResult LastTransferResult() const { return m_lastResult; }

private:
    // hidapi gives one handle for both directions where the Windows layer used
    // separate read and write handles.
    std::unique_ptr<IHidDevice> m_device;
    HidTransferResult m_lastResult = HidTransferResult::Ok;
};
