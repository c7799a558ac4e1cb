/*
 * Collects the pieces of one package, works out the declared size after each and compares it with
 * the bytes so far. The first failure is kept in m_failure and returned for later pieces without
 * storing them. The checksum is tested once, when both sizes are equal.
 */
#include "PackageReceiver.h"

namespace {

// Far beyond any chip this box programs or any firmware it runs; a larger
// declared size is garbage, not a package.
constexpr uint64_t kMaxPackageSize = 4 * 1024 * 1024;

} // namespace

std::optional<uint64_t> PackageReceiver::DeclaredSize()
{
    if (m_layout != BoxPackage::Layout::Data)
        return BoxPackage::DeclaredSize(m_layout, m_bytes);
    if (m_bytes.size() < 8)
        return std::nullopt;
    const uint32_t count = BoxPackage::ReadLe32(m_bytes, 4);
    while (m_segmentsWalked < count) {
        // Stops at a segment header not fully received; the next piece resumes here. A segment at
        // offset 8 with 16 data bytes puts the next one at 8 + 8 + 16 = 32.
        if (m_nextSegment + 8 > m_bytes.size())
            return std::nullopt;
        m_nextSegment +=
            8 + uint64_t{BoxPackage::ReadLe32(m_bytes, static_cast<size_t>(m_nextSegment))};
        ++m_segmentsWalked;
    }
    return m_nextSegment;
}

PackageReceiver::Outcome PackageReceiver::Append(const std::vector<uint8_t>& piece)
{
    if (m_failure != Outcome::Incomplete)
        return m_failure;
    // Even an empty piece after completion is an overflow and withdraws the acceptance.
    if (m_complete) {
        m_rejected = true;
        return m_failure = Outcome::Overflow;
    }
    m_bytes.insert(m_bytes.end(), piece.begin(), piece.end());
    const std::optional<uint64_t> declared = DeclaredSize();
    if (!declared) {
        if (m_bytes.size() > kMaxPackageSize) {
            m_rejected = true;
            return m_failure = Outcome::Overflow;
        }
        return Outcome::Incomplete;
    }
    if (*declared > kMaxPackageSize || m_bytes.size() > *declared) {
        m_rejected = true;
        return m_failure = Outcome::Overflow;
    }
    if (m_bytes.size() < *declared)
        return Outcome::Incomplete;
    m_complete = true;
    if (!BoxPackage::ChecksumMatches(m_layout, m_bytes)) {
        m_rejected = true;
        return m_failure = Outcome::ChecksumMismatch;
    }
    return Outcome::Complete;
}
