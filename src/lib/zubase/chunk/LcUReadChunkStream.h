// LcUReadChunkStream: reads a chunk file.
//
// Use: construct on an open LcUChunkFile; ReadContents reads header,
// directory and chunk table and checks the table's checksum; then chunks are
// read singly, all at once or on demand, in any order. A document reader
// derives from it and creates the chunk objects for the names it knows
// (CreateChunk); other names get an LcUUnknownChunk.
//
// Nothing read is trusted: the directory is confined to the bytes before the
// table, chunk starts must rise and stay within the end pointer, and every
// chunk stream is confined to its own bytes.
#pragma once

#include <cstdint>

#include "chunk/LcUChunkStream.h"
#include "chunk/LcUReadChunk.h"
#include "stream/LcUReadStream.h"

class LcUProgress;

class LcUReadChunkStream : public LcUChunkStream
{
public:
    explicit LcUReadChunkStream(LcUChunkFile *file);
    ~LcUReadChunkStream() override;

    // A new chunk object for a known name, constructed on this container;
    // null for any other name.
    virtual LcUReadChunk *CreateChunk(const char *name) = 0;

    LcUReadStream *ConfigStream() { return &m_stream; }
    const LcUReadStream *GetStream() const { return &m_stream; }
    const LcUReadChunk *GetErrorChunk() const { return m_error_chunk; }
    int GetNeedFormat() const { return m_need_format; }
    void SetNeedFormat(int need) { m_need_format = need ? 1 : 0; }
    // Whether the filters of a plain chunk's stream may transform what it
    // reads on threads of their own, ahead of the chunk's reader
    // (LcUStreamFilter::SetReadThread). What is read is the same.
    void SetReadThreads(int on) { m_read_threads = on ? 1 : 0; }
    int GetReadThreads() const { return m_read_threads; }
    std::uint64_t GetEndFilePtr() const { return m_end; }
    LcUReadChunk *GetChunk(int i) const;

    // Header, directory and table; 1 on success.
    int ReadContents();

    int ReadChunk(int i, LcUProgress *progress) { return ReadChunk(i, progress, 0.0, 1.0); }
    int ReadChunk(int i, LcUProgress *progress, double start, double scale);
    int ReadAllChunks(LcUProgress *progress) { return ReadAllChunks(progress, 0.0, 1.0); }
    int ReadAllChunks(LcUProgress *progress, double start, double scale);

    void PrepareReadChunk(int i);
    void PrepareAllChunks();
    void CancelPreparedRequests();

    // The sizes of all chunks, or of those not yet loaded.
    std::uint64_t GetTotalSize(int onlyNotLoaded) const;
    // Seeks the file to the end pointer; the seek's result. The same call
    // from a directory or chunk stream ending its read is the sink's end.
    int ReadEnd() override;
    int ReadBegin(const LcUReadStream *stream) override;

    static void CopyConfig(const LcUReadStream *from, LcUReadStream *to);

private:
    friend class LcUReadChunk;

    void SetErrorChunk(const LcUReadChunk *chunk) { m_error_chunk = chunk; }
    int ReadHeader();
    int ReadDirectory(std::uint64_t tablePos);
    int ReadTable(std::uint64_t tablePos);

    LcUReadStream m_stream;
    const LcUReadChunk *m_error_chunk = nullptr;
    int m_need_format = 1;
    int m_read_threads = 0;
    std::uint64_t m_end = 0;
    // Set while a stream reads through the container.
    int m_stream_reading = 0;
};
