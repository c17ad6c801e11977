// LcOpTkdGeometryWriteChunk: the geometry of a paged published document
// ("LcOpTkdGeometry"): a multi-chunk in 65,536-byte segments with one
// sub-stream per geometry, geometry i (from 0) holding the drawing-layer
// form of the geometry whose page id is i + 1; or, for a single stream, all
// of them one after the other in the one sub-stream.
//
// With more than one worker (SetWorkers) separate sub-streams are coded on
// worker threads and appended in order, and the segments compressed on
// workers too (LcUSegmentWriteFile): the chunk holds the same bytes.
#pragma once

#include <memory>
#include <vector>

#include "chunk/LcUMultiWriteChunk.h"

class LcOaFragment;
class LcUWriteChunkStream;
class LcUZFilter;
class ZuglGeomPageFile;
class ZuglGeometry;

// The geometry chunk's own zlib filter, held in a base ahead of the
// multi-chunk so that it outlives the multi-chunk's teardown, which may
// still end the segments of a failed write through it.
struct LcOpTkdGeometryOwnFilter
{
    LcOpTkdGeometryOwnFilter();
    ~LcOpTkdGeometryOwnFilter();
    std::unique_ptr<LcUZFilter> m_own_filter;
};

class LcOpTkdGeometryWriteChunk : private LcOpTkdGeometryOwnFilter, public LcUMultiWriteChunk
{
public:
    // How many stored geometries ahead of the one being written are asked
    // for from their page files, so that a document paged over a network
    // arrives while earlier geometry is written.
    static constexpr int kReadAhead = 500;

    // Where geometry i comes from: a geometry in memory, or the page file
    // and id it is stored under, read when its turn comes and let go once
    // written, so that a save never holds every stored geometry at once.
    struct Source
    {
        ZuglGeometry *geometry = nullptr;
        ZuglGeomPageFile *file = nullptr;
        unsigned id = 0;
    };

    // Holds a reference to every geometry and page file while it lives.
    LcOpTkdGeometryWriteChunk(LcUWriteChunkStream *container, const std::vector<ZuglGeometry *> &geometry,
                              int singleStream = 0);
    LcOpTkdGeometryWriteChunk(LcUWriteChunkStream *container, const std::vector<Source> &sources,
                              int singleStream = 0);
    ~LcOpTkdGeometryWriteChunk() override;

    // The fragment each geometry was collected from (parallel to the
    // geometry, entries may be null): it sets its geometry's precision on
    // the sub-stream before the geometry is written. Not owned; they must
    // outlive the write.
    void SetFragments(const std::vector<LcOaFragment *> &fragments) { m_fragments = fragments; }
    // The document's zlib filter (null when uncompressed) and how the
    // geometry sub-streams use it: the Huffman-only strategy and the preset
    // dictionary of 8 zero bytes. The chunk compresses through a filter of
    // its own with the document filter's block size and level, so that the
    // settings it takes stay its own and the later chunks may be compressed
    // while it is written.
    void SetCompression(LcUZFilter *filter, int huffmanOnly, int dictionary);

    int WriteContents(LcUWriteStream *stream) override;
    // Geometry is paged in later: nothing of it counts for progress.
    std::uint64_t EstimateSize() override { return 0; }
    // With workers, separate sub-streams and every geometry in memory: the
    // chunk then reads no page file, which a later chunk may be reading
    // (properties not loaded), and changes nothing a later chunk reads.
    int CanWriteBeside() const override;

private:
    // The sub-streams, taking back the read-ahead when they fail; End is
    // left to the caller.
    int WriteAll();
    int WriteStreams();
    // Separate sub-streams coded on worker threads (GetWorkers) and
    // appended in order: the bytes one thread writes.
    int WriteStreamsOnWorkers();
    // Geometry i, from memory or read from its page file, with one
    // reference held for the caller; null when it cannot be read.
    ZuglGeometry *ReadSource(std::size_t i);
    // Asks the page files for the stored geometry of the sources up to
    // (not including) limit that were not asked for yet.
    void PrepareUpTo(std::size_t limit);
    // Takes back what was asked for and not read (after a failure).
    void CancelPrepared();
    void TakeBackCompression();

    std::vector<Source> m_sources;
    std::vector<LcOaFragment *> m_fragments;
    int m_single;
    std::size_t m_prepared = 0;
    LcUZFilter *m_filter = nullptr;
    int m_huffman_only = 0;
    int m_dictionary = 0;
};
