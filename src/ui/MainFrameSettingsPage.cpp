// The Settings page: the device list and the job's settings.

#include "MainFrame.h"

#include "DeviceCatalogue.h"

void MainFrame::LoadDeviceNames()
{
    DeviceCatalogue& catalogue = DeviceCatalogue::GetInstance();
    // The reload key loads the families on first use.
    catalogue.Select("null", wxString());
    m_comboBoxDevice->Clear();
    for (const DeviceList& family : catalogue.GetFamilies())
        for (const DeviceItem& item : family.items)
            m_comboBoxDevice->Append(item.stem);
}
