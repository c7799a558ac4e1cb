// Single-address operations, chip protection, clearing the target and the
// programmer's version, against the virtual box.

#include "DeviceCommand.h"
#include "EventLoop.h"
#include "ReadBackFixture.h"

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;

// The one cell these tests read and write, 16 bytes above the Flash base. The dialogs name it as
// text, with or without the 0x prefix.
constexpr uint32_t kByteAddress = 0x08000010;

class SingleAddressTest : public ReadBackTest {};

TEST_F(SingleAddressTest, ReadFillsTheDialogWithTheByte)
{
    // The byte is put straight into the chip, so the commands counted later come from the read
    // alone.
    Box().ModifyChip([](VirtualChip& chip) {
        chip.Load(ChipArea::Flash, kByteAddress, std::vector<uint8_t>{0xA5});
    });
    auto dialog = std::make_shared<FakeAddressDialog>("08000010", "");
    ASSERT_TRUE(RunQuiet([&](ProgramManager& m) { m.StartReadSignalAddr(dialog); }));
    EXPECT_EQ(Logged(), "Successful to Read.");
    EXPECT_EQ(dialog->value, "A5");
    const std::vector<SentBlock> reads = Sent(CommandCode::ReadBlock);
    ASSERT_EQ(reads.size(), 1u) << "one byte, no end marker";
    EXPECT_EQ(reads[0].parameter, MemoryArea::Flash);
    EXPECT_EQ(reads[0].address, kByteAddress);
    EXPECT_FALSE(Box().InProgramMode());
}

// Both reads are started before the loop runs, so the second is posted while the first is still
// outstanding. The fill count, not the text, shows that each of them completed, since both write
// the same value.
TEST_F(SingleAddressTest, TwoQueuedReadsBothFillAnOpenDialogAndNeverAClosedOne)
{
    auto dialog = std::make_shared<FakeAddressDialog>("08000010", "");
    m_manager->StartReadSignalAddr(dialog);
    m_manager->StartReadSignalAddr(dialog);
    ASSERT_TRUE(RunEventLoopUntil([&] { return dialog->filled == 2; }));

    m_manager->StartReadSignalAddr(dialog);
    // Drops the test's only reference. The manager must not keep the dialog alive or write to it
    // when the read completes.
    dialog.reset(); // closed before the read completes
    // With the dialog gone there is no fill count left to watch, so the end of the pulse marks the
    // completion.
    ASSERT_TRUE(RunEventLoopUntil([&] { return !m_manager->IsPulseRunning(); }));
}

// "12" is valid in both bases and must give 0x12, which is 18, not 12. "0x1FF" is 511, and its low
// byte FF is what reaches the cell.
TEST_F(SingleAddressTest, WriteReadsTheValueAsHexadecimalFirst)
{
    struct Case {
        const char* value;
        uint8_t written;
    };
    const Case cases[] = {
        {"12", 0x12},    // hexadecimal before decimal
        {"a5", 0xA5},    // hexadecimal in lower case
        {"0x1FF", 0xFF}, // the low byte of a longer value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Each case needs an erased cell and an empty command record. On a chip kept from the case
        // before, A5 over 12 would leave 00, and the count of write blocks would add up across
        // cases.
        UseChip(SampleChipLayout());
        auto dialog = std::make_shared<FakeAddressDialog>("0x08000010", c.value);
        ASSERT_TRUE(RunQuiet([&](ProgramManager& m) { m.StartWriteSingleAddr(dialog); }));
        EXPECT_EQ(Logged(), "Successful to Write.");
        EXPECT_EQ(Box().Chip().Read(ChipArea::Flash, kByteAddress, 1),
                  std::vector<uint8_t>{c.written});
        EXPECT_EQ(Sent(CommandCode::WriteBlock).size(), 1u) << "one byte, no end marker";
        EXPECT_FALSE(Box().InProgramMode());
    }
}

TEST_F(SingleAddressTest, AByteTheCellCannotTakeIsAFailureNamingWhatItHolds)
{
    // Programming only clears bits: A5 over 73 leaves 21, and the box takes
    // the block without a word.
    Box().ModifyChip([](VirtualChip& chip) {
        chip.Load(ChipArea::Flash, kByteAddress, std::vector<uint8_t>{0x73});
    });
    // A5 is 1010 0101 and 73 is 0111 0011; the bits set in both are 0010 0001, which is 21. The
    // box reports no error status here, so the failure has to be found from the cell's content.
    auto dialog = std::make_shared<FakeAddressDialog>("08000010", "A5");
    ASSERT_TRUE(RunQuiet([&](ProgramManager& m) { m.StartWriteSingleAddr(dialog); }));
    EXPECT_EQ(Logged(),
              "Failed to Write: the cell at 0x08000010 holds 21, not A5; erase it first.");
    EXPECT_TRUE(LoggedError());
    EXPECT_EQ(Box().Chip().Read(ChipArea::Flash, kByteAddress, 1), std::vector<uint8_t>{0x21});
    EXPECT_FALSE(Box().InProgramMode());

    // The same byte over an erased cell is what the cell then holds.
    Box().ModifyChip([](VirtualChip& chip) {
        // The dialog still asks for A5, so the starting content is the one thing that changes: FF
        // has every bit set, and A5 over it leaves A5.
        chip.Load(ChipArea::Flash, kByteAddress, std::vector<uint8_t>{0xFF});
    });
    ASSERT_TRUE(RunQuiet([&](ProgramManager& m) { m.StartWriteSingleAddr(dialog); }));
    EXPECT_EQ(Logged(), "Successful to Write.");
    EXPECT_FALSE(LoggedError());
}

// The first three cases are turned down from the dialog's text or its absence, before the box is
// asked for anything. The last two get as far as program mode and are refused there, so they must
// also leave it again.
TEST_F(SingleAddressTest, FailuresSayWhatFailedAndLeaveProgramMode)
{
    struct Case {
        const char* what;
        bool write;
        bool dialogOpen;
        const char* address;
        const char* value;
        std::string logged;
        bool touchesBox; // enters program mode
    };
    const Case cases[] = {
        {"a value neither hexadecimal nor decimal", true, true, "08000010", "zz",
         "Failed to Write: invalid value \"zz\".", false},
        {"an address that is not hexadecimal", true, true, "0800G010", "12",
         "Failed to Write: invalid address \"0800G010\".", false},
        {"no dialog to read from", false, false, "08000010", "",
         "Failed to Read: the memory operate dialog is not open.", false},
        {"a read the box refuses", false, true, "00000010", "", "Failed to Read. Error Code: 04.\n",
         true},
        {"a write the box refuses", true, true, "00000010", "12",
         "Failed to Write. Error Code: 04.\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseChip(SampleChipLayout());
        auto dialog = std::make_shared<FakeAddressDialog>(c.address, c.value);
        // The link is taken while the dialog still exists. Resetting the dialog afterwards leaves
        // a link that leads nowhere, which is how the engine sees a dialog that has been closed.
        SingleAddressDialogLink link = dialog;
        if (!c.dialogOpen)
            dialog.reset();
        ASSERT_TRUE(RunQuiet([&](ProgramManager& m) {
            if (c.write)
                m.StartWriteSingleAddr(link);
            else
                m.StartReadSignalAddr(link);
        }));
        EXPECT_EQ(Logged(), c.logged);
        EXPECT_TRUE(LoggedError());
        // Entries and exits are counted as a pair: none when the input is rejected early, one of
        // each when the box refuses the block. An exit missing after a refusal would show up here
        // as well as in the mode check.
        EXPECT_EQ(Sent(CommandCode::EnterProgramMode).size(), c.touchesBox ? 1u : 0u);
        EXPECT_EQ(Sent(CommandCode::ExitProgramMode).size(), c.touchesBox ? 1u : 0u);
        EXPECT_FALSE(Box().InProgramMode());
        // Holds for each case, including the refused write: no failure may leave a programmed byte
        // behind.
        EXPECT_TRUE(Box().Chip().IsBlank(ChipArea::Flash));
    }
}

// ---- Protection ----------------------------------------------------------------------

class ProtectionTest : public ReadBackTest {};

// The question and the write depend on each other: no write without a confirmed question, and no
// question when the chip is protected already. Cancelling and finding the chip protected are both
// quiet outcomes, with no line and no error.
TEST_F(ProtectionTest, EncryptProtectsOnlyAnUnprotectedChipTheUserConfirmed)
{
    struct Case {
        const char* what;
        bool protectedBefore;
        bool confirm;
        int questions;
        size_t writeBlocks;
        bool protectedAfter;
        const char* logged; // at the success level
    };
    const Case cases[] = {
        {"confirmed", false, true, 1, 1, true, "Chip encrypted."},
        {"cancelled", false, false, 1, 0, false, ""},
        {"already protected: no question, no write", true, true, 0, 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseChip(SampleChipLayout());
        // Encrypting needs the target identifier that a connection supplies; without it the run
        // ends with the message about a missing device. It also clears the command record, so the
        // counts below belong to EncryptChip.
        ConnectFirst();
        if (c.protectedBefore)
            Protect();
        // The window outlives the bench that UseChip replaces, so its question count would
        // otherwise carry over from the case before.
        m_readBackWindow.encryptQuestions = 0;
        m_readBackWindow.confirmEncrypt = c.confirm;
        ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.EncryptChip(); }));
        EXPECT_EQ(m_readBackWindow.encryptQuestions, c.questions);
        const std::vector<SentBlock> writes = Sent(CommandCode::WriteBlock);
        ASSERT_EQ(writes.size(), c.writeBlocks) << "no end marker follows the protection code";
        if (!writes.empty()) {
            EXPECT_EQ(writes[0].parameter, MemoryArea::Options);
            EXPECT_EQ(writes[0].address, m_layout.protectionAddress);
            // The protection code is two bytes long and goes to the option area at the address the
            // layout names, as a single block.
            EXPECT_EQ(writes[0].length, 2);
        }
        EXPECT_EQ(Box().Chip().IsProtected(), c.protectedAfter);
        EXPECT_EQ(Logged(), c.logged);
        EXPECT_FALSE(LoggedError());
        EXPECT_FALSE(Box().InProgramMode());
    }
}

TEST_F(ProtectionTest, EncryptFailuresAreNeverSilent)
{
    // Never connected: no target identifier.
    ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.EncryptChip(); }));
    EXPECT_EQ(Logged(), "Failed to run without device.");
    EXPECT_TRUE(LoggedError());
    EXPECT_TRUE(Sent(CommandCode::EnterProgramMode).empty());

    // The box refuses the protection code.
    ConnectFirst();
    m_readBackWindow.confirmEncrypt = true;
    // Makes the box answer the write with status 4, so the failure arises after program mode was
    // entered and the user has confirmed. The run must still leave program mode.
    Box().InjectStatus(CommandCode::WriteBlock, 4);
    ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.EncryptChip(); }));
    EXPECT_THAT(Logged(), HasSubstr("Failed to encrypt the chip: it may not be protected."));
    EXPECT_TRUE(LoggedError());
    EXPECT_FALSE(Box().InProgramMode());
}

// The chip is protected here by the engine's own write and not by loading the bytes into it, so
// this shows that the code EncryptChip writes is one the later read recognises.
TEST_F(ProtectionTest, ProtectionThenFlashReadIsRefused)
{
    ConnectFirst();
    m_readBackWindow.confirmEncrypt = true;
    ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.EncryptChip(); }));
    ASSERT_TRUE(Box().Chip().IsProtected());
    m_manager->SetSelectedMemoryUnit(MemoryUnit::Flash);
    ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.StartReadMemUnit(); }));
    EXPECT_EQ(Logged(), "Failed to read, the chip is encrypted.");
}

// No connection is made first: clearing the target needs neither an identifier nor program mode.
TEST_F(ProtectionTest, ClearTargetResetsTheTarget)
{
    ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.StartClearTarget(); }));
    EXPECT_EQ(Logged(), "Clear target: Successful to clear target.");
    EXPECT_FALSE(LoggedError());
    EXPECT_EQ(Box().TargetResets(), 1u);
    EXPECT_TRUE(Sent(CommandCode::EnterProgramMode).empty()) << "no program mode";

    // The same command now answers with status 5, which appears in the log as the two-digit code
    // 05.
    Box().InjectStatus(CommandCode::ClearTarget, 5);
    ASSERT_TRUE(RunQuiet([](ProgramManager& m) { m.StartClearTarget(); }));
    EXPECT_EQ(Logged(), "Clear target: Failed to Connect. Error Code: 05.\n");
    EXPECT_TRUE(LoggedError());
}

TEST_F(ProtectionTest, VersionQueryHandsTheBlockToTheGuiThread)
{
    // Eight different bytes, so an answer that is reordered or cut short cannot compare equal.
    const std::array<uint8_t, 8> version = {4, 3, 2, 1, 8, 7, 6, 5};
    Box().SetVersion(version);
    // Empty means that no answer has come yet, which a plain bool could not tell from a failed
    // answer. The waits below depend on that difference.
    std::optional<bool> ok;
    ProgrammerVersion got{};
    wxString message;
    bool onGuiThread = false;
    // The callback captures locals by reference, so the test has to see the answer before it
    // returns.
    m_manager->StartReadProgrammerVersion(
        [&](bool result, const ProgrammerVersion& answer, const wxString& text) {
            ok = result;
            got = answer;
            message = text;
            onGuiThread = wxThread::IsMain();
        });
    ASSERT_TRUE(RunEventLoopUntil([&] { return ok.has_value(); }));
    EXPECT_TRUE(*ok);
    EXPECT_EQ(got, version);
    EXPECT_TRUE(onGuiThread);
    EXPECT_EQ(Sent(CommandCode::ProgrammerVersion).size(), 2u) << "asked twice";

    Box().Unplug();
    // Without this reset the first answer would still be there and the second wait would end at
    // once.
    ok.reset();
    m_manager->StartReadProgrammerVersion(
        [&](bool result, const ProgrammerVersion&, const wxString& text) {
            ok = result;
            message = text;
        });
    ASSERT_TRUE(RunEventLoopUntil([&] { return ok.has_value(); }));
    // An unplugged box still leads to a callback, with a false result and a message, so a caller
    // is not left waiting.
    EXPECT_FALSE(*ok);
    EXPECT_EQ(message, "Read PLC version error.");
}

} // namespace
