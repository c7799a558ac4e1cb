#pragma once

#include "TraceStore.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct CliOptions;

// The traceability record of every operation the command line runs: what the
// run knows about its box, target, job and images, completed with each
// operation's result and appended to the log as the result is reported.
class TraceRecording {
public:
    TraceRecording();
    ~TraceRecording();

    // Opens the log the options name (--log-db, else the user's data folder)
    // unless --no-log. False with a reason: the run must then not touch a box.
    bool Open(const CliOptions& options, std::string& error);
    bool IsOn() const { return m_store != nullptr; }
    // The open log, null when logging is off; serial numbers are allocated
    // from it.
    TraceStore* Store() const { return m_store.get(); }
    const std::string& Station() const { return m_base.station; }

    // What the next records carry; each stays until set again.
    void SetBoxSerial(const std::string& serial) { m_base.boxSerial = serial; }
    void SetFirmwareVersion(const std::string& version) { m_base.firmwareVersion = version; }
    void SetTargetId(const std::string& targetId) { m_base.targetId = targetId; }
    void SetDevice(const std::string& device) { m_base.device = device; }
    // The serial number written into the chip at hand; nullopt when none is.
    void SetSerialNumber(std::optional<uint64_t> number) { m_base.serialNumber = number; }
    // The job file and image files as named on the command line; their
    // digests are taken now, before any box is touched. False with a reason
    // when a file cannot be read.
    bool SetJob(const std::string& jobFile, const std::string& flashImage,
                const std::string& eepromImage, std::string& error);
    // One more file the records name, with its digest ("Firmware", path).
    bool AddImage(const std::string& memory, const std::string& path, std::string& error);

    // Appends one operation's result, stamped now or when it `ended`. A record
    // that cannot be written is told on standard error and remembered: the
    // run then cannot end as a success.
    void Record(const std::string& operation, bool ok, const std::string& message, double seconds,
                std::optional<std::chrono::system_clock::time_point> ended = std::nullopt);
    bool Failed() const { return m_failed; }

private:
    std::unique_ptr<TraceStore> m_store;
    TraceRecord m_base;
    bool m_failed = false;
};
