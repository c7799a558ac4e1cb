#include "jobs/ConfigDataStream.h"

#include "jobs/ConfigSectionReader.h"
#include "rows/ChunkedReader.h"
#include "rows/ImageFileStream.h"

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The file read through a window, the top level copied into `rest` as it
// passes; each data section goes to a DataSectionReader.
class ConfigStream {
public:
    ConfigStream(ImageFileStream& file, std::string& rest)
        : m_file(file), m_reader(file, kConfigWindowBytes), m_rest(rest)
    {
    }

    StreamedConfig Read(PreparedDataSections& prepared)
    {
        const bool taken = ReadDocument(prepared);
        if (m_reader.HasReadError())
            return StreamedConfig::Unreadable;
        return taken ? StreamedConfig::Read : StreamedConfig::NotTaken;
    }

private:
    bool Fill(size_t count) { return m_reader.Available() >= count || m_reader.Ensure(count); }
    // The next character, or '\0' at the end.
    char Peek() { return Fill(1) ? *m_reader.Data() : '\0'; }
    // Passes over `count` characters, copying them to the rest.
    void Pass(size_t count)
    {
        m_rest.append(m_reader.Data(), count);
        m_reader.Skip(count);
    }
    bool Take(char c)
    {
        if (Peek() != c)
            return false;
        Pass(1);
        return true;
    }
    void SkipSpace()
    {
        while (IsSpace(Peek()))
            Pass(1);
    }

    // A string of printable ASCII without escapes, copied to the rest.
    bool PlainString(std::string& value)
    {
        if (!Take('"'))
            return false;
        size_t end = 0;
        if (!FindInWindow(m_reader, 0, '"', end))
            return false;
        value.assign(m_reader.Data(), end);
        for (const char c : value) {
            const auto code = static_cast<unsigned char>(c);
            if (code < 0x20 || code >= 0x7F || c == '\\')
                return false;
        }
        Pass(end + 1);
        return true;
    }

    bool ReadDocument(PreparedDataSections& prepared)
    {
        // Places in the text were 32-bit where the file was read whole; a
        // larger file goes that way too.
        if (m_file.SizeHint() > UINT32_MAX)
            return false;
        SkipSpace();
        if (!Take('{'))
            return false;
        SkipSpace();
        if (Take('}'))
            return AtEnd();
        bool flashSeen = false, eepromSeen = false;
        for (;;) {
            std::string name;
            SkipSpace();
            if (!PlainString(name))
                return false;
            SkipSpace();
            if (!Take(':'))
                return false;
            SkipSpace();
            const bool flash = name == ConfigSection::kFlashData;
            if (flash || name == ConfigSection::kEepromData) {
                bool& seen = flash ? flashSeen : eepromSeen;
                // A section named twice: the JSON reader words the fault.
                if (seen)
                    return false;
                seen = true;
                if (Peek() == '{') {
                    PreparedDataSection& section = flash ? prepared.flash : prepared.eeprom;
                    DataSectionReader reader(m_reader, m_rest, m_file.SizeHint());
                    if (!reader.Read(section.rows))
                        return false;
                    section.present = true;
                } else if (!SkipValue()) {
                    return false;
                }
            } else if (!SkipValue()) {
                return false;
            }
            SkipSpace();
            if (Take('}'))
                break;
            if (!Take(','))
                return false;
            SkipSpace();
            if (Peek() == '}')
                return false; // a trailing comma: the reader's own rules
        }
        return AtEnd();
    }

    bool AtEnd()
    {
        SkipSpace();
        return !Fill(1);
    }

    // Passes over a value that holds no comment, checking only that its
    // brackets and strings close; the JSON reader checks the rest.
    bool SkipValue()
    {
        std::vector<char> open;
        do {
            SkipSpace();
            const char c = Peek();
            if (c == '\0' || c == '/')
                return false;
            if (c == '"') {
                if (!SkipString())
                    return false;
            } else if (c == '{' || c == '[') {
                open.push_back(c == '{' ? '}' : ']');
                Pass(1);
            } else if (c == '}' || c == ']') {
                if (open.empty() || open.back() != c)
                    return false;
                open.pop_back();
                Pass(1);
            } else {
                Pass(1);
            }
        } while (!open.empty() || !AtValueEnd());
        return true;
    }

    bool SkipString()
    {
        Pass(1);
        for (;;) {
            if (!Fill(1))
                return false;
            const char c = *m_reader.Data();
            Pass(1);
            if (c == '\\') {
                if (!Fill(1))
                    return false;
                Pass(1);
            } else if (c == '"') {
                return true;
            }
        }
    }

    bool AtValueEnd()
    {
        SkipSpace();
        const char c = Peek();
        return c == '\0' || c == ',' || c == '}';
    }

    ImageFileStream& m_file;
    ChunkedReader m_reader;
    std::string& m_rest;
};

} // namespace

StreamedConfig StreamDataSections(const wxString& path, PreparedDataSections& prepared,
                                  std::string& rest)
{
    ImageFileStream file(path);
    if (!file.IsOpen())
        return StreamedConfig::Unreadable;
    rest.clear();
    StreamedConfig result = StreamedConfig::NotTaken;
    try {
        result = ConfigStream(file, rest).Read(prepared);
    } catch (const std::bad_alloc&) {
        // Room for a file's lines is taken from its size; the thorough way
        // then says whether the file can be read at all.
        result = StreamedConfig::NotTaken;
    } catch (const std::length_error&) {
        result = StreamedConfig::NotTaken;
    }
    if (result != StreamedConfig::Read) {
        prepared = PreparedDataSections();
        rest.clear();
    }
    return result;
}
