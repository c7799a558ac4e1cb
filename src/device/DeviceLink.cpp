#include "DeviceLink.h"

#include "CommandReport.h"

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

bool DeviceLink::Prepare()
{
    if (!Open())
        return false;
    // Draining takes only what has arrived already; an answer to a timed-out
    // exchange may come later still and would be read as this command's.
    if (m_transport->IsPoisoned() && !m_transport->AwaitQuiet(kQuietPeriodMs, kQuietBoundMs))
        return false;
    m_transport->DrainInput();
    return true;
}

bool DeviceLink::ReadCommand(const DeviceCommand& command)
{
    if (!Prepare())
        return false;
    CommandReport::Report report = CommandReport::Build(command, CommandReport::kDirectionRead);
    const int limit = UsbMassStorage::kTransferTimeoutMs;
    if (!m_transport->WriteReport(report.data(), report.size(), nullptr, limit))
        return false;
    if (!m_transport->ReadReport(report.data(), report.size(), nullptr, limit))
        return false;
    CommandReport::CopyAnswer(report, command.data, command.length);
    return true;
}

bool DeviceLink::WriteCommand(const DeviceCommand& command)
{
    if (!Prepare())
        return false;
    CommandReport::Report report = CommandReport::Build(command, CommandReport::kDirectionWrite);
    const int limit = UsbMassStorage::kTransferTimeoutMs;
    if (!m_transport->WriteReport(report.data(), report.size(), nullptr, limit))
        return false;
    CommandReport::ApplyPayload(report, command.data, command.length);
    return m_transport->WriteReport(report.data(), report.size(), nullptr, limit);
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
    DeviceCommand query;
    query.command = CommandCode::QueryStatus;
    query.length = 2;
    query.data = answer;
    if (!ReadCommand(query))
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
