#pragma once

#include "PackageReceiver.h"

#include <cstdint>
#include <optional>
#include <vector>

// How one part's transfer ended, in the order the parts arrived.
struct PartArrival {
    enum class Outcome {
        Stored,     // whole, checksum good, closed by its end marker: kept
        Refused,    // whole but refused (checksum, sizes); the box answered why
        Incomplete, // closed, abandoned for another part or cut by power loss
                    // before it was whole
    };
    uint16_t part = 0;
    Outcome outcome = Outcome::Incomplete;
};

// The job the host downloaded into the box, one package per part, each kept
// exactly as received once it arrived whole with a good checksum and its end
// marker; and every part's transfer as it ended, in arrival order.
struct DownloadedJob {
    std::optional<std::vector<uint8_t>> information; // 48 bytes
    std::optional<std::vector<uint8_t>> options;
    std::optional<std::vector<uint8_t>> eeprom;
    std::optional<std::vector<uint8_t>> flash;
    std::vector<PartArrival> arrivals;
};

// The box's multi-block transfers into its own storage: the four download
// parts and the firmware image. Each transfer is a run of pieces closed by an
// end marker; what was kept survives power loss, a transfer in flight does not.
class BoxTransfers {
public:
    // Returns the status the box reports for the piece.
    uint8_t DownloadPiece(uint16_t part, const std::vector<uint8_t>& piece);
    void EndDownload();
    uint8_t FirmwarePiece(const std::vector<uint8_t>& piece);
    // True when the image arrived whole with a good checksum and was kept.
    bool EndFirmware();
    // Power loss: transfers in flight are lost.
    void Abort();

    static bool IsDownloadPart(uint16_t part);

    const DownloadedJob& Job() const { return m_job; }
    const std::optional<std::vector<uint8_t>>& Firmware() const { return m_firmware; }

private:
    static uint8_t StatusOf(PackageReceiver::Outcome outcome);
    uint8_t CheckInformation(PackageReceiver& receiver) const;
    std::optional<std::vector<uint8_t>>& Stored(uint16_t part);
    // Notes how the part in flight ended and lets go of it.
    void CloseDownload(PartArrival::Outcome outcome);

    DownloadedJob m_job;
    std::optional<std::vector<uint8_t>> m_firmware;
    uint16_t m_downloadPart = 0;
    std::optional<PackageReceiver> m_download;
    std::optional<PackageReceiver> m_firmwareTransfer;
};
