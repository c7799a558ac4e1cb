// The HID transport against the fake bus: finding the box, time limits,
// unplugging.

#include "FakeHidBackend.h"
#include "UsbMassStorage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr uint16_t kVendor = UsbMassStorage::kVendorId;
constexpr uint16_t kProduct = UsbMassStorage::kProductId;
constexpr size_t kLength = UsbMassStorage::kReportLength;
// The fixed times in these tests depend on this limit: 20 ms has to stay under it, 150, 250 and
// 300 ms over it, and a read that times out is expected to last at least 95 ms.
constexpr int kLimit = UsbMassStorage::kTransferTimeoutMs;

// A box that answers a report with a copy of it, so a test can tell by the marker in byte 1 which
// command an answer belongs to.
std::shared_ptr<FakeHidDevice> Echo(const std::string& path, uint16_t vendor, uint16_t product)
{
    auto device = std::make_shared<FakeHidDevice>(path, vendor, product);
    device->SetResponder([](const HidReport& report) { return std::optional<HidReport>(report); });
    return device;
}

class UsbMassStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_backend = std::make_shared<FakeHidBackend>();
        // The backend is installed for the whole process, and Open looks for boxes on whichever
        // one is installed. TearDown removes it so that the next test does not meet this bus.
        InstallHidBackend(m_backend);
    }
    void TearDown() override { InstallHidBackend(nullptr); }

    // Sends one report and checks the side effects that hold for success and failure alike: byte 0
    // becomes 0 and the count is the full length or 0. It also works on a link that is not open,
    // where it returns false.
    bool WriteOne(UsbMassStorage& link, uint8_t marker)
    {
        uint8_t report[kLength] = {};
        report[0] = 0x55; // the transport sets the report identifier itself
        report[1] = marker;
        // A value that neither outcome gives, so a count left untouched shows.
        size_t written = 99;
        const bool ok = link.WriteReport(report, kLength, &written, kLimit);
        EXPECT_EQ(report[0], 0);
        EXPECT_EQ(written, ok ? kLength : 0u);
        return ok;
    }

    std::shared_ptr<FakeHidBackend> m_backend;
};

TEST_F(UsbMassStorageTest, FindsTheBoxAmongDecoysWhateverItsPosition)
{
    auto otherVendor = Echo("/dev/hid-a", 0x1234, kProduct);
    auto otherProduct = Echo("/dev/hid-b", kVendor, 0x5740);
    auto box = Echo("/dev/hid-c", kVendor, kProduct);
    auto secondBox = Echo("/dev/hid-d", kVendor, kProduct);
    // One decoy shares the product id and the other the vendor id, so matching on just one of the
    // two would pick the wrong device. Both come before the real boxes.
    for (const auto& device : {otherVendor, otherProduct, box, secondBox})
        m_backend->AddDevice(device);

    UsbMassStorage link;
    ASSERT_TRUE(link.Open());
    EXPECT_TRUE(WriteOne(link, 7));
    EXPECT_EQ(box->WrittenReports().size(), 1u) << "the first box found is used";
    EXPECT_TRUE(otherVendor->WrittenReports().empty());
    EXPECT_TRUE(otherProduct->WrittenReports().empty());
    EXPECT_TRUE(secondBox->WrittenReports().empty());
    EXPECT_TRUE(link.IsOpen());
    link.Close();
    EXPECT_FALSE(link.IsOpen());
}

TEST_F(UsbMassStorageTest, PassesOverABoxThatCannotBeOpened)
{
    // The first box is held by another program (or lacks access rights).
    auto held = Echo("/dev/hid-c", kVendor, kProduct);
    held->SetRefusesOpen(true);
    auto free = Echo("/dev/hid-d", kVendor, kProduct);
    m_backend->AddDevice(held);
    m_backend->AddDevice(free);

    UsbMassStorage link;
    ASSERT_TRUE(link.Open()) << "the second box is used";
    EXPECT_EQ(link.LastOpenFailure(), UsbMassStorage::OpenFailure::None);
    EXPECT_TRUE(WriteOne(link, 7));
    EXPECT_EQ(free->WrittenReports().size(), 1u);
    EXPECT_EQ(held->RefusedOpenCount(), 1u);

    // With no box left that opens, the refusal is what the user is told.
    free->SetRefusesOpen(true);
    // The link is still open from the first part. Open does not settle for that but looks for a
    // box again, and so meets the refusal.
    EXPECT_FALSE(link.Open());
    EXPECT_EQ(link.LastOpenFailure(), UsbMassStorage::OpenFailure::Refused);
}

// A time-out leaves the link open, in contrast to a failed transfer. The caller must then clear
// the late answer before the next command, or it would be taken for that command's answer.
TEST_F(UsbMassStorageTest, ATimedOutReadKeepsTheHandleForTheLateAnswer)
{
    auto box = Echo("/dev/box", kVendor, kProduct);
    box->SetAnswerDelay(150ms); // past the limit
    m_backend->AddDevice(box);
    UsbMassStorage link;
    ASSERT_TRUE(link.Open());
    EXPECT_EQ(link.Bus(), m_backend);
    ASSERT_TRUE(WriteOne(link, 1));
    uint8_t buffer[kLength] = {};
    // The count pointer may be null when the caller does not need it.
    EXPECT_FALSE(link.ReadReport(buffer, kLength, nullptr, kLimit));
    EXPECT_EQ(link.LastTransferResult(), HidTransferResult::TimedOut);
    EXPECT_TRUE(link.IsOpen()) << "the answer may still come, and only an open handle gets it";

    // The late answer is taken and thrown away; then nothing more comes.
    EXPECT_EQ(link.DiscardReport(10 * kLimit), HidTransferResult::Ok);
    EXPECT_EQ(link.DiscardReport(kLimit), HidTransferResult::TimedOut);
    box->SetAnswerDelay(0ms);
    // Marker 2 sets this answer apart from the late one, which carried 1.
    ASSERT_TRUE(WriteOne(link, 2));
    ASSERT_TRUE(link.ReadReport(buffer, kLength, nullptr, kLimit));
    EXPECT_EQ(buffer[1], 2) << "the answer to the new command, not the late one";
}

TEST_F(UsbMassStorageTest, DiscardingFromARemovedBoxClosesTheLink)
{
    auto box = Echo("/dev/box", kVendor, kProduct);
    m_backend->AddDevice(box);
    UsbMassStorage link;
    ASSERT_TRUE(link.Open());
    box->Unplug();
    // Failed, not TimedOut: the box is gone, so no late answer can come and the link drops its
    // handle.
    EXPECT_EQ(link.DiscardReport(kLimit), HidTransferResult::Failed);
    EXPECT_FALSE(link.IsOpen());
}

// Goes through three ways to have no link: a bus with just a decoy, a write without an open link,
// and no backend installed at all.
TEST_F(UsbMassStorageTest, NoBoxNoBackendNoOpen)
{
    m_backend->AddDevice(Echo("/dev/hid-b", kVendor, 0x5740));
    UsbMassStorage link;
    EXPECT_FALSE(link.Open());
    EXPECT_FALSE(WriteOne(link, 1));
    InstallHidBackend(nullptr);
    EXPECT_FALSE(link.Open());
}

TEST_F(UsbMassStorageTest, ReadsTheAnswerWithTheReportIdentifierInByteZero)
{
    auto box = std::make_shared<FakeHidDevice>("/dev/box", kVendor, kProduct);
    box->SetResponder([](const HidReport&) {
        HidReport answer(kLength);
        // Counting up from 0 gives byte 0 the identifier's value and byte i the value i, so a
        // shift by one place shows at once. The values differ as long as a report has at most 256
        // bytes.
        std::iota(answer.begin(), answer.end(), uint8_t{0}); // every byte differs
        return std::optional<HidReport>(answer);
    });
    m_backend->AddDevice(box);
    UsbMassStorage link;
    ASSERT_TRUE(link.Open());
    ASSERT_TRUE(WriteOne(link, 1));
    uint8_t buffer[kLength] = {};
    size_t read = 0;
    ASSERT_TRUE(link.ReadReport(buffer, kLength, &read, kLimit));
    EXPECT_EQ(read, kLength);
    for (size_t i = 0; i < kLength; ++i)
        EXPECT_EQ(buffer[i], i) << "byte " << i;
}

TEST_F(UsbMassStorageTest, ReadTimeLimit)
{
    struct Case {
        const char* what;
        std::optional<std::chrono::milliseconds> answerDelay; // none: never answers
        bool answered;
    };
    const Case cases[] = {
        {"a box that never answers times out", std::nullopt, false},
        {"an answer after the limit times out", 250ms, false},
        {"an answer within the limit arrives", 20ms, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own bus, which replaces the fixture's, so a late answer from one case
        // cannot reach the next.
        auto backend = std::make_shared<FakeHidBackend>();
        auto box = std::make_shared<FakeHidDevice>("/dev/box", kVendor, kProduct);
        // Without a responder the box takes the write but sends nothing back.
        if (c.answerDelay) {
            box->SetAnswerDelay(*c.answerDelay);
            box->SetResponder([](const HidReport& r) { return std::optional<HidReport>(r); });
        }
        backend->AddDevice(box);
        InstallHidBackend(backend);

        UsbMassStorage link;
        ASSERT_TRUE(link.Open());
        ASSERT_TRUE(WriteOne(link, 1));
        uint8_t buffer[kLength] = {};
        // A start value other than 0 shows that a time-out sets the count.
        size_t read = 5;
        const auto started = Clock::now();
        EXPECT_EQ(link.ReadReport(buffer, kLength, &read, kLimit), c.answered);
        const auto took = Clock::now() - started;
        if (!c.answered) {
            EXPECT_EQ(read, 0u);
            EXPECT_EQ(link.LastTransferResult(), HidTransferResult::TimedOut);
            // The lower bound shows that the read really waited, and the wide upper bound that it
            // did not wait without end.
            EXPECT_GE(took, 95ms);
            EXPECT_LT(took, 2s);
        } else {
            EXPECT_EQ(link.LastTransferResult(), HidTransferResult::Ok);
        }
    }
}

TEST_F(UsbMassStorageTest, WriteThatOverrunsTheLimitTimesOut)
{
    auto box = Echo("/dev/box", kVendor, kProduct);
    // The write takes 300 ms, past the limit. WriteOne also checks that a timed-out write reports
    // 0 bytes.
    box->SetWriteDelay(300ms);
    m_backend->AddDevice(box);
    UsbMassStorage link;
    ASSERT_TRUE(link.Open());
    const auto started = Clock::now();
    EXPECT_FALSE(WriteOne(link, 1));
    EXPECT_EQ(link.LastTransferResult(), HidTransferResult::TimedOut);
    EXPECT_LT(Clock::now() - started, 2s);
}

TEST_F(UsbMassStorageTest, UnpluggedBetweenBlocksFailsThenWorksAfterReplugging)
{
    auto box = Echo("/dev/box", kVendor, kProduct);
    m_backend->AddDevice(box);
    UsbMassStorage link;
    ASSERT_TRUE(link.Open());
    // The echo of marker 1 is deliberately left unread, so that a stale answer exists when the box
    // goes away.
    ASSERT_TRUE(WriteOne(link, 1));

    box->Unplug();
    EXPECT_FALSE(WriteOne(link, 2)) << "the old handle is dead";
    EXPECT_EQ(link.LastTransferResult(), HidTransferResult::Failed);
    EXPECT_FALSE(link.IsOpen()) << "a failed transfer drops the link";
    EXPECT_FALSE(link.Open()) << "the next block finds no box";

    // The same device object returns to the bus. The link does not recover by itself: Open has to
    // be called again.
    box->Plug();
    ASSERT_TRUE(link.Open()) << "found again without a restart";
    EXPECT_TRUE(WriteOne(link, 3));
    uint8_t buffer[kLength] = {};
    ASSERT_TRUE(link.ReadReport(buffer, kLength, nullptr, kLimit));
    // Reading 1 here would mean that the unread echo from before the unplugging had survived.
    EXPECT_EQ(buffer[1], 3) << "the answer to the new command, not a stale one";
}

TEST_F(UsbMassStorageTest, RemovedWhileReadingFailsPromptly)
{
    // Has no responder, so the read below can end just by the removal or by its own limit of 1000
    // ms.
    auto box = std::make_shared<FakeHidDevice>("/dev/box", kVendor, kProduct);
    m_backend->AddDevice(box);
    UsbMassStorage link;
    ASSERT_TRUE(link.Open());
    std::thread unplug([&] {
        std::this_thread::sleep_for(20ms);
        box->Unplug();
    });
    uint8_t buffer[kLength] = {};
    // Not a fatal check: leaving the test before join would destroy a running thread object, which
    // ends the whole process. The join also keeps `box` alive for the thread, which holds it by
    // reference.
    EXPECT_FALSE(link.ReadReport(buffer, kLength, nullptr, 1000));
    unplug.join();
    // The result tells the two endings apart: Failed means the removal at about 20 ms ended the
    // read, while waiting out the limit would give TimedOut.
    EXPECT_EQ(link.LastTransferResult(), HidTransferResult::Failed);
}

} // namespace
