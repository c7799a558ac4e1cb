#pragma once

#include "HidAccess.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

using HidReport = std::vector<uint8_t>;

// One report seen on the simulated wire, in the order the device saw them:
// output reports when they were delivered, input reports when they were queued.
struct RecordedReport {
    enum class Direction { Output, Input };
    Direction direction;
    HidReport bytes;
};

// One simulated HID device on a simulated bus. Output reports written to it go
// to OnOutputReport (by default the responder function); answers are queued as
// input reports that become readable after the answer delay. It can be
// unplugged and plugged in again, which invalidates handles opened before.
class FakeHidDevice {
public:
    using Responder = std::function<std::optional<HidReport>(const HidReport& outputReport)>;

    FakeHidDevice(std::string path, uint16_t vendorId, uint16_t productId,
                  std::string serialNumber = {});
    virtual ~FakeHidDevice() = default;

    const std::string& Path() const { return m_path; }
    const std::string& SerialNumber() const { return m_serialNumber; }
    uint16_t VendorId() const { return m_vendorId; }
    uint16_t ProductId() const { return m_productId; }

    void Unplug();
    void Plug();
    bool IsPlugged() const;

    // Answers each output report; no responder means the device never answers.
    void SetResponder(Responder responder);
    void SetAnswerDelay(std::chrono::milliseconds delay);
    // A write that takes longer than its time limit times out undelivered.
    void SetWriteDelay(std::chrono::milliseconds delay);
    // The n-th write from now (1: the next) stalls past any time limit and
    // is never delivered, as a report lost on a busy bus.
    void StallWrite(size_t writesFromNow);
    // The bus's frame clock, as a USB host polls an interrupt endpoint once a
    // frame: with a period set, a written report is delivered on the next
    // frame and each input report becomes readable on a frame of its own
    // once its delay has passed. A host that answers within the frame loses
    // no time, one that is late misses the frame. Zero (the default) moves
    // reports at once.
    void SetFramePeriod(std::chrono::microseconds period);

    // Makes an input report (identifier in byte 0) readable after `delay`.
    void QueueInputReport(HidReport report, std::chrono::milliseconds delay);

    // The wire record keeps the last reports only (a ring), so a long demo
    // run does not grow without limit; the counts cover every report.
    static constexpr size_t kDefaultRecordLimit = size_t(1) << 16;
    // How many reports the record keeps, both directions together; the
    // oldest go first when it is full.
    void SetRecordLimit(size_t reports);
    // The output reports still on record.
    std::vector<HidReport> WrittenReports() const;
    // The input reports the device produced, read or not, still on record.
    std::vector<HidReport> InputReports() const;
    // Both directions interleaved in the order they happened.
    std::vector<RecordedReport> Traffic() const;
    // Every report ever delivered or produced, whether still on record or not.
    uint64_t WrittenCount() const;
    uint64_t InputCount() const;
    size_t OpenCount() const;

    // A device that is present but cannot be opened, as a hidraw node without
    // access rights: it is still enumerated.
    void SetRefusesOpen(bool refuses);
    bool RefusesOpen() const;
    size_t RefusedOpenCount() const;
    void NoteOpenRefused();

    // Used by the handles; the generation tells a handle whether the device was
    // unplugged since it was opened.
    uint64_t Generation() const;
    void NoteOpened();
    HidTransferResult Write(uint64_t generation, const uint8_t* report, size_t length,
                            size_t& written, int timeoutMs);
    HidTransferResult Read(uint64_t generation, uint8_t* buffer, size_t length, size_t& read,
                           int timeoutMs);

protected:
    // Called without the device lock held, once per delivered output report.
    virtual void OnOutputReport(const HidReport& report);
    // Called without the device lock held after each unplugging.
    virtual void OnUnplugged() {}

private:
    // With the lock held: the first frame that starts after `time`, or
    // `time` itself when there is no frame clock.
    std::chrono::steady_clock::time_point
    FrameAfter(std::chrono::steady_clock::time_point time) const;
    // With the lock held.
    void Record(RecordedReport::Direction direction, const HidReport& report);
    std::vector<HidReport> RecordedOf(RecordedReport::Direction direction) const;

    struct PendingInput {
        HidReport report;
        std::chrono::steady_clock::time_point readyAt;
    };

    const std::string m_path;
    const uint16_t m_vendorId;
    const uint16_t m_productId;
    const std::string m_serialNumber;

    // Guards everything below.
    mutable std::mutex m_mutex;
    std::condition_variable m_inputArrived;
    bool m_plugged = true;
    uint64_t m_generation = 0;
    Responder m_responder;
    std::chrono::milliseconds m_answerDelay{0};
    std::chrono::milliseconds m_writeDelay{0};
    uint64_t m_writeAttempts = 0;
    std::set<uint64_t> m_stalledWrites;
    std::chrono::microseconds m_framePeriod{0};
    const std::chrono::steady_clock::time_point m_frameOrigin = std::chrono::steady_clock::now();
    // The frame of the last input report, so the next takes a later one.
    std::chrono::steady_clock::time_point m_lastInputFrame;
    std::deque<PendingInput> m_input;
    std::deque<RecordedReport> m_traffic;
    size_t m_recordLimit = kDefaultRecordLimit;
    uint64_t m_writtenCount = 0;
    uint64_t m_inputCount = 0;
    size_t m_openCount = 0;
    bool m_refusesOpen = false;
    size_t m_refusedOpenCount = 0;
};

// A HID backend over simulated devices, for tests and the demo.
class FakeHidBackend : public IHidBackend {
public:
    void AddDevice(std::shared_ptr<FakeHidDevice> device);
    void RemoveDevice(const std::string& path);
    // How many times Find was called: one per enumeration of the bus.
    size_t EnumerationCount() const;

    std::vector<HidDeviceInfo> Find(uint16_t vendorId, uint16_t productId) override;
    std::unique_ptr<IHidDevice> Open(const std::string& path) override;

private:
    // Guards the device list and the counter.
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<FakeHidDevice>> m_devices;
    size_t m_enumerations = 0;
};
