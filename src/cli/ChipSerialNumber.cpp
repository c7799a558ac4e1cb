/*
 * Ties one number from the traceability log to one chip, from hand-out to final result. FindMemory
 * needs only the plan and the device; Allocate must succeed before Bytes has anything to write,
 * and Finish then closes the log entry. The store is kept as a plain pointer from Allocate on, so
 * it must outlive this object, whose destructor may still call it.
 */
#include "ChipSerialNumber.h"

#include "HexText.h"
#include "TraceStore.h"
#include "catalogue/DeviceRecords.h"

#include <cstdio>

namespace {

struct Window {
    const char* name;
    SerialMemory memory;
    uint64_t start = 0;
    uint64_t size = 0;
    bool known = false;
};

Window WindowOf(const char* name, SerialMemory memory, const wxString& address,
                const wxString& size)
{
    Window window{name, memory};
    uint32_t start = 0;
    unsigned long bytes = 0;
    // The address is read as hex and the size as decimal; a window with unreadable text or size
    // zero stays unknown, and FindMemory skips it.
    window.known = ParseHexText(address.Strip(wxString::both).utf8_string(), start) &&
                   size.Strip(wxString::both).ToULong(&bytes) && bytes > 0;
    window.start = start;
    window.size = bytes;
    return window;
}

std::string Hex(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

ChipSerialNumber::~ChipSerialNumber()
{
    // No effect when nothing was allocated or Finish already ran.
    Finish(false, "The run ended before the chip was programmed.");
}

bool ChipSerialNumber::FindMemory(const DeviceCore& device, SerialMemory& memory,
                                  std::string& error) const
{
    const Window windows[] = {
        WindowOf("Flash", SerialMemory::Flash, device.flashAddress, device.flashSize),
        WindowOf("EEPROM", SerialMemory::Eeprom, device.eepromAddress, device.eepromSize),
    };
    const uint64_t start = m_plan.address;
    const uint64_t end = start + m_plan.length;
    std::string known;
    for (const Window& window : windows) {
        if (!window.known)
            continue;
        // end is one past the last byte: with Flash at 0x08000000 of 65536 bytes, a 4-byte number
        // fits at 0x0800FFFC but not at 0x0800FFFD.
        if (start >= window.start && end <= window.start + window.size) {
            memory = window.memory;
            return true;
        }
        known += std::string(known.empty() ? "" : ", ") + window.name + " " + Hex(window.start) +
                 " to " + Hex(window.start + window.size - 1);
    }
    error = "the serial number at " + Hex(start) + " (" + std::to_string(m_plan.length) +
            " bytes) lies in neither the Flash nor the EEPROM of " +
            device.deviceName.utf8_string() + " (" + (known.empty() ? "none" : known) + ")";
    return false;
}

bool ChipSerialNumber::Allocate(TraceStore& store, const SerialClaim& claim, std::string& error)
{
    uint64_t number = 0;
    if (!store.AllocateSerial({m_plan.start, m_plan.step}, claim, number, error)) {
        error = "no serial number could be taken from the traceability log: " + error;
        return false;
    }
    // Set before the conversion below, because Finish does nothing without a store and a number,
    // and a number that does not fit must still be closed as failed.
    m_store = &store;
    m_number = number;
    const std::optional<std::vector<uint8_t>> bytes =
        SerialNumberBytes(number, m_plan.length, m_plan.format);
    if (!bytes) {
        error = "the serial number " + std::to_string(number) + " does not fit in " +
                std::to_string(m_plan.length) + " bytes; the sequence has run out";
        Finish(false, error);
        return false;
    }
    m_bytes = *bytes;
    return true;
}

void ChipSerialNumber::Finish(bool ok, const std::string& message)
{
    if (!m_store || !m_number || m_finished)
        return;
    // Set before the store is called, so a failed write is reported once and not tried again by
    // the destructor.
    m_finished = true;
    std::string error;
    if (!m_store->FinishSerial(*m_number, ok, message, error))
        std::fprintf(stderr,
                     "velkprog-cli: the serial number %llu was not finished in the log: %s\n",
                     static_cast<unsigned long long>(*m_number), error.c_str());
}
