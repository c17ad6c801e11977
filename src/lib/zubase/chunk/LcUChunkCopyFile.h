// LcUChunkCopyFile: a private temporary copy of a multi-chunk's bytes (its
// "segment file"), through which the chunk stream reads once the chunk was
// copied or decoded, so that the source file can be closed early.
//
// The file is created exclusively, with a name of the "lcuseg" prefix and the
// "tktemp" extension, in this process's auto-delete folder; no part of the
// name comes from the document. When the container's file is reached through
// a file URL the copy is opened through the same LcUFileURL, else as a local
// file. Positions are logical: position 0 is the first byte of the copy.
// Destroying it closes and removes the file and gives the chunk stream its
// own sink back.
#pragma once

#include <cstdint>
#include <cstdio>

#include "chunk/LcUChunkFile.h"
#include "chunk/LcUChunkFileSink.h"
#include "string/LcUWideString.h"

class LcUChunkStream;
class LcUFileURL;
class LcUFileURLHandle;
class LcUReadStream;
class LcUStreamSink;

class LcUChunkCopyFile : public LcUChunkFile
{
public:
    // stream: the chunk's stream, whose sink is container.
    LcUChunkCopyFile(LcUChunkStream *container, LcUReadStream *stream);
    ~LcUChunkCopyFile() override;
    LcUChunkCopyFile(const LcUChunkCopyFile &) = delete;
    LcUChunkCopyFile &operator=(const LcUChunkCopyFile &) = delete;

    // Creates the segment file of size bytes and makes the chunk stream read
    // through this file's sink. 0 on failure (nothing is left behind).
    int Create(std::uint64_t size);

    std::uint64_t GetFilePtr() override { return m_pos; }
    int SetFilePtr(std::uint64_t pos) override;
    int Write(const std::uint8_t *, std::uint32_t) override { return 0; }
    std::uint32_t Read(std::uint8_t *data, std::uint32_t len) override;
    LcUFileURL *GetFileURL(LcUFileURLHandle **) override { return nullptr; }

    // The segment file itself (for writing decoded or copied bytes).
    LcUChunkFile *GetSegmentFile() const { return m_file; }
    // The file URL of the segment file and its handle; null for a local one.
    LcUFileURL *GetSegmentURL(LcUFileURLHandle **out) const;
    LcUChunkFileSink *GetSink() { return &m_sink; }
    const unsigned short *GetPath() const { return m_path.GetString(); }

protected:
    LcUChunkFileSink m_sink;
    LcUChunkStream *m_container;
    LcUReadStream *m_stream;
    LcUStreamSink *m_own_sink = nullptr;
    LcUWideString m_path;
    FILE *m_local = nullptr;
    LcUFileURL *m_url = nullptr;
    LcUFileURLHandle *m_url_handle = nullptr;
    LcUChunkFile *m_file = nullptr;
    std::uint64_t m_pos = 0;
};
