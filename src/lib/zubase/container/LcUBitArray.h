#pragma once

class LcUComponent;

// A fixed-length array of bits packed into 32-bit words from LcUMemory. Bit
// i lives in word i / 32 under the mask 1 << (i % 32). The bits of the last
// word beyond the size are always 0, so equality and the whole-array tests
// compare words. Indices are not checked.
//
// Storage that cannot be had leaves a constructed array empty and makes
// SetSize fail (result 0, array unchanged); assignment then keeps the old
// contents.
class LcUBitArray
{
public:
    LcUBitArray();
    // An array of size bits. The bits are to be set by the caller with
    // ClearAll or SetAll (they start cleared here).
    explicit LcUBitArray(int size);
    // Copies the words of an array of size bits.
    LcUBitArray(const unsigned *words, int size);
    LcUBitArray(const LcUBitArray &other);
    ~LcUBitArray();
    LcUBitArray &operator=(const LcUBitArray &other);
    void Swap(LcUBitArray &other);

    static int GetWordForIndex(int i) { return i >> 5; }
    static unsigned GetBitInWordForIndex(int i) { return 1u << (i & 31); }

    // Non-zero (the bit's mask) when bit i is set.
    unsigned GetBit(int i) const { return m_words[GetWordForIndex(i)] & GetBitInWordForIndex(i); }
    unsigned operator[](int i) const { return GetBit(i); }
    void SetBit(int i) { m_words[GetWordForIndex(i)] |= GetBitInWordForIndex(i); }
    void ClearBit(int i) { m_words[GetWordForIndex(i)] &= ~GetBitInWordForIndex(i); }
    void SetBit(int i, int flag)
    {
        if (flag)
            SetBit(i);
        else
            ClearBit(i);
    }

    void SetAll();
    void ClearAll();
    void SetAll(int flag);
    // Bits first to last - 1; an empty range changes nothing.
    void SetRange(int first, int last) { SetRange(first, last, 1); }
    void ClearRange(int first, int last) { SetRange(first, last, 0); }
    void SetRange(int first, int last, int flag);

    // Whether every bit from first to last - 1 equals flag (1 for an empty
    // range).
    int IsSet(int first, int last) const { return IsSet(first, last, 1); }
    int IsClear(int first, int last) const { return IsSet(first, last, 0); }
    int IsSet(int first, int last, int flag) const;

    // Both 1 for an empty array.
    int IsAllSet() const;
    int IsAllClear() const;
    int GetNumSet() const;
    int GetSize() const { return m_size; }
    int GetWordSize() const { return WordCount(m_size); }
    int IsEmpty() const { return m_size == 0; }
    const unsigned *GetWords() const { return m_words; }
    // Changes the size. Bits that stay keep their values, new bits are 0.
    // 1 on success, 0 for a negative size or storage that cannot be had.
    int SetSize(int size);

    bool operator==(const LcUBitArray &other) const;
    bool operator!=(const LcUBitArray &other) const { return !(*this == other); }

    // Component "LcUBitArray" (depends on LcUError and LcUMemory).
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

private:
    static int WordCount(int size) { return size <= 0 ? 0 : (size - 1) / 32 + 1; }
    // Mask of the used bits of the last word.
    static unsigned LastWordMask(int size);
    void ClearTail();
    // Takes new words for size bits (null for 0); 0 when they cannot be had.
    static unsigned *AllocWords(int size);
    static void FreeWords(unsigned *words, int size);

    unsigned *m_words;
    int m_size;
};
