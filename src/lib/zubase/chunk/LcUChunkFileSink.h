// LcUChunkFileSink: the block sink through which every byte of a chunk file
// passes, in 64 KB blocks, to and from an LcUChunkFile.
//
// Reads are confined to a read range (SetReadRange): the sink hands out at
// most the range's bytes and then reports the end of the data, so a stream
// never reads into the next chunk. While reading it reports progress through
// an optional LcUProgress, mapped into [start, start + scale].
#pragma once

#include <cstdint>

#include "stream/LcUStreamBlockSink.h"

class LcUChunkFile;
class LcUProgress;

class LcUChunkFileSink : public LcUStreamBlockSink
{
public:
    static constexpr int kBlockSize = 65536;

    explicit LcUChunkFileSink(LcUChunkFile *file = nullptr);
    ~LcUChunkFileSink() override;
    LcUChunkFileSink(const LcUChunkFileSink &) = delete;
    LcUChunkFileSink &operator=(const LcUChunkFileSink &) = delete;

    LcUChunkFile *GetFile() const { return m_file; }
    void SetFile(LcUChunkFile *file) { m_file = file; }

    // Limits the following reads to size bytes: total = remaining = size.
    void SetReadRange(std::uint64_t size)
    {
        m_total = size;
        m_remaining = size;
    }
    std::uint64_t GetReadTotal() const { return m_total; }
    std::uint64_t GetReadRemaining() const { return m_remaining; }

    void SetProgress(LcUProgress *progress, double start = 0.0, double scale = 1.0)
    {
        m_progress = progress;
        m_progress_start = start;
        m_progress_scale = scale;
    }
    LcUProgress *GetProgress() const { return m_progress; }
    int IsCancelled() const { return m_cancelled; }
    void SetCancelled(int cancelled) { m_cancelled = cancelled; }

    // Writes the pending bytes to the file; posts a warning on failure.
    int WriteFlush() override;

protected:
    int WriteBlock(const unsigned char *data, int size) override;
    int ReadBlock(unsigned char *data, int *size) override;

private:
    LcUChunkFile *m_file;
    std::uint64_t m_total = 0;
    std::uint64_t m_remaining = 0;
    LcUProgress *m_progress = nullptr;
    double m_progress_start = 0.0;
    double m_progress_scale = 1.0;
    int m_cancelled = 0;
};
