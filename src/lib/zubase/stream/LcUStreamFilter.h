// LcUStreamFilter: a sink that transforms the bytes of a stream and passes
// them on to the next sink of the chain.
//
// The stream links the chain after every filter's Begin and unlinks it before
// the End calls, so a filter must have pushed all its output into the next
// sink by the time WriteFlush returns.
#pragma once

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

private:
    LcUStreamSink *m_sink = nullptr;
};
