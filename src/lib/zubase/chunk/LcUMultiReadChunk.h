// LcUMultiReadChunk: the reader of a multi-chunk. Its table lets any
// sub-stream be opened by index without reading the others.
//
// Loaded all at once through ReadContents (Begin, the subclass's
// ReadAllSubChunks, Clear) or table only through ReadMultiChunkContents,
// after which OpenStream reads single sub-streams on demand. A segmented
// multi-chunk decodes only the segments a sub-stream spans into a private
// temporary segment file; PreConvertSegments decodes (or, unsegmented,
// copies) the whole chunk ahead of time so that the source can be closed.
//
// Counts, sizes and segment tables read from the file are checked against
// the bytes the chunk holds before anything is allocated or read by them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "chunk/LcUReadChunk.h"

class LcUChunkCopyFile;
class LcUProgress;
class LcUReadChunkStream;
class LcUReadStream;
class LcUSegmentReadFile;
class LcUStreamFilter;
class LcUWideStringBuffer;
class LcUWorkerPool;
class LcUChunkFile;

class LcUMultiReadChunk : public LcUReadChunk
{
public:
    LcUMultiReadChunk(LcUReadChunkStream *container, const char *name);
    ~LcUMultiReadChunk() override;

    // Prefetches the leading and trailing parts, prepares the chunk through
    // the container and reads the table; 1 on success (also when loaded).
    int ReadMultiChunkContents();

    // Reads the table; the ok flag.
    int Begin();
    // The subclass reads its sub-streams (through OpenStream / CloseStream).
    virtual int ReadAllSubChunks() = 0;

    // The chunk stream positioned at sub-stream index, or null. Without
    // wait, a sub-stream whose bytes have not arrived gives null with
    // *wouldBlock = 1; the call may be repeated.
    LcUReadStream *OpenStream(int index, int wait = 1, int *wouldBlock = nullptr);
    // Ends the sub-stream; its end result, 0 on failure.
    int CloseStream(LcUReadStream *stream);

    int BeginRead(LcUProgress *progress);
    int BeginRead(LcUProgress *progress, double start, double scale);
    // 1 when not cancelled.
    int EndRead();

    // Announce the bytes a sub-stream (or the whole chunk) needs.
    void PrepareReadStream(int index);
    void PrepareReadContents();
    // Decodes every segment (or copies the chunk) into the segment file.
    int PreConvertSegments(LcUProgress *progress);
    int PreConvertSegments(LcUProgress *progress, double start, double scale);
    // Hints the file URL about factor times the sub-stream's size.
    void ReadStatusHint(int index, int factor);

    // Drops the table and the segment files.
    void Clear();
    // Clear, and the chunk is neither prepared nor loaded.
    void ClearContents();

    int GetNumStreams() const { return m_num_streams; }
    std::uint32_t GetSegmentSize() const { return m_segment_size; }
    // Bytes of sub-stream index; 0 outside the table.
    std::uint64_t GetStreamSize(int index) const;
    int IsError() const { return !m_ok; }
    void SetError() { m_ok = 0; }
    // Segments of a segmented chunk (0 without a segment reader).
    int GetNumSegments() const;
    // 1 when segment k was decoded into the segment file.
    int IsSegmentConverted(int k) const;
    // The archive version sub-streams are read at; 0 when not known.
    int GetStreamVersion() const { return m_stream_version; }

    // Where the bytes of a sub-stream of a segmented chunk come from before
    // they are decoded: segments [first, last], each decoded alone from its
    // own bytes in the file through the chunk's filters, the sub-stream
    // starting skip bytes into the first one's decoded bytes.
    struct RawPlace
    {
        int first = 0;
        int last = -1;
        // Whether last is the chunk's last segment, which alone may decode
        // to fewer than a segment's bytes.
        int ends_chunk = 0;
        std::uint64_t skip = 0;
    };
    // 1 with place set; 0 for an empty sub-stream, an unsegmented chunk, a
    // sub-stream beyond the segments or outside the table, or a text file.
    int GetRawPlace(int index, RawPlace *place) const;
    // Where segment k lies in the file: [start, end); 0 without segment k.
    int GetSegmentExtent(int k, std::uint64_t *start, std::uint64_t *end) const;
    // 1 when the bytes of segments [first, last] can be read from the file
    // now, without waiting for the network: a file in memory or on disk,
    // or a remote file whose bytes have come (a remote range not asked for
    // yet is asked for, and answers 0 until it has come).
    int AreSegmentBytesHere(int first, int last);
    // The filters each segment is decoded through, in their order; null
    // for an unsegmented chunk.
    const std::vector<LcUStreamFilter *> *GetSegmentFilters() const;
    // Reads size bytes of the file at pos as they lie there, not decoded;
    // only within the chunk. 1 when all of them were read. The file's
    // position is left as it was.
    int ReadRawBytes(std::uint64_t pos, unsigned char *out, std::uint32_t size);
    // ReadRawBytes where no read of the chunk's own is needed: a local file
    // as it was opened, read at once. Threads may call it side by side
    // while the chunk is neither read nor changed. 0, with nothing read,
    // where the bytes can only come through the chunk's file.
    int ReadRawBytesAtOnce(std::uint64_t pos, unsigned char *out, std::uint32_t size);
    // Where ReadRawBytesAtOnce would read the size bytes at pos: a
    // descriptor of the file of the caller's own, which other threads may
    // read through after the chunk and its file went; the caller closes
    // it. -1 otherwise.
    int OpenRawReader(std::uint64_t pos, std::uint64_t size);
    // A descriptor OpenRawReader gave, held by the threads that read
    // through it and closed as the last of them lets it go.
    class RawReader
    {
    public:
        explicit RawReader(int descriptor) : m_fd(descriptor) {}
        ~RawReader();
        RawReader(const RawReader &) = delete;
        RawReader &operator=(const RawReader &) = delete;
        // All size bytes at pos, or 0.
        int Read(std::uint64_t pos, unsigned char *out, std::size_t size) const;

    private:
        const int m_fd;
    };
    // OpenRawReader's descriptor held so; null where it gives none.
    std::shared_ptr<const RawReader> OpenSharedRawReader(std::uint64_t pos, std::uint64_t size);
    // Decodes segments of a segmented chunk into memory, each alone from
    // its bytes in the file, to what the segment file would hold of it:
    // decoded[i] gets segment segments[i]'s bytes, S of them for every
    // segment but the chunk's last. The bytes are decoded on the pool's
    // threads (here without a pool, or when it starts none); they are read
    // there too, through a descriptor of the threads' own, from a local
    // file as it was opened (OpenRawReader), and read here otherwise. A
    // segment that does not decode soundly so (its bytes unread, damaged,
    // decoding to other than S bytes) is left empty: decoding it into the
    // segment file tells what it holds. 0, all left empty, when the chunk's
    // filters cannot decode segments alone (a cipher among them, say).
    int DecodeSegments(const std::vector<int> &segments, LcUWorkerPool *pool,
                       std::vector<std::vector<unsigned char>> *decoded);
    // A segment handed out to be decoded, taken when it is wanted. It holds
    // nothing of the chunk: one never taken is let go, and runs to its end
    // on its thread (if a thread took it) with no one waiting.
    class SegmentDecode
    {
    public:
        virtual ~SegmentDecode();
        // Waits until it is decoded (decodes it here when no thread has
        // begun it): the bytes DecodeSegments gives the segment. Empty when
        // taken before. Only the thread that handed it out takes it.
        virtual std::vector<unsigned char> Take() = 0;
        // Waits as Take does and gives the bytes without taking them: they
        // stay in it, the same for every caller, until Take. Any thread may
        // ask: the first to ask before a pool's thread began it decodes it
        // there, and every other waits for whichever decodes it.
        virtual const std::vector<unsigned char> &Bytes() = 0;
        // Whether a thread of pool took it to decode.
        virtual bool IsHandedTo(const LcUWorkerPool *pool) const = 0;
    };
    // DecodeSegments without waiting: decodes[i] decodes segment
    // segments[i], its bytes read as DecodeSegments reads them (null for a
    // segment the chunk does not have, all null when the filters cannot
    // decode segments alone, and then 0).
    int StartDecodeSegments(const std::vector<int> &segments, LcUWorkerPool *pool,
                            std::vector<std::shared_ptr<SegmentDecode>> *decodes);
    // The same, every segment read through reader (from
    // OpenSegmentsReader) when it is given, by whichever thread decodes it,
    // so that a caller handing segments out a few at a time opens no
    // descriptor each time. Without a pool, each segment is decoded by the
    // first thread that asks for its bytes.
    int StartDecodeSegments(const std::vector<int> &segments, LcUWorkerPool *pool,
                            const std::shared_ptr<const RawReader> &reader,
                            std::vector<std::shared_ptr<SegmentDecode>> *decodes);
    // A descriptor over all of a segmented chunk's segments, as
    // OpenSharedRawReader gives it: null for a chunk without segments, or
    // where the file is not local as it was opened.
    std::shared_ptr<const RawReader> OpenSegmentsReader();

    void SummaryHeader(LcUWideStringBuffer *buffer) override;

protected:
    int IBeginRead(int readConfig, int needFormat) override;
    // Begin, ReadAllSubChunks, Clear.
    int ReadContents(LcUReadStream *stream) override;
    void ICancelPreparedRequests() override;
    int IEndRead(int sync) override;

private:
    int Fail();
    int ReadNat32(std::uint32_t *value);
    int ReadFilePtr(std::uint64_t *value);
    int Seek(std::uint64_t pos);
    int Version() const;
    std::uint64_t ChunkEnd() const;
    // Builds the segment reader over segments of the given physical sizes
    // starting at dataStart; sets the container's error 11 on failure.
    int MakeSegmentReader(std::uint64_t dataStart, const std::vector<std::uint32_t> &sizes);
    // Reads count Nat32 words through the chunk stream (typed part).
    int ReadTypedSizes(int count, std::vector<std::uint32_t> *sizes);
    // 0 done, 1 would block, 2 failed.
    int ConvertSegment(int k, int wait);
    int EndSegmentChain();
    void RequestSegment(int k);
    // Segment range of sub-stream index; 0 when it is empty.
    int SegmentRange(int index, int *first, int *last) const;

    int m_num_streams = 0;
    std::vector<std::uint64_t> m_starts;
    int m_ok = 1;
    int m_read_config = 0;
    int m_need_format = 0;
    // The archive version the sub-streams are read at: the chunk's own
    // configuration's, or the container's when the chunk shares it; 0 when
    // not known.
    int m_stream_version = 0;
    std::uint32_t m_segment_size = 0;
    LcUSegmentReadFile *m_segment_reader = nullptr;
    LcUChunkCopyFile *m_chunk_copy = nullptr;
};
