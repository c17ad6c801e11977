// LcUStreamBlockBuffer: a sink over a chain of 4064-byte blocks that grows
// without ever moving data.
#pragma once

#include "stream/LcUStreamSink.h"

class LcUStreamBlock;

class LcUStreamBlockBuffer : public LcUStreamSink
{
public:
    LcUStreamBlockBuffer();
    ~LcUStreamBlockBuffer() override;

    LcUStreamBlockBuffer(const LcUStreamBlockBuffer &) = delete;
    LcUStreamBlockBuffer &operator=(const LcUStreamBlockBuffer &) = delete;

    LcUStreamBlock *GetBuffer() const { return m_head; }
    LcUStreamBlock *GetTail() const { return m_tail; }
    int GetTailUsed() const { return m_tail_used; }
    int IsManagedBuffer() const { return m_owns; }

    // The caller now owns the chain; *tail receives its last block.
    LcUStreamBlock *ClaimBuffer(LcUStreamBlock **tail);
    // Frees an owned chain, then reads the given chain without owning it.
    void SetReadBuffer(LcUStreamBlock *head, LcUStreamBlock *tail, int tailUsed);
    // 4064 for each block before the tail plus the tail's used bytes.
    int GetBufferUsed() const;
    // Same used size and the same bytes.
    int EqualData(const LcUStreamBlockBuffer &other) const;

    int WriteBegin(const LcUWriteStream *stream) override;
    int WriteLock(unsigned char **block, int *size) override;
    int WriteProcess(int count) override;
    int ReadBegin(const LcUReadStream *stream) override;
    int ReadLock(const unsigned char **block, int *size) override;
    int ReadProcess(int count) override;

private:
    void FreeChain();

    LcUStreamBlock *m_head = nullptr;
    LcUStreamBlock *m_tail = nullptr;
    int m_tail_used = 0;
    LcUStreamBlock *m_read_block = nullptr;
    int m_read_offset = 0;
    int m_owns = 0;
};
