#pragma once

#include "catalogue/DeviceRecords.h"

#include <string>

// Reads a product list whose text is plain: ASCII only without NUL, no
// backslash, no double quote, no entry name starting with '!' and no '/' in a
// group or entry name. In such text wxFileConfig's rules come down to a few
// (names trimmed, a value from its first non-blank character, names and
// groups matched ignoring case, the last value of a name wins, names keep
// their first spelling and place), and the list is read straight from the
// bytes, in time and memory proportional to its size. Answers false, with
// `list` untouched, for any other text: the full INI reader takes it.
bool ReadPlainProductList(const std::string& bytes, DeviceList& list);
