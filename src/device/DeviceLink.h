#pragma once

#include "CommandReport.h"
#include "DeviceCommand.h"
#include "UsbMassStorage.h"

#include <chrono>
#include <memory>

#include <wx/string.h>

// Command blocks over the HID transport. A read block is a command report
// answered by one input report; a write block is a command report followed by
// a data report.
//
// The link, once opened, stays open across the blocks of one operation (an
// enumeration per block would let the host, not the bus, set the pace); the
// engine closes it when the operation ends, and a refused or broken transfer
// closes it at once, so a replugged or replaced box is found by the next block.
//
// Answers carry nothing that names the block they answer, and a block the host
// gave up on may still be answered later: that answer would be taken for the
// next block's. The box answers each read block once, in the order it
// received them. So a link whose transfer timed out is out of step until the
// answers still owed to it have come, or the longest a box takes has passed,
// discarding them, and a status query has come back within the time limit.
// That happens before the next block goes out, whether in the same operation
// or the next one; the time runs from the time-out, so a user who starts the
// next operation later waits less or not at all. A link in step pays nothing.
class DeviceLink {
public:
    using Clock = std::chrono::steady_clock;

    // The longest a box takes to answer, counted from the moment the host gave
    // up waiting. The host itself grants an unanswered identification 2 s to
    // come back before it asks again: that is how long a box may be busy. An
    // answer later than this is not waited for, and could still be misread.
    static constexpr std::chrono::milliseconds kLongestAnswer{2000};

    DeviceLink();
    explicit DeviceLink(std::unique_ptr<UsbMassStorage> transport);

    // Opens the transport unless it is already open.
    bool Open();
    void Close();
    bool IsOpen() const;
    UsbMassStorage::OpenFailure LastOpenFailure() const;
    std::string BoxSerialNumber() const { return m_transport->BoxSerialNumber(); }
    // Whether the last failed block ran out of time (the box may still carry
    // it out and answer late), rather than being refused or losing the box.
    bool LastBlockTimedOut() const;
    // Whether a time-out left answers that may still come.
    bool IsOutOfStep() const { return m_outOfStep; }
    // For a box known to answer sooner than kLongestAnswer.
    void SetLongestAnswer(std::chrono::milliseconds bound) { m_longestAnswer = bound; }

    bool ReadCommand(const DeviceCommand& command);
    bool WriteCommand(const DeviceCommand& command);
    // Closes a multi-block transfer of `commandCode`: a one-byte write of 0
    // with the end-marker parameter. No status query follows it.
    bool WriteEndMarker(uint8_t commandCode);
    // The status query. True for status 0; otherwise false, and `text` holds
    // the status text when the box answered with a code (empty when the query
    // itself failed).
    bool ReadStatus(wxString& text);
    // The status query's exchange alone: true when the box answered, with the
    // status code in `code`.
    bool QueryStatus(uint8_t& code);

private:
    bool Prepare();
    // One read exchange on an open link, no preparation.
    bool Exchange(CommandReport::Report& report);
    // Writes one report; `answered` says whether the box answers it.
    bool Send(CommandReport::Report& report, bool answered);
    bool Receive(CommandReport::Report& report);
    void NoteTimedOut(int answersOwed);

    bool Resync();
    bool AwaitOwedAnswers();

    std::unique_ptr<UsbMassStorage> m_transport;
    std::chrono::milliseconds m_longestAnswer = kLongestAnswer;
    bool m_outOfStep = false;
    // How many answers may still come, at most, and until when.
    int m_owedAnswers = 0;
    Clock::time_point m_owedUntil;
    // The bus they are owed on: a box on another bus owes nothing.
    std::weak_ptr<IHidBackend> m_owedOn;
};
