/*
 * Supplies a device operation whose length a test sets through the number of blocks and the box's
 * answer delay. Execute sends one query for each block over UsbMassStorage, reads the answer and
 * raises a shared atomic counter, so a test can follow the progress from another thread.
 */
#include "SlowDeviceRequest.h"

#include "ProgramManager.h"
#include "UsbMassStorage.h"

std::shared_ptr<FakeHidDevice> MakeEchoBox(std::chrono::milliseconds answerDelay)
{
    auto box = std::make_shared<FakeHidDevice>("/dev/fake-box", UsbMassStorage::kVendorId,
                                               UsbMassStorage::kProductId);
    box->SetAnswerDelay(answerDelay);
    box->SetResponder([](const HidReport& report) { return std::optional<HidReport>(report); });
    return box;
}

void SlowDeviceRequest::Execute()
{
    UsbMassStorage link;
    m_result = true;
    for (int block = 0; block < m_blocks; ++block) {
        // Checked only between blocks, so a stop takes effect after the exchange in progress has
        // ended.
        if (m_owner && m_owner->IsStopping()) {
            m_result = false;
            break;
        }
        // A status query: both the echo box and the virtual box answer it.
        uint8_t report[UsbMassStorage::kReportLength] = {};
        report[1] = 1; // read direction
        report[2] = 2; // length
        report[3] = 0x0C;
        report[4] = 0x47; // status query
        report[11] = 2;
        if (!link.Open() ||
            !link.WriteReport(report, sizeof report, nullptr, UsbMassStorage::kTransferTimeoutMs) ||
            !link.ReadReport(report, sizeof report, nullptr, UsbMassStorage::kTransferTimeoutMs)) {
            m_result = false;
            break;
        }
        ++m_counters->blocksDone;
    }
    link.Close();
    // Set last, after success, failure and stop alike: once a test sees it, the link has been
    // closed.
    m_counters->executeEnded = true;
}
