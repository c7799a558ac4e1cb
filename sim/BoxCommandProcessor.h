#pragma once

#include "BoxReport.h"
#include "BoxTransfers.h"
#include "VirtualChip.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// What the box's firmware does with one decoded command: the chip, program
// mode, the status the next status query reports, the version and the
// transfers into the box. Knows nothing of reports or timing; the box feeds it
// commands that passed the layout check.
//
// The status query reports the outcome of the last command before it: 0, or
// the code of that command's failure. Every other command, end markers
// included, replaces it; after a firmware end marker it says whether the box
// took the image.
class BoxCommandProcessor {
public:
    // Firmware version 1.0.0.3 (bytes 0..3, least significant part first)
    // and model 2.0.0.1 (bytes 4..7, likewise).
    static constexpr std::array<uint8_t, 8> kDefaultVersion = {3, 0, 0, 1, 1, 0, 0, 2};

    explicit BoxCommandProcessor(VirtualChipLayout layout);

    // Which way the command travels; none for a command the box does not know.
    static std::optional<BoxProtocol::Direction> DirectionOf(uint8_t command, uint16_t parameter);
    static bool IsEndMarker(const BoxReport::Header& header);

    // A read-direction command; returns its answer bytes from answer byte 0.
    // A refused command answers its status code in answer byte 0.
    std::vector<uint8_t> ExecuteRead(const BoxReport::Header& header);
    void ExecuteWrite(const BoxReport::Header& header, const std::vector<uint8_t>& payload);

    uint8_t Status() const { return m_status; }
    void SetStatus(uint8_t status) { m_status = status; }
    // The box lost power: program mode, the status and transfers in flight
    // are gone; the chip and what the box stored are not.
    void PowerCycle();

    // The board on the box's socket: a removed target answers the
    // identification with zeros, as a socket with no chip does, and refuses
    // program mode. Placing one puts a fresh, blank board of the same kind.
    void RemoveTarget();
    void PlaceTarget();
    bool TargetPlaced() const { return m_targetPlaced; }

    VirtualChip& Chip() { return m_chip; }
    const VirtualChip& Chip() const { return m_chip; }
    const BoxTransfers& Transfers() const { return m_transfers; }
    bool InProgramMode() const { return m_programMode; }
    // The supply choice the host sent with the last identification or program
    // mode entry: true for the target's own supply.
    std::optional<bool> ExternalPower() const { return m_externalPower; }
    void SetVersion(const std::array<uint8_t, 8>& version) { m_version = version; }
    // The firmware version (bytes 0..3) of the images the host sends, as if
    // each image carried it: the version query answers it once an image is
    // taken. 1.0.0.4 unless a test says otherwise.
    void SetImageVersion(const std::array<uint8_t, 4>& version) { m_imageVersion = version; }
    // How many times the host had the target reset (clear target).
    uint64_t TargetResets() const { return m_targetResets; }
    // What the version query answers: the firmware part becomes the image's
    // version when the box takes an image.
    const std::array<uint8_t, 8>& Version() const { return m_version; }

private:
    std::vector<uint8_t> Answer(std::vector<uint8_t> bytes, uint8_t status);
    std::vector<uint8_t> Refuse(uint8_t status);

    std::vector<uint8_t> Identify(const BoxReport::Header& header);
    std::vector<uint8_t> EnterProgramMode(const BoxReport::Header& header);
    std::vector<uint8_t> ExitProgramMode(const BoxReport::Header& header);
    std::vector<uint8_t> EraseArea(const BoxReport::Header& header);
    std::vector<uint8_t> EraseSector(const BoxReport::Header& header);
    std::vector<uint8_t> BlankCheck(const BoxReport::Header& header);
    std::vector<uint8_t> ReadBlock(const BoxReport::Header& header);
    std::vector<uint8_t> QueryStatus(const BoxReport::Header& header);
    std::vector<uint8_t> Version(const BoxReport::Header& header);

    uint8_t WriteBlock(const BoxReport::Header& header, const std::vector<uint8_t>& payload);
    uint8_t ClearTarget(const BoxReport::Header& header, const std::vector<uint8_t>& payload);
    uint8_t Download(const BoxReport::Header& header, const std::vector<uint8_t>& payload);
    uint8_t FirmwarePiece(const BoxReport::Header& header, const std::vector<uint8_t>& payload);
    uint8_t EndMarker(const BoxReport::Header& header, const std::vector<uint8_t>& payload);

    VirtualChip m_chip;
    BoxTransfers m_transfers;
    std::array<uint8_t, 8> m_version = kDefaultVersion;
    std::array<uint8_t, 4> m_imageVersion = {4, 0, 0, 1};
    uint8_t m_status = BoxProtocol::Status::Ok;
    bool m_programMode = false;
    bool m_targetPlaced = true;
    std::optional<bool> m_externalPower;
    uint64_t m_targetResets = 0;
};
