#pragma once

#include "rows/RowList.h"

#include <cstdint>
#include <vector>

// The rows with `bytes` written over them at `address`: bytes of existing
// rows are replaced there, and bytes no row holds get a row of their own in
// address order, so programming the result writes them and verifying it checks
// them. The rows given stay as they are.
SharedRows MergeBytesIntoRows(const SharedRows& rows, uint32_t address,
                              const std::vector<uint8_t>& bytes);
