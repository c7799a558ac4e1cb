#pragma once

#include "rows/ShapeData.h"

#include <cstdint>
#include <string>
#include <vector>

// Builders that keep image cases readable: records and lines are written
// from their values, checksums computed here.

// One Intel HEX record, ":LLAAAATT...CC", without a line end.
std::string HexRecord(int type, unsigned offset, const std::vector<uint8_t>& data);
std::string DataRecord(unsigned offset, const std::vector<uint8_t>& data);
std::string EndRecord();

// One Motorola S-record, "STCCAAAA...DD...SS", without a line end: the type
// digit, the address in `addressBytes` bytes, the data, the checksum.
std::string SRecord(char type, uint32_t address, size_t addressBytes,
                    const std::vector<uint8_t>& data = {});
// Data records with 16-, 24- and 32-bit addresses.
std::string S1(uint32_t address, const std::vector<uint8_t>& data);
std::string S2(uint32_t address, const std::vector<uint8_t>& data);
std::string S3(uint32_t address, const std::vector<uint8_t>& data);

// `count` bytes counting up from `first`.
std::vector<uint8_t> Counting(size_t count, uint8_t first = 0);

// A data line as the image readers make it; `bytes` as hexadecimal digits,
// "01AB" for two bytes.
ShapeData Line(const std::string& address, const std::string& bytes);
ShapeData Line(const std::string& address, const std::vector<uint8_t>& bytes);
