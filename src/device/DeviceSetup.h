#pragma once

#include "HidAccess.h"

#include <memory>

// The one start-up call of the device link, made before anything asks for the
// device object: installs the HID backend (hidapi, or the virtual box) and
// makes the file factory build the device object (kind 9) over it.
void InstallDeviceLink(std::shared_ptr<IHidBackend> backend);
