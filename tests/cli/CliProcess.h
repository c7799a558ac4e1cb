#pragma once

#include "ShellCommand.h"

#include <json/json.h>

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// The built velkprog-cli as a child process, its standard output and error
// each caught in a file.
class CliProcess {
public:
    // `folder` holds the files the output goes to; `program` is the built
    // velkprog-cli unless another copy is named.
    explicit CliProcess(std::string folder, std::string program = std::string());

    // Starts the program with the arguments; false if it could not start.
    bool Start(const std::vector<std::string>& arguments);
    // Waits for the end; the exit code, or 128 + the signal that ended it.
    int Wait();
    // Starts, waits and returns the exit code.
    int Run(const std::vector<std::string>& arguments);
    void Signal(int signal) const;

    std::string Output() const;
    std::string Errors() const;

private:
    std::string m_folder;
    std::string m_program;
    pid_t m_pid = -1;
};

// Bytes that look random but repeat for a seed: image contents a test can
// compare with what the chip holds.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed);

// The JSON objects of the command line's --json output, one per line; a line
// that is not JSON fails the test.
std::vector<Json::Value> JsonLines(const std::string& text);
