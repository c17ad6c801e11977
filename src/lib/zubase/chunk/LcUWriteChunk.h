// LcUWriteChunk: a chunk being written. A document writer derives from it
// and writes the chunk's data in WriteContents.
//
// The constructor copies the directory stream's configuration into the
// chunk's stream (which may then be configured further, for example with a
// compressing filter) and appends the chunk to the container, which fixes
// the directory order and owns the chunk from then on.
#pragma once

#include <cstdint>

#include "chunk/LcUChunk.h"
#include "stream/LcUWriteStream.h"

class LcUWriteChunkStream;

class LcUWriteChunk : public LcUChunk
{
public:
    LcUWriteChunk(LcUWriteChunkStream *container, const char *name);
    ~LcUWriteChunk() override;

    LcUWriteChunkStream *GetContainer() const { return m_container; }
    LcUWriteStream *ConfigStream() { return &m_stream; }
    const LcUWriteStream *GetStream() const { return &m_stream; }

    // Default: Begin of the chunk's stream.
    virtual int BeginWrite(int writeConfig, int writeExtensions);
    virtual int WriteContents(LcUWriteStream *stream) = 0;
    // Default: End of the chunk's stream.
    virtual int EndWrite();
    // The expected byte count, used only for progress.
    virtual std::uint64_t EstimateSize();
    // Whether the chunk may be written on a thread of its own while the
    // chunks after it are written (LcUWriteChunkStream::SetWriteThreads):
    // it shares nothing those chunks change or read while it is written.
    // Default: no.
    virtual int CanWriteBeside() const { return 0; }

private:
    friend class LcUWriteChunkStream;

    // Writes through another container (the same file, from another
    // thread) until bound back.
    void BindContainer(LcUWriteChunkStream *container);

    LcUWriteChunkStream *m_container;
    LcUWriteStream m_stream;
};
