#include "CliOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

const char* const kOperations[] = {"blank", "erase", "program", "verify"};

const char* const kOtherCommands[] = {"list",       "identify", "read",  "read-byte",
                                      "write-byte", "protect",  "clear", "download",
                                      "firmware",   "log",      "report"};

bool IsCommand(const std::string& word)
{
    return IsDeviceOperation(word) ||
           std::find(std::begin(kOtherCommands), std::end(kOtherCommands), word) !=
               std::end(kOtherCommands);
}

// The commands that work on a job's device.
bool NeedsJob(const std::string& command)
{
    return IsDeviceOperation(command) || command == "read" || command == "read-byte" ||
           command == "write-byte" || command == "protect" || command == "clear" ||
           command == "download";
}

// Splits "--name=value" into its two parts; the value stays empty otherwise.
void SplitOption(const std::string& argument, std::string& name, std::optional<std::string>& value)
{
    const size_t equals = argument.find('=');
    if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
        name = argument.substr(0, equals);
        value = argument.substr(equals + 1);
    } else {
        name = argument;
        value.reset();
    }
}

std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const size_t end = comma == std::string::npos ? text.size() : comma;
        if (end > start)
            items.push_back(text.substr(start, end - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return items;
}

class Parser {
public:
    explicit Parser(const std::vector<std::string>& arguments) : m_arguments(arguments) {}

    CliOptions Parse()
    {
        while (m_next < m_arguments.size() && m_options.error.empty())
            Take(m_arguments[m_next++]);
        if (m_options.error.empty() && !m_options.help)
            Check();
        return m_options;
    }

private:
    // The option's value: after '=' or the next argument.
    bool Value(const std::string& name, const std::optional<std::string>& inlineValue,
               std::string& value)
    {
        if (inlineValue) {
            value = *inlineValue;
            return true;
        }
        if (m_next >= m_arguments.size()) {
            m_options.error = name + " needs a value";
            return false;
        }
        value = m_arguments[m_next++];
        return true;
    }

    void Take(const std::string& argument)
    {
        std::string name;
        std::optional<std::string> inlineValue;
        SplitOption(argument, name, inlineValue);
        std::string value;
        if (name == "--help" || name == "-h") {
            m_options.help = true;
        } else if (name == "--json") {
            m_options.json = true;
        } else if (name == "--yes" || name == "-y") {
            m_options.yes = true;
        } else if (name == "--virtual") {
            m_options.useVirtualBox = true;
        } else if (name == "--virtual-state") {
            if (Value(name, inlineValue, m_options.virtualStatePath))
                m_options.useVirtualBox = true;
        } else if (name == "--virtual-delay") {
            if (Value(name, inlineValue, value))
                ReadDelay(value);
        } else if (name == "--job") {
            Value(name, inlineValue, m_options.jobPath);
        } else if (name == "--device") {
            Value(name, inlineValue, m_options.deviceName);
        } else if (name == "--flash") {
            Value(name, inlineValue, m_options.flashPath);
        } else if (name == "--eeprom") {
            Value(name, inlineValue, m_options.eepromPath);
        } else if (name == "--area") {
            if (Value(name, inlineValue, m_options.area))
                CheckArea();
        } else if (name == "--format") {
            Value(name, inlineValue, m_options.format); // checked with the command
        } else if (name == "--log-db") {
            Value(name, inlineValue, m_options.logDbPath);
        } else if (name == "--station") {
            Value(name, inlineValue, m_options.station);
        } else if (name == "--no-log") {
            m_options.noLog = true;
        } else if (name == "--since") {
            Value(name, inlineValue, m_options.logSince);
        } else if (name == "--box") {
            Value(name, inlineValue, m_options.logBox);
        } else if (name == "--serial") {
            if (Value(name, inlineValue, value))
                ReadSerial(value);
        } else if (name == "--address") {
            Value(name, inlineValue, m_options.address);
        } else if (name == "--value") {
            Value(name, inlineValue, m_options.value);
        } else if (name == "--file") {
            Value(name, inlineValue, m_options.firmwarePath);
        } else if (name == "--memory") {
            if (Value(name, inlineValue, value))
                ReadMemories(value);
        } else if (name == "--sectors") {
            if (Value(name, inlineValue, value)) {
                m_options.sectors = SplitList(value);
                if (m_options.sectors.empty())
                    m_options.error = "--sectors needs sector names, such as NVR0,NVR1";
            }
        } else if (name == "--options") {
            if (Value(name, inlineValue, value))
                ReadOptionSetting(value);
            // Further NAME=VALUE words belong to the same option.
            while (m_options.error.empty() && m_next < m_arguments.size() &&
                   m_arguments[m_next].rfind("-", 0) != 0 &&
                   m_arguments[m_next].find('=') != std::string::npos)
                ReadOptionSetting(m_arguments[m_next++]);
        } else if (!argument.empty() && argument[0] == '-') {
            m_options.error = "unknown option " + argument;
        } else {
            TakeWord(argument);
        }
    }

    void TakeWord(const std::string& word)
    {
        if (m_options.command.empty()) {
            if (!IsCommand(word)) {
                m_options.error = "unknown command \"" + word + "\"";
                return;
            }
            m_options.command = word;
            if (IsDeviceOperation(word))
                m_options.operations.push_back(word);
            return;
        }
        // Further operations run after the first, in the order given.
        if (IsDeviceOperation(m_options.command) && IsDeviceOperation(word)) {
            m_options.operations.push_back(word);
            return;
        }
        if (m_options.command == "read" && m_options.outputPath.empty()) {
            m_options.outputPath = word;
            return;
        }
        m_options.error = "unexpected argument \"" + word + "\"";
    }

    void CheckArea()
    {
        const std::string& area = m_options.area;
        const bool nvr = area.rfind("nvr:", 0) == 0 && area.size() > 4;
        if (area != "flash" && area != "eeprom" && area != "options" && !nvr)
            m_options.error =
                "--area takes flash, eeprom, nvr:NAME or options, not \"" + area + "\"";
    }

    void ReadDelay(const std::string& value)
    {
        char* end = nullptr;
        const long delay = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || delay < 0 || delay > 1000)
            m_options.error = "--virtual-delay takes milliseconds from 0 to 1000";
        else
            m_options.virtualReportDelayMs = static_cast<int>(delay);
    }

    void ReadSerial(const std::string& value)
    {
        char* end = nullptr;
        errno = 0;
        const unsigned long long number = std::strtoull(value.c_str(), &end, 10);
        if (value.empty() || value[0] == '-' || *end != '\0' || errno == ERANGE)
            m_options.error = "--serial takes a decimal serial number, not \"" + value + "\"";
        else
            m_options.logSerial = number;
    }

    // The same option reads hex or bin for read and a listing form for log.
    bool CheckFormat()
    {
        const std::string& format = m_options.format;
        if (format.empty())
            return true;
        if (m_options.command == "log" || m_options.command == "report") {
            if (format != "table" && format != "csv" && format != "json")
                m_options.error = "--format takes table, csv or json, not \"" + format + "\"";
        } else if (format != "hex" && format != "bin") {
            m_options.error = "--format takes hex or bin, not \"" + format + "\"";
        }
        return m_options.error.empty();
    }

    void ReadMemories(const std::string& value)
    {
        for (const std::string& memory : SplitList(value)) {
            if (memory != "flash" && memory != "eeprom" && memory != "options") {
                m_options.error =
                    "--memory takes flash, eeprom and options, not \"" + memory + "\"";
                return;
            }
            m_options.memories.push_back(memory);
        }
        if (m_options.memories.empty())
            m_options.error = "--memory needs flash, eeprom or options";
    }

    void ReadOptionSetting(const std::string& setting)
    {
        const size_t equals = setting.find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == setting.size()) {
            m_options.error = "--options takes NAME=VALUE, not \"" + setting + "\"";
            return;
        }
        m_options.optionSettings.push_back(setting);
    }

    void Check()
    {
        CliOptions& options = m_options;
        if (options.command.empty()) {
            options.error = "no command given";
            return;
        }
        if (!CheckFormat())
            return;
        if (NeedsJob(options.command) && options.jobPath.empty() && options.deviceName.empty())
            options.error = options.command + " needs --job FILE or --device NAME";
        else if (options.command == "read" && options.outputPath.empty())
            options.error = "read needs the file to write";
        else if ((options.command == "read-byte" || options.command == "write-byte") &&
                 options.address.empty())
            options.error = options.command + " needs --address ADDRESS";
        else if (options.command == "write-byte" && options.value.empty())
            options.error = "write-byte needs --value VALUE";
        else if (options.command == "firmware" && options.firmwarePath.empty())
            options.error = "firmware needs --file FILE";
        else if (!options.sectors.empty() &&
                 std::find(options.operations.begin(), options.operations.end(), "erase") ==
                     options.operations.end())
            options.error = "--sectors goes with erase";
    }

    const std::vector<std::string>& m_arguments;
    size_t m_next = 0;
    CliOptions m_options;
};

} // namespace

bool IsDeviceOperation(const std::string& name)
{
    return std::find(std::begin(kOperations), std::end(kOperations), name) != std::end(kOperations);
}

CliOptions ParseCliOptions(const std::vector<std::string>& arguments)
{
    return Parser(arguments).Parse();
}

std::string CliHelpText()
{
    return R"(Usage: velkprog-cli [GLOBAL OPTIONS] COMMAND [OPTIONS]

Runs the programmer's operations from a script, as the window runs them.

Commands:
  list                 the programmers found on USB, and whether each can be opened
  identify             connect, and show the target's identifier, its device name and
                       the programmer's version
  read FILE            read a memory of the target into FILE (Intel HEX by the
                       extension .hex, binary otherwise, or as --format says)
  read-byte            read the Flash byte at --address and print it
  write-byte           write --value into the Flash byte at --address
  protect              protect the chip against reading (asks: answer with --yes)
  clear                clear the target
  download             download the whole job into the programmer, which then
                       programs targets by itself
  firmware             replace the programmer's firmware with --file FILE (Intel HEX
                       or binary), named MODEL-VERSION.hex for the box's model
                       (2.0.0.1-1.0.0.4.hex); another model's image is refused;
                       once it has begun, Ctrl-C lets it finish
  blank                blank check of the selected memories
  erase                erase the selected memories
  program              program the selected memories
  verify               compare the selected memories with the job's data
  log                  show the traceability log: every operation recorded, then
                       the serial numbers handed out (--since, --box, --serial
                       choose; --format table, csv or json)
  report               yield per station, box, device and job from the log:
                       boards, passed, failed, first-pass yield (--since;
                       --format table, csv or json). A board is a serial
                       number; without one, a run of blank, erase, program,
                       verify, protect on one box. A board passed when its
                       last operation succeeded, first time when none failed
  Several of blank, erase, program and verify run one after the other:
  velkprog-cli --device QZ8N16 --flash image.hex erase program verify

Global options:
  --json               print one result object per operation on standard output
  --yes, -y            answer OK to the questions an operation asks (else Cancel)
  --virtual            use the virtual programmer box instead of USB; its chip is
                       the --device named (QZ8N16 when none is)
  --virtual-state FILE keep the virtual chip in FILE between runs (implies --virtual)
  --virtual-delay MS   the virtual box's time per report (default 1, USB full speed)
  --log-db PATH        the traceability log every operation is recorded in: a
                       file, or a PostgreSQL server a line shares
                       (postgresql://USER@HOST/DB); default: app.prog's
                       [Log] Database, else $XDG_DATA_HOME/velkprog/trace.db
                       or ~/.local/share/velkprog/trace.db
  --station NAME       the station name the records carry (default: the host name)
  --no-log             record nothing
  --help, -h           this text

Job options:
  --job FILE.pcf       a saved job (also looked for in the installation's app/config/)
  --device NAME        the target device, from the installation's catalogue
  --flash FILE         the Flash image (Intel HEX, or binary by any other extension)
  --eeprom FILE        the EEPROM image
  --options NAME=VALUE...
                       option bytes: VALUE is a choice label, a decimal choice index,
                       or a byte in hexadecimal (0x..) for a free-value option
  --memory LIST        the memories to work on: flash,eeprom,options (default: the
                       job's selection, or the memories given data, or flash)
  --sectors LIST       erase: the EEPROM's NVR sectors to erase, such as NVR0,NVR1,
                       in place of the whole EEPROM (the EEPROM joins the selection)
  --area AREA          what read reads: flash (default), eeprom, nvr:NAME (an NVR
                       area of the device, such as nvr:NVR0) or options
  --format FORMAT      the read file's format: hex or bin; log, report: table, csv or
                       json
  --address ADDRESS    read-byte, write-byte: the Flash address, hexadecimal
  --value VALUE        write-byte: the byte, hexadecimal (decimal when not hexadecimal)
  --file FILE          firmware: the firmware image
  --since TIME         log, report: records from TIME on (UTC: 2026-12-18, 2026-12-18T05:30)
  --box SERIAL         log: the records of one programmer box
  --serial NUMBER      log: the records of the chip given this serial number

Exit codes:
  0    success
  1    the operation failed (a verify difference, a refusal, a failed exchange),
       or its record could not be written to the traceability log
  2    a usage error, or a file or device name that cannot be used, or a
       traceability log that cannot be opened (nothing is touched then)
  3    no programmer found, or no permission to open it (install the udev rule
       70-velkprog.rules from the installation's udev/ folder)
  130  stopped by Ctrl-C: the current block ends and program mode is left (a
       firmware transfer that has begun is finished first); a second Ctrl-C
       within a second ends at once
)";
}
