/*
 * Acts out decoded commands on a simulated chip and keeps the status that the next query returns.
 * Read commands enter through ExecuteRead, whose handlers return answer bytes; write commands
 * enter through ExecuteWrite, which splits off end markers and stores the handler's code as the
 * status. Handlers that touch the chip's memories test the header first, then program mode where
 * they need it, then the range, so the first failing test decides the code. Program mode ends by
 * its exit command, a target reset, a power cycle or removal of the board.
 */
#include "BoxCommandProcessor.h"

#include <algorithm>

namespace {

using BoxReport::Header;
namespace Command = BoxProtocol::Command;
namespace Status = BoxProtocol::Status;

// Result byte of an erase answer, separate from the status: an erase that fails on the chip still
// answers with status Ok.
constexpr uint8_t kEraseSucceeded = 0;
constexpr uint8_t kEraseFailed = 1;
constexpr uint8_t kNotBlankMark = 0xBB;
constexpr size_t kIdentifierLength = 6;

// A caller that has already judged the parameter passes header.parameter back in, which makes that
// comparison hold and leaves only address and length to test.
bool Shaped(const Header& header, uint16_t parameter, uint32_t address, uint8_t length)
{
    return header.parameter == parameter && header.address == address && header.length == length;
}

// An unlisted parameter gives no area, which the handlers turn into BadParameter.
std::optional<ChipArea> AreaOf(uint16_t parameter)
{
    switch (parameter) {
    case BoxProtocol::Area::Options:
        return ChipArea::Options;
    case BoxProtocol::Area::Eeprom:
        return ChipArea::Eeprom;
    case BoxProtocol::Area::Flash:
        return ChipArea::Flash;
    default:
        return std::nullopt;
    }
}

// The supply flag travels where the command table names a device code.
bool IsSupplyFlag(uint16_t parameter)
{
    return parameter <= 1;
}

} // namespace

BoxCommandProcessor::BoxCommandProcessor(VirtualChipLayout layout) : m_chip(std::move(layout)) {}

std::optional<BoxProtocol::Direction> BoxCommandProcessor::DirectionOf(uint8_t command,
                                                                       uint16_t parameter)
{
    using BoxProtocol::Direction;
    switch (command) {
    case Command::WriteBlock:
    case Command::ClearTarget:
    case Command::Download:
    case Command::FirmwarePiece:
        return Direction::Write;
    case Command::ReadBlock:
        // A read transfer is closed by a marker that travels as a write.
        return parameter == BoxProtocol::kEndMarkerParameter ? Direction::Write : Direction::Read;
    case Command::ExitProgramMode:
    case Command::EnterProgramMode:
    case Command::EraseArea:
    case Command::BlankCheck:
    case Command::Identify:
    case Command::QueryStatus:
    case Command::EraseSector:
    case Command::Version:
        return Direction::Read;
    default:
        return std::nullopt;
    }
}

// Both parts must fit. The marker parameter on any other command is not a marker, and the
// command's own checks judge it.
bool BoxCommandProcessor::IsEndMarker(const Header& header)
{
    if (header.parameter != BoxProtocol::kEndMarkerParameter)
        return false;
    switch (header.command) {
    case Command::WriteBlock:
    case Command::ReadBlock:
    case Command::Download:
    case Command::FirmwarePiece:
        return true;
    default:
        return false;
    }
}

void BoxCommandProcessor::PowerCycle()
{
    m_programMode = false;
    m_status = Status::Ok;
    // The supply choice is unknown again until the host sends one.
    m_externalPower.reset();
    m_transfers.Abort();
}

void BoxCommandProcessor::RemoveTarget()
{
    // The chip's supply and lines are gone: whatever was under way fails.
    m_targetPlaced = false;
    // The status and the supply choice are kept, so a query after the removal still reports the
    // last command.
    m_programMode = false;
    m_transfers.Abort();
}

void BoxCommandProcessor::PlaceTarget()
{
    // Without this test, placing a board twice would replace a chip that may already be
    // programmed.
    if (m_targetPlaced)
        return;
    m_chip = VirtualChip(m_chip.Layout());
    m_targetPlaced = true;
}

// Stores the status on success too, so an old failure does not outlive the next good command.
std::vector<uint8_t> BoxCommandProcessor::Answer(std::vector<uint8_t> bytes, uint8_t status)
{
    m_status = status;
    return bytes;
}

// The answer is one byte long, whatever length the header asked for.
std::vector<uint8_t> BoxCommandProcessor::Refuse(uint8_t status)
{
    m_status = status;
    return {status};
}

std::vector<uint8_t> BoxCommandProcessor::ExecuteRead(const Header& header)
{
    switch (header.command) {
    case Command::Identify:
        return Identify(header);
    case Command::EnterProgramMode:
        return EnterProgramMode(header);
    case Command::ExitProgramMode:
        return ExitProgramMode(header);
    case Command::EraseArea:
        return EraseArea(header);
    case Command::EraseSector:
        return EraseSector(header);
    case Command::BlankCheck:
        return BlankCheck(header);
    case Command::ReadBlock:
        return ReadBlock(header);
    case Command::QueryStatus:
        return QueryStatus(header);
    case Command::Version:
        return Version(header);
    default:
        return Refuse(Status::UnknownCommand);
    }
}

// Returns nothing to the caller; the outcome is left in m_status for the next query.
void BoxCommandProcessor::ExecuteWrite(const Header& header, const std::vector<uint8_t>& payload)
{
    // Must come before the switch, because a marker shares its command code with the blocks it
    // closes. A Download marker would otherwise be taken as a piece, and a ReadBlock marker would
    // end as UnknownCommand.
    if (IsEndMarker(header)) {
        m_status = EndMarker(header, payload);
        return;
    }
    switch (header.command) {
    case Command::WriteBlock:
        m_status = WriteBlock(header, payload);
        break;
    case Command::ClearTarget:
        m_status = ClearTarget(header, payload);
        break;
    case Command::Download:
        m_status = Download(header, payload);
        break;
    case Command::FirmwarePiece:
        m_status = FirmwarePiece(header, payload);
        break;
    default:
        m_status = Status::UnknownCommand;
        break;
    }
}

std::vector<uint8_t> BoxCommandProcessor::Identify(const Header& header)
{
    const bool full = header.address == 1 && header.length == 8;
    const bool brief = header.address == 0 && header.length == 2;
    if (!IsSupplyFlag(header.parameter) || !(full || brief))
        return Refuse(Status::BadParameter);
    // Recorded before the socket is looked at, so the choice is kept even when no target is
    // placed.
    m_externalPower = header.parameter == 1;
    if (!m_targetPlaced)
        return Answer(std::vector<uint8_t>(header.length, 0), Status::Ok);
    // Padded with spaces or cut to six characters. An identifier "ABC" gives a full answer of
    // those letters, three spaces and two zeros; the brief answer is "AB", unless the layout has a
    // short identifier, which then replaces it.
    std::string identifier = m_chip.Layout().identifier;
    identifier.resize(kIdentifierLength, ' ');
    if (brief && !m_chip.Layout().shortIdentifier.empty())
        identifier = m_chip.Layout().shortIdentifier;
    std::vector<uint8_t> answer(identifier.begin(), identifier.end());
    answer.resize(header.length, 0); // the full answer ends in two zero bytes
    return Answer(answer, Status::Ok);
}

std::vector<uint8_t> BoxCommandProcessor::EnterProgramMode(const Header& header)
{
    if (!IsSupplyFlag(header.parameter) || !Shaped(header, header.parameter, 0, 2))
        return Refuse(Status::BadParameter);
    m_externalPower = header.parameter == 1;
    if (!m_targetPlaced)
        return Refuse(Status::NoTarget);
    m_programMode = true;
    return Answer({Status::Ok, 0}, Status::Ok);
}

std::vector<uint8_t> BoxCommandProcessor::ExitProgramMode(const Header& header)
{
    if (!Shaped(header, 0, 0, 2))
        return Refuse(Status::BadParameter);
    // Leaving needs neither a target nor an active program mode, so a repeated exit also answers
    // Ok.
    m_programMode = false;
    return Answer({Status::Ok, 0}, Status::Ok);
}

std::vector<uint8_t> BoxCommandProcessor::EraseArea(const Header& header)
{
    const std::optional<ChipArea> area = AreaOf(header.parameter);
    // Options are refused here. The address only has to fit in 16 bits; the erase itself is given
    // the area alone.
    if (!area || *area == ChipArea::Options || header.address > 0xFFFF || header.length != 2)
        return Refuse(Status::BadParameter);
    if (!m_programMode)
        return Refuse(Status::NotInProgramMode);
    const bool erased = m_chip.EraseArea(*area);
    return Answer({erased ? kEraseSucceeded : kEraseFailed, 0}, Status::Ok);
}

std::vector<uint8_t> BoxCommandProcessor::EraseSector(const Header& header)
{
    if (header.parameter != 0 || header.length != 2)
        return Refuse(Status::BadParameter);
    if (!m_programMode)
        return Refuse(Status::NotInProgramMode);
    // Tested before erasing, so an address without a sector is refused with OutOfRange instead of
    // answering the erase-failed byte.
    if (!m_chip.HasSectorAt(header.address))
        return Refuse(Status::OutOfRange);
    const bool erased = m_chip.EraseSector(header.address);
    return Answer({erased ? kEraseSucceeded : kEraseFailed, 0}, Status::Ok);
}

std::vector<uint8_t> BoxCommandProcessor::BlankCheck(const Header& header)
{
    // Needs no program mode: the host checks blankness without entering it.
    const std::optional<ChipArea> area = AreaOf(header.parameter);
    if (!area || *area == ChipArea::Options || !Shaped(header, header.parameter, 0, 2))
        return Refuse(Status::BadParameter);
    if (m_chip.IsBlank(*area))
        return Answer({0, 0}, Status::Ok);
    // The check itself completed; the status says what it found.
    return Answer({0, kNotBlankMark}, Status::NotBlank);
}

std::vector<uint8_t> BoxCommandProcessor::ReadBlock(const Header& header)
{
    const std::optional<ChipArea> area = AreaOf(header.parameter);
    if (!area)
        return Refuse(Status::BadParameter);
    if (!m_programMode)
        return Refuse(Status::NotInProgramMode);
    // Range comes before protection: a request outside flash gets OutOfRange even on a protected
    // chip. Protection is tested for flash only, so it does not stop reads of the other two areas.
    if (!m_chip.Contains(*area, header.address, header.length))
        return Refuse(Status::OutOfRange);
    if (*area == ChipArea::Flash && m_chip.IsProtected())
        return Refuse(Status::ReadProtected);
    return Answer(m_chip.Read(*area, header.address, header.length), Status::Ok);
}

std::vector<uint8_t> BoxCommandProcessor::QueryStatus(const Header& header)
{
    if (!Shaped(header, 0, 0, 2))
        return Refuse(Status::BadParameter);
    // Bypasses Answer, which would overwrite the stored status with Ok. Repeated queries therefore
    // return the same code, whereas a misshapen query replaces it with BadParameter.
    return {m_status, 0};
}

std::vector<uint8_t> BoxCommandProcessor::Version(const Header& header)
{
    if (!Shaped(header, 1, 0, 8))
        return Refuse(Status::BadParameter);
    return Answer(std::vector<uint8_t>(m_version.begin(), m_version.end()), Status::Ok);
}

uint8_t BoxCommandProcessor::WriteBlock(const Header& header, const std::vector<uint8_t>& payload)
{
    const std::optional<ChipArea> area = AreaOf(header.parameter);
    if (!area)
        return Status::BadParameter;
    if (!m_programMode)
        return Status::NotInProgramMode;
    // Uses the payload's real size, not header.length, so the range tested is the one Program is
    // given.
    if (!m_chip.Contains(*area, header.address, payload.size()))
        return Status::OutOfRange;
    m_chip.Program(*area, header.address, payload);
    return Status::Ok;
}

uint8_t BoxCommandProcessor::ClearTarget(const Header& header, const std::vector<uint8_t>& payload)
{
    // The payload must be exactly two zero bytes. Program mode is not required.
    if (!Shaped(header, 0, 0, 2) || payload != std::vector<uint8_t>{0, 0})
        return Status::BadParameter;
    // Resets the target: it leaves program mode; its memories keep their
    // contents.
    m_programMode = false;
    // Counts accepted requests only; a malformed one has returned above.
    ++m_targetResets;
    return Status::Ok;
}

uint8_t BoxCommandProcessor::Download(const Header& header, const std::vector<uint8_t>& payload)
{
    if (!BoxTransfers::IsDownloadPart(header.parameter) || header.address != 0)
        return Status::BadParameter;
    return m_transfers.DownloadPiece(header.parameter, payload);
}

uint8_t BoxCommandProcessor::FirmwarePiece(const Header& header,
                                           const std::vector<uint8_t>& payload)
{
    if (header.parameter != 0 || header.address != 0)
        return Status::BadParameter;
    return m_transfers.FirmwarePiece(payload);
}

uint8_t BoxCommandProcessor::EndMarker(const Header& header, const std::vector<uint8_t>& payload)
{
    // Tested before any transfer is closed, so a malformed marker leaves the transfer as it was.
    if (header.address != 0 || header.length != 1 || payload != std::vector<uint8_t>{0})
        return Status::MalformedReport;
    // Markers for WriteBlock and ReadBlock match neither branch and only set the status to Ok.
    if (header.command == Command::Download) {
        m_transfers.EndDownload();
    } else if (header.command == Command::FirmwarePiece) {
        // The box restarts into an image it took; one it did not take leaves
        // the old firmware running.
        if (!m_transfers.EndFirmware())
            return Status::FirmwareNotTaken;
        // Overwrites the first four of eight bytes and keeps the model part: with the defaults, 3
        // 0 0 1 1 0 0 2 becomes 4 0 0 1 1 0 0 2.
        std::copy(m_imageVersion.begin(), m_imageVersion.end(), m_version.begin());
    }
    return Status::Ok;
}
