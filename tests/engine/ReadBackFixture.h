#pragma once

#include "EngineFixture.h"
#include "SingleAddressDialog.h"

#include <optional>

// A window that also answers the questions of read-back, table writes and
// protection, and records the option tables it was asked to show.
class ReadBackWindow : public RecordingWindow {
public:
    bool confirmEncrypt = false;
    int encryptQuestions = 0;
    int optionTablesShown = 0;
    std::optional<SharedRows> tableRows;

    void ShowOptionTable(const ProgramConfigRecord&) override { ++optionTablesShown; }
    bool ConfirmEncrypt() override
    {
        ++encryptQuestions;
        return confirmEncrypt;
    }
    std::optional<SharedRows> TableRowsForWrite(DataView) override { return tableRows; }
};

// The memory operate dialog's fields as the engine sees them.
class FakeAddressDialog : public ISingleAddressDialog {
public:
    FakeAddressDialog(wxString address, wxString value)
        : address(std::move(address)), value(std::move(value))
    {
    }
    wxString GetAddressText() const override { return address; }
    wxString GetValueText() const override { return value; }
    void SetValueText(const wxString& text) override
    {
        value = text;
        ++filled;
    }

    wxString address;
    wxString value;
    int filled = 0;
};

// One command block as the box received it.
struct SentBlock {
    uint8_t direction = 0; // 1 read, 2 write
    uint8_t command = 0;
    uint16_t parameter = 0;
    uint32_t address = 0;
    uint8_t length = 0;
};

class ReadBackTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The chips of the sample catalogue's devices, as the box holds them.
    static VirtualChipLayout SmallFlashLayout();  // 4 KiB Flash, nothing else
    static VirtualChipLayout PlainEepromLayout(); // 8 KiB Flash, 256-byte EEPROM

    // Builds the bench with another chip; the manager reports to this window.
    void UseChip(const VirtualChipLayout& layout);
    // Starts an operation and runs the loop until its pulse stops (some
    // completions write no line).
    bool RunQuiet(const std::function<void(ProgramManager&)>& start);
    // Connects, so the target identifier is known.
    void ConnectFirst();
    // The command blocks the box received since the last ForgetSent.
    std::vector<SentBlock> Sent(uint8_t command) const;
    void ForgetSent();
    void Protect();
    // The lines the last run's completion logged, joined, and whether any was
    // an error.
    std::string Logged() const;
    bool LoggedError() const;

    ReadBackWindow m_readBackWindow;
    size_t m_sentStart = 0;
};
