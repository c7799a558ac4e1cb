#pragma once

#include "jobs/ProgramConfigRecord.h"

#include <initializer_list>
#include <string>

// Small builders for configuration records, so a test states its data lines
// in one line each.
ShapeData DataLine(const std::string& address, std::initializer_list<ByteText> bytes);
ShapeData OptionLine(const std::string& name, const char* value, bool literal, int32_t choice = 0);

// The record tests/data/config/job.pcf holds.
ProgramConfigRecord JobRecord();

// Lets gtest print records in failure messages.
void PrintTo(const ProgramConfigRecord& record, std::ostream* out);
