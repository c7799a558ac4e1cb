#pragma once

// What the benchmarks share: the median of a set of runs, and a job's rows
// built straight into the row store, as an image load gives them.

#include "rows/RowList.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

inline double Median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// `size` bytes of 16-byte rows from `base`, with a repeating pattern.
inline SharedRows PatternRows(uint32_t base, size_t size)
{
    RowListBuilder builder;
    builder.Reserve(size / 16 + 1, size);
    uint8_t bytes[16];
    for (size_t offset = 0; offset < size; offset += 16) {
        for (size_t i = 0; i < 16; ++i)
            bytes[i] = static_cast<uint8_t>((offset + i) * 7);
        builder.AddRow(base + static_cast<uint32_t>(offset), bytes, 16);
    }
    return builder.Build();
}
