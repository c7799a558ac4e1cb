// The hidapi backend's translation of hidapi's conventions, against stubs of
// the hidapi calls it uses.

#include "HidapiBackend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// What the stubs answer and what they were asked. One test at a time uses it.
struct StubState {
    // Runs parallel to `paths`: entry i of one belongs to entry i of the other.
    std::vector<hid_device_info> devices;
    // Owns the path texts, since a hid_device_info holds just a pointer.
    std::vector<std::string> paths;
    bool freed = false;
    int readResult = 0; // bytes, 0 for a time-out, -1 for a failure
    // Must hold at least readResult bytes, because StubRead copies that many without looking at
    // the size.
    std::vector<unsigned char> readData;
    size_t readLengthAsked = 0;
    int readTimeoutAsked = 0;
    int writeResult = 0;
    std::vector<unsigned char> written;
    // A count instead of a flag, so that a second close would show.
    int closes = 0;
};
// hidapi's calls are plain C functions with no user pointer, so the stubs reach their state
// through this global. It is null outside a running test, and most stubs dereference it unchecked.
StubState* g_stub = nullptr;
// A made-up value that is not null; the stubs ignore the handle and nothing may dereference it.
hid_device* const kHandle = reinterpret_cast<hid_device*>(0x1000);

// Ignores the ids it is asked for and returns the whole list, which leaves the filtering to the
// backend. The links are set here and not in AddDevice, because a growing vector moves its
// elements and would leave earlier pointers dangling.
hid_device_info* StubEnumerate(unsigned short, unsigned short)
{
    auto& devices = g_stub->devices;
    for (size_t i = 0; i < devices.size(); ++i) {
        devices[i].path = const_cast<char*>(g_stub->paths[i].c_str());
        devices[i].next = i + 1 < devices.size() ? &devices[i + 1] : nullptr;
    }
    return devices.empty() ? nullptr : &devices[0];
}
// Releases nothing, as the list nodes belong to the vector; it just notes the call.
void StubFree(hid_device_info*)
{
    g_stub->freed = true;
}
// strcmp gives 0 for equal texts, so the path "bad" fails to open and other paths get the handle.
hid_device* StubOpen(const char* path)
{
    return std::strcmp(path, "bad") ? kHandle : nullptr;
}
int StubWrite(hid_device*, const unsigned char* data, size_t length)
{
    g_stub->written.assign(data, data + length);
    return g_stub->writeResult;
}
// Notes the request before it answers, so a time-out or failure can be checked too. The buffer is
// written for a positive result only.
int StubRead(hid_device*, unsigned char* data, size_t length, int timeoutMs)
{
    g_stub->readLengthAsked = length;
    g_stub->readTimeoutAsked = timeoutMs;
    if (g_stub->readResult > 0)
        std::memcpy(data, g_stub->readData.data(), static_cast<size_t>(g_stub->readResult));
    return g_stub->readResult;
}
void StubClose(hid_device*)
{
    ++g_stub->closes;
}
const wchar_t* StubError(hid_device*)
{
    return L"stub error";
}

HidapiCalls StubCalls()
{
    return HidapiCalls{StubEnumerate, StubFree,  StubOpen, StubWrite,
                       StubRead,      StubClose, StubError};
}

class HidapiBackendTest : public ::testing::Test {
protected:
    // m_backend is built before this runs and destroyed after TearDown, so neither step may call a
    // stub that uses g_stub. Devices opened in a test must be gone by TearDown as well, since
    // closing one counts through it.
    void SetUp() override { g_stub = &m_stub; }
    void TearDown() override { g_stub = nullptr; }

    void AddDevice(const std::string& path, unsigned short vendor, unsigned short product,
                   const wchar_t* serial = nullptr)
    {
        // Zeroing the struct leaves the fields not set here null or 0; StubEnumerate fills in path
        // and next.
        hid_device_info info{};
        info.vendor_id = vendor;
        info.product_id = product;
        info.serial_number = const_cast<wchar_t*>(serial);
        m_stub.devices.push_back(info);
        m_stub.paths.push_back(path);
    }

    StubState m_stub;
    HidapiBackend m_backend{StubCalls()};
};

TEST_F(HidapiBackendTest, FindKeepsOrderSkipsOtherIdsAndFreesTheList)
{
    AddDevice("/dev/hidraw0", 0x0483, 0xE75E, L"VP-0001");
    AddDevice("/dev/hidraw1", 0x0483, 0x1111);
    AddDevice("/dev/hidraw2", 0x0483, 0xE75E);
    // U+00FC becomes the two bytes C3 BC in UTF-8 and U+20AC the three bytes E2 82 AC, so this
    // covers more than plain ASCII.
    AddDevice("/dev/hidraw3", 0x0483, 0xE75E, L"Z\u00FC\u20AC");
    const auto found = m_backend.Find(0x0483, 0xE75E);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].path, "/dev/hidraw0");
    EXPECT_EQ(found[1].path, "/dev/hidraw2");
    // Serial numbers come as UTF-8; a box without one has an empty text.
    EXPECT_EQ(found[0].serialNumber, "VP-0001");
    EXPECT_EQ(found[1].serialNumber, "");
    EXPECT_EQ(found[2].serialNumber, "Z\xC3\xBC\xE2\x82\xAC");
    EXPECT_TRUE(m_stub.freed);
    EXPECT_TRUE(m_backend.Find(0x0483, 0x2222).empty());
}

TEST_F(HidapiBackendTest, OpenFailureGivesNoDeviceAndCloseHappensOnce)
{
    EXPECT_EQ(m_backend.Open("bad"), nullptr);
    {
        // The device closes its handle when it goes out of scope here. The failed open above must
        // add no close, so the total stays 1.
        auto device = m_backend.Open("/dev/hidraw0");
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->LastError(), "stub error");
    }
    EXPECT_EQ(m_stub.closes, 1);
}

TEST_F(HidapiBackendTest, ReadPutsTheReportIdentifierBackAndKeepsOutcomesApart)
{
    auto device = m_backend.Open("/dev/hidraw0");
    ASSERT_NE(device, nullptr);
    m_stub.readData.resize(64);
    // The data bytes run from 0x80 to 0xBF, so they can be confused neither with zero fill nor
    // with the 0xEE the buffer starts with.
    for (size_t i = 0; i < 64; ++i)
        m_stub.readData[i] = static_cast<unsigned char>(0x80 + i);

    struct Case {
        const char* what;
        int hidapiResult;
        HidTransferResult expected;
        size_t expectedRead;
    };
    // A successful read counts one byte more than hidapi does, for the identifier put in front: 64
    // becomes 65 and 10 becomes 11.
    const Case cases[] = {
        {"a full report", 64, HidTransferResult::Ok, 65},
        {"a short report is zero-filled", 10, HidTransferResult::Ok, 11},
        {"hidapi's 0 is a time-out", 0, HidTransferResult::TimedOut, 0},
        {"hidapi's -1 is a failure", -1, HidTransferResult::Failed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_stub.readResult = c.hidapiResult;
        uint8_t buffer[65];
        // With a short report of 10 bytes, entries 11 to 64 must end up 0; any that keep 0xEE were
        // not cleared.
        std::memset(buffer, 0xEE, sizeof buffer);
        // An arbitrary start value shows that the count is also set to 0 when the read brings
        // nothing.
        size_t read = 123;
        EXPECT_EQ(device->ReadReport(buffer, sizeof buffer, read, 100), c.expected);
        EXPECT_EQ(read, c.expectedRead);
        EXPECT_EQ(m_stub.readLengthAsked, 64u) << "hidapi is asked for the data bytes only";
        EXPECT_EQ(m_stub.readTimeoutAsked, 100);
        if (c.expected == HidTransferResult::Ok) {
            EXPECT_EQ(buffer[0], 0);
            // Data byte i - 1 lands in entry i. After 10 bytes, entry 1 holds 0x80, entry 10 holds
            // 0x89 and entry 11 is 0.
            for (int i = 1; i < 65; ++i)
                EXPECT_EQ(buffer[i], i <= c.hidapiResult ? 0x80 + i - 1 : 0) << "byte " << i;
        }
    }
}

TEST_F(HidapiBackendTest, WriteSendsTheWholeReportAndReportsFailure)
{
    auto device = m_backend.Open("/dev/hidraw0");
    ASSERT_NE(device, nullptr);
    uint8_t report[65] = {0, 0x46, 1, 2, 3};
    size_t written = 7;

    // Unlike the read, hidapi's write takes and counts the identifier byte, so all 65 bytes go out
    // and the result needs no adjustment.
    m_stub.writeResult = 65;
    EXPECT_EQ(device->WriteReport(report, sizeof report, written, 100), HidTransferResult::Ok);
    EXPECT_EQ(written, 65u);
    EXPECT_EQ(m_stub.written, std::vector<unsigned char>(report, report + 65));

    m_stub.writeResult = -1;
    EXPECT_EQ(device->WriteReport(report, sizeof report, written, 100), HidTransferResult::Failed);
    // The 65 left from the first write must be replaced, not kept.
    EXPECT_EQ(written, 0u);
}

} // namespace
