// LcUZFilter: a stream filter that compresses everything a stream writes
// with zlib's deflate and inflates it on reading.
//
// Framing: the bytes pushed into the next sink are zlib streams (RFC 1950:
// two-byte header, deflate data, Adler-32 trailer). Every flush of the
// stream ends the current zlib stream and the next bytes begin a new one, so
// a typed stream, which flushes once at its end, writes exactly one zlib
// stream that any inflater (Python's zlib.decompress, for one) reads back.
// On reading, zlib streams that follow one another are inflated one after
// the other; a zero byte where a new one would begin is taken as padding
// after the data (a strict block sink pads with zeros).
//
// Reading is bounded: the filter inflates into one buffer of fixed size,
// every step must consume input or produce output, damaged, truncated or
// data that asks for a preset dictionary the filter does not hold fails the
// read, and an optional limit caps the total number of bytes inflated. The
// filter is listed in configuration lines as "libzlib".
//
// A deflate strategy and a preset dictionary may be set: each zlib stream
// takes the settings in force where it begins (when writing begins, or at
// the flush that ended the previous one), even when its bytes reach zlib
// later, so a caller can set them around one part of a larger write.
//
// With SetWriteThread on (and a level above 0), a zlib stream of more than
// one block is deflated on a thread of the filter's own while the writer
// fills the next blocks; the deflated bytes reach the next sink from the
// writing thread, in full blocks as it hands them out and the rest at the
// flush, as they would without the thread. A reader holding a
// dictionary offers it to every zlib stream that asks for one; data that asks
// for another dictionary (its Adler-32 differs) fails the read.
//
// With SetReadThread on, a read whose data go on past its first inflated
// block inflates the rest on a thread of the filter's own, a few blocks
// ahead of the reader. The next sink is still called only from the reading
// thread, from ReadLock, in the order it is called without the thread: the
// thread asks for each next input there and waits for it. The blocks
// handed out are the blocks inflated without the thread, byte for byte and
// cut at the same places, and damaged, truncated or over-limit data fail
// the same ReadLock.
#pragma once

#include <vector>

#include "stream/LcUStreamFilter.h"

class LcUZFilter : public LcUStreamFilter
{
public:
    static constexpr int kDefaultBufferSize = 65536;

    // bufferSize: the size of the block handed to the stream on writing and
    // of the inflated blocks handed out on reading (rounded up to a multiple
    // of 8, at least 64). level: zlib's compression level (-1 its default).
    explicit LcUZFilter(int bufferSize = kDefaultBufferSize, int level = -1);
    ~LcUZFilter() override;
    LcUZFilter(const LcUZFilter &) = delete;
    LcUZFilter &operator=(const LcUZFilter &) = delete;

    // Component "LcUZFilter".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    const char *GetName() const override;
    int GetBufferSize() const { return m_block_size; }
    int GetLevel() const { return m_level; }

    // zlib's deflate strategies.
    enum Strategy
    {
        eDEFAULT_STRATEGY = 0,
        eFILTERED = 1,
        eHUFFMAN_ONLY = 2,
        eRLE = 3,
        eFIXED = 4
    };
    // The strategy of the zlib streams that begin from now on; values zlib
    // does not know fall back to the default strategy.
    void SetStrategy(int strategy);
    int GetStrategy() const { return m_strategy; }

    // The preset dictionary of the zlib streams that begin from now on, and
    // the one offered to data read from now on (copied; at most 32 KiB of
    // it is used, as zlib's window).
    // ClearDictionary takes it back.
    void SetDictionary(const unsigned char *bytes, int size);
    void ClearDictionary() { m_dictionary.clear(); }
    int HasDictionary() const { return !m_dictionary.empty(); }
    const std::vector<unsigned char> &GetDictionary() const { return m_dictionary; }

    // Most bytes one read may inflate in total; 0 (the default) for no limit.
    // Exceeding it fails the read.
    void SetReadLimit(long long bytes) { m_read_limit = bytes < 0 ? 0 : bytes; }
    long long GetReadLimit() const { return m_read_limit; }
    // Bytes inflated since ReadBegin.
    long long GetBytesInflated() const { return m_inflated; }

    // One zlib stream per run, with the strategy and dictionary set now;
    // null at level 0, whose stored blocks end where the writer's buffers do.
    std::shared_ptr<const SegmentEncoder> MakeSegmentEncoder() const override;
    // Inflates zlib streams one after another, as reading does, until the
    // bytes end or a zero byte begins where a stream would; offers the
    // dictionary set now and keeps to the read limit set now. Sound only
    // when the bytes end between zlib streams.
    std::shared_ptr<const SegmentDecoder> MakeSegmentDecoder() const override;

    // With KeepWriteState on, a stream written in full (no bytes after its
    // last flush, nothing failed) leaves the filter its block and its deflate
    // state, reset at that flush, for the next WriteBegin, so that a filter
    // that writes many short streams sets them up once. A reset deflate
    // state writes the bytes a fresh one writes at the same level, strategy
    // and dictionary. Reading, or a stream that did not end cleanly, frees
    // them as before.
    void SetKeepWriteState(int on) { m_keep_write_state = on ? 1 : 0; }
    int GetKeepWriteState() const { return m_keep_write_state; }
    // Whether the block and deflate state of the last stream are held for
    // the next one.
    int IsHoldingWriteState() const;

    // Takes effect from the next block written; the thread ends with the
    // stream's end.
    void SetWriteThread(int on) override { m_write_thread = on ? 1 : 0; }
    int GetWriteThread() const { return m_write_thread; }
    // Whether the zlib stream being written is deflated on the thread.
    int IsDeflatingOnThread() const { return m_background != nullptr; }

    int WriteBegin(const LcUWriteStream *stream) override;
    int WriteLock(unsigned char **block, int *size) override;
    int WriteProcess(int count) override;
    // Ends the current zlib stream, pushes all of it into the next sink and
    // forwards the flush.
    int WriteFlush() override;
    // 0 when bytes were written after the last flush: they never reached the
    // next sink.
    int WriteEnd() override;
    // Takes effect from the next ReadLock that inflates; the thread ends
    // with the read.
    void SetReadThread(int on) override { m_read_thread = on ? 1 : 0; }
    int GetReadThread() const { return m_read_thread; }
    // Whether the data being read are inflated on the thread.
    int IsInflatingOnThread() const { return m_read_ahead != nullptr; }
    // Reads of every filter of the process that started the thread.
    static long long GetReadsInflatedOnThread();

    int ReadBegin(const LcUReadStream *stream) override;
    int ReadLock(const unsigned char **block, int *size) override;
    int ReadProcess(int count) override;
    int ReadEnd() override;

private:
    struct State;
    struct Background;
    struct ReadAhead;

    // Where a zlib stream begins: it keeps the settings of now.
    void TakeMemberSettings();
    // Applies those settings before the zlib stream's first bytes.
    int StartMember();
    // Runs deflate over the pending input with the given flush mode,
    // pushing full output blocks into the next sink.
    int Deflate(int flush);
    // Hands the next sink what is held of its locked block.
    int PushOutput();
    // Deflating on the thread: starts it, handing it the blocks written
    // from now on; copies deflated bytes into the next sink's blocks,
    // passing on every full one (all of them when wait is set, once the
    // thread has deflated every block given to it); stops it.
    int StartBackground();
    int HandOnDeflated(int wait);
    void StopBackground();
    // Inflates until the buffer is full or the data ends.
    int Fill();
    // Inflating on the thread: starts it after the first block, waits for
    // its next block (serving its asks for input meanwhile), stops it.
    int StartReadAhead();
    int TakeReadAhead();
    void StopReadAhead();
    void Release();
    // Ends a begin that failed, zlib having answered zlibResult: zlib's
    // want of memory is counted as the memory manager's own failures are,
    // so the pager reports it. Returns 0.
    int Fail(int zlibResult = 0);

    int m_block_size;
    int m_level;
    State *m_state = nullptr;
    unsigned char *m_buffer = nullptr;
    // Writing: the block locked in the next sink and how much of it is used.
    unsigned char *m_out = nullptr;
    int m_out_size = 0;
    int m_out_used = 0;
    int m_pending = 0;
    // Reading: what of the buffer is still to be handed out.
    int m_read_pos = 0;
    int m_read_length = 0;
    int m_member_open = 0;
    int m_end_of_data = 0;
    int m_strategy = eDEFAULT_STRATEGY;
    // The strategy deflate is set to now.
    int m_applied_strategy = eDEFAULT_STRATEGY;
    std::vector<unsigned char> m_dictionary;
    // The settings of the zlib stream being written.
    int m_member_strategy = eDEFAULT_STRATEGY;
    std::vector<unsigned char> m_member_dictionary;
    long long m_read_limit = 0;
    long long m_inflated = 0;
    int m_write_thread = 0;
    int m_keep_write_state = 0;
    // Blocks given to deflate since writing began.
    long long m_blocks = 0;
    // The block the writer holds (its WriteLock), when deflating on the thread.
    unsigned char *m_locked = nullptr;
    Background *m_background = nullptr;
    int m_read_thread = 0;
    // The block being handed out when it came from the thread.
    unsigned char *m_read_block = nullptr;
    ReadAhead *m_read_ahead = nullptr;
};
