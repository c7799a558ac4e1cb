// The number texts of the information record and the range test of a data
// package, where the catalogue holds no such device: each record is decoded as
// the box decodes it.

#include "BoxPackage.h"
#include "DownloadPackages.h"
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Builds a description that is valid apart from the two texts passed in, so a refusal can be
// traced to one of them or to the job's own ProgramTimes.
DeviceDescription Described(const wxString& vdd, const wxString& chipBit)
{
    DeviceDescription description;
    description.core.deviceType = "QZ8N16X"; // seven: the record takes six
    description.core.flashAddress = "0x08000000";
    description.core.flashSize = "32768";
    description.core.eepromAddress = "0x08100000";
    description.core.eepromSize = "2048";
    description.core.supplyVoltage = vdd;
    description.core.chipBitWidth = chipBit;
    return description;
}

TEST(InfoRecord, NumberTextsAreDecimalOrTheFieldIsNamed)
{
    struct Case {
        const char* vdd;
        const char* chipBit;
        const char* programTimes;
        bool ok;
        uint8_t tenths, units, bits;
        uint32_t times;
        const char* message;
    };
    // Two digits are split into units and tenths: "33" gives 3 and 3. A single digit is whole
    // units, so "5" gives 5 and 0. "010" is read as decimal 10, giving 1 unit and 0 tenths, and as
    // a program count it is 10 and not the octal 8.
    const Case cases[] = {
        {"33", "8", "", true, 3, 3, 8, 0, ""},
        {"5", "32", "7", true, 0, 5, 32, 7, ""},
        {"", "", "", true, 0, 8, 8, 0, ""}, // absent: 8 and 8
        {"010", "16", "010", true, 0, 1, 16, 10, ""},
        {"3.3", "8", "", false, 0, 0, 0, 0, "The device_vdd \"3.3\" is not a decimal number.\n"},
        {"0x21", "8", "", false, 0, 0, 0, 0, "The device_vdd \"0x21\" is not a decimal number.\n"},
        {"33", "eight", "", false, 0, 0, 0, 0, "The chip_bit \"eight\" is not a decimal number.\n"},
        {"33", "8", "1e3", false, 0, 0, 0, 0,
         "The ProgramTimes \"1e3\" is not a decimal number.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vdd) + " / " + c.chipBit + " / " + c.programTimes);
        ProgramConfigRecord job;
        job.ProgramTimes = c.programTimes;
        DownloadRecordBytes record{};
        wxString message;
        ASSERT_EQ(FillInfoRecord(job, Described(c.vdd, c.chipBit), record, message), c.ok);
        EXPECT_EQ(message, c.message);
        // A refused record has no contents to compare; for these cases the result and the message
        // are the whole test.
        if (!c.ok)
            continue;
        // Reading the record back through the box's decoder checks the position of each field as
        // well as its value.
        const BoxPackage::InformationRecord info =
            BoxPackage::DecodeInformation(std::vector<uint8_t>(record.begin(), record.end()));
        EXPECT_EQ(info.voltageTenths, c.tenths);
        EXPECT_EQ(info.voltageUnits, c.units);
        EXPECT_EQ(info.chipBits, c.bits);
        EXPECT_EQ(info.programTimes, c.times);
        EXPECT_EQ(info.deviceType, "QZ8N16");
    }
}

TEST(OptionPackage, AKeyWithoutAUsableAddressIsNamed)
{
    DeviceDescription description;
    description.safeKeyEnables.push_back({"SAFE_KEY", "nowhere", "0xFF"});
    std::vector<uint8_t> package;
    wxString message;
    // With the flag set the key's address is needed, and a text that is no address makes the call
    // fail with the key's name in the message.
    EXPECT_FALSE(LayOutOptionPackage({}, description, true, package, message));
    EXPECT_EQ(message, "Invalid address \"nowhere\" of the key SAFE_KEY.\n");
    message.clear();
    // The same unusable address does no harm with the flag off, because the key is left out of the
    // package.
    EXPECT_TRUE(LayOutOptionPackage({}, description, false, package, message));
    // With no option and no key the package is just these eight bytes. The vector is the one used
    // in the refused call, so nothing from that call may remain in it.
    EXPECT_EQ(package, (std::vector<uint8_t>{0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
}

// The range test near the top of the address space: an area ending at
// 0xFFFFFFFF holds data up to its last byte, and one byte more is asked about.
TEST_F(EngineTest, TheRangeTestIsComputedIn64Bits)
{
    struct Case {
        const char* size;
        bool asked;
        size_t packageSize;
    };
    const Case cases[] = {
        {"256", false, 8 + 2 * 8 + 32}, // ends exactly at 0xFFFFFFFF
        {"240", true, 0},               // 16 bytes short: asked, Cancel
    };
    std::vector<ShapeData> rows = FlashRows(0xFFFFFF00, 1);
    // With a size of 240 the area ends just before 0xFFFFFFF0, so this whole row lies outside it.
    // With 256 its last byte is the last one allowed.
    rows.push_back(FlashRows(0xFFFFFFF0, 1)[0]);
    const SharedRows shared(rows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        DeviceDescription description;
        description.core.flashAddress = "0xFFFFFF00";
        description.core.flashSize = c.size;
        // Cancel is the answer in both cases, so a question asked by mistake in the first case
        // would also show as a size of 0.
        m_window.answerOk = false;
        m_window.questions.clear();
        OperationState state;
        std::vector<uint8_t> package;
        // Starts at a value that neither case expects, so a result that was never assigned cannot
        // pass.
        size_t size = 1;
        std::atomic<bool> done{false};
        // The package is built on a worker thread while this thread runs the event loop, which
        // lets the question be answered. Building it here would leave nobody to run the loop while
        // the call waits.
        std::thread worker([&] {
            size = m_manager->BuildPackage(state, *shared, 3, description, package);
            done = true;
        });
        EXPECT_TRUE(RunEventLoopUntil([&] { return done.load(); }, std::chrono::seconds(5)));
        // The join comes before size is read, so the worker has finished with the locals it
        // captured by reference.
        worker.join();
        EXPECT_EQ(size, c.packageSize);
        EXPECT_EQ(m_window.questions.size(), c.asked ? 1u : 0u);
    }
}

} // namespace
