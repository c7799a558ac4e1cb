#include "UsbMassStorage.h"

UsbMassStorage::~UsbMassStorage()
{
    Close();
}

bool UsbMassStorage::Open()
{
    Close();
    m_openFailure = OpenFailure::NoBox;
    std::shared_ptr<IHidBackend> backend = CurrentHidBackend();
    if (!backend)
        return false;
    // The first box that opens wins. One that is held by another program or
    // lacks access rights is passed over, but remembered for the message.
    bool refused = false;
    for (const HidDeviceInfo& info : backend->Find(kVendorId, kProductId)) {
        if (info.vendorId != kVendorId || info.productId != kProductId)
            continue;
        m_device = backend->Open(info.path);
        if (m_device) {
            m_bus = backend;
            m_boxSerialNumber = info.serialNumber;
            m_openFailure = OpenFailure::None;
            return true;
        }
        refused = true;
    }
    if (refused)
        m_openFailure = OpenFailure::Refused;
    return false;
}

void UsbMassStorage::Close()
{
    m_device.reset();
}

bool UsbMassStorage::IsOpen() const
{
    return m_device != nullptr;
}

void UsbMassStorage::DrainInput()
{
    if (!m_device)
        return;
    // hidraw keeps at most 64 input reports per open handle.
    uint8_t discard[kReportLength];
    size_t read = 0;
    for (int i = 0; i < 64; ++i) {
        if (m_device->ReadReport(discard, sizeof discard, read, 0) != HidTransferResult::Ok)
            break;
    }
}

HidTransferResult UsbMassStorage::DiscardReport(int timeoutMs)
{
    if (!m_device)
        return HidTransferResult::Failed;
    uint8_t discard[kReportLength];
    size_t read = 0;
    const HidTransferResult result = m_device->ReadReport(discard, sizeof discard, read, timeoutMs);
    if (result == HidTransferResult::Failed)
        Close();
    return result;
}

void UsbMassStorage::NoteFailedTransfer(HidTransferResult result)
{
    // A refused transfer leaves the box in doubt or gone: drop the link so
    // the next block enumerates again. A late one keeps the handle for the
    // answer still on its way.
    if (result == HidTransferResult::Failed)
        Close();
}

bool UsbMassStorage::WriteReport(uint8_t* buffer, size_t length, size_t* transferred, int timeoutMs)
{
    if (transferred)
        *transferred = 0;
    if (!buffer || length == 0)
        return false;
    buffer[0] = kReportId;
    if (!m_device) {
        m_lastResult = HidTransferResult::Failed;
        return false;
    }
    size_t written = 0;
    m_lastResult = m_device->WriteReport(buffer, length, written, timeoutMs);
    if (m_lastResult != HidTransferResult::Ok) {
        NoteFailedTransfer(m_lastResult);
        return false;
    }
    if (transferred)
        *transferred = written;
    return true;
}

bool UsbMassStorage::ReadReport(uint8_t* buffer, size_t length, size_t* transferred, int timeoutMs)
{
    if (transferred)
        *transferred = 0;
    if (!buffer || length == 0)
        return false;
    if (!m_device) {
        m_lastResult = HidTransferResult::Failed;
        return false;
    }
    size_t read = 0;
    m_lastResult = m_device->ReadReport(buffer, length, read, timeoutMs);
    if (m_lastResult != HidTransferResult::Ok) {
        NoteFailedTransfer(m_lastResult);
        return false;
    }
    if (transferred)
        *transferred = read;
    return true;
}
