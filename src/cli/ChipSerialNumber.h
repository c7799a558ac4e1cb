#pragma once

#include "SerialNumberPlan.h"
#include "TraceRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TraceStore;
struct DeviceCore;

// The memories a serial number may go into.
enum class SerialMemory { Flash, Eeprom };

// One chip's serial number in a run: handed out by the traceability log
// before the box is touched (the log keeps it as spent from then on, so no
// crash or kill can hand it out twice), written into the job's rows, and
// finished in the log with how the chip went. A chip that failed keeps its
// number as spent, with the failure; it is never handed out again.
class ChipSerialNumber {
public:
    explicit ChipSerialNumber(const SerialNumberPlan& plan) : m_plan(plan) {}
    // A number handed out and never finished is finished as failed.
    ~ChipSerialNumber();
    ChipSerialNumber(const ChipSerialNumber&) = delete;
    ChipSerialNumber& operator=(const ChipSerialNumber&) = delete;

    // The memory of the device that holds the whole number; false with the
    // reason when neither does.
    bool FindMemory(const DeviceCore& device, SerialMemory& memory, std::string& error) const;

    // Takes the next number from the log, and its bytes; false with the
    // reason when the log refuses or the number does not fit its bytes (it
    // is then finished as failed).
    bool Allocate(TraceStore& store, const SerialClaim& claim, std::string& error);

    std::optional<uint64_t> Number() const { return m_number; }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

    // Records how the chip went; once.
    void Finish(bool ok, const std::string& message);

private:
    const SerialNumberPlan m_plan;
    TraceStore* m_store = nullptr;
    std::optional<uint64_t> m_number;
    std::vector<uint8_t> m_bytes;
    bool m_finished = false;
};
