// LcOaPartitionDocument: a partition kept as a paged document, a chunk file
// whose chunks are the partition record, the property chunk, the logical
// hierarchy, the fragments and the spatial hierarchy.
//
// Open reads everything but the properties, which the partition loads from
// the still open file when they are asked for; the document therefore stays
// open as long as its partition reads from it. Save writes into an
// exclusive temporary file beside the target, synced, then renamed over
// it; a partition that holds placeholders for properties that could not be
// read is refused, and the document on disk keeps what it held.
//
// Documents are written at the current archive version unless told an
// older one (29 at least: older layouts are refused). Properties are paged
// from version 43; older documents keep them in the graph, and have no
// property chunk. The property chunk may be written zlib-compressed in
// segments, so that a lookup decodes only the segments its sub-stream
// spans.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "chunk/LcUChunkFileHandle.h"
#include "compress/ZuglStreamContext.h"
#include "object/LcOaBaseStreamContext.h"
#include "stream/LcUZFilter.h"
#include "string/LcUStringBuffer.h"

class LcOaPartition;
class LcUReadChunkStream;

class LcOaPartitionDocument
{
public:
    // Chunk names besides the property chunk's.
    static constexpr const char *kPartitionChunk = "LcOaPartition";
    static constexpr const char *kLogicalHierarchyChunk = "LcOaLogicalHierarchy";
    static constexpr const char *kFragmentsChunk = "LcOaFragments";
    static constexpr const char *kSpatialHierarchyChunk = "LcOaSpatialHierarchy";

    LcOaPartitionDocument();
    ~LcOaPartitionDocument();
    LcOaPartitionDocument(const LcOaPartitionDocument &) = delete;
    LcOaPartitionDocument &operator=(const LcOaPartitionDocument &) = delete;

    // Reads the document at path (UTF-8); the partition (held by the
    // document, null on failure). A document already open is closed first.
    LcOaPartition *Open(const char *path);
    LcOaPartition *GetPartition() const { return m_partition; }
    // Drops the partition's property reader, the partition and the file.
    void Close();

    // Writes partition (by default the open one) to path; 1 on success. The
    // partition then reads its properties from the new file.
    int Save(const char *path, LcOaPartition *partition = nullptr);

    // The chunk file's error of the last Open or Save (LcUChunkStream
    // error ids), or 0.
    int GetError() const { return m_error; }

    // The archive version Save writes (the current one unless set).
    void SetWriteVersion(int version) { m_write_version = version; }
    int GetWriteVersion() const { return m_write_version; }
    // Bytes per segment of the property chunk Save writes; 0 (the default)
    // writes it plain, otherwise zlib-compressed in segments of this size.
    void SetPropsSegmentSize(std::uint32_t bytes) { m_props_segment_size = bytes; }

private:
    class Reader;
    // Sets a chunk file's directory stream up for the scene model.
    void ConfigWriteStream(LcUWriteStream *stream, LcOaBaseStreamContext *base, ZuglStreamContext *gl);

    std::FILE *m_file = nullptr;
    LcUChunkFileHandle m_handle;
    LcOaBaseStreamContext m_base_context;
    ZuglStreamContext m_gl_context;
    // Reads compressed chunks; declared before m_reader, which uses it.
    LcUZFilter m_zfilter;
    std::unique_ptr<Reader> m_reader;
    LcOaPartition *m_partition = nullptr;
    LcUStringBuffer m_version_word;
    int m_error = 0;
    int m_write_version;
    std::uint32_t m_props_segment_size = 0;
};
