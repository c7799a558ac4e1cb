#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// A data section of a configuration text found without building a JSON
// document: a large image is millions of members, and a document of them
// costs many times the image. Only plain text is taken this way; anything
// the scan is not sure of is left to the JSON reader.
struct ScannedDataSection {
    std::string_view name;
    // The section's value, from its opening to its closing brace.
    size_t begin = 0;
    size_t end = 0;
    // Member names and string values, in file order, as places in the text:
    // a large section is millions of members, so each is 16 bytes.
    struct Member {
        uint32_t nameAt;
        uint32_t nameLength;
        uint32_t valueAt;
        uint32_t valueLength;
    };
    std::vector<Member> members;
    // The scanned text.
    std::string_view text;

    std::string_view Name(const Member& member) const
    {
        return text.substr(member.nameAt, member.nameLength);
    }
    std::string_view Value(const Member& member) const
    {
        return text.substr(member.valueAt, member.valueLength);
    }
};

// Scans a configuration text for the sections named in `names` whose values
// are objects of plain string members (no escapes, comments or other values).
// False when the text is not plain enough to be sure of its structure
// (comments, escaped names, a trailing comma, a name given twice at the top,
// anything unusual): then nothing is taken and the whole text is left to the
// JSON reader, which also words any error.
bool ScanDataSections(std::string_view text, const std::vector<std::string_view>& names,
                      std::vector<ScannedDataSection>& sections);
