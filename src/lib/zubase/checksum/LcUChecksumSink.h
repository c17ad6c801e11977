// LcUChecksumSink: a write-only sink that computes the Adler-32 checksum of
// every byte a stream writes to it (4096-byte blocks, not padded).
#pragma once

#include "checksum/LcUChecksum.h"
#include "stream/LcUStreamBlockSink.h"

class LcUChecksumSink : public LcUStreamBlockSink
{
public:
    LcUChecksumSink();
    ~LcUChecksumSink() override;

    // The checksum of the last stream that ended; 0 until one has ended.
    unsigned GetChecksum() const { return m_checksum; }

    int WriteBegin(const LcUWriteStream *stream) override;
    int WriteFlush() override;
    int WriteEnd() override;
    // The sink cannot be read: these return 0.
    int ReadBegin(const LcUReadStream *stream) override;
    int ReadEnd() override;

protected:
    int WriteBlock(const unsigned char *data, int size) override;
    int ReadBlock(unsigned char *data, int *size) override;

private:
    LcUChecksum m_running;
    unsigned m_checksum = 0;
};
