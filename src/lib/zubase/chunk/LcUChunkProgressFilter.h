// LcUChunkProgressFilter: reports the progress of a chunk-file write.
//
// While a chunk is written the filter wraps the head of the chunk stream's
// chain (its first filter, or the container sink): every operation is
// passed to the wrapped element, and every WriteProcess first reports the
// bytes written so far against the expected total. It takes the wrapped
// element's name, so the chunk's configuration line does not change.
#pragma once

#include "stream/LcUStreamFilter.h"

class LcUProgress;

class LcUChunkProgressFilter : public LcUStreamFilter
{
public:
    LcUChunkProgressFilter() = default;
    ~LcUChunkProgressFilter() override;

    // Starts a write: no bytes written, not cancelled.
    void Start(LcUProgress *progress, double total);
    LcUProgress *GetProgress() const { return m_progress; }
    int IsCancelled() const { return m_cancelled; }
    // Asks the progress whether to go on at the fraction reached, with no
    // bytes written, as while waiting for bytes written elsewhere; 0 when
    // cancelled (IsCancelled from then on).
    int Poll();
    double GetWritten() const { return m_written; }

    // The element passed to; a wrapped filter's onward link follows this
    // filter's own. wrapsSink: the element is the stream's sink, which the
    // stream begins and ends itself.
    void Wrap(LcUStreamSink *element, int wrapsSink);
    LcUStreamSink *GetWrapped() const { return m_wrapped; }

    const char *GetName() const override;

    int WriteBegin(const LcUWriteStream *stream) override;
    int WriteLock(unsigned char **block, int *size) override;
    int WriteProcess(int count) override;
    int WriteFlush() override;
    int WriteEnd() override;
    int ReadLock(const unsigned char **block, int *size) override;
    int ReadProcess(int count) override;

private:
    LcUStreamSink *Target();
    // Reports the fraction reached; 0 when cancelled.
    int Report();

    LcUProgress *m_progress = nullptr;
    double m_written = 0.0;
    double m_total = 0.0;
    int m_cancelled = 0;
    LcUStreamSink *m_wrapped = nullptr;
    int m_wraps_sink = 0;
};
