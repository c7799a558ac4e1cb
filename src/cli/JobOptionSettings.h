#pragma once

#include "catalogue/DeviceRecords.h"
#include "rows/ShapeData.h"

#include <string>
#include <vector>

// Sets the job's option rows from NAME=VALUE settings. VALUE is a choice
// label of the option, a decimal choice index, or, for an option whose value
// is typed rather than chosen, a byte in hexadecimal ("0x3F"). The rows must
// be the description's (RebuildOptionRows). False, with the reason in
// `error`, for an unknown name or a value that is none of these; the rows are
// then left as they were.
bool ApplyJobOptionSettings(const DeviceDescription& description,
                            const std::vector<std::string>& settings, std::vector<ShapeData>& rows,
                            std::string& error);
