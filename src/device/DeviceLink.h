#pragma once

#include "DeviceCommand.h"
#include "UsbMassStorage.h"

#include <memory>

#include <wx/string.h>

// Command blocks over the HID transport. A read block is a command report
// answered by one input report; a write block is a command report followed by
// a data report.
//
// The link, once opened, stays open across the blocks of one operation (an
// enumeration per block would let the host, not the bus, set the pace); the
// engine closes it when the operation ends, and any failed transfer closes it
// at once, so a replugged or replaced box is found by the next block.
class DeviceLink {
public:
    DeviceLink();
    explicit DeviceLink(std::unique_ptr<UsbMassStorage> transport);

    // Opens the transport unless it is already open.
    bool Open();
    void Close();
    bool IsOpen() const;
    UsbMassStorage::OpenFailure LastOpenFailure() const;
    // Whether the last failed block ran out of time (the box may still carry
    // it out and answer late), rather than being refused or losing the box.
    bool LastBlockTimedOut() const;

    // After a time-out, how long the link must stay silent before the next
    // command goes out, and how long the host waits for that silence at most.
    static constexpr int kQuietPeriodMs = UsbMassStorage::kTransferTimeoutMs;
    static constexpr int kQuietBoundMs = 10 * UsbMassStorage::kTransferTimeoutMs;

    bool ReadCommand(const DeviceCommand& command);
    bool WriteCommand(const DeviceCommand& command);
    // Closes a multi-block transfer of `commandCode`: a one-byte write of 0
    // with the end-marker parameter. No status query follows it.
    bool WriteEndMarker(uint8_t commandCode);
    // The status query. True for status 0; otherwise false, and `text` holds
    // the status text when the box answered with a code (empty when the query
    // itself failed).
    bool ReadStatus(wxString& text);
    // The status query's exchange alone: true when the box answered, with the
    // status code in `code`.
    bool QueryStatus(uint8_t& code);

private:
    bool Prepare();

    std::unique_ptr<UsbMassStorage> m_transport;
};
