#pragma once

#include "UpdatePackageReader.h"

// Unpacks an update package file into the staging folder. Files are made
// new (never over an existing file or through a link), with mode 0644 and
// folders 0755 whatever the archive says: the installation gives the
// executable its mode, and no entry can bring setuid or setgid bits.
PackageResult UnpackUpdatePackage(const wxString& packagePath, const wxString& stagingFolder,
                                  const PackageLimits& limits = PackageLimits());
