#include "DeviceLink.h"

namespace {

DeviceCommand StatusQuery(uint8_t (&answer)[2])
{
    DeviceCommand query;
    query.command = CommandCode::QueryStatus;
    query.length = 2;
    query.data = answer;
    return query;
}

} // namespace

DeviceLink::DeviceLink() : DeviceLink(std::make_unique<UsbMassStorage>()) {}

DeviceLink::DeviceLink(std::unique_ptr<UsbMassStorage> transport)
    : m_transport(std::move(transport))
{
}

bool DeviceLink::Open()
{
    return m_transport->IsOpen() || m_transport->Open();
}

void DeviceLink::Close()
{
    // An answer still owed stays owed: the next block waits for what is
    // left of the bound (nothing, when the user took longer than that).
    m_transport->Close();
}

bool DeviceLink::IsOpen() const
{
    return m_transport->IsOpen();
}

UsbMassStorage::OpenFailure DeviceLink::LastOpenFailure() const
{
    return m_transport->LastOpenFailure();
}

bool DeviceLink::LastBlockTimedOut() const
{
    return m_transport->LastTransferResult() == HidTransferResult::TimedOut;
}

void DeviceLink::NoteTimedOut(int answersOwed)
{
    m_outOfStep = true;
    m_owedAnswers += answersOwed;
    m_owedUntil = Clock::now() + m_longestAnswer;
    m_owedOn = m_transport->Bus();
}

bool DeviceLink::Send(CommandReport::Report& report, bool answered)
{
    const int limit = UsbMassStorage::kTransferTimeoutMs;
    if (m_transport->WriteReport(report.data(), report.size(), nullptr, limit))
        return true;
    // A write that ran out of time may still have reached the box.
    if (m_transport->LastTransferResult() == HidTransferResult::TimedOut)
        NoteTimedOut(answered ? 1 : 0);
    return false;
}

bool DeviceLink::Receive(CommandReport::Report& report)
{
    const int limit = UsbMassStorage::kTransferTimeoutMs;
    if (m_transport->ReadReport(report.data(), report.size(), nullptr, limit))
        return true;
    if (m_transport->LastTransferResult() == HidTransferResult::TimedOut)
        NoteTimedOut(1);
    return false;
}

bool DeviceLink::Exchange(CommandReport::Report& report)
{
    return Send(report, true) && Receive(report);
}

bool DeviceLink::Prepare()
{
    if (!Open())
        return false;
    if (m_outOfStep)
        return Resync();
    // Nothing is owed: anything waiting is not an answer to what comes next.
    m_transport->DrainInput();
    return true;
}

bool DeviceLink::AwaitOwedAnswers()
{
    while (m_owedAnswers > 0) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_owedUntil - Clock::now());
        if (left.count() <= 0)
            break;
        const HidTransferResult result = m_transport->DiscardReport(static_cast<int>(left.count()));
        if (result == HidTransferResult::Failed)
            return false;
        if (result == HidTransferResult::Ok)
            --m_owedAnswers;
    }
    m_owedAnswers = 0;
    m_transport->DrainInput();
    return true;
}

bool DeviceLink::Resync()
{
    const std::shared_ptr<IHidBackend> owedOn = m_owedOn.lock();
    if (!owedOn || owedOn != m_transport->Bus()) {
        // Another bus, another box: nothing of the old one can come here.
        m_owedAnswers = 0;
        m_outOfStep = false;
        return true;
    }
    if (!AwaitOwedAnswers())
        return false;
    // Every answer owed came before this one: the box answers in order. A
    // box that still says nothing (or took the query for the data of a write
    // it was waiting for) owes this answer too, and the block fails.
    uint8_t answer[2] = {};
    CommandReport::Report report =
        CommandReport::Build(StatusQuery(answer), CommandReport::kDirectionRead);
    if (!Exchange(report))
        return false;
    m_outOfStep = false;
    return true;
}

bool DeviceLink::ReadCommand(const DeviceCommand& command)
{
    if (!Prepare())
        return false;
    CommandReport::Report report = CommandReport::Build(command, CommandReport::kDirectionRead);
    if (!Exchange(report))
        return false;
    CommandReport::CopyAnswer(report, command.data, command.length);
    return true;
}

bool DeviceLink::WriteCommand(const DeviceCommand& command)
{
    if (!Prepare())
        return false;
    CommandReport::Report report = CommandReport::Build(command, CommandReport::kDirectionWrite);
    if (!Send(report, false))
        return false;
    CommandReport::ApplyPayload(report, command.data, command.length);
    return Send(report, false);
}

bool DeviceLink::WriteEndMarker(uint8_t commandCode)
{
    uint8_t zero = 0;
    DeviceCommand marker;
    marker.command = commandCode;
    marker.parameter = kEndMarkerParameter;
    marker.address = 0;
    marker.length = 1;
    marker.data = &zero;
    return WriteCommand(marker);
}

bool DeviceLink::QueryStatus(uint8_t& code)
{
    uint8_t answer[2] = {0, 0};
    if (!ReadCommand(StatusQuery(answer)))
        return false;
    code = answer[0];
    return true;
}

bool DeviceLink::ReadStatus(wxString& text)
{
    text.clear();
    uint8_t code = 0;
    if (!QueryStatus(code))
        return false;
    if (code == StatusCode::Success)
        return true;
    text = CommandReport::StatusText(code);
    return false;
}
