#include "rows/RowList.h"

#include <wx/debug.h>

#include <algorithm>
#include <limits>
#include <ostream>

namespace {

constexpr char kUpperDigits[] = "0123456789ABCDEF";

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
    if (a.m_rows.size() != b.m_rows.size() || a.m_bytes != b.m_bytes ||
        a.m_kept.size() != b.m_kept.size())
        return false;
    for (size_t i = 0; i < a.m_rows.size(); ++i)
        if (a.m_rows[i].address != b.m_rows[i].address || a.m_rows[i].end != b.m_rows[i].end)
            return false;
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
    m_list->m_rows.reserve(rows);
    m_list->m_bytes.reserve(bytes);
}

void RowListBuilder::CloseRow(uint32_t address)
{
    // Row ends are 32-bit: four gigabytes of data is far beyond any image the
    // address limit allows.
    wxCHECK_RET(m_list->m_bytes.size() <= std::numeric_limits<uint32_t>::max(),
                "a row list holds less than 4 GiB");
    m_list->m_rows.push_back({address, static_cast<uint32_t>(m_list->m_bytes.size())});
}

void RowListBuilder::AddRow(uint32_t address, const uint8_t* values, size_t length)
{
    if (length > 0)
        m_list->m_bytes.insert(m_list->m_bytes.end(), values, values + length);
    CloseRow(address);
}

RowList::KeptTexts& RowListBuilder::KeptFor(size_t row)
{
    std::vector<RowList::KeptTexts>& kept = m_list->m_kept;
    if (kept.empty() || kept.back().row != row) {
        kept.emplace_back();
        kept.back().row = static_cast<uint32_t>(row);
    }
    return kept.back();
}

void RowListBuilder::AddTextRow(std::string_view address, const ByteText* bytes, size_t count)
{
    const size_t row = m_list->m_rows.size();
    uint32_t value = 0;
    if (!CanonicalAddress(address, value)) {
        RowList::KeptTexts& kept = KeptFor(row);
        kept.keptAddress = true;
        kept.address.assign(address);
    }
    for (size_t i = 0; i < count; ++i) {
        uint8_t byte = 0;
        if (!CanonicalByte(bytes[i].view(), byte))
            KeptFor(row).bytes.emplace_back(static_cast<uint32_t>(i), bytes[i]);
        m_list->m_bytes.push_back(byte);
    }
    CloseRow(value);
}

void RowListBuilder::AddTextRow(std::string_view address, std::string_view joinedBytes)
{
    const size_t row = m_list->m_rows.size();
    uint32_t value = 0;
    if (!CanonicalAddress(address, value)) {
        RowList::KeptTexts& kept = KeptFor(row);
        kept.keptAddress = true;
        kept.address.assign(address);
    }
    const size_t count = (joinedBytes.size() + 1) / 2;
    std::vector<uint8_t>& buffer = m_list->m_bytes;
    const size_t at = buffer.size();
    buffer.resize(at + count);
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

uint8_t* RowListBuilder::AppendRawBytes(size_t count)
{
    std::vector<uint8_t>& buffer = m_list->m_bytes;
    const size_t at = buffer.size();
    buffer.resize(at + count);
    return buffer.data() + at;
}

void RowListBuilder::AddRowsOverRawBytes(uint32_t address, size_t rowLength)
{
    wxCHECK_RET(rowLength > 0, "rows hold at least one byte");
    const size_t total = m_list->m_bytes.size();
    size_t begin = m_list->m_rows.empty() ? 0 : m_list->m_rows.back().end;
    while (begin < total) {
        const size_t end = std::min(total, begin + rowLength);
        wxCHECK_RET(end <= std::numeric_limits<uint32_t>::max(),
                    "a row list holds less than 4 GiB");
        m_list->m_rows.push_back({address, static_cast<uint32_t>(end)});
        address += static_cast<uint32_t>(end - begin);
        begin = end;
    }
}

void RowListBuilder::TrimRawBytes(size_t count)
{
    std::vector<uint8_t>& buffer = m_list->m_bytes;
    const size_t rowsEnd = m_list->m_rows.empty() ? 0 : m_list->m_rows.back().end;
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
    std::vector<RowList::Entry>& rows = m_list->m_rows;
    const size_t row = rows.size() - 1;
    if (!m_list->m_kept.empty() && m_list->m_kept.back().row == row)
        m_list->m_kept.pop_back();
    rows.pop_back();
    m_list->m_bytes.resize(rows.empty() ? 0 : rows.back().end);
}

void RowListBuilder::Adopt(std::vector<uint8_t>&& bytes, std::vector<RowList::Entry>&& rows)
{
    uint32_t end = 0;
    for (const RowList::Entry& row : rows) {
        wxCHECK_RET(row.end >= end, "rows follow one another in the buffer");
        end = row.end;
    }
    wxCHECK_RET(end == bytes.size(), "the last row ends with the buffer");
    m_list = std::make_shared<RowList>();
    m_list->m_bytes = std::move(bytes);
    m_list->m_rows = std::move(rows);
}

std::shared_ptr<const RowList> RowListBuilder::Build()
{
    std::shared_ptr<const RowList> built = std::move(m_list);
    m_list = std::make_shared<RowList>();
    return built;
}

// ---- SharedRows -------------------------------------------------------------------

namespace {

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
    return stream << (rows.size() > kShown ? " ...}" : " }");
}
