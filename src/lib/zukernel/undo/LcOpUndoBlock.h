// LcOpUndoBlock: one fixed-size block of an undo block list.
//
// The block's bytes keep the layout that the list's offsets are defined on:
// offset 0 (the link word of the 32-bit layout, never data), a pad word at
// 4, data from 8 up to 4064, and the word at 4064 that is only ever a pad.
// On 64 bits the link to the next older block does not fit the 4-byte word
// at offset 0, so it lives outside the byte image, beside it, with the
// block's place in its chain.
#pragma once

#include <cstring>

class LcOpUndoBlock
{
public:
    enum : int
    {
        eSIZE = 4072,       // bytes of the byte image
        eDATA_START = 4,    // where a block's data area begins (its pad word)
        eDATA_BEGIN = 8,    // where data is written after the pad word
        eDATA_END = 4064,   // data and trailers never reach past this offset
        eDATA_LIMIT = 4068, // the end of the data area
        eDATA_SIZE = 4064   // bytes of the data area
    };

    // A block from the memory manager with its pad word zeroed; none when
    // memory is exhausted.
    static LcOpUndoBlock *Create(LcOpUndoBlock *older);
    static void Destroy(LcOpUndoBlock *block);

    LcOpUndoBlock *m_older;
    // One more than the older block's (0 for a chain's first block): the
    // blocks between two of a chain are counted without walking it.
    unsigned long long m_serial;
    alignas(8) unsigned char m_bytes[eSIZE];

    unsigned char *At(int offset) { return m_bytes + offset; }
    const unsigned char *At(int offset) const { return m_bytes + offset; }
    // Inline: every record read or written finds its length here.
    unsigned ReadWord(int offset) const
    {
        unsigned value;
        std::memcpy(&value, m_bytes + offset, sizeof value);
        return value;
    }
    void WriteWord(int offset, unsigned value) { std::memcpy(m_bytes + offset, &value, sizeof value); }
};

// A position in a list: a block and an offset within its byte image.
struct LcOpUndoPos
{
    LcOpUndoBlock *m_block = nullptr;
    int m_offset = 0;

    bool operator==(const LcOpUndoPos &other) const
    {
        return m_block == other.m_block && m_offset == other.m_offset;
    }
    bool operator!=(const LcOpUndoPos &other) const { return !(*this == other); }
};
