#pragma once

#include <string>

// The SHA-256 of a file's bytes as 64 lower-case hexadecimal digits; false
// with a reason when the file cannot be read.
bool ImageDigest(const std::string& path, std::string& digest, std::string& error);
