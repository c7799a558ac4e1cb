/*
 * Turns the command line into a filled CliOptions, or into a message in its error field, and
 * supplies the help text. ParseCliOptions runs a Parser once over the arguments from left to
 * right, so options and words may be mixed in any order. A value that can be judged by itself is
 * checked as it is read; rules that tie options to the command or to one another wait for Check,
 * after the last argument. The error field steers the flow: once it is set, parsing stops and the
 * remaining checks are skipped, so the caller gets the first problem found.
 */
#include "CliOptions.h"

#include "HexText.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

// Each virtual box of a run on every box is a process of its own.
constexpr int kMostVirtualBoxes = 64;

// Words that may be chained in one run. TakeWord collects them in the operations list, and
// CheckSerial and Check look there for "program" and "erase" by the same spelling, so a renamed
// entry has to be changed in those places too.
const char* const kOperations[] = {"blank", "erase", "program", "verify"};

// Commands that stand alone, except that auto accepts operations after it and read accepts a file
// name. A word in neither table is refused as unknown, so a new command has to be entered here
// before anything can run it.
const char* const kOtherCommands[] = {"list",       "identify", "read",   "read-byte",
                                      "write-byte", "protect",  "clear",  "download",
                                      "firmware",   "log",      "report", "auto"};

// Asked for the first plain word of the command line; the match is exact and case-sensitive.
bool IsCommand(const std::string& word)
{
    // The searched value is a std::string, so std::find compares the text of the table entries and
    // not their pointers.
    return IsDeviceOperation(word) ||
           std::find(std::begin(kOtherCommands), std::end(kOtherCommands), word) !=
               std::end(kOtherCommands);
}

// The commands that work on a job's device.
bool NeedsJob(const std::string& command)
{
    // Commands left out, such as list, identify, firmware, log and report, pass Check without
    // --job or --device. A new command that works on a device's memories belongs here, or it would
    // be accepted with no device named.
    return IsDeviceOperation(command) || command == "read" || command == "read-byte" ||
           command == "write-byte" || command == "protect" || command == "clear" ||
           command == "download" || command == "auto";
}

// Splits "--name=value" into its two parts; the value stays empty otherwise.
void SplitOption(const std::string& argument, std::string& name, std::optional<std::string>& value)
{
    // The first '=' divides the argument, so a value may contain further ones: "--options=A=1"
    // gives the name "--options" and the value "A=1".
    const size_t equals = argument.find('=');
    // A leading "--" is required, so a plain word such as "A=1" or a path with '=' in it stays
    // whole and reaches Take unsplit.
    if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
        name = argument.substr(0, equals);
        // "--flash=" yields a present but empty value, which is different from no value: Value
        // then returns the empty text and does not reach for the next argument.
        value = argument.substr(equals + 1);
    } else {
        name = argument;
        // The reset tells Value that nothing was attached, so that it looks at the next argument.
        value.reset();
    }
}

// Splits at commas and drops empty items, with no trimming of spaces. "NVR0,,NVR1" gives NVR0 and
// NVR1, while "" and "," give an empty list, which the callers use to detect that nothing was
// named.
std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    size_t start = 0;
    // The bound includes text.size() because a trailing comma puts start exactly there: for "a,"
    // the second pass begins at 2, finds no comma, adds nothing and ends.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const size_t end = comma == std::string::npos ? text.size() : comma;
        // Two neighbouring commas make end equal to start. In "NVR0,,NVR1" the second pass has
        // both at 5 and adds nothing; the third takes positions 6 to 10.
        if (end > start)
            items.push_back(text.substr(start, end - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return items;
}

// Holds the position in the arguments and the options gathered so far. An object serves for one
// Parse call, since neither the position nor the options are reset.
class Parser {
public:
    // Keeps a reference and not a copy, so the argument vector has to outlive the parser;
    // ParseCliOptions ensures that by using a temporary within one expression.
    explicit Parser(const std::vector<std::string>& arguments) : m_arguments(arguments) {}

    // Works in two phases, because a rule such as "--count goes with auto" can't be judged while
    // the command may still follow its options.
    CliOptions Parse()
    {
        // The untouched argument list travels along with the parsed result.
        m_options.arguments = m_arguments;
        // The position moves on before Take runs, so Take and Value find the argument after the
        // current one at m_next. Options that use up more arguments advance it further, and the
        // loop resumes behind them.
        while (m_next < m_arguments.size() && m_options.error.empty())
            Take(m_arguments[m_next++]);
        // A request for help needs no command, so the cross-checks are skipped; otherwise "--help"
        // alone would end in "no command given". Arguments after --help are still read and may set
        // an error, which is why main looks at help first.
        if (m_options.error.empty() && !m_options.help)
            Check();
        return m_options;
    }

private:
    // The option's value: after '=' or the next argument.
    bool Value(const std::string& name, const std::optional<std::string>& inlineValue,
               std::string& value)
    {
        // An attached value wins, even an empty one, and leaves m_next alone.
        if (inlineValue) {
            value = *inlineValue;
            return true;
        }
        // Reached when the option is the last argument. The message goes into the error field, so
        // callers that merely store a text can ignore the result: the loop in Parse stops anyway.
        if (m_next >= m_arguments.size()) {
            m_options.error = name + " needs a value";
            return false;
        }
        // The next argument is taken as it stands, even when it starts with '-'. Stepping past it
        // keeps Parse from reading it again as a word or an option.
        value = m_arguments[m_next++];
        return true;
    }

    // Handles one argument along with the values that belong to it. Options that store a plain
    // text overwrite an earlier value, so the last one given counts; --memory and --options add to
    // what is already there.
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
            // Naming a state file selects the virtual box by itself, but not when the value is
            // missing.
            if (Value(name, inlineValue, m_options.virtualStatePath))
                m_options.useVirtualBox = true;
        } else if (name == "--virtual-delay") {
            if (Value(name, inlineValue, value))
                ReadDelay(value);
        } else if (name == "--virtual-boxes") {
            if (Value(name, inlineValue, value))
                ReadBoxCount(value);
        } else if (name == "--box") {
            // An empty serial, such as an unset shell variable leaves behind, is refused here and
            // can't be mistaken for a box name. The word "all" passes through as text and is
            // recognised later by comparison with kEveryBox.
            if (Value(name, inlineValue, m_options.box) && m_options.box.empty())
                m_options.error = "--box needs a serial number or all";
        } else if (name == "--job") {
            // The path is stored without looking at the file, and the result of Value is not
            // needed because a missing value has already set the error.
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
        } else if (name == "--serial") {
            if (Value(name, inlineValue, value))
                ReadSerial(value);
        } else if (name == "--address") {
            Value(name, inlineValue, m_options.address);
        } else if (name == "--value") {
            Value(name, inlineValue, m_options.value);
        } else if (name == "--count") {
            if (Value(name, inlineValue, value))
                ReadBoardCount(value);
        } else if (name == "--file") {
            // The whole "--serial-" family is passed on by its prefix. The hyphen at the end keeps
            // it apart from --serial, which selects log records. A misspelt member first needs a
            // value and is then reported as unknown by ReadSerialOption.
            Value(name, inlineValue, m_options.firmwarePath);
        } else if (name.rfind("--serial-", 0) == 0) {
            if (Value(name, inlineValue, value))
                ReadSerialOption(name, value);
        } else if (name == "--memory") {
            if (Value(name, inlineValue, value))
                ReadMemories(value);
        } else if (name == "--sectors") {
            if (Value(name, inlineValue, value)) {
                // Assigned and not appended, so a second --sectors replaces the first. The names
                // are not compared with a device's sectors here.
                m_options.sectors = SplitList(value);
                if (m_options.sectors.empty())
                    m_options.error = "--sectors needs sector names, such as NVR0,NVR1";
            }
        } else if (name == "--options") {
            // The first setting comes through Value, so it may be attached with '='. In "--options
            // A=1 B=2 program" this reads A=1, the loop below takes B=2, and "program" is left for
            // Parse because it has no '='.
            if (Value(name, inlineValue, value))
                ReadOptionSetting(value);
            // Further NAME=VALUE words belong to the same option.
            while (m_options.error.empty() && m_next < m_arguments.size() &&
                   m_arguments[m_next].rfind("-", 0) != 0 &&
                   m_arguments[m_next].find('=') != std::string::npos)
                ReadOptionSetting(m_arguments[m_next++]);
        } else if (!argument.empty() && argument[0] == '-') {
            // Reports the whole argument, including anything after '='. A lone "-" ends up here
            // too, so it can't stand for standard output as read's file.
            m_options.error = "unknown option " + argument;
        } else {
            TakeWord(argument);
        }
    }

    // Gives a plain word its meaning by what came before: first the command, then a chained
    // operation or the file for read, and otherwise an error.
    void TakeWord(const std::string& word)
    {
        if (m_options.command.empty()) {
            if (!IsCommand(word)) {
                m_options.error = "unknown command \"" + word + "\"";
                return;
            }
            m_options.command = word;
            // A device operation is both the command and the first entry of the list: "erase
            // program verify" leaves the command at "erase" and the list at erase, program,
            // verify. For auto the list starts empty, which CheckSerial takes to mean the job's
            // own operations.
            if (IsDeviceOperation(word))
                m_options.operations.push_back(word);
            return;
        }
        // Further operations run after the first, in the order given; auto's
        // are each board's.
        if ((IsDeviceOperation(m_options.command) || m_options.command == "auto") &&
            IsDeviceOperation(word)) {
            // Repeated words are kept, so "verify verify" puts two entries in the list.
            m_options.operations.push_back(word);
            return;
        }
        // The empty path doubles as the mark that no file has been named; a second file name falls
        // through to the error below.
        if (m_options.command == "read" && m_options.outputPath.empty()) {
            m_options.outputPath = word;
            return;
        }
        m_options.error = "unexpected argument \"" + word + "\"";
    }

    // Runs as soon as --area is read, since the permitted forms don't depend on the command.
    void CheckArea()
    {
        const std::string& area = m_options.area;
        // The prefix is four characters long, so "nvr:" without a name is refused and "nvr:NVR0"
        // accepted. Whether the device has such an area is not looked up here.
        const bool nvr = area.rfind("nvr:", 0) == 0 && area.size() > 4;
        if (area != "flash" && area != "eeprom" && area != "options" && !nvr)
            m_options.error =
                "--area takes flash, eeprom, nvr:NAME or options, not \"" + area + "\"";
    }

    // Accepts a whole number from 0 to 1000 and stores it only when it passes.
    void ReadDelay(const std::string& value)
    {
        char* end = nullptr;
        const long delay = std::strtol(value.c_str(), &end, 10);
        // The empty text needs its own test, because strtol would return 0 with end at the
        // terminator, which looks like a valid 0. "5ms" fails as end stops at 'm', and an
        // overflowing number fails because strtol then returns the largest or smallest long,
        // outside the range.
        if (value.empty() || *end != '\0' || delay < 0 || delay > 1000)
            m_options.error = "--virtual-delay takes milliseconds from 0 to 1000";
        else
            m_options.virtualReportDelayMs = static_cast<int>(delay);
    }

    // A number in decimal, or hexadecimal after "0x".
    static bool ReadNumber(const std::string& text, uint64_t& number)
    {
        // The prefix is cut off before the digits are checked, so "0x" alone leaves nothing and is
        // refused, as is a second prefix in "0x0x1", which strtoull in base 16 would otherwise
        // accept.
        const bool hex = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0;
        const std::string digits = hex ? text.substr(2) : text;
        // Twenty digits are enough for the largest 64-bit number, 18446744073709551615. Checking
        // the characters first also rules out the signs, spaces and trailing text that strtoull
        // tolerates or stops at.
        if (digits.empty() || digits.size() > 20 ||
            digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") !=
                std::string::npos)
            return false;
        // strtoull reports overflow through errno and never clears it, so it must be zeroed first.
        // 99999999999999999999 passes the length test with its 20 digits and is caught here as out
        // of range.
        errno = 0;
        number = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
        return errno == 0;
    }

    // Reads one member of the family into the serial plan. Some branches store a value even after
    // setting the error; Parse stops at that point and the plan goes no further. How the members
    // fit together is left to CheckSerial.
    void ReadSerialOption(const std::string& name, const std::string& value)
    {
        SerialNumberPlan& serial = m_options.serial;
        uint64_t number = 0;
        if (name == "--serial-address") {
            uint32_t address = 0;
            if (!ParseHexText(value, address))
                m_options.error =
                    "--serial-address takes a hexadecimal address, not \"" + value + "\"";
            // The address is what asks for serial numbers: no other option sets wanted.
            serial.address = address;
            serial.wanted = true;
        } else if (name == "--serial-start") {
            if (!ReadNumber(value, number))
                m_options.error = "--serial-start takes a number, not \"" + value + "\"";
            serial.start = number;
            // Recorded apart from the number, because 0 is a valid start and could not be told
            // from an option that was not given.
            m_serialStartGiven = true;
        } else if (name == "--serial-step") {
            // A step of 0 would give the same number again and again, so it is refused along with
            // text that is no number.
            if (!ReadNumber(value, number) || number == 0)
                m_options.error = "--serial-step takes a number from 1 up, not \"" + value + "\"";
            serial.step = number;
        } else if (name == "--serial-length") {
            if (value != "4" && value != "8")
                m_options.error = "--serial-length takes 4 or 8, not \"" + value + "\"";
            serial.length = value == "8" ? 8 : 4;
        } else if (name == "--serial-format") {
            const std::optional<SerialFormat> format = ParseSerialFormat(value);
            if (!format)
                m_options.error =
                    "--serial-format takes le, be, ascii-dec or ascii-hex, not \"" + value + "\"";
            // The fallback merely gives the field a value when the name was not recognised; the
            // error is already set by then.
            serial.format = format.value_or(SerialFormat::LittleEndian);
        } else {
            m_options.error = "unknown option " + name;
        }
    }

    // The serial number options make sense together, with program, and with
    // a first number that fits.
    void CheckSerial()
    {
        // Called last by Check, when no other rule has failed.
        CliOptions& options = m_options;
        const SerialNumberPlan& serial = options.serial;
        // auto without operations runs the job's own: it is checked with the job.
        const bool jobDecides = options.command == "auto" && options.operations.empty();
        // With auto and no named operations the job is not yet known, so the presence of program
        // can't be decided here. "auto erase --serial-address 100 --serial-start 1" is refused,
        // because its named list lacks program.
        const bool programs =
            jobDecides || std::find(options.operations.begin(), options.operations.end(),
                                    "program") != options.operations.end();
        // The order matters for the last test: it uses the start number, so both address and start
        // are established before it. For example, 10000 takes five digits and can't be written as
        // ascii-dec in 4 bytes. The numbers that follow the first are not tested here.
        if (!serial.wanted && m_serialStartGiven)
            options.error = "--serial-start needs --serial-address";
        else if (serial.wanted && !m_serialStartGiven)
            options.error = "--serial-address needs --serial-start";
        else if (serial.wanted && !programs)
            options.error = "--serial-address goes with program";
        else if (serial.wanted && !SerialNumberBytes(serial.start, serial.length, serial.format))
            options.error = "the serial number " + std::to_string(serial.start) +
                            " does not fit in " + std::to_string(serial.length) + " bytes as " +
                            SerialFormatName(serial.format);
    }

    // Gives the spelling that --serial-format takes, so the message shows the word the user would
    // type. Both have to change together when a format is added.
    static const char* SerialFormatName(SerialFormat format)
    {
        switch (format) {
        case SerialFormat::LittleEndian:
            return "le";
        case SerialFormat::BigEndian:
            return "be";
        case SerialFormat::AsciiDecimal:
            return "ascii-dec";
        case SerialFormat::AsciiHex:
            return "ascii-hex";
        }
        // Reached only by a value outside the enumeration. The switch has no default, which lets a
        // compiler that checks enumerations point out a format added without a name.
        return "";
    }

    // Takes 1 to 1000000. Refusing 0 leaves that value free to mean that no count was given, which
    // Check relies on.
    void ReadBoardCount(const std::string& value)
    {
        char* end = nullptr;
        errno = 0;
        const unsigned long count = std::strtoul(value.c_str(), &end, 10);
        // The minus sign is tested separately because strtoul accepts it and wraps the result:
        // "-1" would become the largest unsigned long.
        if (value.empty() || value[0] == '-' || *end != '\0' || errno == ERANGE || count == 0 ||
            count > 1000000)
            m_options.error =
                "--count takes a number of boards from 1 to 1000000, not \"" + value + "\"";
        else
            m_options.boardCount = static_cast<unsigned>(count);
    }

    void ReadBoxCount(const std::string& value)
    {
        char* end = nullptr;
        const long count = std::strtol(value.c_str(), &end, 10);
        // No errno test is needed, since an overflowing number comes back from strtol as an
        // extreme long and fails the range.
        if (value.empty() || *end != '\0' || count < 1 || count > kMostVirtualBoxes) {
            m_options.error =
                "--virtual-boxes takes a number from 1 to " + std::to_string(kMostVirtualBoxes);
            return;
        }
        m_options.virtualBoxCount = static_cast<int>(count);
        // Asking for a number of virtual boxes implies --virtual, but not when the number was
        // refused.
        m_options.useVirtualBox = true;
    }

    // Reads the number that selects log records. Unlike --serial-start it is decimal only: "0x10"
    // stops at the 'x' and is refused.
    void ReadSerial(const std::string& value)
    {
        char* end = nullptr;
        errno = 0;
        const unsigned long long number = std::strtoull(value.c_str(), &end, 10);
        // The full unsigned 64-bit range is open, so no upper bound can reveal an overflow; errno
        // has to. The sign test keeps "-1" from turning into 18446744073709551615.
        if (value.empty() || value[0] == '-' || *end != '\0' || errno == ERANGE)
            m_options.error = "--serial takes a decimal serial number, not \"" + value + "\"";
        else
            m_options.logSerial = number;
    }

    // The same option names a file format for read and a listing form for log.
    bool CheckFormat()
    {
        // Judged after parsing because --format may stand before the command, as in "--format csv
        // log".
        const std::string& format = m_options.format;
        if (format.empty())
            return true;
        if (m_options.command == "log" || m_options.command == "report") {
            // An empty format has already passed above, so each command's default stays in force.
            // Commands other than log and report are held to the file formats, even those that
            // write no file.
            if (format != "table" && format != "csv" && format != "json")
                m_options.error = "--format takes table, csv or json, not \"" + format + "\"";
        } else if (format != "hex" && format != "bin" && format != "srec") {
            m_options.error = "--format takes hex, bin or srec, not \"" + format + "\"";
        }
        return m_options.error.empty();
    }

    // Adds to the list, so "--memory flash --memory eeprom" selects the same as "--memory
    // flash,eeprom". Repeated names are kept.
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
        // SplitList drops empty items, so a value such as "," runs no pass of the loop and is
        // noticed by the list still being empty.
        if (m_options.memories.empty())
            m_options.error = "--memory needs flash, eeprom or options";
    }

    void ReadOptionSetting(const std::string& setting)
    {
        const size_t equals = setting.find('=');
        // Both sides must have text: "=1" has its '=' at 0, and "A=" has it at 1 with a length of
        // 2. The value may itself contain '='.
        if (equals == std::string::npos || equals == 0 || equals + 1 == setting.size()) {
            m_options.error = "--options takes NAME=VALUE, not \"" + setting + "\"";
            return;
        }
        // Stored unsplit and in the order given; whether the device knows the name and the value
        // is not tested here.
        m_options.optionSettings.push_back(setting);
    }

    // Applies the rules that need the complete command line. The tests form one chain, so a single
    // message is given even when several rules are broken, and the earlier test wins.
    void Check()
    {
        CliOptions& options = m_options;
        if (options.command.empty()) {
            options.error = "no command given";
            return;
        }
        if (!CheckFormat())
            return;
        // log: --box names the box whose records to show.
        if (options.command == "log")
            options.logBox = options.box;
        // Either of the two is enough, and both may be given. "program" alone stops here, before
        // its other options are looked at.
        if (NeedsJob(options.command) && options.jobPath.empty() && options.deviceName.empty())
            options.error = options.command + " needs --job FILE or --device NAME";
        else if (options.command == "read" && options.outputPath.empty())
            options.error = "read needs the file to write";
        else if ((options.command == "read-byte" || options.command == "write-byte") &&
                 options.address.empty())
            options.error = options.command + " needs --address ADDRESS";
        else if (options.command == "write-byte" && options.value.empty())
            options.error = "write-byte needs --value VALUE";
        else if (options.box == CliOptions::kEveryBox && options.command == "read")
            options.error = "read writes one file: name the box with --box SERIAL";
        else if (options.command == "firmware" && options.firmwarePath.empty())
            options.error = "firmware needs --file FILE";
        else if (options.boardCount > 0 && options.command != "auto")
            options.error = "--count goes with auto";
        else if (!options.sectors.empty() &&
                 std::find(options.operations.begin(), options.operations.end(), "erase") ==
                     options.operations.end())
            options.error = "--sectors goes with erase";
        else
            CheckSerial();
    }

    // Refers to the caller's vector, which stays unchanged during parsing; Take holds references
    // to its elements.
    const std::vector<std::string>& m_arguments;
    // Index of the first argument not yet used up, moved on by Parse, by Value and by the
    // --options loop. It is compared with the size before each access.
    size_t m_next = 0;
    bool m_serialStartGiven = false;
    CliOptions m_options;
};

} // namespace

// Defined outside the unnamed namespace, so other sources can ask the same question; the parser
// uses it to decide which words may be chained.
bool IsDeviceOperation(const std::string& name)
{
    return std::find(std::begin(kOperations), std::end(kOperations), name) != std::end(kOperations);
}

// Expects the arguments without the program name, as main passes them. It reports a bad command
// line through the error field of the result, and the caller has to test help and error before
// using the rest.
CliOptions ParseCliOptions(const std::vector<std::string>& arguments)
{
    return Parser(arguments).Parse();
}

// Returns the text and leaves the printing to the caller. Limits, defaults and option names are
// written out here by hand, so a change in the parser has to be repeated in this text.
std::string CliHelpText()
{
    // In a raw string, line breaks, quotes and backslashes stand as typed. The text starts right
    // after the opening parenthesis, so no blank line comes first, and it must not contain a
    // closing parenthesis directly followed by a double quote, which would end it.
    return R"(Usage: velkprog-cli [GLOBAL OPTIONS] COMMAND [OPTIONS]

Runs the programmer's operations from a script, as the window runs them.

Commands:
  list                 the programmers found on USB: each one's serial number, the
                       target it sees, its device path, and whether it can be opened
  identify             connect, and show the target's identifier, its device name and
                       the programmer's version
  read FILE            read a memory of the target into FILE (Intel HEX by the
                       extension .hex, S-record by .srec, .s19, .s28, .s37 or
                       .mot, binary otherwise, or as --format says)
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
  auto                 automatic mode, a production line's station: the socket is
                       watched and each board placed gets the operations named
                       after auto (erase, blank, program, verify; none: the
                       job's own), once: the next comes after it was taken off.
                       Each board is recorded in the log (with its own serial
                       number with --serial-*) and printed as a line, or with
                       --json an object: box, board, serialNumber, target, ok,
                       message, seconds. Ends after --count boards, on Ctrl-C
                       when the board in progress is done (a second Ctrl-C stops
                       it after the current block: the board fails), or when
                       the box is unplugged; with --box all each box on its own
  Several of blank, erase, program and verify run one after the other:
  velkprog-cli --device QZ8N16 --flash image.hex erase program verify

Global options:
  --json               print one result object per operation on standard output:
                       box (the box's USB serial number), target, operation, ok,
                       message, bytes, seconds (and serialNumber when one is written)
  --box SERIAL         work with the programmer of this USB serial number (see list)
  --box all            run the command on every programmer at once, a worker process
                       each with its own link, so a slow or failing one holds no other;
                       text lines come prefixed with the box's serial number
  --yes, -y            answer OK to the questions an operation asks (else Cancel)
  --virtual            use the virtual programmer box instead of USB; its chip is
                       the --device named (QZ8N16 when none is)
  --virtual-state FILE keep the virtual chip in FILE between runs (implies --virtual);
                       with several virtual boxes FILE is a folder holding SERIAL.state
                       for each box
  --virtual-boxes N    N virtual boxes, serial numbers VB0001, VB0002, ... (implies
                       --virtual)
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
  --flash FILE         the Flash image: Intel HEX (.hex), binary (.bin), S-record
                       (.srec, .s19, .s28, .s37, .mot) or ELF (.elf, .axf, .out)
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
  --format FORMAT      the read file's format: hex, bin or srec; log, report: table,
                       csv or json
  --address ADDRESS    read-byte, write-byte: the Flash address, hexadecimal
  --value VALUE        write-byte: the byte, hexadecimal (decimal when not hexadecimal)
  --file FILE          firmware: the firmware image
  --since TIME         log, report: records from TIME on (UTC: 2026-12-18, 2026-12-18T05:30)
  --box SERIAL         log: the records of one programmer box
  --serial NUMBER      log: the records of the chip given this serial number
  --count N            auto: end after N boards (passed or failed) on each box

Serial numbers (program):
  --serial-address ADDRESS
                       write a serial number into each chip at ADDRESS (hexadecimal), in
                       its Flash or EEPROM; it replaces the image's bytes there before
                       the blocks are built, so verify checks it too
  --serial-start N     the first number (decimal, or hexadecimal after 0x). Numbers come
                       from the traceability log, taken before the box is touched and
                       never handed out twice, even after a crash; a chip that fails
                       keeps its number, recorded as spent with the failure
  --serial-step S      the step from one number to the next (default 1)
  --serial-length L    the bytes a number takes: 4 (default) or 8
  --serial-format F    le (default) or be: binary, least or most significant byte
                       first; ascii-dec or ascii-hex: digits, zero-padded to the length

Exit codes (with --box all: 0 only when every box succeeded, else the code all
the boxes share, else 1):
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
  auto: 0 when --count boards were done and every one passed; 1 when any
       board failed (whatever ended the run); 3 when the box was unplugged
       (or none was found); 130 when Ctrl-C ended it before the count. With
       --box all the gravest of the boxes' codes, in the order 1, 2, 3, 130

For tests only (environment):
  VELKPROG_TEST_UNPLUG=SERIAL:N
                       pull the virtual box SERIAL out when its N-th report arrives
  VELKPROG_TEST_SOCKETS=FOLDER
                       a board is on the virtual box SERIAL while the file
                       FOLDER/SERIAL exists, and off it while it does not
  VELKPROG_TEST_KILL_AFTER_SERIAL=1
                       the run kills itself right after taking its serial number
)";
}
