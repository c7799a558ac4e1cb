// The scrambling of description files: the key, the description tool, and the
// reader taking the bytes as they are.

#include "ScratchFolder.h"
#include "catalogue/DescriptionKey.h"
#include "catalogue/DeviceConfigFile.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Every byte value at every position of the key: value v sits at offsets
// 8v to 8v + 7.
std::string AllByteValuesAtAllKeyPositions()
{
    std::string bytes(256 * kDescriptionKey.size(), '\0');
    for (size_t offset = 0; offset < bytes.size(); ++offset)
        bytes[offset] = static_cast<char>(offset / kDescriptionKey.size());
    return bytes;
}

int RunTool(const std::string& arguments)
{
    const std::string command =
        std::string(VELK_DESCRIPTION_TOOL) + " " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DescriptionKey, ScramblesEveryByteValueAndRestoresIt)
{
    const std::string plain = AllByteValuesAtAllKeyPositions();
    std::string bytes = plain;
    ApplyDescriptionKey(bytes.data(), bytes.size());
    ASSERT_EQ(bytes.size(), plain.size());
    for (size_t offset = 0; offset < plain.size(); ++offset) {
        SCOPED_TRACE(offset);
        ASSERT_EQ(static_cast<uint8_t>(bytes[offset]),
                  static_cast<uint8_t>(plain[offset]) ^ kDescriptionKey[offset % 8]);
    }
    ApplyDescriptionKey(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, plain);
}

TEST(DescriptionKey, PiecesAtTheirOffsetsScrambleAsTheWhole)
{
    std::string whole = AllByteValuesAtAllKeyPositions();
    std::string pieces = whole;
    ApplyDescriptionKey(whole.data(), whole.size());
    constexpr size_t kPiece = 13;
    for (size_t offset = 0; offset < pieces.size(); offset += kPiece) {
        const size_t count = std::min(kPiece, pieces.size() - offset);
        ApplyDescriptionKey(pieces.data() + offset, count, offset);
    }
    EXPECT_EQ(pieces, whole);
}

TEST(DescriptionTool, ScramblesAsTheReaderExpectsAndRoundTrips)
{
    const ScratchFolder scratch;
    const std::string plain = AllByteValuesAtAllKeyPositions();
    scratch.Write("plain.ini", plain);
    const std::string in = scratch.PathOf("plain.ini").ToStdString();
    const std::string out = scratch.PathOf("out.dvc").ToStdString();
    const std::string back = scratch.PathOf("back.ini").ToStdString();

    ASSERT_EQ(RunTool("scramble " + in + " " + out), 0);
    std::string expected = plain;
    ApplyDescriptionKey(expected.data(), expected.size());
    EXPECT_EQ(scratch.Read("out.dvc"), expected);

    ASSERT_EQ(RunTool("unscramble " + out + " " + back), 0);
    EXPECT_EQ(scratch.Read("back.ini"), plain);
}

TEST(DescriptionTool, RefusesWrongUseAndMissingInput)
{
    const ScratchFolder scratch;
    const std::string missing = scratch.PathOf("missing.ini").ToStdString();
    const std::string out = scratch.PathOf("out.dvc").ToStdString();
    EXPECT_EQ(RunTool(""), 2);
    EXPECT_EQ(RunTool("shuffle " + missing + " " + out), 2);
    EXPECT_EQ(RunTool("scramble " + missing + " " + out), 1);
}

// Scrambled bytes that happen to be CR LF or the end-of-text byte 1A are data
// like any other: a text-mode reader would turn the pair into one byte or stop
// at 1A and lose the rest of the description.
TEST(DescriptionKey, ScrambledLineEndsAndEndOfTextBytesReadAsData)
{
    std::string plain = "[Features_Core]\ndevice_name = X";
    const auto padTo = [&](size_t position) {
        while (plain.size() % 8 != position)
            plain += '-';
    };
    padTo(6);
    const size_t lineEndAt = plain.size();
    plain += static_cast<char>(0x0D ^ kDescriptionKey[6]); // a space
    plain += static_cast<char>(0x0A ^ kDescriptionKey[7]); // 0xFE, so the text reads as ISO-8859-1
    padTo(0);
    const size_t endOfTextAt = plain.size();
    plain += static_cast<char>(0x1A ^ kDescriptionKey[0]); // '@'
    const std::string valueText = plain.substr(plain.find('X'));
    plain += "Y\nflash_size = 64-Kbyte\n";

    const ScratchFolder scratch;
    const wxString path = scratch.WriteScrambled("QZ/TRICKY.dvc", plain);
    const std::string scrambled = scratch.Read("QZ/TRICKY.dvc");
    ASSERT_EQ(scrambled.substr(lineEndAt, 2), "\r\n");
    ASSERT_EQ(scrambled[endOfTextAt], '\x1A');

    const DeviceDescription description = DeviceConfigFile(path).GetDescription();
    EXPECT_EQ(description.core.deviceName, wxString(valueText.c_str(), wxConvISO8859_1) + "Y");
    EXPECT_EQ(description.core.flashSize, "65536");
}

} // namespace
