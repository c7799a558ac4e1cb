/*
 * Builds configuration records for tests to compare against and prints them when a comparison
 * fails. The two line builders each fill one ShapeData with the fields their kind of line uses and
 * leave the rest at its defaults. JobRecord puts such lines together into a complete record, which
 * has to agree with the stored job file, so a change to one needs the same change in the other.
 */
#include "ConfigFixture.h"

#include <ostream>

ShapeData DataLine(const std::string& address, std::initializer_list<ByteText> bytes)
{
    ShapeData line;
    line.address = address;
    line.bytes = bytes;
    return line;
}

ShapeData OptionLine(const std::string& name, const char* value, bool literal, int32_t choice)
{
    ShapeData line;
    line.name = name;
    // The value is one entry holding the whole text, such as "S:1"; it is not split into bytes as
    // a data line is.
    line.bytes = {ByteText(value)};
    line.literal = literal;
    line.choice = choice;
    return line;
}

ProgramConfigRecord JobRecord()
{
    ProgramConfigRecord record;
    record.MemoryDeviceName = "QZ8N16";
    record.MemorySelectFlash = true;
    record.MemorySelectEEPROM = true;
    record.MemorySelectOptions = true;
    record.Programming = true;
    record.Verify = true;
    record.EraseType = EraseMode::Sectors;
    record.ProgramTimesEnable = true;
    record.ProgramTimes = "10";
    record.SpecifiedAddress = "0x08007FF0";
    record.SpecifiedData = "5A";
    record.SpecifiedAddrEnable = true;
    record.TargetFile = "/tmp/blink.hex";
    // The first line is full with 16 bytes, so the second starts 0x10 higher, at 0x08000010; it
    // holds just 2 bytes, which covers a short last line.
    record.ProgramFlashData = {
        DataLine("0x08000000", {"00", "11", "22", "33", "44", "55", "66", "77", "88", "99", "AA",
                                "BB", "CC", "DD", "EE", "FF"}),
        DataLine("0x08000010", {"01", "02"}),
    };
    record.ProgramEEPROMData = {DataLine("0x08100000", {"A5", "A5"})};
    // Options come in key order; the choice index is not read back.
    record.ProgramOptionsData = {OptionLine("BOOT_SEL", "S:1", false),
                                 OptionLine("WATCHDOG", "0x1F", true)};
    return record;
}

void PrintTo(const ProgramConfigRecord& record, std::ostream* out)
{
    *out << "{device \"" << record.MemoryDeviceName << "\", erase " << record.EraseType
         << ", times \"" << record.ProgramTimes << "\", specified \"" << record.SpecifiedAddress
         << "\" \"" << record.SpecifiedData << "\""
         << ", target \"" << record.TargetFile << "\"";
    // ToLines turns the flash and EEPROM data into the type the options already have, so one loop
    // can print all three lists.
    for (const std::vector<ShapeData>& list :
         {record.ProgramFlashData.ToLines(), record.ProgramEEPROMData.ToLines(),
          record.ProgramOptionsData}) {
        *out << ", [";
        for (const ShapeData& line : list)
            *out << line << " ";
        *out << "]";
    }
    *out << "}";
}
