// The bytes the host puts on the wire, as the virtual box receives them, and
// the box's refusal of reports that break the layout.

#include "VirtualBoxFixture.h"

#include "UsbMassStorage.h"

#include <algorithm>

namespace {

using Bytes = std::vector<uint8_t>;

// Report bytes 1 to 12 of a command report; the rest must be 0.
Bytes HeaderOf(const HidReport& report)
{
    return Bytes(report.begin() + 1, report.begin() + 13);
}

// The byte at from is included in the check, so 13 is the right start after a header that ends at
// byte 12.
bool TailIsClear(const HidReport& report, size_t from)
{
    return std::all_of(report.begin() + from, report.end(), [](uint8_t b) { return b == 0; });
}

class ReportLayoutTest : public VirtualBoxTest {};

// The headers are spelled out as literal bytes so that a change in the host's report builder can't
// change the expectation with it. In the first row, address 0x08001000 becomes 00 10 00 08 at
// offsets 7 to 10, while parameter 3 becomes 00 03 at offsets 5 and 6. The length stands at offset
// 2 and again at offset 11.
TEST_F(ReportLayoutTest, CommandReportHeaders)
{
    struct Case {
        const char* what;
        bool write;
        uint8_t command;
        uint16_t parameter;
        uint32_t address;
        uint16_t length;
        Bytes header; // report bytes 1..12
    };
    const Case cases[] = {
        {"a read block: direction 1, address least significant byte first",
         false,
         CommandCode::ReadBlock,
         3,
         0x08001000,
         8,
         {0x01, 0x08, 0x0C, 0x42, 0x00, 0x03, 0x00, 0x10, 0x00, 0x08, 0x08, 0x00}},
        {"a parameter travels high byte first",
         false,
         CommandCode::Identify,
         0x1234,
         1,
         8,
         {0x01, 0x08, 0x0C, 0x46, 0x12, 0x34, 0x01, 0x00, 0x00, 0x00, 0x08, 0x00}},
        {"a write block: direction 2",
         true,
         CommandCode::WriteBlock,
         2,
         0x08100204,
         2,
         {0x02, 0x02, 0x0C, 0x41, 0x00, 0x02, 0x04, 0x02, 0x10, 0x08, 0x02, 0x00}},
        {"a full block: length 64 at offsets 2 and 11",
         true,
         CommandCode::Download,
         3,
         0,
         64,
         {0x02, 0x40, 0x0C, 0x4A, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = Box().WrittenReports().size();
        // The results are ignored on purpose: the box isn't in program mode and may refuse a
        // command, but the report has been recorded by then.
        if (c.write)
            Write(c.command, c.parameter, c.address, Bytes(c.length, 0));
        else
            Read(c.command, c.parameter, c.address, c.length);
        const std::vector<HidReport> written = Box().WrittenReports();
        // A read sends one report and a write two, the command report first in both cases, so the
        // one at index before is the header to check.
        ASSERT_EQ(written.size(), before + (c.write ? 2 : 1));
        const HidReport& report = written[before];
        ASSERT_EQ(report.size(), UsbMassStorage::kReportLength);
        EXPECT_EQ(report[0], 0) << "report identifier";
        EXPECT_EQ(HeaderOf(report), c.header);
        EXPECT_TRUE(TailIsClear(report, 13));
    }
    EXPECT_EQ(Box().LastLayoutFault(), BoxReport::LayoutFault::None);
}

TEST_F(ReportLayoutTest, ReadOfEightCopiesReportBytesOneToEight)
{
    const uint32_t address = m_layout.flash.address + 0x1000;
    // Sixteen rising bytes are stored but only eight are read. A copy that starts one byte off
    // would begin with 0x00 or 0xA2 instead of 0xA1.
    const Bytes stored = CountingBytes(16, 0xA1);
    Box().ModifyChip([&](VirtualChip& chip) { chip.Load(ChipArea::Flash, address, stored); });
    EnterProgramMode();

    constexpr uint8_t kUntouched = 0xEE;
    // Two bytes longer than the block, with a filler that doesn't occur in the stored data, so a
    // copy past the requested length shows.
    Bytes destination(10, kUntouched);
    DeviceCommand block;
    block.command = CommandCode::ReadBlock;
    block.parameter = MemoryArea::Flash;
    block.address = address;
    block.length = 8;
    block.data = destination.data();
    ASSERT_TRUE(m_link.ReadCommand(block));
    EXPECT_EQ(Status(), 0);

    const std::vector<HidReport> answers = Box().InputReports();
    // Relies on the status query above: its answer is the last report, which puts the block's
    // answer just before it.
    const HidReport& answer = answers[answers.size() - 2]; // the last one answered the status
    EXPECT_EQ(answer[0], 0) << "report identifier";
    EXPECT_EQ(Bytes(answer.begin() + 1, answer.begin() + 9),
              Bytes(stored.begin(), stored.begin() + 8));
    EXPECT_EQ(destination,
              (Bytes{0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, kUntouched, kUntouched}));
}

// The data report is the command report with the payload laid over it from byte 1. Two bytes
// replace only the direction and the first length byte, so everything from byte 3 on must equal
// the command report.
TEST_F(ReportLayoutTest, DataReportOfTwoBytesKeepsTheHeaderFromByteThree)
{
    const uint32_t address = m_layout.flash.address + 0x10;
    EnterProgramMode();
    const size_t before = Box().WrittenReports().size();
    ASSERT_TRUE(Write(CommandCode::WriteBlock, MemoryArea::Flash, address, {0x5A, 0xC3}));
    EXPECT_EQ(Status(), 0);

    const std::vector<HidReport> written = Box().WrittenReports();
    const HidReport& command = written[before];
    const HidReport& data = written[before + 1];
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(data[1], 0x5A);
    EXPECT_EQ(data[2], 0xC3);
    EXPECT_EQ(Bytes(data.begin() + 3, data.begin() + 13),
              (Bytes{0x0C, 0x41, 0x00, 0x03, 0x10, 0x00, 0x00, 0x08, 0x02, 0x00}));
    EXPECT_TRUE(std::equal(command.begin() + 3, command.end(), data.begin() + 3));
    EXPECT_EQ(Box().Chip().Read(ChipArea::Flash, address, 2), (Bytes{0x5A, 0xC3}));
}

// Parameter 237 is 0x00ED, sent high byte first. The marker's single zero byte replaces the
// direction in the data report, which is why that header starts with 0x00 while the length of 1
// behind it remains.
TEST_F(ReportLayoutTest, EndMarkerIsOneZeroByteWithParameter237)
{
    for (uint8_t command : {CommandCode::WriteBlock, CommandCode::ReadBlock, CommandCode::Download,
                            CommandCode::FirmwarePiece}) {
        SCOPED_TRACE(testing::Message() << "command 0x" << std::hex << int(command));
        const size_t before = Box().WrittenReports().size();
        ASSERT_TRUE(m_link.WriteEndMarker(command));
        const std::vector<HidReport> written = Box().WrittenReports();
        ASSERT_EQ(written.size(), before + 2);
        EXPECT_EQ(HeaderOf(written[before]),
                  (Bytes{0x02, 0x01, 0x0C, command, 0x00, 0xED, 0, 0, 0, 0, 0x01, 0x00}));
        EXPECT_EQ(HeaderOf(written[before + 1]),
                  (Bytes{0x00, 0x01, 0x0C, command, 0x00, 0xED, 0, 0, 0, 0, 0x01, 0x00}));
        // A firmware end marker that closes no image says so; a malformed
        // marker would be refused with status 1.
        const uint8_t expected = command == CommandCode::FirmwarePiece ? 11 : 0;
        EXPECT_EQ(Box().PendingStatus(), expected) << "the box took it for an end marker";
    }
}

// Codes below 10 are padded to two digits, so 5 reads 05, and longer ones aren't cut. Code 18
// counts as a failure here as well; accepting it after an identification is left to the caller.
TEST_F(ReportLayoutTest, StatusTexts)
{
    struct Case {
        const char* what;
        std::optional<uint8_t> injected;
        bool ok;
        const char* text;
    };
    const Case cases[] = {
        {"status 0 is success without text", std::nullopt, true, ""},
        {"two digits", 5, false, " Error Code: 05.\n"},
        {"code 12", 12, false, " Error Code: 12.\n"},
        {"18 is still a failure to the query itself", 18, false, " Error Code: 18.\n"},
        {"three digits stay whole", 123, false, " Error Code: 123.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.injected)
            Box().InjectStatus(CommandCode::ProgrammerVersion, *c.injected, 1);
        ASSERT_TRUE(Read(CommandCode::ProgrammerVersion, 1, 0, 8));
        // Filled beforehand to show that the text is replaced even on success, where it has to end
        // up empty.
        wxString text = "left over";
        EXPECT_EQ(m_link.ReadStatus(text), c.ok);
        EXPECT_EQ(text, wxString(c.text));
    }
}

// No answer and a bad status both return false. The empty text is what tells a caller that the box
// said nothing at all.
TEST_F(ReportLayoutTest, UnansweredStatusQueryGivesNoText)
{
    Box().NoAnswerTo(CommandCode::QueryStatus, 1);
    wxString text = "left over";
    EXPECT_FALSE(m_link.ReadStatus(text));
    EXPECT_TRUE(text.empty());
}

// Reports written as raw bytes, past the host's report builder, to show the
// box refuses what breaks the layout and stays in step afterwards.
class BrokenReportTest : public VirtualBoxTest {
protected:
    // The header lands at byte 1 because byte 0 is the report identifier. Bytes after the header
    // stay 0, as the layout demands of a command report.
    static HidReport Report(Bytes header)
    {
        HidReport report(UsbMassStorage::kReportLength, 0);
        std::copy(header.begin(), header.end(), report.begin() + 1);
        return report;
    }

    // Opens the raw handle on first use and keeps it for later reports. A failed ASSERT leaves
    // only this helper, not the test that called it.
    void Send(HidReport report)
    {
        ASSERT_TRUE(m_raw.IsOpen() || m_raw.Open());
        ASSERT_TRUE(m_raw.WriteReport(report.data(), report.size(), nullptr,
                                      UsbMassStorage::kTransferTimeoutMs));
    }

    // The first payload byte is at index 1 of the report. An empty result means that no answer
    // came within the time limit.
    std::optional<uint8_t> AnswerByteZero()
    {
        HidReport answer(UsbMassStorage::kReportLength, 0);
        if (!m_raw.ReadReport(answer.data(), answer.size(), nullptr,
                              UsbMassStorage::kTransferTimeoutMs))
            return std::nullopt;
        return answer[1];
    }

    // A second handle on the same box beside the fixture's link: broken reports go out here, while
    // status queries and good commands go through the link.
    UsbMassStorage m_raw;
};

TEST_F(BrokenReportTest, ReadDirectionReportsAreAnsweredWithAFailureStatus)
{
    using Fault = BoxReport::LayoutFault;
    // A valid version command, of which each case spoils a single byte, so the status can be
    // traced to that byte alone.
    const Bytes version = {0x01, 0x08, 0x0C, 0x4C, 0x00, 0x01, 0, 0, 0, 0, 0x08, 0x00};
    struct Case {
        const char* what;
        size_t byte; // report byte to change
        uint8_t value;
        uint8_t status;
        Fault fault;
    };
    const Case cases[] = {
        {"direction neither read nor write", 1, 3, 1, Fault::Direction},
        {"header mark other than 0x0C", 3, 0x0D, 1, Fault::HeaderMark},
        {"length not repeated at offset 11", 11, 7, 1, Fault::LengthMismatch},
        {"byte 12 not zero", 12, 1, 1, Fault::UnusedByte},
        {"a stray byte in the unused tail", 64, 0x80, 1, Fault::UnusedByte},
        {"a command the box does not know", 4, 0x50, 2, Fault::None},
        {"a parameter the command does not take", 6, 2, 5, Fault::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HidReport report = Report(version);
        report[c.byte] = c.value;
        Send(report);
        EXPECT_EQ(AnswerByteZero(), c.status);
        // The last two rows have a correct layout and are refused for their content, so there is
        // no layout fault to compare, only status 2 or 5.
        if (c.fault != Fault::None) {
            EXPECT_EQ(Box().LastLayoutFault(), c.fault);
        }
        EXPECT_EQ(Status(), c.status) << "the status query reports it";
        EXPECT_TRUE(Read(CommandCode::ProgrammerVersion, 1, 0, 8));
        EXPECT_EQ(Status(), 0) << "the next good command succeeds";
    }
}

TEST_F(BrokenReportTest, RefusedWritesLeaveTheChipAlone)
{
    // Without program mode the writes would be refused for that reason, and the rows would prove
    // nothing about the layout.
    EnterProgramMode();
    // A write of two bytes 0x00 0x00 at the start of Flash, area 3.
    const Bytes write = {0x02, 0x02, 0x0C, 0x41, 0x00, 0x03, 0x00, 0x00, 0x00, 0x08, 0x02, 0x00};
    const Bytes marker = {0x02, 0x01, 0x0C, 0x41, 0x00, 0xED, 0, 0, 0, 0, 0x01, 0x00};
    struct Case {
        const char* what;
        Bytes command;
        size_t dataByte; // data report byte to change after building it right
        uint8_t dataValue;
        uint8_t status;
    };
    // Where the fault lies in the command report, the row sets data byte 1 to 0, which the payload
    // already is, so the data report stays consistent with its command. The first two rows do the
    // opposite: a right command followed by a data report with one header byte changed.
    const Case cases[] = {
        {"a data report that changes the header after the payload", write, 5, 0x02, 1},
        {"a data report that drops the header", write, 4, 0x00, 1},
        {"a status query sent as a write",
         {0x02, 0x02, 0x0C, 0x47, 0, 0, 0, 0, 0, 0, 0x02, 0},
         1,
         0x00,
         1},
        {"an end marker two bytes long",
         {0x02, 0x02, 0x0C, 0x41, 0x00, 0xED, 0, 0, 0, 0, 0x02, 0},
         1,
         0x00,
         1},
        {"an end marker whose byte is not zero", marker, 1, 0x01, 1},
        {"a write to an address outside the chip",
         {0x02, 0x02, 0x0C, 0x41, 0x00, 0x03, 0, 0, 0, 0x09, 0x02, 0},
         1,
         0x00,
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HidReport command = Report(c.command);
        HidReport data = command; // payload of zeros over bytes 1..length
        // The length at offset 2 says how many bytes the payload covers. For a length of 2, bytes
        // 1 and 2 become 0 and the header remains from byte 3 on.
        std::fill_n(data.begin() + 1, command[2], uint8_t{0});
        data[c.dataByte] = c.dataValue;
        Send(command);
        Send(data);
        // Writes get no answer of their own, so nothing is read on the raw handle and the refusal
        // is fetched through the link.
        EXPECT_EQ(Status(), c.status);
        EXPECT_TRUE(Box().Chip().IsBlank(ChipArea::Flash));
        EXPECT_TRUE(Read(CommandCode::ProgrammerVersion, 1, 0, 8));
        EXPECT_EQ(Status(), 0) << "the box is back in step";
    }
}

} // namespace
