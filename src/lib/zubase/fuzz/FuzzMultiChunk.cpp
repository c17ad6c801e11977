// Fuzz target: a chunk file held in memory whose "multi" chunk is read as a
// multi-chunk, table first and then every sub-stream on demand, with and
// without the key. Any input must end in a clean failure or a clean read.
#include <cstddef>
#include <cstdint>

#include "chunk/LcUChunkFileBuffer.h"
#include "error/LcUError.h"
#include "tests/chunk/MultiChunkTestUtil.h"

namespace
{

int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static int started = [] {
        LcUError::Initialise();
        LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
        LcUChunkStream::Initialise();
        return 1;
    }();
    (void)started;
    if (size > (1u << 20))
        return 0;
    for (int keyed = 0; keyed <= 1; ++keyed) {
        LcUChunkFileBuffer file;
        if (!file.Assign(data, (std::uint32_t)size))
            return 0;
        MultiSpec spec;
        spec.filtered = keyed;
        if (keyed)
            spec.key = "k";
        TestMultiDocReader reader(&file, spec);
        if (!reader.ReadContents())
            continue;
        TestMultiReader *multi = reader.Multi();
        if (!multi || !multi->ReadMultiChunkContents())
            continue;
        for (int i = 0; i < multi->GetNumStreams() && i < 4096; ++i) {
            std::string read;
            multi->ReadSub(i, &read);
        }
        multi->PreConvertSegments(nullptr);
        reader.ReadChunk(reader.FindChunk("plain"), nullptr);
    }
    return 0;
}
