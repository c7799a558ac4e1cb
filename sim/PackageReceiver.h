#pragma once

#include "BoxPackage.h"

#include <cstdint>
#include <vector>

// Collects one package arriving in pieces of at most 64 bytes. The package's
// own headers tell when it is complete, so the box checks the checksum on the
// last piece and can answer the status query after it with the result; the
// end marker that follows carries no status of its own.
class PackageReceiver {
public:
    enum class Outcome {
        Incomplete,       // more pieces to come
        Complete,         // the last piece arrived and the checksum matches
        ChecksumMismatch, // the last piece arrived and the checksum does not match
        Overflow,         // bytes beyond the declared size, or an absurd size
    };

    explicit PackageReceiver(BoxPackage::Layout layout) : m_layout(layout) {}

    BoxPackage::Layout Layout() const { return m_layout; }
    Outcome Append(const std::vector<uint8_t>& piece);
    // Refuses a complete package for a reason of the caller's.
    void Reject() { m_rejected = true; }
    // Complete, checksum good and not rejected: ready to keep.
    bool IsAccepted() const { return m_complete && !m_rejected; }
    // Every declared byte arrived (accepted or not).
    bool IsComplete() const { return m_complete; }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    // The declared size so far; a data package's segment headers are walked
    // once each as they arrive, not from the start with every piece.
    std::optional<uint64_t> DeclaredSize();

    const BoxPackage::Layout m_layout;
    std::vector<uint8_t> m_bytes;
    uint64_t m_nextSegment = 8; // offset of the first data segment not yet walked
    uint32_t m_segmentsWalked = 0;
    bool m_complete = false;
    bool m_rejected = false;
    Outcome m_failure = Outcome::Incomplete; // the first failure, repeated from then on
};
