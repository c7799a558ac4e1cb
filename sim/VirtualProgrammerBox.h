#pragma once

#include "BoxCommandProcessor.h"
#include "BoxFaultPlan.h"
#include "BoxReport.h"
#include "FakeHidBackend.h"

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The programmer box, simulated: a HID device on the fake bus that decodes the
// command blocks it receives, checks every report against the layout, carries
// the commands out on its target chip and answers as the real box does. Tests
// and the demo reach it only through the ordinary device link.
//
// Fault injection (all from the next report on; `times` counts command blocks,
// kEveryTime until ClearFaults):
//   NoAnswerTo(cmd)            carries the command out but never answers it;
//                              for a write command, the status query after it
//                              goes unanswered (its status is the box's reply)
//   NoAnswerToReport(n)        the n-th report from now gets no answer
//   LateAnswerTo(cmd, delay)   answers `delay` later than usual, e.g. past the
//                              host's time limit (a write command: the status
//                              query after it)
//   InjectStatus(cmd, code)    carries the command out, then reports `code`
//                              (18 after identification or a download block)
//   FailFirstIdentification()  the next identification gets no answer
//   UnplugOn(cmd)              the box is pulled out when a command report
//                              of `cmd` arrives, before it is carried out
//   UnplugOnDownloadPart(p)    the box is pulled out when the first piece of
//                              download part p arrives
//   UnplugOnReport(n)          the box is pulled out when the n-th report from
//                              now arrives, before it can answer
//   Unplug() / Plug()          between blocks, from the test
//   SetRefusesOpen(true)       present, but cannot be opened (no permission)
//   StallWrite(n)              the n-th report from now is lost on the bus:
//                              the host's write of it times out
//   SetReportDelay(d)          a slow box; 1 ms is a USB full-speed interrupt
//                              endpoint's pace
// Unplugging is a power loss for the box: program mode, the pending status and
// transfers in flight are lost; the chip and what was downloaded are kept.
class VirtualProgrammerBox : public FakeHidDevice {
public:
    static constexpr uint16_t kVendorId = 0x0483;
    static constexpr uint16_t kProductId = 0xE75E;
    static constexpr int kEveryTime = BoxFaultPlan::kEveryTime;

    explicit VirtualProgrammerBox(VirtualChipLayout layout,
                                  std::string path = "virtual:programmer-box",
                                  std::string serialNumber = "VB0001");

    // The bus's frame: every report, in each direction, takes a frame of its
    // own on the wire, as on an interrupt endpoint polled once a frame.
    void SetReportDelay(std::chrono::milliseconds perReport);

    void NoAnswerTo(uint8_t command, int times = kEveryTime);
    void NoAnswerToReport(size_t reportsFromNow);
    void LateAnswerTo(uint8_t command, std::chrono::milliseconds delay, int times = kEveryTime);
    void InjectStatus(uint8_t command, uint8_t status, int times = kEveryTime);
    void FailFirstIdentification();
    void UnplugOnReport(size_t reportsFromNow);
    void UnplugOn(uint8_t command, int times = 1);
    void UnplugOnDownloadPart(uint16_t part);
    void ClearFaults();

    // Takes the board off the socket (from any thread, also while the host
    // works on it); placing one puts a fresh blank board of the same kind.
    void RemoveTarget();
    void PlaceTarget();
    bool TargetPlaced() const;
    // A hand outside the process: `placed` is asked as each report arrives,
    // and the board is placed or taken off to match before the report is
    // carried out. Empty: the socket is left to Place/RemoveTarget.
    void FollowSocket(std::function<bool()> placed);

    // Copies, so a test can look at them while the host works.
    VirtualChip Chip() const;
    void ModifyChip(const std::function<void(VirtualChip&)>& change);
    DownloadedJob Job() const;
    std::optional<std::vector<uint8_t>> Firmware() const;
    bool InProgramMode() const;
    uint8_t PendingStatus() const;
    std::optional<bool> ExternalPower() const;
    // Why the last broken report was refused; None if none was.
    BoxReport::LayoutFault LastLayoutFault() const;
    void SetVersion(const std::array<uint8_t, 8>& version);
    // The firmware version the images the host sends carry (bytes 0..3 of
    // the version block); 1.0.0.4 unless set.
    void SetImageVersion(const std::array<uint8_t, 4>& version);
    // How many times the target was reset by a clear target command.
    uint64_t TargetResets() const;
    std::array<uint8_t, 8> Version() const;

protected:
    void OnOutputReport(const HidReport& report) override;
    // Pulling the box out powers it down.
    void OnUnplugged() override;

private:
    // A write command report waiting for its data report.
    struct PendingWrite {
        HidReport commandReport;
        BoxReport::Header header;
        bool accepted; // false: refused already; the data report is only swallowed
    };

    struct Reply {
        std::optional<HidReport> answer;
        std::chrono::milliseconds delay{0};
        bool unplug = false;
    };

    // All called with m_mutex held.
    Reply Receive(const HidReport& report);
    Reply ReceiveCommandReport(const HidReport& report);
    Reply ReceiveDataReport(const HidReport& report, const PendingWrite& pending);
    Reply Refuse(const HidReport& report, uint8_t status);
    Reply AnswerRead(const BoxReport::Header& header);

    // Guards the box's state below: the processor with the chip, the fault
    // plan, the write in progress and the counters. Taken
    // before the device's own lock, never while holding it.
    mutable std::mutex m_mutex;
    BoxCommandProcessor m_processor;
    BoxFaultPlan m_faults;
    std::optional<PendingWrite> m_pendingWrite;
    // A fault of a write command, waiting for the status query it affects.
    std::optional<BoxFaultPlan::Verdict> m_faultForNextAnswer;
    uint64_t m_receivedReports = 0;
    std::optional<uint16_t> m_unplugOnDownloadPart;
    std::function<bool()> m_socketPlaced;
    BoxReport::LayoutFault m_lastLayoutFault = BoxReport::LayoutFault::None;
};
