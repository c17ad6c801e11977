// LcUStreamBlockSink: adapts devices that read and write whole blocks.
//
// The sink holds one block of memory-manager memory; the stream fills it in
// place and every full block is handed to WriteBlock. Reading fills the block
// with ReadBlock and hands it out piece by piece.
#pragma once

#include "stream/LcUStreamSink.h"

class LcUStreamBlockSink : public LcUStreamSink
{
public:
    // strict: a partly filled last block is padded with zeros to the full size.
    LcUStreamBlockSink(int blockSize, int strict);
    ~LcUStreamBlockSink() override;

    LcUStreamBlockSink(const LcUStreamBlockSink &other);
    LcUStreamBlockSink &operator=(const LcUStreamBlockSink &other);

    int WriteBegin(const LcUWriteStream *stream) override;
    int WriteLock(unsigned char **block, int *size) override;
    int WriteProcess(int count) override;
    int WriteEnd() override;
    int ReadBegin(const LcUReadStream *stream) override;
    int ReadLock(const unsigned char **block, int *size) override;
    int ReadProcess(int count) override;
    // Whole blocks straight from the device into the caller's memory.
    int GetDirectReadSize() const override { return m_block_size; }
    int ReadDirect(unsigned char *data, int size, int *count) override;

    int GetBlockSize() const { return m_block_size; }
    int IsStrict() const { return m_strict; }

protected:
    virtual int WriteBlock(const unsigned char *data, int size) = 0;
    // Reads at most one block into data; *size receives the count, 0 at the end.
    virtual int ReadBlock(unsigned char *data, int *size) = 0;

    // For WriteFlush of subclasses: the pending bytes (count in *count) and
    // the block when there are any, null otherwise; the cursor returns to the
    // block's start.
    unsigned char *FlushProcessedBlock(int *count);

    // Releases the block if one is held.
    void FreeBlock();

private:
    int m_block_size;
    int m_strict;
    unsigned char *m_block = nullptr;
    unsigned char *m_cursor = nullptr;
    int m_read_count = 0;
    // The device ended the data during a direct read; the next ReadLock
    // reports it.
    int m_direct_end = 0;
};
