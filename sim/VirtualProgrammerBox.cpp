/*
 * Plays the box's side of the report exchange. OnOutputReport takes the lock, lets Receive decide
 * on a Reply and carries it out after releasing the lock. A read command is answered at once,
 * while a write takes two reports: the command report waits in m_pendingWrite and the next report
 * is taken as its data. The command processor does the work, and the fault plan can drop, delay or
 * alter the outcome. A write has no answer of its own, so its answer faults wait in
 * m_faultForNextAnswer for the next read.
 */
#include "VirtualProgrammerBox.h"

namespace {

namespace Status = BoxProtocol::Status;

} // namespace

VirtualProgrammerBox::VirtualProgrammerBox(VirtualChipLayout layout, std::string path,
                                           std::string serialNumber)
    : FakeHidDevice(std::move(path), kVendorId, kProductId, std::move(serialNumber)),
      m_processor(std::move(layout))
{
}

void VirtualProgrammerBox::SetReportDelay(std::chrono::milliseconds perReport)
{
    // The base class guards the frame period with its own lock, so the box's lock is not needed.
    SetFramePeriod(perReport);
}

void VirtualProgrammerBox::NoAnswerTo(uint8_t command, int times)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.NoAnswerTo(command, times);
}

void VirtualProgrammerBox::NoAnswerToReport(size_t reportsFromNow)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The plan counts from the first report ever received: with 10 received, an argument of 1
    // means report 11, the next one.
    m_faults.NoAnswerToReport(m_receivedReports + reportsFromNow);
}

void VirtualProgrammerBox::LateAnswerTo(uint8_t command, std::chrono::milliseconds delay, int times)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.LateAnswerTo(command, delay, times);
}

void VirtualProgrammerBox::InjectStatus(uint8_t command, uint8_t status, int times)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.StatusFor(command, status, times);
}

void VirtualProgrammerBox::FailFirstIdentification()
{
    // NoAnswerTo takes the lock itself; holding it here as well would deadlock.
    NoAnswerTo(BoxProtocol::Command::Identify, 1);
}

void VirtualProgrammerBox::UnplugOnReport(size_t reportsFromNow)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.UnplugOnReport(m_receivedReports + reportsFromNow);
}

void VirtualProgrammerBox::UnplugOn(uint8_t command, int times)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.UnplugOn(command, times);
}

void VirtualProgrammerBox::UnplugOnDownloadPart(uint16_t part)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_unplugOnDownloadPart = part;
}

void VirtualProgrammerBox::ClearFaults()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A write already waiting for its data report stays pending.
    m_faults.Clear();
    m_unplugOnDownloadPart.reset();
    m_faultForNextAnswer.reset();
}

void VirtualProgrammerBox::RemoveTarget()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_processor.RemoveTarget();
}

void VirtualProgrammerBox::PlaceTarget()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_processor.PlaceTarget();
}

bool VirtualProgrammerBox::TargetPlaced() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_processor.TargetPlaced();
}

void VirtualProgrammerBox::FollowSocket(std::function<bool()> placed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Receive calls this function with the lock held, so it must not call back into methods of the
    // box that lock.
    m_socketPlaced = std::move(placed);
}

VirtualChip VirtualProgrammerBox::Chip() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, so changes to it do not reach the box; ModifyChip is the way to make those.
    return m_processor.Chip();
}

void VirtualProgrammerBox::ModifyChip(const std::function<void(VirtualChip&)>& change)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Runs with the lock held: `change` must not call Chip or another locking method, nor keep the
    // reference afterwards.
    change(m_processor.Chip());
}

DownloadedJob VirtualProgrammerBox::Job() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_processor.Transfers().Job();
}

std::optional<std::vector<uint8_t>> VirtualProgrammerBox::Firmware() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_processor.Transfers().Firmware();
}

bool VirtualProgrammerBox::InProgramMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_processor.InProgramMode();
}

uint8_t VirtualProgrammerBox::PendingStatus() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_processor.Status();
}

std::optional<bool> VirtualProgrammerBox::ExternalPower() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_processor.ExternalPower();
}

BoxReport::LayoutFault VirtualProgrammerBox::LastLayoutFault() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastLayoutFault;
}

void VirtualProgrammerBox::SetVersion(const std::array<uint8_t, 8>& version)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_processor.SetVersion(version);
}

uint64_t VirtualProgrammerBox::TargetResets() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_processor.TargetResets();
}

void VirtualProgrammerBox::SetImageVersion(const std::array<uint8_t, 4>& version)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_processor.SetImageVersion(version);
}

std::array<uint8_t, 8> VirtualProgrammerBox::Version() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_processor.Version();
}

void VirtualProgrammerBox::OnUnplugged()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_processor.PowerCycle();
    // Without this, the first report after plugging in again would be taken as data of the old
    // write. The planned faults and the report count carry on.
    m_pendingWrite.reset();
    m_faultForNextAnswer.reset();
}

void VirtualProgrammerBox::OnOutputReport(const HidReport& report)
{
    Reply reply;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        reply = Receive(report);
    }
    // The lock must be free by now, because unplugging leads to OnUnplugged, which takes it again.
    // An unplugging also discards any answer.
    if (reply.unplug)
        Unplug();
    else if (reply.answer)
        QueueInputReport(std::move(*reply.answer), reply.delay);
}

VirtualProgrammerBox::Reply VirtualProgrammerBox::Receive(const HidReport& report)
{
    // Refused reports count too, as do data reports, so a write uses two numbers.
    const uint64_t number = ++m_receivedReports;
    // With a socket function set, its result overrides RemoveTarget and PlaceTarget at each
    // report.
    if (m_socketPlaced) {
        if (m_socketPlaced())
            m_processor.PlaceTarget();
        else if (m_processor.TargetPlaced())
            m_processor.RemoveTarget();
    }
    // Checked before anything is executed, so the report that triggers the unplugging has no
    // effect on the chip.
    if (m_faults.UnplugsOnReport(number)) {
        Reply gone;
        gone.unplug = true;
        return gone;
    }
    Reply reply;
    if (m_pendingWrite) {
        const PendingWrite pending = std::move(*m_pendingWrite);
        // Cleared before the data is looked at, so even a bad data report ends the write and the
        // next report is read as a command.
        m_pendingWrite.reset();
        reply = ReceiveDataReport(report, pending);
    } else {
        reply = ReceiveCommandReport(report);
    }
    // The command has already run; only its answer is lost.
    if (m_faults.DropsAnswerToReport(number))
        reply.answer.reset();
    return reply;
}

VirtualProgrammerBox::Reply VirtualProgrammerBox::Refuse(const HidReport& report, uint8_t status)
{
    m_processor.SetStatus(status);
    // The direction byte still says whether the host sends a data report next
    // or waits for an answer; the box follows it so the exchange stays in step.
    const BoxReport::Header header = BoxReport::DecodeHeader(report);
    if (header.IsWrite()) {
        // Marked as not accepted: the data report will be taken in but not executed, and the
        // status set above waits for the status query.
        m_pendingWrite = PendingWrite{report, header, false};
        return {};
    }
    Reply reply;
    reply.answer = BoxReport::EncodeAnswer({status});
    return reply;
}

VirtualProgrammerBox::Reply VirtualProgrammerBox::ReceiveCommandReport(const HidReport& report)
{
    const BoxReport::LayoutFault fault = BoxReport::CheckCommandReport(report);
    if (fault != BoxReport::LayoutFault::None) {
        m_lastLayoutFault = fault;
        return Refuse(report, Status::MalformedReport);
    }
    const BoxReport::Header header = BoxReport::DecodeHeader(report);
    const std::optional<BoxProtocol::Direction> direction =
        BoxCommandProcessor::DirectionOf(header.command, header.parameter);
    if (!direction)
        return Refuse(report, Status::UnknownCommand);
    // A known command sent in the wrong direction is reported as malformed, not as unknown.
    if (static_cast<uint8_t>(*direction) != header.directionByte) {
        m_lastLayoutFault = BoxReport::LayoutFault::Direction;
        return Refuse(report, Status::MalformedReport);
    }
    // An empty optional equals no part number, so nothing matches unless a part was set. A match
    // is used up at once.
    const bool partUnplugs = header.command == BoxProtocol::Command::Download &&
                             m_unplugOnDownloadPart == header.parameter;
    if (partUnplugs)
        m_unplugOnDownloadPart.reset();
    if (partUnplugs || m_faults.UnplugsOnCommand(header.command)) {
        Reply gone;
        gone.unplug = true;
        return gone;
    }
    if (header.IsWrite()) {
        // The faults for a write are not looked up until its data report arrives.
        m_pendingWrite = PendingWrite{report, header, true};
        return {};
    }
    return AnswerRead(header);
}

VirtualProgrammerBox::Reply VirtualProgrammerBox::AnswerRead(const BoxReport::Header& header)
{
    BoxFaultPlan::Verdict verdict = m_faults.ForCommand(header.command);
    if (m_faultForNextAnswer) {
        // A fault left by the last write is merged with this command's own: either one drops the
        // answer and the delays add up, so 50 ms and 20 ms give 70 ms. It is spent on this answer,
        // whichever command asks.
        verdict.dropAnswer = verdict.dropAnswer || m_faultForNextAnswer->dropAnswer;
        verdict.extraDelay += m_faultForNextAnswer->extraDelay;
        m_faultForNextAnswer.reset();
    }
    const std::vector<uint8_t> answer = m_processor.ExecuteRead(header);
    // The answer is already made, so the injected status does not change it and stays set for
    // later.
    if (verdict.status)
        m_processor.SetStatus(*verdict.status);
    Reply reply;
    if (!verdict.dropAnswer)
        reply.answer = BoxReport::EncodeAnswer(answer);
    reply.delay = verdict.extraDelay;
    return reply;
}

VirtualProgrammerBox::Reply VirtualProgrammerBox::ReceiveDataReport(const HidReport& report,
                                                                    const PendingWrite& pending)
{
    if (!BoxReport::IsDataReportOf(pending.commandReport, report, pending.header.length)) {
        m_lastLayoutFault = BoxReport::LayoutFault::DataReport;
        // This replaces the status of an earlier refusal as well. The host gets no answer and
        // learns of it by asking for the status.
        m_processor.SetStatus(Status::MalformedReport);
        return {};
    }
    if (!pending.accepted)
        return {};
    const BoxReport::Header& header = pending.header;
    BoxFaultPlan::Verdict verdict;
    // An end marker does not consult the plan, so it neither meets a planned fault nor uses one
    // up.
    if (!BoxCommandProcessor::IsEndMarker(header))
        verdict = m_faults.ForCommand(header.command);
    m_processor.ExecuteWrite(header, BoxReport::Payload(report, header.length));
    // Set after the write has run, so the data takes effect even when the host is told of a
    // failure.
    if (verdict.status)
        m_processor.SetStatus(*verdict.status);
    // A write is answered only through the status query that follows it.
    if (verdict.dropAnswer || verdict.extraDelay.count() > 0) {
        // The status is left out because it is already set; only the drop and the delay have to
        // wait.
        BoxFaultPlan::Verdict later;
        later.dropAnswer = verdict.dropAnswer;
        later.extraDelay = verdict.extraDelay;
        m_faultForNextAnswer = later;
    }
    return {};
}
