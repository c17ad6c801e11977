// Fuzz target: the chunk-file reader over the memory backing. Reads header,
// directory and table, then every chunk, with a reader that knows a few
// names (one of them enciphered with a key) and takes the rest as unknown.
#include <cstddef>
#include <cstdint>

#include "chunk/LcUChunkFileBuffer.h"
#include "chunk/LcUReadChunkStream.h"
#include "error/LcUError.h"
#include "stream/LcUBlowfishFilter.h"
#include "string/LcUStringBuffer.h"

namespace
{
int Accept(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

class FuzzChunk : public LcUReadChunk
{
public:
    using LcUReadChunk::LcUReadChunk;

protected:
    int ReadContents(LcUReadStream *stream) override
    {
        LcUStringBuffer text;
        // Ends at the first stream error, or after 64 rounds so that a long chunk cannot hold up
        // the run.
        for (int i = 0; i < 64 && !stream->IsError(); ++i) {
            stream->ReadString(&text);
            int n = stream->ReadInt32();
            unsigned char bytes[256];
            // The count comes from the input, so it is clamped to the array: 1000 reads 256 bytes
            // and leaves the rest to be taken as the values that follow; zero or a negative count
            // reads none.
            if (n > 0)
                stream->ReadNat8Array(bytes, n < 256 ? n : 256);
            stream->ReadDouble();
        }
        return !stream->IsError();
    }
};

class FuzzReader : public LcUReadChunkStream
{
public:
    using LcUReadChunkStream::LcUReadChunkStream;
    LcUReadChunk *CreateChunk(const char *name) override
    {
        if (LcUString::Equal(name, "alpha") || LcUString::Equal(name, "beta"))
            return new FuzzChunk(this, name);
        if (LcUString::Equal(name, "gamma")) {
            FuzzChunk *chunk = new FuzzChunk(this, name);
            // The key is set before the chunk is handed back, so it is in place when the reader
            // comes to the contents.
            chunk->SetEncryptKey("secret");
            return chunk;
        }
        return nullptr;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready = [] {
        LcUError::Initialise();
        LcUError::SetHandler(Accept, -1, nullptr, -1);
        LcUChunkStream::Initialise();
        return 1;
    }();
    (void)ready;
    // The 1 MiB cap bounds the work for one input and keeps the cast to 32 bits lossless.
    if (size > (1u << 20))
        return 0;
    LcUChunkFileBuffer file;
    if (size && !file.Assign(data, (std::uint32_t)size))
        return 0;
    FuzzReader reader(&file);
    if (!reader.ReadContents())
        return 0;
    reader.GetTotalSize(0);
    // Last chunk first, so no chunk can rely on the one before it having just been read; with no
    // chunks the loop is skipped.
    for (int i = reader.GetNumChunks() - 1; i >= 0; --i)
        reader.ReadChunk(i, nullptr);
    reader.ReadEnd();
    return 0;
}
