/*
 * Stores rows of bytes compactly: all bytes lie in one buffer, and rows of one length at
 * consecutive addresses share a run that holds only a start address and the end of its bytes. A
 * second table lists the runs of more than one row and ends with a closing entry that counts all
 * runs and rows, so a row is found by binary search. Text that is not canonical is kept beside the
 * buffer, sorted by row. RowListBuilder appends bytes first and then closes rows over them; Build
 * hands the list out as const for SharedRows to hold.
 */
#include "rows/RowList.h"

#include <wx/debug.h>

#include <algorithm>
#include <limits>
#include <ostream>

namespace {

constexpr char kUpperDigits[] = "0123456789ABCDEF";

// Lower case gives -1, so "3f" is not canonical and is kept as the text it was.
constexpr int UpperDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "0x" and eight upper-case digits: the only address text not kept as text.
bool CanonicalAddress(std::string_view text, uint32_t& value)
{
    // `value` is written only on success; AddTextRow relies on this to give a row whose address
    // text is kept the address 0.
    if (text.size() != 10 || text[0] != '0' || text[1] != 'x')
        return false;
    uint32_t result = 0;
    for (size_t i = 2; i < text.size(); ++i) {
        const int digit = UpperDigitValue(text[i]);
        if (digit < 0)
            return false;
        result = result << 4 | static_cast<uint32_t>(digit);
    }
    value = result;
    return true;
}

// Two upper-case digits: the only byte text not kept as text.
bool CanonicalByte(std::string_view text, uint8_t& value)
{
    if (text.size() != 2)
        return false;
    const int high = UpperDigitValue(text[0]);
    const int low = UpperDigitValue(text[1]);
    // -1 has the sign bit set, so the OR is negative when either digit is invalid. "3F" gives 3 <<
    // 4 | 15 = 0x3F.
    if ((high | low) < 0)
        return false;
    value = static_cast<uint8_t>(high << 4 | low);
    return true;
}

// Every character's value as an upper-case digit, or -1: a byte's two digits
// are read with two lookups.
struct UpperDigitValues {
    int8_t value[256];
    constexpr UpperDigitValues() : value{}
    {
        for (int c = 0; c < 256; ++c)
            value[c] = static_cast<int8_t>(UpperDigitValue(static_cast<char>(c)));
    }
};
constexpr UpperDigitValues kUpperDigitValues;

} // namespace

// ---- RowList ------------------------------------------------------------------

RowList::RunOfRow RowList::RunOf(size_t row) const
{
    // Rows before the first long run are runs of one row each, so there the run number equals the
    // row number and these values stand.
    size_t run = row;
    size_t firstRow = row;
    size_t rows = 1;
    // Rows that are each a run of their own (an image full of gaps) need no
    // search: the row is the run.
    if (m_longRuns.size() > 1) {
        // The closing entry is left out of the search, so `after` can always be read, as the next
        // long run or as the end.
        const auto after = std::upper_bound(
            m_longRuns.begin(), m_longRuns.end() - 1, row,
            [](size_t wanted, const LongRun& longRun) { return wanted < longRun.firstRow; });
        if (after != m_longRuns.begin()) {
            const LongRun& found = *(after - 1);
            const LongRun& next = *after;
            // The rows up to the next long run are this run's and those of
            // the one-row runs between them.
            const size_t longRows = next.firstRow - found.firstRow - (next.run - found.run - 1);
            // Take runs of 3, 1 and 2 rows: the long runs are {0, 0} and {2, 4}, closed by {3, 6}.
            // For row 3, longRows is 4 - 0 - (2 - 0 - 1) = 3, so the row lies past the first run
            // and is in run 0 + 1 + (3 - 0 - 3) = 1.
            if (row < found.firstRow + longRows) {
                run = found.run;
                firstRow = found.firstRow;
                rows = longRows;
            } else {
                run = found.run + 1 + (row - found.firstRow - longRows);
            }
        }
    }
    return {run, firstRow, rows};
}

// All rows of a run have one length, so dividing the run's bytes by its rows gives it. In a run of
// three rows and 48 bytes at 0x1000, the last row has length 16, offset 32 and address 0x1020.
RowList::RowPlace RowList::Place(size_t row) const
{
    const RunOfRow at = RunOf(row);
    const size_t begin = RunBegin(at.run);
    const size_t bytes = m_runs[at.run].end - begin;
    const size_t length = at.rows == 1 ? bytes : bytes / at.rows;
    const size_t offset = (row - at.firstRow) * length;
    return {m_runs[at.run].address + static_cast<uint32_t>(offset), begin + offset, length};
}

// Tells how many rows from `row` on can be read straight from the buffer: those in the same run
// before the next row with kept text. A row that has kept text itself gives a count of 0.
RowList::RowSpan RowList::PlainSpanFrom(size_t row) const
{
    if (row >= size())
        return {};
    const RunOfRow at = RunOf(row);
    const size_t begin = RunBegin(at.run);
    const size_t bytes = m_runs[at.run].end - begin;
    const size_t length = at.rows == 1 ? bytes : bytes / at.rows;
    size_t end = at.firstRow + at.rows;
    const auto kept =
        std::lower_bound(m_kept.begin(), m_kept.end(), row,
                         [](const KeptTexts& texts, size_t wanted) { return texts.row < wanted; });
    if (kept != m_kept.end())
        end = std::min<size_t>(end, kept->row);
    return {end - row, length, m_bytes.data() + begin + (row - at.firstRow) * length};
}

// The last long run sits just before the closing entry; if its run is not the last of m_runs, the
// last run is a single row.
size_t RowList::LastRunRows() const
{
    if (m_longRuns.size() > 1 && m_longRuns[m_longRuns.size() - 2].run + 1 == m_runs.size())
        return size() - m_longRuns[m_longRuns.size() - 2].firstRow;
    return m_runs.empty() ? 0 : 1;
}

const RowList::KeptTexts* RowList::FindKept(size_t row) const
{
    if (m_kept.empty())
        return nullptr;
    const auto found =
        std::lower_bound(m_kept.begin(), m_kept.end(), row,
                         [](const KeptTexts& kept, size_t wanted) { return kept.row < wanted; });
    return found != m_kept.end() && found->row == row ? &*found : nullptr;
}

const std::string* RowList::KeptAddress(size_t row) const
{
    const KeptTexts* kept = FindKept(row);
    // A row may be in m_kept for its bytes alone, so the flag decides whether its address text
    // counts.
    return kept != nullptr && kept->keptAddress ? &kept->address : nullptr;
}

bool RowList::IsKeptByte(size_t row, size_t index) const
{
    const KeptTexts* kept = FindKept(row);
    if (kept == nullptr)
        return false;
    return std::any_of(kept->bytes.begin(), kept->bytes.end(),
                       [index](const auto& byte) { return byte.first == index; });
}

std::string RowList::AddressText(size_t row) const
{
    if (const std::string* kept = KeptAddress(row))
        return *kept;
    return FormatAddressText(Address(row));
}

ByteText RowList::ByteTextAt(size_t row, size_t index) const
{
    // A byte whose text was kept has only a 0 in the buffer, so the kept texts are searched first.
    if (const KeptTexts* kept = FindKept(row)) {
        for (const auto& [keptIndex, text] : kept->bytes)
            if (keptIndex == index)
                return text;
    }
    return ByteText::FromByte(Values(row)[index]);
}

void RowList::AppendByteTexts(size_t row, std::string& out) const
{
    const uint8_t* values = Values(row);
    const size_t length = Length(row);
    const KeptTexts* kept = FindKept(row);
    // Without kept texts each byte gives exactly two digits, so the output grows once and is
    // filled in place. A kept text may be a single character, so the other path appends.
    if (kept == nullptr) {
        const size_t at = out.size();
        out.resize(at + 2 * length);
        for (size_t i = 0; i < length; ++i) {
            out[at + 2 * i] = kUpperDigits[values[i] >> 4];
            out[at + 2 * i + 1] = kUpperDigits[values[i] & 0x0F];
        }
        return;
    }
    for (size_t i = 0; i < length; ++i)
        out.append(ByteTextAt(row, i).view());
}

ShapeData RowList::Row(size_t row) const
{
    ShapeData line;
    line.address = AddressText(row);
    const size_t length = Length(row);
    line.bytes.reserve(length);
    for (size_t i = 0; i < length; ++i)
        line.bytes.push_back(ByteTextAt(row, i));
    return line;
}

bool operator==(const RowList& a, const RowList& b)
{
    if (a.size() != b.size() || a.m_bytes != b.m_bytes || a.m_kept.size() != b.m_kept.size())
        return false;
    // Lists built the same way hold the same runs; otherwise the rows say.
    const auto sameEntry = [](const RowList::Entry& x, const RowList::Entry& y) {
        return x.address == y.address && x.end == y.end;
    };
    const auto sameLongRun = [](const RowList::LongRun& x, const RowList::LongRun& y) {
        return x.run == y.run && x.firstRow == y.firstRow;
    };
    if (!std::equal(a.m_runs.begin(), a.m_runs.end(), b.m_runs.begin(), b.m_runs.end(),
                    sameEntry) ||
        !std::equal(a.m_longRuns.begin(), a.m_longRuns.end(), b.m_longRuns.begin(),
                    b.m_longRuns.end(), sameLongRun)) {
        for (size_t row = 0; row < a.size(); ++row) {
            const RowList::RowPlace x = a.Place(row);
            const RowList::RowPlace y = b.Place(row);
            if (x.address != y.address || x.length != y.length)
                return false;
        }
    }
    for (size_t i = 0; i < a.m_kept.size(); ++i) {
        const RowList::KeptTexts& x = a.m_kept[i];
        const RowList::KeptTexts& y = b.m_kept[i];
        if (x.row != y.row || x.keptAddress != y.keptAddress || x.address != y.address ||
            x.bytes != y.bytes)
            return false;
    }
    return true;
}

// ---- RowListBuilder -------------------------------------------------------------

RowListBuilder::RowListBuilder() : m_list(std::make_shared<RowList>()) {}

void RowListBuilder::Reserve(size_t rows, size_t bytes)
{
    // Rows of an image mostly continue a run; runs beyond these come as they
    // are needed.
    constexpr size_t kRunsUpFront = 4096;
    m_list->m_runs.reserve(std::min(rows, kRunsUpFront));
    m_list->m_bytes.reserve(bytes);
}

// Turns the next `length` * `count` bytes after the last row's end into rows; the bytes must
// already be in the buffer. The rows extend the last run or start a new one, and the closing entry
// of m_longRuns moves along in both cases.
void RowListBuilder::AddRowsOfLength(uint32_t address, size_t length, size_t count)
{
    if (count == 0)
        return;
    RowList& list = *m_list;
    const size_t begin = list.RowsEnd();
    // Computed in 64 bits so that the check below sees a total past 32 bits instead of a wrapped
    // one.
    const uint64_t end = begin + static_cast<uint64_t>(length) * count;
    const uint64_t rowCount = list.size() + static_cast<uint64_t>(count);
    // Row ends and row numbers are 32-bit: four gigabytes of data is far
    // beyond any image the address limit allows.
    wxCHECK_RET(end <= std::numeric_limits<uint32_t>::max() &&
                    rowCount < std::numeric_limits<uint32_t>::max(),
                "a row list holds less than 4 GiB and 4 G rows");
    wxCHECK_RET(end <= list.m_bytes.size(), "a row's bytes are in the buffer");

    RowList::LongRun& closing = list.m_longRuns.back();
    if (!list.m_runs.empty()) {
        // The last run's rows have this length and the last of them ends
        // where these begin.
        const RowList::Entry& last = list.m_runs.back();
        const size_t lastRows = list.LastRunRows();
        const uint64_t lastBytes = last.end - list.RunBegin(list.m_runs.size() - 1);
        // A 16-byte row at 0x1000 is continued by a 16-byte row at 0x1010, but not by an 8-byte
        // row there. The address sum is 64-bit, so a run that ends at the top of the address space
        // is not continued by a row at 0.
        if (uint64_t{lastRows} * length == lastBytes && last.address + lastBytes == address) {
            list.m_runs.back().end = static_cast<uint32_t>(end);
            // Made before the insert, which may move the vector and leave `closing` dangling. An
            // entry is added only when a one-row run grows; a longer run already has its own.
            const RowList::LongRun grown{closing.run - 1,
                                         static_cast<uint32_t>(list.size() - lastRows)};
            closing.firstRow = static_cast<uint32_t>(rowCount);
            if (lastRows == 1)
                list.m_longRuns.insert(list.m_longRuns.end() - 1, grown);
            return;
        }
    }
    list.m_runs.push_back({address, static_cast<uint32_t>(end)});
    // The closing entry's old counts are the new run's number and first row.
    const RowList::LongRun started{closing.run, closing.firstRow};
    closing.run += 1;
    closing.firstRow = static_cast<uint32_t>(rowCount);
    if (count > 1)
        list.m_longRuns.insert(list.m_longRuns.end() - 1, started);
}

// The row takes every byte appended since the last row ended, including any from AppendRawBytes.
void RowListBuilder::CloseRow(uint32_t address)
{
    AddRowsOfLength(address, m_list->m_bytes.size() - m_list->RowsEnd(), 1);
}

void RowListBuilder::AddRow(uint32_t address, const uint8_t* values, size_t length)
{
    if (length > 0)
        m_list->m_bytes.insert(m_list->m_bytes.end(), values, values + length);
    CloseRow(address);
}

RowList::KeptTexts& RowListBuilder::KeptFor(size_t row)
{
    // Rows are added in ascending order, so looking at the last entry is enough, and m_kept stays
    // sorted for the binary searches.
    std::vector<RowList::KeptTexts>& kept = m_list->m_kept;
    if (kept.empty() || kept.back().row != row) {
        kept.emplace_back();
        kept.back().row = static_cast<uint32_t>(row);
    }
    return kept.back();
}

void RowListBuilder::AddTextRow(std::string_view address, const ByteText* bytes, size_t count)
{
    const size_t row = m_list->size();
    uint32_t value = 0;
    if (!CanonicalAddress(address, value)) {
        RowList::KeptTexts& kept = KeptFor(row);
        kept.keptAddress = true;
        kept.address.assign(address);
    }
    for (size_t i = 0; i < count; ++i) {
        uint8_t byte = 0;
        // A text that is not canonical is kept as written and a 0 goes into the buffer, so that
        // each text still has one byte and the indices agree.
        if (!CanonicalByte(bytes[i].view(), byte))
            KeptFor(row).bytes.emplace_back(static_cast<uint32_t>(i), bytes[i]);
        m_list->m_bytes.push_back(byte);
    }
    CloseRow(value);
}

void RowListBuilder::AddTextRow(std::string_view address, std::string_view joinedBytes)
{
    const size_t row = m_list->size();
    uint32_t value = 0;
    if (!CanonicalAddress(address, value)) {
        RowList::KeptTexts& kept = KeptFor(row);
        kept.keptAddress = true;
        kept.address.assign(address);
    }
    // "ABC" gives a count of 2 but one pair: 0xAB goes into the buffer, while "C" is kept as the
    // text of byte 1 with a 0 in its place.
    const size_t count = (joinedBytes.size() + 1) / 2;
    std::vector<uint8_t>& buffer = m_list->m_bytes;
    const size_t at = buffer.size();
    buffer.resize(at + count);
    // Taken after the resize, which may move the buffer; the loop grows only m_kept, so the
    // pointer stays valid.
    uint8_t* out = buffer.data() + at;
    const auto* text = reinterpret_cast<const unsigned char*>(joinedBytes.data());
    const size_t pairs = joinedBytes.size() / 2;
    for (size_t i = 0; i < pairs; ++i) {
        const int high = kUpperDigitValues.value[text[2 * i]];
        const int low = kUpperDigitValues.value[text[2 * i + 1]];
        if ((high | low) >= 0) {
            out[i] = static_cast<uint8_t>(high << 4 | low);
            continue;
        }
        out[i] = 0;
        KeptFor(row).bytes.emplace_back(static_cast<uint32_t>(i),
                                        ByteText(joinedBytes.substr(2 * i, 2)));
    }
    // An odd length leaves a last piece of one digit, never canonical.
    if (pairs < count) {
        out[pairs] = 0;
        KeptFor(row).bytes.emplace_back(static_cast<uint32_t>(pairs),
                                        ByteText(joinedBytes.substr(2 * pairs)));
    }
    CloseRow(value);
}

void RowListBuilder::AddRow(const ShapeData& row)
{
    AddTextRow(row.address, row.bytes.data(), row.bytes.size());
}

// The bytes are 0 until the caller fills them and belong to no row yet. The pointer holds only
// until the buffer next grows.
uint8_t* RowListBuilder::AppendRawBytes(size_t count)
{
    std::vector<uint8_t>& buffer = m_list->m_bytes;
    const size_t at = buffer.size();
    buffer.resize(at + count);
    return buffer.data() + at;
}

void RowListBuilder::AppendRawBytes(const uint8_t* bytes, size_t count)
{
    if (count > 0)
        m_list->m_bytes.insert(m_list->m_bytes.end(), bytes, bytes + count);
}

void RowListBuilder::AddRowsOverRawBytes(uint32_t address, size_t rowLength)
{
    wxCHECK_RET(rowLength > 0, "rows hold at least one byte");
    // With 40 raw bytes and a row length of 16, two rows are made from `address` on and one of 8
    // bytes at `address` + 32. With 1 to 15 raw bytes the first call adds nothing and only the
    // short row is made.
    const size_t raw = m_list->m_bytes.size() - m_list->RowsEnd();
    const size_t whole = raw / rowLength;
    AddRowsOfLength(address, rowLength, whole);
    if (raw % rowLength != 0)
        AddRowsOfLength(address + static_cast<uint32_t>(whole * rowLength), raw % rowLength, 1);
}

void RowListBuilder::TrimRawBytes(size_t count)
{
    std::vector<uint8_t>& buffer = m_list->m_bytes;
    const size_t rowsEnd = m_list->RowsEnd();
    wxCHECK_RET(count <= buffer.size() - rowsEnd, "only bytes not yet in a row are given back");
    buffer.resize(buffer.size() - count);
}

size_t RowListBuilder::LastRowLength() const
{
    return m_list->empty() ? 0 : m_list->Length(m_list->size() - 1);
}

void RowListBuilder::DropLastRow()
{
    wxCHECK_RET(!m_list->empty(), "there is a row to drop");
    // The row's number and length, and below them the last run's row count, are read before the
    // tables they come from are changed.
    const size_t row = m_list->size() - 1;
    const size_t length = m_list->Length(row);
    if (!m_list->m_kept.empty() && m_list->m_kept.back().row == row)
        m_list->m_kept.pop_back();
    RowList& list = *m_list;
    const size_t lastRows = list.LastRunRows();
    RowList::LongRun& closing = list.m_longRuns.back();
    closing.firstRow -= 1;
    if (lastRows == 1) {
        list.m_runs.pop_back();
        closing.run -= 1;
    } else {
        list.m_runs.back().end -= static_cast<uint32_t>(length);
        // A run left with one row is a run like any other one-row run.
        if (lastRows == 2)
            list.m_longRuns.erase(list.m_longRuns.end() - 2);
    }
    // This also discards raw bytes that were appended after the dropped row.
    list.m_bytes.resize(list.RowsEnd());
}

// Replaces the builder's list with ready bytes and a table that gives each row's own end, not a
// run's. Ends of 16, 32 and 40 mean lengths of 16, 16 and 8; AddRowsOfLength then joins rows that
// continue one another into runs. The table is checked before m_list is replaced, so one that does
// not fit the bytes leaves the builder's rows as they were.
void RowListBuilder::Adopt(std::vector<uint8_t>&& bytes, std::vector<RowList::Entry>&& rows)
{
    // Taken, so that the caller's row table is gone once the runs are made.
    const std::vector<RowList::Entry> entries = std::move(rows);
    uint32_t end = 0;
    for (const RowList::Entry& row : entries) {
        wxCHECK_RET(row.end >= end, "rows follow one another in the buffer");
        end = row.end;
    }
    wxCHECK_RET(end == bytes.size(), "the last row ends with the buffer");
    m_list = std::make_shared<RowList>();
    m_list->m_bytes = std::move(bytes);
    uint32_t begin = 0;
    for (const RowList::Entry& row : entries) {
        AddRowsOfLength(row.address, row.end - begin, 1);
        begin = row.end;
    }
}

std::shared_ptr<const RowList> RowListBuilder::Build()
{
    std::shared_ptr<const RowList> built = std::move(m_list);
    // A fresh list takes the place of the moved one, so the builder can be used again without
    // touching the list it handed out.
    m_list = std::make_shared<RowList>();
    return built;
}

// ---- SharedRows -------------------------------------------------------------------

namespace {

// One shared empty list stands in wherever no list is given, so m_list can be used without a null
// check.
const std::shared_ptr<const RowList>& EmptyRows()
{
    static const std::shared_ptr<const RowList> empty = std::make_shared<const RowList>();
    return empty;
}

std::shared_ptr<const RowList> BuildFromLines(const ShapeData* lines, size_t count)
{
    RowListBuilder builder;
    for (size_t i = 0; i < count; ++i)
        builder.AddRow(lines[i]);
    return builder.Build();
}

} // namespace

SharedRows::SharedRows() : m_list(EmptyRows()) {}

SharedRows::SharedRows(std::shared_ptr<const RowList> list) : m_list(std::move(list))
{
    if (!m_list)
        m_list = EmptyRows();
}

SharedRows::SharedRows(const std::vector<ShapeData>& rows)
    : m_list(BuildFromLines(rows.data(), rows.size()))
{
}

SharedRows::SharedRows(std::initializer_list<ShapeData> rows)
    : m_list(BuildFromLines(rows.begin(), rows.size()))
{
}

std::vector<ShapeData> SharedRows::ToLines() const
{
    std::vector<ShapeData> lines;
    lines.reserve(size());
    for (size_t row = 0; row < size(); ++row)
        lines.push_back(m_list->Row(row));
    return lines;
}

bool operator==(const SharedRows& rows, const std::vector<ShapeData>& lines)
{
    if (rows.size() != lines.size())
        return false;
    for (size_t row = 0; row < lines.size(); ++row)
        if (rows[row] != lines[row])
            return false;
    return true;
}

std::ostream& operator<<(std::ostream& stream, const SharedRows& rows)
{
    stream << rows.size() << " rows {";
    constexpr size_t kShown = 8;
    for (size_t row = 0; row < rows.size() && row < kShown; ++row)
        stream << ' ' << rows[row];
    // Eight rows are still shown in full; from the ninth on, the dots tell that rows were left
    // out.
    return stream << (rows.size() > kShown ? " ...}" : " }");
}
