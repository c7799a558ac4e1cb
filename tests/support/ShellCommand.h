#pragma once

#include <string>

// Runs a shell command (tests call reference tools such as objcopy); its exit
// code, or -1 when it did not exit normally.
int RunShell(const std::string& command);
