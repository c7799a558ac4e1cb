#include "RowGrouping.h"

#include "DeviceCommand.h"
#include "HexText.h"

namespace {

constexpr size_t kRowLength = 16;

// Whether `next` continues the block that `row` is in.
bool Continues(const ShapeData& row, const ShapeData& next)
{
    uint32_t rowAddress = 0;
    uint32_t nextAddress = 0;
    return row.bytes.size() == kRowLength && ParseHexText(row.address, rowAddress) &&
           ParseHexText(next.address, nextAddress) && nextAddress == rowAddress + kRowLength;
}

class BlockBuilder {
public:
    explicit BlockBuilder(std::vector<DataBlock>& out) : m_out(out) {}

    void Start(const std::string& address)
    {
        m_current.address = address;
        m_current.bytes.clear();
    }

    void Append(const ShapeData& row)
    {
        for (const ByteText& byte : row.bytes) {
            m_current.bytes.push_back(byte);
            if (m_current.bytes.size() == kMaxBlockPayload)
                EmitFull();
        }
    }

    void EmitIfAny()
    {
        if (!m_current.bytes.empty())
            m_out.push_back(m_current);
        m_current.bytes.clear();
    }

private:
    void EmitFull()
    {
        uint32_t address = 0;
        ParseHexText(m_current.address, address);
        m_out.push_back(m_current);
        Start(FormatHexLower(address + kMaxBlockPayload));
    }

    std::vector<DataBlock>& m_out;
    DataBlock m_current;
};

} // namespace

std::vector<DataBlock> GroupRows(const std::vector<ShapeData>& rows)
{
    std::vector<DataBlock> blocks;
    BlockBuilder builder(blocks);
    bool continuing = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ShapeData& row = rows[i];
        if (!continuing)
            builder.Start(row.address);
        builder.Append(row);
        if (i + 1 == rows.size()) {
            builder.EmitIfAny();
            break;
        }
        continuing = Continues(row, rows[i + 1]);
        if (!continuing)
            builder.EmitIfAny();
    }
    return blocks;
}
