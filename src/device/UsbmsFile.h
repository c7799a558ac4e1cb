#pragma once

#include "AppFile.h"
#include "DeviceLink.h"

// The programmer box as a file object: the one device object of the process,
// kept by the file factory. It carries command blocks over its link.
class UsbmsFile : public AppFile {
public:
    UsbmsFile() = default;
    explicit UsbmsFile(std::unique_ptr<UsbMassStorage> transport);

    // Nothing to read: the device has no file.
    bool Load(const wxString& path) override;
    // Opens the link unless it is open already.
    bool Open() override;
    bool Close() override;
    bool IsOpen() const override;

    bool ReadCommand(const DeviceCommand& command);
    bool WriteCommand(const DeviceCommand& command);
    bool WriteEndMarker(uint8_t commandCode);
    bool ReadStatus(wxString& text);
    bool QueryStatus(uint8_t& code);

    // Why the last open failed: no box, or a box that refused to be opened.
    UsbMassStorage::OpenFailure LastOpenFailure() const { return m_link.LastOpenFailure(); }
    // The box the link last opened, for the records of its operations.
    std::string BoxSerialNumber() const { return m_link.BoxSerialNumber(); }
    // Whether the last failed block ran out of time rather than being refused.
    bool LastBlockTimedOut() const { return m_link.LastBlockTimedOut(); }
    // For a box known to answer sooner than DeviceLink::kLongestAnswer.
    void SetLongestAnswer(std::chrono::milliseconds bound) { m_link.SetLongestAnswer(bound); }

private:
    DeviceLink m_link;
};
