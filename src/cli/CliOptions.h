#pragma once

#include "SerialNumberPlan.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The exit codes of the command line, as its help text and manual give them.
namespace CliExit {
constexpr int kSuccess = 0;
constexpr int kFailed = 1;        // the operation ran and failed (a verify difference, a refusal)
constexpr int kUsage = 2;         // a usage error or a file that cannot be used
constexpr int kNoBox = 3;         // no programmer, or one this user may not open
constexpr int kInterrupted = 130; // stopped by Ctrl-C
} // namespace CliExit

// What the command line was asked to do. Global options come before the
// command; the command's own options and arguments after it.
struct CliOptions {
    // `box` for a run on every box at once.
    static constexpr const char* kEveryBox = "all";

    // The arguments as given, for the workers of a run on every box.
    std::vector<std::string> arguments;

    // Global options.
    bool help = false;
    bool json = false;
    bool yes = false;
    bool useVirtualBox = false;
    std::string virtualStatePath;
    int virtualReportDelayMs = 1; // a USB full-speed interrupt endpoint's pace
    int virtualBoxCount = 1;
    // The box to work with, by its USB serial number; kEveryBox: each box
    // found, at once; empty: the first box found.
    std::string box;
    // The traceability log: its database (empty: the user's data folder), the
    // station name its records carry (empty: the host name), or none at all.
    std::string logDbPath;
    std::string station;
    bool noLog = false;

    // The command: "list", "identify", "read", "read-byte", "write-byte",
    // "protect", "clear", "auto", or one or more of "blank", "erase",
    // "program", "verify" run in that order. auto: the operations each board
    // gets (empty: the job's own).
    std::string command;
    std::vector<std::string> operations;
    // auto: the boards to do on each box before it ends; 0: no end but Ctrl-C.
    unsigned boardCount = 0;

    // The job: a saved configuration, or a device with image files.
    std::string jobPath;
    std::string deviceName;
    std::string flashPath;
    std::string eepromPath;
    std::vector<std::string> optionSettings; // NAME=VALUE
    // Memory selection: any of "flash", "eeprom", "options".
    std::vector<std::string> memories;
    // erase: the NVR sectors of the EEPROM to erase, by name ("NVR1"), in
    // place of the whole EEPROM.
    std::vector<std::string> sectors;

    // read: the memory ("flash", "eeprom", "nvr:NAME" or "options"), the
    // file and its format ("hex", "bin" or "srec"; empty: by the file's extension).
    std::string area = "flash";
    std::string outputPath;
    std::string format;
    // read-byte and write-byte: the address and the value, as typed.
    std::string address;
    std::string value;
    // program: a serial number for each chip, from the log's sequence.
    SerialNumberPlan serial;

    // firmware: the image to send to the programmer.
    std::string firmwarePath;
    // log and report: which records to show (a time as typed, a box, a serial number);
    // its --format is "table" (default), "csv" or "json".
    std::string logSince;
    std::string logBox;
    std::optional<uint64_t> logSerial;

    // What a parse found wrong; empty when the command line is usable.
    std::string error;
};

// Reads the arguments after the program name.
CliOptions ParseCliOptions(const std::vector<std::string>& arguments);

// The help text, exit codes included.
std::string CliHelpText();

// Whether `name` is one of the block-wise device operations.
bool IsDeviceOperation(const std::string& name);
