// LcUWriteChunkStream: writes a chunk file.
//
// Use: construct on an open LcUChunkFile; set the version, auto config,
// write-extensions flag and the directory stream's configuration
// (ConfigStream); construct the chunks on the container in directory order
// (keys with SetEncryptKey); then Write once.
//
// A document needs 64-bit file pointers when the file passes 4 GB: versions 0
// and 1 store 32-bit pointers, so such a write fails with error 2 instead of
// storing truncated pointers.
#pragma once

#include "chunk/LcUChunkProgressFilter.h"
#include "chunk/LcUChunkStream.h"
#include "chunk/LcUWriteChunk.h"
#include "stream/LcUWriteStream.h"

class LcUProgress;

class LcUWriteChunkStream : public LcUChunkStream
{
public:
    explicit LcUWriteChunkStream(LcUChunkFile *file);
    ~LcUWriteChunkStream() override;

    LcUWriteStream *ConfigStream() { return &m_stream; }
    const LcUWriteStream *GetStream() const { return &m_stream; }
    const LcUWriteChunk *GetErrorChunk() const { return m_error_chunk; }
    int IsWriteExtensions() const { return m_write_extensions; }
    void SetWriteExtensions(int on) { m_write_extensions = on ? 1 : 0; }
    LcUWriteChunk *GetChunk(int i) const;
    // Whether a plain chunk written through one filter (no cipher after it)
    // may have the filter work on a thread of its own while the chunk is
    // written (LcUStreamFilter::SetWriteThread), and whether a chunk that
    // may be written beside the later ones (LcUWriteChunk::CanWriteBeside)
    // is: it goes into the file on a thread of its own while the chunks
    // after it are written into a temporary file, appended once both are
    // done. The latter needs container version 6 or later, where no chunk
    // stores a position in the file. The file is the same.
    void SetWriteThreads(int on) { m_write_threads = on ? 1 : 0; }
    int GetWriteThreads() const { return m_write_threads; }

    // Writes header, directory, table and every chunk; progress may be null.
    // 1 on success; 0 with GetError (and, for error 5, GetErrorChunk).
    int Write(LcUProgress *progress);

    static void CopyConfig(const LcUWriteStream *from, LcUWriteStream *to);

private:
    friend class LcUWriteChunk;

    int WriteHeader();
    // The flag bits of one chunk as the directory records them.
    void SettleFlags(LcUWriteChunk *chunk);
    int WriteChunk(LcUWriteChunk *chunk, LcUProgress *progress);
    // Chunk first on a thread of its own, the chunks after it here into a
    // temporary file then appended: 1 when all were written, 0 on failure
    // (error set), -1 when the temporary file or the thread could not be
    // had (nothing written).
    int WriteBeside(int first, LcUProgress *progress);
    int FitsFilePtr(std::uint64_t pos);
    // A failed seek sets error 2.
    int Seek(std::uint64_t pos);

    LcUWriteStream m_stream;
    const LcUWriteChunk *m_error_chunk = nullptr;
    int m_write_extensions = 1;
    int m_write_threads = 0;
    LcUChunkProgressFilter m_progress_filter;
};
