// LcUStreamBlock: one fixed-size block of a block chain. A block owns its
// successor, so destroying a block destroys the rest of the chain.
#pragma once

class LcUStreamBlock
{
public:
    enum
    {
        eBLOCK_SIZE = 4080, // bytes of the whole block
        eDATA_SIZE = 4064   // bytes of data it holds
    };

    explicit LcUStreamBlock(LcUStreamBlock *next = nullptr);
    ~LcUStreamBlock();

    LcUStreamBlock(const LcUStreamBlock &) = delete;
    // Copies the data bytes; the successor stays as it is.
    LcUStreamBlock &operator=(const LcUStreamBlock &other);

    LcUStreamBlock *GetNext() const { return m_next; }
    // Destroys the old successor (unless it is the new one).
    void SetNext(LcUStreamBlock *next);
    // Unlinks and returns the successor without destroying it.
    LcUStreamBlock *DetachNext();

    const unsigned char *GetData() const { return m_data; }
    unsigned char *EditData() { return m_data; }

private:
    LcUStreamBlock *m_next;
    unsigned char *m_data;
    alignas(8) unsigned char m_storage[eDATA_SIZE];
};
