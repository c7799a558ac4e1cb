/*
 * Simulates HID devices in memory, with timing, stalls and unplugging, behind the interfaces a
 * real backend offers. FakeHidBackend finds and opens devices; the handle it returns forwards each
 * transfer to the shared FakeHidDevice. A written report is recorded and passed to OnOutputReport,
 * whose responder may queue an answer that a later Read collects once it is due. Each device
 * guards its state with a non-recursive mutex, which is released before the hooks and the
 * responder run, since these may call back into the device.
 */
#include "FakeHidBackend.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

// An open connection to a device. It remembers the generation current at opening, so it stops
// working for good once the device is unplugged, even if it is plugged in again.
class FakeHidHandle : public IHidDevice {
public:
    explicit FakeHidHandle(std::shared_ptr<FakeHidDevice> device)
        : m_device(std::move(device)), m_generation(m_device->Generation())
    {
        m_device->NoteOpened();
    }

    HidTransferResult WriteReport(const uint8_t* report, size_t length, size_t& written,
                                  int timeoutMs) override
    {
        return m_device->Write(m_generation, report, length, written, timeoutMs);
    }

    HidTransferResult ReadReport(uint8_t* buffer, size_t length, size_t& read,
                                 int timeoutMs) override
    {
        return m_device->Read(m_generation, buffer, length, read, timeoutMs);
    }

    std::string LastError() const override { return {}; }

private:
    // Has to be declared before m_generation: members are initialized in this order, and the
    // generation is read through this pointer.
    std::shared_ptr<FakeHidDevice> m_device;
    uint64_t m_generation;
};

} // namespace

FakeHidDevice::FakeHidDevice(std::string path, uint16_t vendorId, uint16_t productId,
                             std::string serialNumber)
    : m_path(std::move(path)), m_vendorId(vendorId), m_productId(productId),
      m_serialNumber(std::move(serialNumber))
{
}

void FakeHidDevice::Unplug()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_plugged = false;
        // Invalidates the handles opened so far; their next transfer fails.
        ++m_generation;
        m_input.clear();
        // Wakes blocked reads, which then see the change and fail at once instead of waiting for
        // their timeout.
        m_inputArrived.notify_all();
    }
    // Called after the lock is released, so an override can use the methods that take it.
    OnUnplugged();
}

// Leaves the generation alone, so handles from before the unplugging stay invalid and the host has
// to open the device again.
void FakeHidDevice::Plug()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_plugged = true;
}

bool FakeHidDevice::IsPlugged() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_plugged;
}

void FakeHidDevice::SetResponder(Responder responder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_responder = std::move(responder);
}

void FakeHidDevice::SetAnswerDelay(std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answerDelay = delay;
}

void FakeHidDevice::SetWriteDelay(std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writeDelay = delay;
}

// Counts from 1, the next write: after 5 attempts, StallWrite(1) marks attempt 6. A value of 0
// names an attempt already past and has no effect. Several stalls can be pending together.
void FakeHidDevice::StallWrite(size_t writesFromNow)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stalledWrites.insert(m_writeAttempts + writesFromNow);
}

void FakeHidDevice::SetFramePeriod(std::chrono::microseconds period)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_framePeriod = period;
}

// The first frame boundary strictly after `time`, or `time` itself when no frame period is set.
// With a period of 1 ms, 2.3 ms after the origin gives 3 ms, and so does exactly 2 ms. The caller
// holds m_mutex.
std::chrono::steady_clock::time_point
FakeHidDevice::FrameAfter(std::chrono::steady_clock::time_point time) const
{
    if (m_framePeriod.count() <= 0)
        return time;
    const auto frames = (time - m_frameOrigin) / m_framePeriod;
    return m_frameOrigin + (frames + 1) * m_framePeriod;
}

// Reports queued while the device is unplugged are dropped without being recorded. The others are
// recorded now, not when the host reads them.
void FakeHidDevice::QueueInputReport(HidReport report, std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_plugged)
        return;
    Record(RecordedReport::Direction::Input, report);
    auto readyAt = FrameAfter(std::chrono::steady_clock::now() + delay);
    if (m_framePeriod.count() > 0) {
        // At most one input report per frame: three queued at once become ready in three
        // successive frames.
        readyAt = std::max(readyAt, m_lastInputFrame + m_framePeriod);
        m_lastInputFrame = readyAt;
    }
    // Moves the report away, so it must come after Record. Reads take reports in queue order, so
    // one with a shorter delay still waits behind those queued earlier.
    m_input.push_back({std::move(report), readyAt});
    m_inputArrived.notify_all();
}

// The counters include reports that are not kept, so they can exceed the recorded traffic. The
// caller holds m_mutex.
void FakeHidDevice::Record(RecordedReport::Direction direction, const HidReport& report)
{
    ++(direction == RecordedReport::Direction::Output ? m_writtenCount : m_inputCount);
    if (m_recordLimit == 0)
        return;
    // Makes room for one: with a limit of 3 and 3 kept, the oldest goes before the new one is
    // added. The limit is at least 1 here, so the loop ends.
    while (m_traffic.size() >= m_recordLimit)
        m_traffic.pop_front();
    m_traffic.push_back({direction, report});
}

void FakeHidDevice::SetRecordLimit(size_t reports)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recordLimit = reports;
    // A lower limit takes effect at once on the oldest reports; 0 empties the record.
    while (m_traffic.size() > m_recordLimit)
        m_traffic.pop_front();
}

std::vector<HidReport> FakeHidDevice::RecordedOf(RecordedReport::Direction direction) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<HidReport> reports;
    for (const RecordedReport& recorded : m_traffic) {
        if (recorded.direction == direction)
            reports.push_back(recorded.bytes);
    }
    return reports;
}

std::vector<HidReport> FakeHidDevice::WrittenReports() const
{
    return RecordedOf(RecordedReport::Direction::Output);
}

std::vector<HidReport> FakeHidDevice::InputReports() const
{
    return RecordedOf(RecordedReport::Direction::Input);
}

std::vector<RecordedReport> FakeHidDevice::Traffic() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_traffic.begin(), m_traffic.end()};
}

uint64_t FakeHidDevice::WrittenCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writtenCount;
}

uint64_t FakeHidDevice::InputCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inputCount;
}

size_t FakeHidDevice::OpenCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openCount;
}

void FakeHidDevice::SetRefusesOpen(bool refuses)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refusesOpen = refuses;
}

bool FakeHidDevice::RefusesOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_refusesOpen;
}

size_t FakeHidDevice::RefusedOpenCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_refusedOpenCount;
}

void FakeHidDevice::NoteOpenRefused()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_refusedOpenCount;
}

uint64_t FakeHidDevice::Generation() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

void FakeHidDevice::NoteOpened()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_openCount;
}

// Waits for the simulated delivery time, then records the report and hands it to the hook.
// `written` stays 0 unless the report was delivered. The lock is not held while sleeping, so reads
// and Unplug can go on meanwhile.
HidTransferResult FakeHidDevice::Write(uint64_t generation, const uint8_t* report, size_t length,
                                       size_t& written, int timeoutMs)
{
    written = 0;
    const auto now = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point deliverAt;
    bool stalled = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_plugged || generation != m_generation)
            return HidTransferResult::Failed;
        deliverAt = FrameAfter(now + m_writeDelay);
        // Erasing both tests for a stall and uses it up, so each affects one write. Attempts on an
        // unplugged device or an outdated handle return before this and are not counted.
        stalled = m_stalledWrites.erase(++m_writeAttempts) > 0;
    }
    const std::chrono::milliseconds limit(timeoutMs);
    // With delivery due in 5 ms and a limit of 3 ms, the call sleeps 3 ms and times out. The
    // report is neither recorded nor answered.
    if (stalled || deliverAt - now > limit) {
        std::this_thread::sleep_for(limit);
        return HidTransferResult::TimedOut;
    }
    if (deliverAt > now)
        std::this_thread::sleep_until(deliverAt);

    HidReport copy(report, report + length);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Checked again because the device may have been unplugged during the sleep.
        if (!m_plugged || generation != m_generation)
            return HidTransferResult::Failed;
        Record(RecordedReport::Direction::Output, copy);
    }
    written = length;
    // Runs on the writer's thread without the lock, so a responder's answer is already queued when
    // the write returns, though perhaps not yet due.
    OnOutputReport(copy);
    return HidTransferResult::Ok;
}

// Waits until the oldest queued report is due, the deadline passes or the handle becomes invalid.
// The validity check is repeated after each wake-up.
HidTransferResult FakeHidDevice::Read(uint64_t generation, uint8_t* buffer, size_t length,
                                      size_t& read, int timeoutMs)
{
    read = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (!m_plugged || generation != m_generation)
            return HidTransferResult::Failed;
        const auto now = std::chrono::steady_clock::now();
        // Tested before the deadline, so a timeout of 0 still fetches a report that is already
        // due.
        if (!m_input.empty() && m_input.front().readyAt <= now) {
            const HidReport& report = m_input.front().report;
            // A short report is padded with zeros to the buffer's length, while `read` gives the
            // bytes copied. What does not fit of a long one is lost when it leaves the queue.
            const size_t count = std::min(report.size(), length);
            std::memcpy(buffer, report.data(), count);
            std::memset(buffer + count, 0, length - count);
            read = count;
            m_input.pop_front();
            return HidTransferResult::Ok;
        }
        if (now >= deadline)
            return HidTransferResult::TimedOut;
        auto wakeAt = deadline;
        // Sleeps no longer than until the front report is due. If the queue is empty, the
        // notification from QueueInputReport ends the wait early.
        if (!m_input.empty())
            wakeAt = std::min(wakeAt, m_input.front().readyAt);
        m_inputArrived.wait_until(lock, wakeAt);
    }
}

void FakeHidDevice::OnOutputReport(const HidReport& report)
{
    Responder responder;
    std::chrono::milliseconds delay;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied under the lock and called outside it: QueueInputReport takes the same mutex, and
        // SetResponder may replace the original meanwhile.
        responder = m_responder;
        delay = m_answerDelay;
    }
    if (!responder)
        return;
    // A responder that returns no value leaves the host without an answer, so its read can time
    // out.
    if (std::optional<HidReport> answer = responder(report))
        QueueInputReport(std::move(*answer), delay);
}

void FakeHidBackend::AddDevice(std::shared_ptr<FakeHidDevice> device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devices.push_back(std::move(device));
}

// Only hides the device from Find and Open. Handles share ownership of it and go on working, as it
// is not unplugged.
void FakeHidBackend::RemoveDevice(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devices.erase(std::remove_if(m_devices.begin(), m_devices.end(),
                                   [&](const auto& device) { return device->Path() == path; }),
                    m_devices.end());
}

size_t FakeHidBackend::EnumerationCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_enumerations;
}

// Unplugged devices are left out, but the search is counted even if it finds nothing. The device's
// mutex is taken inside the backend's, so device code must not call the backend while holding its
// own.
std::vector<HidDeviceInfo> FakeHidBackend::Find(uint16_t vendorId, uint16_t productId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_enumerations;
    std::vector<HidDeviceInfo> found;
    for (const auto& device : m_devices) {
        if (device->IsPlugged() && device->VendorId() == vendorId &&
            device->ProductId() == productId)
            found.push_back(
                {device->Path(), device->VendorId(), device->ProductId(), device->SerialNumber()});
    }
    return found;
}

// Returns null for an unknown path, an unplugged device or one set to refuse, and only the refusal
// is counted on the device.
std::unique_ptr<IHidDevice> FakeHidBackend::Open(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& device : m_devices) {
        if (device->Path() != path || !device->IsPlugged())
            continue;
        if (device->RefusesOpen()) {
            device->NoteOpenRefused();
            return nullptr;
        }
        return std::make_unique<FakeHidHandle>(device);
    }
    return nullptr;
}
