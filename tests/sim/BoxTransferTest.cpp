// Transfers into the virtual box: the downloaded job with its checksums, the
// firmware image, and the version block.

#include "VirtualBoxFixture.h"

#include "BoxCrc16.h"
#include "BoxPackage.h"

#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

// Status codes of refused transfers; which piece reports one tells when the box could notice the
// fault.
constexpr uint8_t kChecksumMismatch = 8;
constexpr uint8_t kFirmwareNotTaken = 11;
constexpr uint8_t kTransferOverflow = 9;
constexpr uint8_t kPackageMismatch = 10;

// Appends the value with its lowest byte first: 0x01020304 becomes 04 03 02 01.
void PutLe32(Bytes& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Overwrites four bytes in place, so offset + 4 must not exceed the size of the vector.
void SetLe32(Bytes& bytes, size_t offset, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

struct Segment {
    uint32_t address;
    Bytes bytes;
};

// The layout is checksum, segment count, then length, address and data for each segment, with
// four-byte numbers. The checksum runs on from one segment to the next and covers the data alone,
// not lengths or addresses. Without segments, the 8-byte header is left, with the initial checksum
// in it.
Bytes DataPackage(const std::vector<Segment>& segments)
{
    uint16_t crc = kBoxCrc16Initial;
    for (const Segment& segment : segments)
        crc = BoxCrc16(segment.bytes.data(), segment.bytes.size(), crc);
    Bytes package;
    PutLe32(package, crc);
    PutLe32(package, static_cast<uint32_t>(segments.size()));
    for (const Segment& segment : segments) {
        PutLe32(package, static_cast<uint32_t>(segment.bytes.size()));
        PutLe32(package, segment.address);
        package.insert(package.end(), segment.bytes.begin(), segment.bytes.end());
    }
    return package;
}

// An 8-byte header like that of a data package, then five bytes an entry: address and value. The
// checksum covers the values alone and is filled in last, once the loop has seen them all; two
// entries make 18 bytes.
Bytes OptionPackage(const std::vector<std::pair<uint32_t, uint8_t>>& entries)
{
    uint16_t crc = kBoxCrc16Initial;
    Bytes package(8, 0);
    SetLe32(package, 4, static_cast<uint32_t>(entries.size()));
    for (const auto& [address, value] : entries) {
        crc = BoxCrc16(&value, 1, crc);
        PutLe32(package, address);
        package.push_back(value);
    }
    SetLe32(package, 0, crc);
    return package;
}

// The three sizes count whole packages with their headers, and the box compares them with what it
// has received. Bytes not set here stay zero.
Bytes InformationRecord(uint32_t optionSize, uint32_t eepromSize, uint32_t flashSize)
{
    Bytes record(48, 0);
    const std::string type = "QZ8N16";
    std::copy(type.begin(), type.end(), record.begin());
    SetLe32(record, 24, optionSize);
    SetLe32(record, 28, eepromSize);
    SetLe32(record, 32, flashSize);
    record[44] = 3;
    record[45] = 3;
    record[46] = 8;
    return record;
}

class BoxTransferTest : public VirtualBoxTest {
protected:
    // Sends a package in pieces of at most 64 bytes with the status after
    // each, then the end marker; returns the statuses.
    std::vector<uint8_t> Send(uint8_t command, uint16_t parameter, const Bytes& package)
    {
        std::vector<uint8_t> statuses;
        // A package of 124 bytes goes as 64 and 60. An empty one would send no piece, just the end
        // marker, and return no status.
        for (size_t offset = 0; offset < package.size(); offset += kMaxBlockPayload) {
            const size_t count = std::min<size_t>(kMaxBlockPayload, package.size() - offset);
            EXPECT_TRUE(Write(command, parameter, 0,
                              Bytes(package.begin() + offset, package.begin() + offset + count)));
            // A missing status is entered as 0xFF, so it cannot pass for success in the
            // comparison.
            statuses.push_back(Status().value_or(0xFF));
        }
        // The marker is sent even after a refused piece, which closes the transfer before the next
        // one. The status after it is not in the result; tests that need it ask for it themselves.
        EXPECT_TRUE(m_link.WriteEndMarker(command));
        return statuses;
    }

    std::vector<uint8_t> Download(uint16_t part, const Bytes& package)
    {
        return Send(CommandCode::Download, part, package);
    }
};

TEST(BoxCrc16Test, ModbusCheckValue)
{
    const std::string text = "123456789";
    // 0x4B37 is the published check value of this CRC for the digits 1 to 9. Without input the
    // initial value 0xFFFF comes back.
    EXPECT_EQ(BoxCrc16(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0x4B37);
    EXPECT_EQ(BoxCrc16(nullptr, 0), 0xFFFF);
}

TEST_F(BoxTransferTest, WholeJobIsKeptAsDownloaded)
{
    const Bytes options = OptionPackage(
        {{m_layout.protectionAddress, 0x33}, {m_layout.optionBytes.at(0).address, 0x01}});
    const Bytes eeprom = DataPackage({}); // an empty table still sends its header
    const Bytes flash = DataPackage({{m_layout.flash.address, CountingBytes(100)},
                                     {m_layout.flash.address + 0x400, CountingBytes(30, 7)}});
    // Built from the finished packages, here 18, 8 and 154 bytes, and sent last, when the box
    // holds the parts to compare the sizes with.
    const Bytes information = InformationRecord(static_cast<uint32_t>(options.size()),
                                                static_cast<uint32_t>(eeprom.size()),
                                                static_cast<uint32_t>(flash.size()));

    EXPECT_EQ(Download(DownloadPart::Options, options), std::vector<uint8_t>(1, 0));
    EXPECT_EQ(Download(DownloadPart::EepromData, eeprom), std::vector<uint8_t>(1, 0));
    // 154 bytes are 8 of header plus 108 and 38 for the segments, so they go as 64, 64 and 26 with
    // three statuses.
    EXPECT_EQ(Download(DownloadPart::FlashData, flash), std::vector<uint8_t>(3, 0));
    EXPECT_EQ(Download(DownloadPart::Information, information), std::vector<uint8_t>(1, 0));

    const DownloadedJob job = Box().Job();
    EXPECT_EQ(job.options, options);
    EXPECT_EQ(job.eeprom, eeprom);
    EXPECT_EQ(job.flash, flash);
    EXPECT_EQ(job.information, information);
    const auto segments = BoxPackage::Segments(*job.flash);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[1].address, m_layout.flash.address + 0x400);
    EXPECT_EQ(segments[1].bytes, CountingBytes(30, 7));
    const auto entries = BoxPackage::OptionEntries(*job.options);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].value, 0x33);
}

TEST_F(BoxTransferTest, BrokenPackagesAreRefusedAndNotKept)
{
    const Bytes flash = DataPackage({{m_layout.flash.address, CountingBytes(100)}});
    Bytes corrupted = flash;
    // Data starts at offset 16, after the package header and the segment's length and address, so
    // byte 50 is covered by the checksum.
    corrupted[50] ^= 0x01;
    Bytes checksumHigh = flash;
    checksumHigh[3] = 0x01; // the upper half of the checksum field must be zero
    Bytes tooLong = flash;
    tooLong.push_back(0);
    Bytes options = OptionPackage({{m_layout.optionBytes.at(1).address, 0x02}});
    // Offset 12 is the value byte, after 8 bytes of header and 4 of address; a change in the
    // address would not alter the checksum.
    options[12] ^= 0x10;

    struct Case {
        const char* what;
        uint16_t part;
        Bytes package;
        std::vector<uint8_t> statuses;
    };
    // The Flash packages have 116 or 117 bytes and go in two pieces. The first gets 0 because the
    // fault cannot be judged before the package is complete.
    const Case cases[] = {
        {"a data byte changed on the way",
         DownloadPart::FlashData,
         corrupted,
         {0, kChecksumMismatch}},
        {"a checksum with bits in its upper half",
         DownloadPart::FlashData,
         checksumHigh,
         {0, kChecksumMismatch}},
        {"a byte more than the package declares",
         DownloadPart::FlashData,
         tooLong,
         {0, kTransferOverflow}},
        {"an option value changed on the way", DownloadPart::Options, options, {kChecksumMismatch}},
        {"an information record that names other sizes",
         DownloadPart::Information,
         InformationRecord(13, 8, 999),
         {kPackageMismatch}},
    };
    // The cases share one box, so a package kept by mistake would also show up in the checks after
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Download(c.part, c.package), c.statuses);
        const DownloadedJob job = Box().Job();
        EXPECT_FALSE(job.flash || job.options || job.information);
    }
}

TEST_F(BoxTransferTest, StatusEighteenAfterDownloadBlocks)
{
    Box().InjectStatus(CommandCode::Download, StatusCode::Acceptable);
    const Bytes eeprom = DataPackage({{m_layout.eeprom.address, CountingBytes(80)}});
    // The package has 96 bytes, so it goes in two pieces, and the injected status is reported
    // after both.
    EXPECT_EQ(Download(DownloadPart::EepromData, eeprom),
              std::vector<uint8_t>(2, StatusCode::Acceptable));
    EXPECT_EQ(Box().Job().eeprom, eeprom) << "the package itself was good";
}

TEST_F(BoxTransferTest, FirmwareImageIsKeptAfterItsEndMarker)
{
    // 100 bytes in two segments of 64 and 36: a 124-byte package, sent as
    // pieces of 64 and 60.
    const Bytes image = CountingBytes(100, 0x30);
    const Bytes package = DataPackage({{0x08004000, Bytes(image.begin(), image.begin() + 64)},
                                       {0x08004040, Bytes(image.begin() + 64, image.end())}});
    ASSERT_EQ(package.size(), 124u);
    Bytes corrupted = package;
    // The last byte travels in the second piece, so the first is still accepted with 0.
    corrupted.back() ^= 0xFF;

    EXPECT_EQ(Send(CommandCode::FirmwarePiece, 0, corrupted),
              (std::vector<uint8_t>{0, kChecksumMismatch}));
    EXPECT_FALSE(Box().Firmware());

    // The complete image must go through right after the refused one, with nothing of that left
    // over.
    EXPECT_EQ(Send(CommandCode::FirmwarePiece, 0, package), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(Box().Firmware(), package);
}

TEST_F(BoxTransferTest, AfterTheFirmwareEndMarkerTheStatusSaysWhetherTheImageWasTaken)
{
    const Bytes package = DataPackage({{0x08004000, CountingBytes(100, 0x30)}});
    // The version the box takes on once it accepts an image; until then it goes on reporting its
    // old one.
    Box().SetImageVersion({7, 0, 0, 1});
    // Closed after its first piece: the half image is dropped, the old
    // firmware runs on.
    ASSERT_TRUE(
        Write(CommandCode::FirmwarePiece, 0, 0, Bytes(package.begin(), package.begin() + 64)));
    ASSERT_TRUE(m_link.WriteEndMarker(CommandCode::FirmwarePiece));
    // The piece itself was fine, so the refusal first appears in the status after the end marker.
    EXPECT_EQ(Status(), kFirmwareNotTaken);
    EXPECT_FALSE(Box().Firmware());
    EXPECT_EQ(Box().Version()[0], 3);

    // The next transfer starts clean; the box then runs the image's version.
    EXPECT_EQ(Send(CommandCode::FirmwarePiece, 0, package), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(Box().Firmware(), package);
    // The image's version replaces the first four bytes; the last four describe the model and are
    // not changed by new firmware.
    EXPECT_EQ(Read(CommandCode::ProgrammerVersion, 1, 0, 8), (Bytes{7, 0, 0, 1, 1, 0, 0, 2}));
}

TEST_F(BoxTransferTest, VersionBlockHoldsFirmwareVersionAndModel)
{
    const std::array<uint8_t, 8> version = {4, 3, 2, 1, 1, 0, 0, 2};
    Box().SetVersion(version);
    EXPECT_EQ(Read(CommandCode::ProgrammerVersion, 1, 0, 8), Bytes(version.begin(), version.end()));
    EXPECT_EQ(Status(), 0);
}

TEST_F(BoxTransferTest, TransferInFlightIsLostWhenTheBoxLosesPower)
{
    const Bytes flash = DataPackage({{m_layout.flash.address, CountingBytes(100)}});
    ASSERT_TRUE(Write(CommandCode::Download, DownloadPart::FlashData, 0,
                      Bytes(flash.begin(), flash.begin() + 64)));
    Box().Unplug();
    Box().Plug();
    // Drops the connection from before the power loss; the next write opens a new one by itself.
    m_link.Close();
    // These 52 bytes begin in the middle of the data, so a box that had kept the first 64 would
    // complete the package and store it.
    ASSERT_TRUE(Write(CommandCode::Download, DownloadPart::FlashData, 0,
                      Bytes(flash.begin() + 64, flash.end())));
    ASSERT_TRUE(m_link.WriteEndMarker(CommandCode::Download));
    EXPECT_FALSE(Box().Job().flash) << "the second half alone is no package";
}

} // namespace
