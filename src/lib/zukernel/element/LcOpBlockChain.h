// LcOpBlockChain: a chain of 4064-byte stream blocks written as a list: per
// block an Int32 length (4064 for every block but the last, which holds 1 to
// 4064) and that many bytes, then Int32 -1. Serialised element copies and
// the packed element records of old documents use this form.
//
// Reading trusts no length: a value below -1 or above 4064, or a block after
// a short block, is the stream's error 16; 0 or -1 ends the list. Memory
// grows only with the bytes that actually arrive.
#pragma once

class LcUReadStream;
class LcUStreamBlock;
class LcUStreamBlockBuffer;
class LcUWriteStream;

class LcOpBlockChain
{
public:
    LcOpBlockChain() = default;
    ~LcOpBlockChain() { Clear(); }
    LcOpBlockChain(const LcOpBlockChain &) = delete;
    LcOpBlockChain &operator=(const LcOpBlockChain &) = delete;

    void Clear();
    int IsEmpty() const { return m_first == nullptr; }
    int GetNumBlocks() const;
    int GetLastLength() const { return m_last_length; }
    // 4064 per block before the last, plus the last block's length.
    unsigned GetSize() const;

    // Takes the written chain of a block buffer over (an empty last block
    // is dropped).
    void TakeFrom(LcUStreamBlockBuffer *buffer);
    // Lets a block buffer read the chain (the chain keeps it).
    void LendTo(LcUStreamBlockBuffer *buffer) const;

    void Write(LcUWriteStream *stream) const;
    // Clears, then reads a list; 1 when it ended well, else 0 with the
    // chain cleared and, for a malformed list, the stream's error 16.
    int Read(LcUReadStream *stream);

private:
    LcUStreamBlock *m_first = nullptr;
    LcUStreamBlock *m_last = nullptr;
    int m_last_length = 0;
};
