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
// dictionary-requiring data fails the read, and an optional limit caps the
// total number of bytes inflated. The filter is listed in configuration
// lines as "libzlib".
#pragma once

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

    // Most bytes one read may inflate in total; 0 (the default) for no limit.
    // Exceeding it fails the read.
    void SetReadLimit(long long bytes) { m_read_limit = bytes < 0 ? 0 : bytes; }
    long long GetReadLimit() const { return m_read_limit; }
    // Bytes inflated since ReadBegin.
    long long GetBytesInflated() const { return m_inflated; }

    int WriteBegin(const LcUWriteStream *stream) override;
    int WriteLock(unsigned char **block, int *size) override;
    int WriteProcess(int count) override;
    // Ends the current zlib stream, pushes all of it into the next sink and
    // forwards the flush.
    int WriteFlush() override;
    // 0 when bytes were written after the last flush: they never reached the
    // next sink.
    int WriteEnd() override;
    int ReadBegin(const LcUReadStream *stream) override;
    int ReadLock(const unsigned char **block, int *size) override;
    int ReadProcess(int count) override;
    int ReadEnd() override;

private:
    struct State;

    // Runs deflate over the pending input with the given flush mode,
    // pushing full output blocks into the next sink.
    int Deflate(int flush);
    // Hands the next sink what is held of its locked block.
    int PushOutput();
    // Inflates until the buffer is full or the data ends.
    int Fill();
    void Release();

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
    long long m_read_limit = 0;
    long long m_inflated = 0;
};
