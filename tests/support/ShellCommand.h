#pragma once

#include <string>

// Runs a shell command (tests call reference tools such as objcopy); its exit
// code, or -1 when it did not exit normally.
int RunShell(const std::string& command);

// Runs a shell command and returns what it wrote on standard output; its exit
// code, or -1 when it did not exit normally, in `status`.
std::string ShellOutput(const std::string& command, int& status);
