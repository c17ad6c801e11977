// LcUStreamFilter: a sink that transforms the bytes of a stream and passes
// them on to the next sink of the chain.
//
// The stream links the chain after every filter's Begin and unlinks it before
// the End calls, so a filter must have pushed all its output into the next
// sink by the time WriteFlush returns.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "stream/LcUStreamSink.h"

class LcUStreamFilter : public LcUStreamSink
{
public:
    LcUStreamFilter() = default;
    ~LcUStreamFilter() override;

    LcUStreamSink *GetSink() const { return m_sink; }
    void SetSink(LcUStreamSink *sink) { m_sink = sink; }

    // Forwards the flush to the next sink; 0 without one.
    int WriteFlush() override;

    // The name under which the filter is listed in the configuration line.
    virtual const char *GetName() const = 0;

    // Encodes one run of bytes that a flush ends and that begins where
    // writing began or the previous flush ended, exactly as the filter would
    // write it, but alone: it holds its own copy of the settings and may run
    // on any thread while the filter and other encoders are used elsewhere.
    class SegmentEncoder
    {
    public:
        enum Result
        {
            eFAILED = 0,
            eENCODED = 1,
            eOUT_OF_MEMORY = 2
        };
        virtual ~SegmentEncoder();
        // Replaces *out with the encoded bytes of data.
        virtual Result Encode(const unsigned char *data, std::size_t size,
                              std::vector<unsigned char> *out) const = 0;
    };
    // An encoder for a run that begins now, with the settings in force now;
    // null (the default) when the filter's output for a run depends on more
    // than the run's bytes, such as how the writer cut them into blocks.
    virtual std::shared_ptr<const SegmentEncoder> MakeSegmentEncoder() const;

    // Decodes one segment's bytes alone, from their first byte to their
    // last, as the filter reading them from their start would, but holding
    // its own copy of the settings, so that it may run on any thread while
    // the filter and other decoders are used elsewhere. Stricter than the
    // filter: every byte must read back soundly, where the filter stops as
    // soon as its reader has what it asked for.
    class SegmentDecoder
    {
    public:
        virtual ~SegmentDecoder();
        // Replaces *out with the decoded bytes of data; 1 when all of data
        // decoded soundly to at most most bytes, else 0 (out is then empty).
        virtual int Decode(const unsigned char *data, std::size_t size, std::size_t most,
                           std::vector<unsigned char> *out) const = 0;
    };
    // A decoder with the settings in force now; null (the default) when the
    // filter's reading depends on more than the bytes decoded.
    virtual std::shared_ptr<const SegmentDecoder> MakeSegmentDecoder() const;

    // Whether the filter may transform what is written from now on on a
    // thread of its own while the writer goes on, handing its output to the
    // next sink from the writing thread in the calls it would make anyway,
    // so that the next sink gets the same bytes at every flush. Only for a
    // filter whose next sink is the end of the chain: a sink that must see
    // each block as it is written wants it off. Filters that cannot ignore it.
    virtual void SetWriteThread(int on);
    // Whether the filter may transform the data it reads from now on on a
    // thread of its own ahead of the reader, calling the next sink only
    // from the reading thread, in the order and at the points it would
    // without the thread, and handing out the same blocks and the same
    // failures at the same blocks. Filters that cannot ignore it.
    virtual void SetReadThread(int on);

private:
    LcUStreamSink *m_sink = nullptr;
};
