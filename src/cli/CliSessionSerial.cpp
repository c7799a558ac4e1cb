// The chip's serial number in a run of the command line: taken from the
// traceability log before the box is touched, and merged into the job's rows
// before Program builds its blocks, so Verify checks it as well.

#include "ChipSerialNumber.h"
#include "CliSession.h"
#include "MergedRows.h"
#include "ProgramManager.h"
#include "UsbMassStorage.h"

#include <csignal>
#include <cstdlib>

namespace {

// For the tests: the process kills itself (SIGKILL) right after the number
// was taken, as a crash between the log and the chip would.
constexpr const char* kKillAfterSerialVariable = "VELKPROG_TEST_KILL_AFTER_SERIAL";

} // namespace

std::string CliSession::BoxSerialForLog() const
{
    if (!m_options.box.empty() && m_options.box != CliOptions::kEveryBox)
        return m_options.box;
    // The link opens the first box found.
    const std::vector<HidDeviceInfo> boxes =
        m_backend->Find(UsbMassStorage::kVendorId, UsbMassStorage::kProductId);
    return boxes.empty() ? std::string() : boxes.front().serialNumber;
}

int CliSession::PrepareSerialNumber()
{
    if (const int code = PlanSerialNumber(); code != CliExit::kSuccess)
        return code;
    std::string error;
    return ClaimSerialNumber(error) ? CliExit::kSuccess : UsageError(error);
}

int CliSession::PlanSerialNumber()
{
    SerialMemory memory = SerialMemory::Flash;
    std::string error;
    if (!ChipSerialNumber(m_options.serial)
             .FindMemory(m_manager->CurrentDeviceDescription().core, memory, error))
        return UsageError(error);
    ProgramConfigRecord& job = m_manager->Config();
    m_serialInFlash = memory == SerialMemory::Flash;
    bool& selected = m_serialInFlash ? job.MemorySelectFlash : job.MemorySelectEEPROM;
    if (!m_options.memories.empty() && !selected)
        return UsageError(std::string("the serial number goes into the ") +
                          (m_serialInFlash ? "Flash" : "EEPROM") + ", which --memory leaves out");
    if (!m_trace.Store())
        return UsageError("serial numbers are handed out by the traceability log, which --no-log "
                          "turns off");
    // The number is data given for its memory: when nothing else was given,
    // the Flash was chosen only for want of data, and the number alone is
    // what is programmed.
    if (!m_serialInFlash && m_options.memories.empty() && m_options.jobPath.empty() &&
        m_options.flashPath.empty() && m_options.optionSettings.empty())
        job.MemorySelectFlash = false;
    selected = true;
    m_rowsWithoutSerial = m_serialInFlash ? job.ProgramFlashData : job.ProgramEEPROMData;
    return CliExit::kSuccess;
}

bool CliSession::ClaimSerialNumber(std::string& error)
{
    m_serial = std::make_unique<ChipSerialNumber>(m_options.serial);
    if (!m_serial->Allocate(*m_trace.Store(), {m_trace.Station(), m_boxSerial}, error))
        return false;
    m_trace.SetSerialNumber(m_serial->Number());
    if (std::getenv(kKillAfterSerialVariable))
        std::raise(SIGKILL);
    ProgramConfigRecord& job = m_manager->Config();
    SharedRows& rows = m_serialInFlash ? job.ProgramFlashData : job.ProgramEEPROMData;
    rows = MergeBytesIntoRows(m_rowsWithoutSerial, m_options.serial.address, m_serial->Bytes());
    std::fprintf(stderr, "Serial number %llu at 0x%08X.\n",
                 static_cast<unsigned long long>(*m_serial->Number()), m_options.serial.address);
    return true;
}
