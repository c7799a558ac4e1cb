/*
 * Collects the pieces of downloads and firmware images in PackageReceivers and keeps a package
 * once its end marker closes it in an accepted state. DownloadPiece and FirmwarePiece open a
 * receiver on the first piece and return a status for each one; EndDownload and EndFirmware decide
 * whether the bytes are kept. The information record is compared with the packages already stored,
 * so it has to come after them. At most one download is in flight, beside an independent firmware
 * transfer.
 */
#include "BoxTransfers.h"

#include "BoxProtocol.h"

namespace {

BoxPackage::Layout LayoutOfPart(uint16_t part)
{
    switch (part) {
    case BoxProtocol::Part::Information:
        return BoxPackage::Layout::Information;
    case BoxProtocol::Part::Options:
        return BoxPackage::Layout::Options;
    default:
        return BoxPackage::Layout::Data;
    }
}

// A part not stored counts as size 0, so the information record has to declare 0 for it.
uint32_t SizeOf(const std::optional<std::vector<uint8_t>>& package)
{
    return package ? static_cast<uint32_t>(package->size()) : 0;
}

} // namespace

bool BoxTransfers::IsDownloadPart(uint16_t part)
{
    // Information is 0 and the type is unsigned, so the upper bound is enough.
    return part <= BoxProtocol::Part::Flash;
}

uint8_t BoxTransfers::StatusOf(PackageReceiver::Outcome outcome)
{
    switch (outcome) {
    // A piece that leaves the package unfinished is a normal step and reports Ok as well.
    case PackageReceiver::Outcome::Incomplete:
    case PackageReceiver::Outcome::Complete:
        return BoxProtocol::Status::Ok;
    case PackageReceiver::Outcome::ChecksumMismatch:
        return BoxProtocol::Status::ChecksumMismatch;
    case PackageReceiver::Outcome::Overflow:
        break;
    }
    return BoxProtocol::Status::TransferOverflow;
}

uint8_t BoxTransfers::DownloadPiece(uint16_t part, const std::vector<uint8_t>& piece)
{
    // A piece of another part than the one in flight starts that part afresh:
    // the host abandoned the earlier transfer without its end marker.
    if (!m_download || m_downloadPart != part) {
        if (m_download)
            CloseDownload(PartArrival::Outcome::Incomplete);
        m_download.emplace(LayoutOfPart(part));
        m_downloadPart = part;
    }
    const PackageReceiver::Outcome outcome = m_download->Append(piece);
    // The sizes can be read only from a complete record; the last of them ends at byte 35.
    if (outcome == PackageReceiver::Outcome::Complete &&
        m_download->Layout() == BoxPackage::Layout::Information)
        return CheckInformation(*m_download);
    return StatusOf(outcome);
}

uint8_t BoxTransfers::CheckInformation(PackageReceiver& receiver) const
{
    // The record names the sizes of the packages it belongs to; the box runs
    // a job only if it holds exactly those.
    const std::vector<uint8_t>& record = receiver.Bytes();
    // Compares with what EndDownload has stored, so a package still lacking its end marker counts
    // as absent or as its previously stored version.
    const bool sizesAgree =
        BoxPackage::ReadLe32(record, BoxPackage::kOptionSizeOffset) == SizeOf(m_job.options) &&
        BoxPackage::ReadLe32(record, BoxPackage::kEepromSizeOffset) == SizeOf(m_job.eeprom) &&
        BoxPackage::ReadLe32(record, BoxPackage::kFlashSizeOffset) == SizeOf(m_job.flash);
    if (sizesAgree)
        return BoxProtocol::Status::Ok;
    // Leaves the record whole but refused, so that EndDownload notes Refused instead of storing
    // it.
    receiver.Reject();
    return BoxProtocol::Status::PackageMismatch;
}

std::optional<std::vector<uint8_t>>& BoxTransfers::Stored(uint16_t part)
{
    switch (part) {
    case BoxProtocol::Part::Information:
        return m_job.information;
    case BoxProtocol::Part::Options:
        return m_job.options;
    case BoxProtocol::Part::Eeprom:
        return m_job.eeprom;
    default:
        return m_job.flash;
    }
}

void BoxTransfers::EndDownload()
{
    if (!m_download)
        return;
    if (m_download->IsAccepted()) {
        // Has to precede CloseDownload, which destroys the receiver that holds the bytes.
        Stored(m_downloadPart) = m_download->Bytes();
        CloseDownload(PartArrival::Outcome::Stored);
        return;
    }
    CloseDownload(m_download->IsComplete() ? PartArrival::Outcome::Refused
                                           : PartArrival::Outcome::Incomplete);
}

void BoxTransfers::CloseDownload(PartArrival::Outcome outcome)
{
    // Each download that ends passes through here, which keeps the arrivals complete and in order.
    m_job.arrivals.push_back({m_downloadPart, outcome});
    m_download.reset();
}

uint8_t BoxTransfers::FirmwarePiece(const std::vector<uint8_t>& piece)
{
    if (!m_firmwareTransfer)
        m_firmwareTransfer.emplace(BoxPackage::Layout::Data);
    return StatusOf(m_firmwareTransfer->Append(piece));
}

// A refused or unfinished image leaves the previously kept firmware in place. Either way the
// transfer is over, and the next piece starts a new one. An end marker without any piece returns
// false.
bool BoxTransfers::EndFirmware()
{
    const bool accepted = m_firmwareTransfer && m_firmwareTransfer->IsAccepted();
    if (accepted)
        m_firmware = m_firmwareTransfer->Bytes();
    m_firmwareTransfer.reset();
    return accepted;
}

// Only the receivers are dropped; the stored packages and the kept firmware stay.
void BoxTransfers::Abort()
{
    if (m_download)
        CloseDownload(PartArrival::Outcome::Incomplete);
    m_firmwareTransfer.reset();
}
