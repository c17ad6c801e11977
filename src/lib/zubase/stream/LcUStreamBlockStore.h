// LcUStreamBlockStore: a compact copy of a block chain: full blocks plus the
// used bytes of a partly filled tail in an exact-size array. Not a sink; it
// lends its chain to an LcUStreamBlockBuffer for reading and persists itself
// through typed streams.
#pragma once

class LcUStreamBlock;
class LcUStreamBlockBuffer;
class LcUWriteStream;
class LcUReadStream;

class LcUStreamBlockStore
{
public:
    LcUStreamBlockStore();
    ~LcUStreamBlockStore();
    LcUStreamBlockStore(const LcUStreamBlockStore &other);
    LcUStreamBlockStore &operator=(const LcUStreamBlockStore &other);

    int IsEmpty() const { return m_head == nullptr && m_tail_bytes == nullptr; }
    void Clear();

    // Takes the buffer's chain (the buffer stops owning it).
    void ClaimBuffer(LcUStreamBlockBuffer *buffer);
    void BeginReadBuffer(LcUStreamBlockBuffer *buffer);
    void EndReadBuffer(LcUStreamBlockBuffer *buffer);

    int WriteContents(LcUWriteStream *stream) const;
    int ReadContents(LcUReadStream *stream);

    LcUStreamBlock *GetHead() const { return m_head; }
    const unsigned char *GetTailBytes() const { return m_tail_bytes; }
    int GetTailLength() const { return m_tail_length; }

private:
    LcUStreamBlock *m_head = nullptr;
    unsigned char *m_tail_bytes = nullptr;
    int m_tail_length = 0;
    LcUStreamBlock *m_read_tail = nullptr; // block appended for a reading
};
