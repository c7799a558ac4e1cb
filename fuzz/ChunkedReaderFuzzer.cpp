// The window the image readers look at a file through: whatever chunk size
// and whatever sequence of Ensure and Skip, it shows exactly the file's bytes
// from the current position on. The readers use chunks far larger than any
// fuzz input, so the chunk size is small here to make the pieces fall
// everywhere.

#include "FuzzSupport.h"
#include "rows/ChunkedReader.h"
#include "rows/ImageFileStream.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ScratchFile scratch("chunks.bin");
    FuzzedDataProvider input(data, size);
    const size_t chunkSize = input.ConsumeIntegralInRange<size_t>(1, 64);
    const std::string contents =
        input.ConsumeBytesAsString(input.ConsumeIntegralInRange<size_t>(0, 1024));
    scratch.Write(contents);

    ImageFileStream stream(scratch.Path());
    FUZZ_CHECK(stream.IsOpen(), "the scratch file opens");
    ChunkedReader reader(stream, chunkSize);
    size_t position = 0;
    while (input.remaining_bytes() > 0) {
        if (input.ConsumeBool()) {
            const size_t count = input.ConsumeIntegralInRange<size_t>(0, chunkSize);
            const bool enough = reader.Ensure(count);
            FUZZ_CHECK(enough == (position + count <= contents.size()),
                       "Ensure answers whether the file has the bytes");
            if (!enough)
                FUZZ_CHECK(reader.Available() == contents.size() - position,
                           "a short file leaves all it has");
        } else {
            const size_t count = input.ConsumeIntegralInRange<size_t>(0, reader.Available());
            reader.Skip(count);
            position += count;
        }
        FUZZ_CHECK(reader.Offset() == position, "the offset follows the skips");
        FUZZ_CHECK(reader.Available() <= contents.size() - position, "no bytes past the file");
        FUZZ_CHECK(std::memcmp(reader.Data(), contents.data() + position, reader.Available()) == 0,
                   "the bytes are the file's");
        FUZZ_CHECK(!reader.HasReadError(), "no read error");
    }
    return 0;
}
