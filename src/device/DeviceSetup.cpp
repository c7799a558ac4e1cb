/*
 * Installs the backend, then registers a creator that makes a UsbmsFile, ignoring its text
 * argument.
 */
#include "DeviceSetup.h"

#include "AppFileFactory.h"
#include "UsbmsFile.h"

void InstallDeviceLink(std::shared_ptr<IHidBackend> backend)
{
    InstallHidBackend(std::move(backend));
    AppFileFactory::GetInstance().SetCreator(
        USBMS_FILE, [](const wxString&) { return std::make_shared<UsbmsFile>(); });
}
