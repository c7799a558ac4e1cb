#pragma once

#include "rows/ByteText.h"
#include "rows/ShapeData.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The data rows of an image, a job's Flash or EEPROM data, or a read-back: the
// bytes of consecutive rows in one buffer, and the rows' addresses and lengths
// as runs. A large image is millions of rows of one length, each starting where
// the one before it ended; such rows are held as one run (an address and where
// its bytes end, and where it starts among the rows), so a contiguous image
// costs its bytes and a few runs. Rows of other lengths and rows after a gap
// are runs of their own, an address and an end as a row always was.
//
// Rows from files and from the user are not always canonical ("0x%08X"
// addresses, "%02X" bytes): a byte typed "ab", an address written without
// "0x", a text that is not hexadecimal at all. Those texts are kept exactly as
// they came, beside the buffer, so a comparison still compares texts and a file
// written back holds what was read.
//
// A list never changes once built; it is handed around as SharedRows, and a
// change builds a new list (RowListBuilder).
class RowList {
public:
    size_t size() const { return m_longRuns.back().firstRow; }
    bool empty() const { return size() == 0; }
    // Bytes of all rows together.
    size_t ByteCount() const { return m_bytes.size(); }
    // How many runs hold the rows: what the rows cost beside their bytes.
    size_t RunCount() const { return m_runs.size(); }

    size_t Length(size_t row) const { return Place(row).length; }
    // The row's byte values. A byte whose text was kept (IsKeptByte) holds 0
    // here: its text is what it is. The rows' bytes follow one another.
    const uint8_t* Values(size_t row) const { return m_bytes.data() + Place(row).begin; }
    // The row's address value when its address text is canonical.
    uint32_t Address(size_t row) const { return Place(row).address; }
    // Null when the address text is the canonical "0x%08X" of Address().
    const std::string* KeptAddress(size_t row) const;
    bool IsKeptByte(size_t row, size_t index) const;
    // Whether any text of the row was kept; rows read from images never are.
    bool HasKeptTexts(size_t row) const { return FindKept(row) != nullptr; }

    // Rows from one on, all of one length and with no text kept, their bytes
    // one after the other: what a walk over a whole image reads at once
    // instead of looking up each row.
    struct RowSpan {
        size_t rows = 0;
        size_t length = 0;
        const uint8_t* bytes = nullptr;
    };
    // The span from `row` to the end of its run or the next row with a kept
    // text; no rows when `row` is past the end or has a kept text itself.
    RowSpan PlainSpanFrom(size_t row) const;

    // The texts, made on demand.
    std::string AddressText(size_t row) const;
    ByteText ByteTextAt(size_t row, size_t index) const;
    // All byte texts of the row joined, as a configuration file stores them.
    void AppendByteTexts(size_t row, std::string& out) const;
    // The row as a ShapeData, for code that works on one row at a time.
    ShapeData Row(size_t row) const;

    friend bool operator==(const RowList& a, const RowList& b);
    friend bool operator!=(const RowList& a, const RowList& b) { return !(a == b); }

    // One row as a caller lays rows out (RowListBuilder::Adopt).
    struct Entry {
        uint32_t address;
        // One past the row's last byte in the buffer; the row begins where the
        // one before it ends.
        uint32_t end;
    };

private:
    friend class RowListBuilder;

    // Where runs of more than one row start: the run and its first row. The
    // runs between two of them are one row each, so their rows follow from
    // the count of runs. Images have a few of these, rows full of gaps none.
    struct LongRun {
        uint32_t run;
        uint32_t firstRow;
    };
    struct RowPlace {
        uint32_t address;
        size_t begin;
        size_t length;
    };

    // The texts of one row that are not canonical.
    struct KeptTexts {
        uint32_t row = 0;
        bool keptAddress = false;
        std::string address;
        // Index in the row and the text, in index order.
        std::vector<std::pair<uint32_t, ByteText>> bytes;
    };

    // The run holding a row, its first row and how many rows it has.
    struct RunOfRow {
        size_t run;
        size_t firstRow;
        size_t rows;
    };
    // A binary search over the long runs.
    RunOfRow RunOf(size_t row) const;
    // Where the row lies.
    RowPlace Place(size_t row) const;
    size_t RunBegin(size_t run) const { return run == 0 ? 0 : m_runs[run - 1].end; }
    size_t RowsEnd() const { return m_runs.empty() ? 0 : m_runs.back().end; }
    // Rows in the last run.
    size_t LastRunRows() const;
    const KeptTexts* FindKept(size_t row) const;

    std::vector<uint8_t> m_bytes;
    // Rows of one length, each following the one before it in addresses and
    // in the buffer: the first row's address and where the run's bytes end.
    // A run's row length is its bytes over its rows.
    std::vector<Entry> m_runs;
    // In run order, closed by the run count and the row count.
    std::vector<LongRun> m_longRuns{LongRun{0, 0}};
    // Sorted by row; empty for images.
    std::vector<KeptTexts> m_kept;
};

// Builds a row list in place, then hands it out immutable: no copy of the rows
// is made on the way.
class RowListBuilder {
public:
    RowListBuilder();

    // Room for this many rows and bytes; only what is used is ever touched.
    void Reserve(size_t rows, size_t bytes);
    size_t size() const { return m_list->size(); }
    size_t ByteCount() const { return m_list->ByteCount(); }

    // A row whose texts are the canonical texts of its address and bytes.
    void AddRow(uint32_t address, const uint8_t* values, size_t length);
    // A row given by its texts: canonical ones become values, the others are
    // kept as they are.
    void AddTextRow(std::string_view address, const ByteText* bytes, size_t count);
    // The same with the byte texts joined: cut into pieces of two characters
    // from the start, an odd length leaving a last piece of one.
    void AddTextRow(std::string_view address, std::string_view joinedBytes);
    // The address and bytes of a ShapeData; its other fields are not held.
    void AddRow(const ShapeData& row);

    // Bulk bytes for rows not yet made (a block read back from the box):
    // extends the buffer by `count` and answers where they go.
    uint8_t* AppendRawBytes(size_t count);
    // The same with the bytes given (a file read piece by piece into the
    // reserved buffer): no byte is written twice.
    void AppendRawBytes(const uint8_t* bytes, size_t count);
    // Cuts the bytes appended since the last row into rows of `rowLength`,
    // the first at `address`; the last may be shorter.
    void AddRowsOverRawBytes(uint32_t address, size_t rowLength);
    // Gives back the last `count` bytes appended and not yet in a row.
    void TrimRawBytes(size_t count);
    size_t LastRowLength() const;
    void DropLastRow();

    // Rows laid out by the caller (a file that names its rows in another
    // order than theirs is read into buffers of its own): the bytes of all
    // rows in row order and each row's address and end. Replaces what was
    // built so far; the bytes are taken, not copied, and the rows become runs.
    void Adopt(std::vector<uint8_t>&& bytes, std::vector<RowList::Entry>&& rows);

    std::shared_ptr<const RowList> Build();

private:
    // A row of the bytes appended since the last row.
    void CloseRow(uint32_t address);
    // `count` rows of `length` bytes each, the first at `address`, over the
    // next bytes of the buffer: they lengthen the last run when they continue
    // it, or start a run.
    void AddRowsOfLength(uint32_t address, size_t length, size_t count);
    RowList::KeptTexts& KeptFor(size_t row);

    std::shared_ptr<RowList> m_list;
};

// A shared, immutable row list as a value: copying it shares the rows. Never
// null; an empty one holds no rows.
class SharedRows {
public:
    SharedRows();
    // NOLINTNEXTLINE(google-explicit-constructor): a built list is a value of this type.
    SharedRows(std::shared_ptr<const RowList> list);
    // Built from whole lines, for small lists and tests.
    // NOLINTNEXTLINE(google-explicit-constructor)
    SharedRows(const std::vector<ShapeData>& rows);
    SharedRows(std::initializer_list<ShapeData> rows);

    const RowList& operator*() const { return *m_list; }
    const RowList* operator->() const { return m_list.get(); }
    const std::shared_ptr<const RowList>& Pointer() const { return m_list; }

    size_t size() const { return m_list->size(); }
    bool empty() const { return m_list->empty(); }
    // A copy of one row, const so that assigning to it cannot look like an edit.
    const ShapeData operator[](size_t row) const { return m_list->Row(row); }
    // Every row as a ShapeData: a copy as large as the texts, for tests and
    // small lists only.
    std::vector<ShapeData> ToLines() const;

    friend bool operator==(const SharedRows& a, const SharedRows& b)
    {
        return a.m_list == b.m_list || *a.m_list == *b.m_list;
    }
    friend bool operator!=(const SharedRows& a, const SharedRows& b) { return !(a == b); }

private:
    std::shared_ptr<const RowList> m_list;
};

bool operator==(const SharedRows& rows, const std::vector<ShapeData>& lines);
inline bool operator==(const std::vector<ShapeData>& lines, const SharedRows& rows)
{
    return rows == lines;
}
inline bool operator!=(const SharedRows& rows, const std::vector<ShapeData>& lines)
{
    return !(rows == lines);
}
std::ostream& operator<<(std::ostream& stream, const SharedRows& rows);
