#pragma once

#include "rows/RowList.h"

// Puts the lines of a file into the rows read from the target, so that every
// byte stands in the cell of its own address: row (address - first row's
// address) / 16, column (address - first row's address) % 16. The rows keep
// their addresses and start with empty cells; a cell the file does not cover
// stays empty. A byte whose cell the rows lack (below the first row, past a
// row's length or past the last row) is dropped.
//
// The lines come back unchanged when the first row's address or a line's
// address is not a hexadecimal number.
SharedRows RebaseOntoRows(const SharedRows& lines, const SharedRows& deviceRows);
