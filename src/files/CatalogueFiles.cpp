#include "CatalogueFiles.h"

#include "AppFileFactory.h"
#include "AppPaths.h"
#include "catalogue/DeviceConfigFile.h"
#include "catalogue/DeviceListFile.h"

CatalogueFileSource CatalogueFilesThrough(AppFileFactory& factory)
{
    CatalogueFileSource files;
    files.openProductList = [&factory](const wxString& path) {
        return factory.GetFileAs<DeviceListFile>(DEVICE_LIST_FILE, path);
    };
    files.openDescription = [&factory](const wxString& path) {
        return factory.GetFileAs<DeviceConfigFile>(DEVICE_CONFIG_FILE, path);
    };
    return files;
}

// The catalogue library sits below the factory, so the application's single
// catalogue is made here, where both are known.
DeviceCatalogue& DeviceCatalogue::GetInstance()
{
    // Never destroyed: workers may still ask for descriptions while the
    // process ends.
    static DeviceCatalogue* const instance =
        new DeviceCatalogue(GetDeviceDir(), CatalogueFilesThrough(AppFileFactory::GetInstance()));
    return *instance;
}
