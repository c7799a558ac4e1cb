#pragma once

#include "HidAccess.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The USB HID transport to the programmer box: finds the box by its vendor and
// product identifiers and moves one 65-byte report at a time, each transfer
// bounded by a time limit.
class UsbMassStorage {
public:
    static constexpr uint16_t kVendorId = 0x0483;  // 1155
    static constexpr uint16_t kProductId = 0xE75E; // 59230
    static constexpr size_t kReportLength = 65;    // report identifier + 64 data bytes
    static constexpr uint8_t kReportId = 0;
    static constexpr int kTransferTimeoutMs = 100;

    UsbMassStorage() = default;
    virtual ~UsbMassStorage();
    UsbMassStorage(const UsbMassStorage&) = delete;
    UsbMassStorage& operator=(const UsbMassStorage&) = delete;

    // Why the last Open failed.
    enum class OpenFailure {
        None,
        NoBox,   // no box on the bus
        Refused, // a box is there but cannot be opened (on Linux: no access to its hidraw node)
    };

    // Enumerates afresh and opens the first box that can be opened, closing any
    // earlier one: a box held by another program does not hide a second one.
    virtual bool Open();
    virtual void Close();
    // Whether a box is open. The link stays open across the command blocks of
    // one operation and is closed when the operation ends or a transfer is
    // refused, so the next operation enumerates again and finds a replugged
    // box. A transfer that only ran out of time leaves it open: the answer
    // may still come, and only an open handle receives it.
    virtual bool IsOpen() const;
    OpenFailure LastOpenFailure() const { return m_openFailure; }
    // The serial number of the box last opened, as the bus reports it; empty
    // before the first open.
    const std::string& BoxSerialNumber() const { return m_boxSerialNumber; }

    // Discards input reports that have arrived already, so that nothing left
    // over is taken for the next command's answer.
    void DrainInput();
    // Reads one report and throws it away, waiting at most `timeoutMs`.
    // Used to take answers the host gave up on; a failure closes the link.
    HidTransferResult DiscardReport(int timeoutMs);

    // The bus the link was last opened on, while it exists.
    std::shared_ptr<IHidBackend> Bus() const { return m_bus.lock(); }

    // Writes one report; byte 0 is set to the report identifier first.
    virtual bool WriteReport(uint8_t* buffer, size_t length, size_t* transferred, int timeoutMs);
    // Reads one report; byte 0 receives the report identifier.
    virtual bool ReadReport(uint8_t* buffer, size_t length, size_t* transferred, int timeoutMs);

    // How the last transfer ended; distinguishes a time-out from a failure.
    HidTransferResult LastTransferResult() const { return m_lastResult; }

private:
    void NoteFailedTransfer(HidTransferResult result);

    // hidapi gives one handle for both directions where the Windows layer used
    // separate read and write handles.
    std::unique_ptr<IHidDevice> m_device;
    HidTransferResult m_lastResult = HidTransferResult::Ok;
    OpenFailure m_openFailure = OpenFailure::None;
    std::weak_ptr<IHidBackend> m_bus;
    std::string m_boxSerialNumber;
};
