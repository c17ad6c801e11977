// Write chunk: a chunk's typed stream into the container.
#include "chunk/LcUWriteChunk.h"

#include "chunk/LcUWriteChunkStream.h"

// Connects a chunk's own stream to its container; the default begin and end only open and close
// that stream around the contents.
LcUWriteChunk::LcUWriteChunk(LcUWriteChunkStream *container, const char *name)
    : LcUChunk(name), m_container(container), m_stream(container)
{
    if (container) {
        m_stream.CopyConfig(*container->GetStream());
        container->AddChunk(this);
    }
}

LcUWriteChunk::~LcUWriteChunk() = default;

void LcUWriteChunk::BindContainer(LcUWriteChunkStream *container)
{
    // Pointer and sink change together, so the stream's bytes go to the container that
    // GetContainer reports.
    m_container = container;
    m_stream.SetSink(container);
}

int LcUWriteChunk::BeginWrite(int writeConfig, int writeExtensions)
{
    return m_stream.Begin(writeConfig, writeExtensions);
}

int LcUWriteChunk::EndWrite()
{
    return m_stream.End();
}

std::uint64_t LcUWriteChunk::EstimateSize()
{
    return 0;
}
