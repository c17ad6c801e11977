// LcUReadChunk: a chunk of a file being read. A document reader derives from
// it, reads the chunk's data in ReadContents and returns new instances from
// LcUReadChunkStream::CreateChunk for the names it knows.
//
// The chunk's stream reads through the container, confined to the chunk's
// bytes; its configuration is copied from the directory stream at
// construction. A chunk is read once: a loaded chunk is skipped.
#pragma once

#include <cstdint>

#include "chunk/LcUChunk.h"
#include "stream/LcUReadStream.h"

class LcUReadChunkStream;
class LcUBlowfishFilter;
class LcUProgress;
class LcUStreamFilter;
class LcUWideStringBuffer;

class LcUReadChunk : public LcUChunk
{
public:
    LcUReadChunk(LcUReadChunkStream *container, const char *name);
    ~LcUReadChunk() override;

    virtual void SummaryHeader(LcUWideStringBuffer *out);
    // Default: the empty text.
    virtual void SummaryContents(LcUWideStringBuffer *out);

    LcUReadChunkStream *GetContainer() const { return m_container; }
    LcUReadStream *GetStream() { return &m_stream; }
    const LcUReadStream *GetStream() const { return &m_stream; }
    LcUReadStream *ConfigStream() { return &m_stream; }

    int IsPrepared() const { return m_prepared; }
    int IsLoaded() const { return m_loaded; }
    int IsUnknown() const { return m_unknown; }
    int IsSyncNeeded() const { return m_sync_needed; }
    void SetSyncNeeded(int sync) { m_sync_needed = sync ? 1 : 0; }
    // Contents size, from the chunk table.
    std::uint64_t GetSize() const { return m_size; }
    // The filter that deciphers the chunk with its key while it is read;
    // null when it is not enciphered or not being read.
    const LcUStreamFilter *GetDecipherFilter() const;

    // Reads the chunk (progress may be null); 1 on success or when already
    // loaded, 0 with the container's error set otherwise.
    int ReadChunk(LcUProgress *progress) { return ReadChunk(progress, 0.0, 1.0); }
    int ReadChunk(LcUProgress *progress, double start, double scale);
    // Announces the chunk's bytes to a file URL so that they are fetched ahead.
    void PrepareReadChunk();
    // Reads the chunk without progress unless it is loaded.
    int EnsureLoaded();

protected:
    // Default: Begin of the chunk's stream.
    virtual int IBeginRead(int readConfig, int needFormat);
    virtual int ReadContents(LcUReadStream *stream) = 0;
    virtual void ICancelPreparedRequests();
    // Default: End of the chunk's stream.
    virtual int IEndRead(int sync);

    void SetPrepared(int prepared) { m_prepared = prepared; }
    void SetLoaded(int loaded) { m_loaded = loaded; }

private:
    friend class LcUReadChunkStream;
    // Loads a multi-chunk's table without reading its contents.
    friend class LcUMultiReadChunk;

    // Seeks to the chunk, limits the container's read range to it, adds the
    // decipher filter and begins the stream.
    int BeginChunkRead();
    void DropDecipherFilter();

    LcUReadChunkStream *m_container;
    LcUReadStream m_stream;
    int m_prepared = 0;
    int m_loaded = 0;
    int m_unknown = 1;
    int m_sync_needed = 1;
    std::uint64_t m_size = 0;
    LcUBlowfishFilter *m_decipher = nullptr;
};
