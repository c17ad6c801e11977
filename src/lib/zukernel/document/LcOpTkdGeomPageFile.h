// LcOpTkdGeomPageFile: the geometry of an open published document, paged in
// on demand: page id k is sub-stream k - 1 of the document's geometry
// multi-chunk, read as one drawing-layer geometry; id 0 is no entry. A
// document written with a single geometry stream holds all of them one
// after the other in sub-stream 0, where id k is the k-th geometry.
//
// That stream shares one object table and one deflate state from its
// start, so no geometry in it can be read alone. A read walks the whole
// stream once, keeping every geometry read until the walk ends (a later
// geometry may name parts of an earlier one), and puts every geometry not
// cached yet into the cache: drawing the model then walks once, not once
// per id, at the price of holding the model's geometry as a read without
// paging does until references page it out.
//
// Pages told to PrepareRead are inflated and decoded ahead on the decoding
// threads, in the order they were told (a remote document's once their
// bytes have come), where the geometry chunk is segmented and the process's
// address space is not limited (the threads' stacks and heap arenas would
// take from what the limit leaves the geometry): the drawing thread then
// takes the geometry decoded there instead of reading the page itself. A
// page that did not decode soundly there is read as always, and fails as
// always; one whose bytes have not come when it is read is read as always.
//
// Read status: 0 read, 1 not there yet (a remote document still fetching,
// or with read type 2 a page still decoding ahead; ask again), 2 failed.
// Read type 0 waits for the data, any other does not; type 1 waits for a
// page decoding ahead (decoding it here when no thread has begun it), type
// 2 does not.
// A page file made for a save has no document until the save binds it:
// it has no entries and every read fails.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "chunk/LcUMultiReadChunk.h"
#include "paged/ZuglGeomPageFile.h"

class LcOpTkdFileRef;
class LcOpTkdGeometryReadChunk;
class LcUWorkerPool;
class ZuglNode;

class LcUMemoryPool;
class LcOpTkdGeomPageFile : public ZuglGeomPageFile
{
public:
    // Takes a reference to the document (may be null); chunkIndex: the
    // directory index of the geometry chunk in it.
    LcOpTkdGeomPageFile(LcOpTkdFileRef *document, int chunkIndex);
    ~LcOpTkdGeomPageFile() override;

    // Binds the page file to a document (a save's new file); the old one is
    // released.
    void SetDocument(LcOpTkdFileRef *document, int chunkIndex);
    LcOpTkdFileRef *GetDocument() const { return m_document; }
    // The geometry chunk's number of sub-streams; 0 without a document.
    // The pool the geometry read from the pages takes its small arrays from.
    LcUMemoryPool *GetMemoryPool() const { return m_memory_pool; }
    unsigned GetNumEntries() const;

    void *GetStoreInfo() override { return nullptr; }
    // Announces the bytes of page id and hands the page to the decoding
    // threads (see above).
    void PrepareRead(unsigned id) override;
    void CancelPrepared() override;
    void ReadStatusHint(unsigned id, int hint) override;
    void Pump() override;
    void FinishedWaiting() override;
    int WaitForData(unsigned maxMs) override;
    // The reference about to be edited leaves the document: id 0, no page
    // file.
    void GeometryEdited(ZuglGeomRef *ref) override;
    // A geometry of its own sub-stream: the version it is read at and the
    // document's geometry compression record, then the sub-stream's bytes
    // as they are decoded (inflated, however the document compressed them).
    // A single geometry stream keeps no page alone: none there.
    int ReadStoredForm(unsigned id, std::vector<unsigned char> *form) override;
    // The key's bytes and the sub-stream's size from the chunk's table; 0
    // for an empty sub-stream, or where ReadStoredForm finds none.
    std::uint64_t GetStoredFormLength(unsigned id) override;
    // Equal when both pages lie in documents' geometry chunks of segments
    // alike: the same key, the same place in their segments, equal bytes
    // of those segments in the files and the same decoding of them (the
    // same filters, the same cipher key, the same dictionary). Segments
    // decode alone from their bytes, so equal segments decode alike and the
    // forms are equal; the bytes are compared piece by piece, none decoded.
    int IsSameRawStoredForm(unsigned id, ZuglGeomPageFile *other, unsigned otherId) override;
    // The same answers, the segments of every pair in the list compared
    // first, side by side on the decoding threads, where both files are
    // local files read as they were opened; a segment not compared so is
    // compared as IsSameRawStoredForm compares it.
    void AreSameRawStoredForms(const std::vector<PagePair> &pairs, std::vector<unsigned char> *same) override;
    // The same comparisons started on the decoding threads and left to
    // run: (*known)[i] is 2 for a pair whose segments are being compared or
    // are still to be, else its answer. The next question about raw forms
    // waits for them.
    void StartSameRawStoredForms(const std::vector<PagePair> &pairs,
                                 std::vector<unsigned char> *known) override;
    // Compares the forms of pairs whose pages both lie in segments being
    // decoded ahead, each on a decoding thread once its segments are
    // decoded; pairs of other keys are answered unequal at once. The
    // answers are kept until the expected reads end.
    void StartStoredFormCompares(const std::vector<PagePair> &pairs) override;
    int ComparedStoredForms(unsigned id, ZuglGeomPageFile *other, unsigned otherId) override;
    // Decodes the segments the expected pages lie in on worker threads,
    // into memory, a window of them at a time in the order of the list,
    // the first from the call on: a form read then is put together from
    // the segments decoded, waiting only for its own, where they decoded
    // soundly. A segment that did not is decoded as it always is, and
    // fails as it always does.
    void ExpectStoredFormReads(const std::vector<unsigned> &ids) override;
    // The bytes of decoded segments the window holds at most (8 MiB unless
    // set); at least one segment.
    void SetDecodeWindowBytes(std::size_t bytes) { m_window_bytes = bytes; }
    // How many stored forms were read.
    unsigned GetStoredFormReads() const { return m_stored_form_reads; }
    // How many of them were put together from segments decoded ahead.
    unsigned GetStoredFormsDecodedAhead() const { return m_forms_decoded_ahead; }
    // How many pairs of forms ComparedStoredForms answered: compared on the
    // decoding threads, or told apart by their keys.
    unsigned GetStoredFormsComparedAhead() const { return m_forms_compared_ahead; }
    // How many segments were handed to the decoding threads.
    unsigned GetSegmentDecodesStarted() const { return m_segment_decodes_started; }

    // How many times a single geometry stream was walked from its start.
    unsigned GetSingleStreamWalks() const { return m_single_walks; }

    // Whether pages told to PrepareRead are decoded ahead on the decoding
    // threads, for every page file of the process (on unless set off).
    static void SetDecodePagesAhead(int on);
    static int IsDecodePagesAhead();
    // Hands the document's first pages (up to half as many, and half the
    // bytes, as may decode ahead at once) to the decoding threads as
    // PrepareRead does, and sends them on at once. The writer stores the
    // geometry in the order the document's first view draws it, so these
    // are the pages its first frame asks for first: decoded while the rest
    // of the document is read, that frame finds them ready. Nothing is done
    // with pages decoded ahead or leading pages switched off. Returns how
    // many pages were told.
    unsigned DecodeLeadingPages();
    // Whether the reader of a paged document decodes its first pages while
    // it reads the rest (DecodeLeadingPages), for every document the
    // process opens (on unless set off).
    static void SetDecodeLeadingPages(int on);
    static int IsDecodeLeadingPages();
    // How many pages were handed to the decoding threads to be decoded ahead.
    unsigned GetPageDecodesStarted() const { return m_page_decodes_started; }
    // How many reads took a geometry decoded ahead.
    unsigned GetPagesDecodedAhead() const { return m_pages_decoded_ahead; }
    // How many pages are decoding ahead or decoded and not read yet.
    std::size_t GetPageDecodesPending() const { return m_page_decodes.size(); }

protected:
    void *IRead(unsigned id, Type type, Status *status) override;

private:
    // Where a page's form comes from, before decoding.
    struct RawSource;

    LcOpTkdGeometryReadChunk *GetChunk() const;
    // 0 when page id has no form or its chunk is not segmented.
    int GetRawSource(unsigned id, RawSource *source);
    // 1 when page id here and page otherId of theirs have raw sources that
    // decode alike: the same key, the same place in as many segments, the
    // same decoding. Their forms are equal when those segments' bytes are.
    int RawSourcesAlike(unsigned id, LcOpTkdGeomPageFile *theirs, unsigned otherId, RawSource *mine,
                        RawSource *their);
    // Whether segment mine of this file's chunk holds the same bytes as
    // segment theirs of otherChunk, other's. Known answers are kept: pages
    // next to each other share segments, and a merge asks about every page.
    int SameRawSegment(LcOpTkdGeometryReadChunk *chunk, int mine, LcOpTkdGeomPageFile *other,
                       LcOpTkdGeometryReadChunk *otherChunk, int theirs);
    // IsSameRawStoredForm from the comparisons kept, without waiting for
    // those still running.
    int SameRawStoredForm(unsigned id, ZuglGeomPageFile *other, unsigned otherId);
    // Starts comparing the segments of the pairs whose bytes are not known
    // yet, on the decoding threads where both files are local files read
    // as they were opened (else here, or not at all: SameRawSegment then
    // reads them); per pair, 1 when it has such a segment.
    std::vector<unsigned char> StartRawCompares(const std::vector<PagePair> &pairs);
    // Waits for the comparisons started and keeps their answers.
    void KeepRawCompares();
    // The form of page id from segments decoded ahead, decoding the next
    // window of expected pages when its segments are not; 0 when it cannot
    // be had so.
    int ReadDecodedForm(LcOpTkdGeometryReadChunk *chunk, unsigned id, std::vector<unsigned char> *form);
    // The decodes of the window that hold the form of the source, all
    // handed to pool's threads; 0 when some segment is not so.
    int WindowDecodes(const RawSource &source, const LcUWorkerPool *pool,
                      std::vector<std::shared_ptr<LcUMultiReadChunk::SegmentDecode>> *decodes) const;
    // Decodes the segments of the expected pages from position at on, as
    // many as the window holds, keeping those decoded already.
    void DecodeAhead(LcOpTkdGeometryReadChunk *chunk, std::size_t at);
    void DropExpected();
    // The geometry of id from its own sub-stream, or from the single stream;
    // the node read holds one reference for the caller.
    ZuglNode *ReadOwnStream(LcOpTkdGeometryReadChunk *chunk, unsigned id, int wait, int *wouldBlock);
    ZuglNode *ReadSingleStream(LcOpTkdGeometryReadChunk *chunk, unsigned id, int wait, int *wouldBlock);

    // A page decoding ahead, and what every one of this file shares.
    struct PageDecode;
    struct PageConfig;
    struct PageBatch;
    // Hands the pages told since the last batch to the decoding threads.
    void SendPageBatch();
    void AddToPageBatch(const std::shared_ptr<PageDecode> &job);
    // Hands out the segments of the page: 1 done, 0 while their bytes are
    // on their way, -1 when the page cannot be decoded ahead.
    int StartPageSegments(LcOpTkdGeometryReadChunk *chunk, PageDecode *job);
    // Starts the pages whose bytes were on their way, in the order told, as
    // long as their bytes have come.
    void StartAwaitedPages();
    // Hands page id to the decoding threads, unless it is decoding already,
    // cannot be decoded so, or enough are.
    void StartPageDecode(unsigned id);
    // The geometry decoded ahead for page id, with one reference for the
    // caller, its decode forgotten; null when none was started, it did not
    // decode soundly, or with poll while it is still decoding (*pending
    // then 1: it stays).
    ZuglNode *TakePageDecode(unsigned id, int poll, int *pending);
    // Forgets one page decoding ahead: one not begun never runs, one
    // running is waited for, and what it decoded is let go here.
    void DropPageDecode(const std::shared_ptr<PageDecode> &job);
    // Forgets every one, and what every one shares.
    void DropPageDecodes();

    LcOpTkdFileRef *m_document = nullptr;
    int m_chunk_index;
    unsigned m_single_walks = 0;
    unsigned m_stored_form_reads = 0;
    unsigned m_forms_decoded_ahead = 0;
    unsigned m_segment_decodes_started = 0;
    unsigned m_forms_compared_ahead = 0;
    // The pages expected to be read and where each is in their list.
    std::vector<unsigned> m_expected;
    std::unordered_map<unsigned, std::size_t> m_expected_at;
    // A segment of the window, decoding on the pool's threads, and once
    // this thread has waited for it, the bytes the segment file would hold
    // of it (kept in the decode).
    struct DecodedSegment
    {
        std::shared_ptr<LcUMultiReadChunk::SegmentDecode> decode;
        const std::vector<unsigned char> *bytes = nullptr;
    };
    // The window: segments decoded ahead, or decoding.
    std::unordered_map<int, DecodedSegment> m_decoded;
    // The process's fork generation the segments decoding were handed out in.
    unsigned m_decoded_generation = 0;
    std::size_t m_window_bytes = std::size_t(8) << 20;
    // Tells this file bound to one document from every other one, now and
    // later: renewed whenever the document changes.
    std::uint64_t m_serial = 0;
    // A place here and one of another file (two segments, or two pages),
    // with the other's serial.
    struct PlacePair
    {
        std::uint64_t serial;
        int mine;
        int theirs;
        bool operator==(const PlacePair &other) const
        {
            return serial == other.serial && mine == other.mine && theirs == other.theirs;
        }
    };
    struct PlacePairHash
    {
        std::size_t operator()(const PlacePair &pair) const
        {
            return (std::size_t)(pair.serial * 0x9E3779B97F4A7C15ull) ^ ((std::size_t)pair.mine << 20) ^
                   (std::size_t)pair.theirs;
        }
    };
    // Segment comparisons with other files, to whether their bytes are
    // equal.
    std::unordered_map<PlacePair, int, PlacePairHash> m_segment_pairs;
    // Segment comparisons started and not kept yet.
    struct RawCompare;
    std::vector<std::shared_ptr<RawCompare>> m_raw_compares;
    // Form comparisons started with pages of other files: the other's
    // serial, the page here and its page.
    struct FormCompare;
    std::unordered_map<PlacePair, std::shared_ptr<FormCompare>, PlacePairHash> m_form_compares;
    // The pages decoding ahead, those decoded and not read yet, and the
    // order they were handed out in, by id and serial (entries of pages
    // read or let go since are passed over), with the bytes of their
    // sub-streams.
    std::unordered_map<unsigned, std::shared_ptr<PageDecode>> m_page_decodes;
    std::deque<std::pair<unsigned, std::uint64_t>> m_page_decode_order;
    std::uint64_t m_page_decode_serial = 0;
    std::uint64_t m_page_decode_bytes = 0;
    // The pages told and not handed to the threads yet.
    std::shared_ptr<PageBatch> m_page_batch;
    // The pages whose bytes are on their way, in the order told, by id and
    // serial.
    std::deque<std::pair<unsigned, std::uint64_t>> m_page_awaiting;
    // The segments handed out last for pages decoding ahead, and the order
    // they were handed out in: neighbouring pages share segments, and a
    // page told later finds its segments decoded.
    std::unordered_map<int, std::shared_ptr<LcUMultiReadChunk::SegmentDecode>> m_page_segments;
    std::deque<int> m_page_segment_order;
    // The stream set-up and the descriptor every page decode of the
    // document shares; made with the first.
    std::shared_ptr<const PageConfig> m_page_config;
    // The pool the geometry read from the pages takes its small arrays
    // from, so that a model closing frees them in whole regions.
    LcUMemoryPool *m_memory_pool = nullptr;
    std::shared_ptr<const LcUMultiReadChunk::RawReader> m_page_reader;
    // Set when the document's pages cannot be decoded ahead (a limit on
    // the address space, or filters that cannot decode segments alone).
    int m_no_page_decodes = 0;
    unsigned m_page_decodes_started = 0;
    unsigned m_pages_decoded_ahead = 0;
    // The pieces of raw bytes compared, kept from one comparison to the
    // next.
    std::vector<unsigned char> m_raw_mine;
    std::vector<unsigned char> m_raw_theirs;
};
