// Fixed-length bit arrays packed into 32-bit words.

#include "container/LcUBitArray.h"

#include <bit>
#include <cstring>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"

namespace
{
// Keeps a bit array in 32-bit words and works a word at a time, with masks for the partly used
// words at either end. One rule ties the methods together: bits of the last word beyond the size
// stay 0. Filling, loading raw words and resizing end in ClearTail to keep it, so counting,
// comparing and the all-set test can use whole words. A failed allocation leaves an empty or
// unchanged array.
constinit LcUComponent s_bit_array_component;

const unsigned kAllOnes = 0xFFFFFFFFu;
}

int LcUBitArray::Initialise()
{
    // The error and memory components are started only when this call reports nonzero; Terminate
    // gives them up in reverse order under the same kind of condition.
    if (s_bit_array_component.Initialise("LcUBitArray", "LcUBitArray.cpp")) {
        LcUError::Initialise();
        LcUMemory::Initialise();
    }
    return 1;
}

int LcUBitArray::Terminate()
{
    if (!s_bit_array_component.Terminate())
        return 0;
    LcUMemory::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcUBitArray::IsInitialised()
{
    return s_bit_array_component.IsInitialised();
}

LcUComponent *LcUBitArray::GetComponent()
{
    return &s_bit_array_component;
}

unsigned LcUBitArray::LastWordMask(int size)
{
    int used = size & 31;
    // Size 37 uses 5 bits of its last word, giving 0x1F. Size 64 gives remainder 0, which means a
    // full word, not an empty one.
    return used == 0 ? kAllOnes : (1u << used) - 1u;
}

unsigned *LcUBitArray::AllocWords(int size)
{
    int words = WordCount(size);
    // Null for a size of 0 is therefore not a failure; the callers here rule that size out first.
    if (!words)
        return nullptr;
    return static_cast<unsigned *>(LcUMemory::Alloc(static_cast<unsigned>(words) * 4u, 4));
}

void LcUBitArray::FreeWords(unsigned *words, int size)
{
    // The byte count is worked out again from the size, so the size passed must give the same word
    // count as the one allocated.
    if (words)
        LcUMemory::Dealloc(words, static_cast<unsigned>(WordCount(size)) * 4u, 4);
}

void LcUBitArray::ClearTail()
{
    if (m_size > 0)
        m_words[WordCount(m_size) - 1] &= LastWordMask(m_size);
}

LcUBitArray::LcUBitArray() : m_words(nullptr), m_size(0) {}

LcUBitArray::LcUBitArray(int size) : m_words(nullptr), m_size(0)
{
    if (size <= 0)
        return;
    m_words = AllocWords(size);
    if (!m_words)
        return;
    // The bits are the caller's to set; starting from zero keeps every read
    // defined.
    std::memset(m_words, 0, static_cast<std::size_t>(WordCount(size)) * 4u);
    // Set only once the words exist, so a failed allocation leaves size 0 and no method touches
    // the null pointer.
    m_size = size;
}

LcUBitArray::LcUBitArray(const unsigned *words, int size) : m_words(nullptr), m_size(0)
{
    if (size <= 0)
        return;
    m_words = AllocWords(size);
    if (!m_words)
        return;
    std::memcpy(m_words, words, static_cast<std::size_t>(WordCount(size)) * 4u);
    m_size = size;
    // The caller's last word may carry stray bits past the size.
    ClearTail();
}

LcUBitArray::LcUBitArray(const LcUBitArray &other) : LcUBitArray(other.m_words, other.m_size) {}

LcUBitArray::~LcUBitArray()
{
    FreeWords(m_words, m_size);
}

LcUBitArray &LcUBitArray::operator=(const LcUBitArray &other)
{
    if (this == &other)
        return *this;
    int words = WordCount(other.m_size);
    // With equal word counts the block is reused and nothing can fail. The source's tail is
    // already 0, so it needs no masking.
    if (words == WordCount(m_size)) {
        if (words)
            std::memcpy(m_words, other.m_words, static_cast<std::size_t>(words) * 4u);
        m_size = other.m_size;
        return *this;
    }
    LcUBitArray copy(other);
    // A copy that could not allocate has size 0, so the sizes differ and this array keeps its old
    // bits. After the swap, the copy's destructor frees the old words.
    if (copy.m_size == other.m_size)
        Swap(copy);
    return *this;
}

void LcUBitArray::Swap(LcUBitArray &other)
{
    unsigned *words = m_words;
    int size = m_size;
    m_words = other.m_words;
    m_size = other.m_size;
    other.m_words = words;
    other.m_size = size;
}

void LcUBitArray::SetAll()
{
    int words = WordCount(m_size);
    for (int i = 0; i < words; ++i)
        m_words[i] = kAllOnes;
    ClearTail();
}

void LcUBitArray::ClearAll()
{
    int words = WordCount(m_size);
    for (int i = 0; i < words; ++i)
        m_words[i] = 0;
}

void LcUBitArray::SetAll(int flag)
{
    if (flag)
        SetAll();
    else
        ClearAll();
}

// Sets or clears the bits from first up to but not including last. Nothing is checked against the
// size, so the range must lie inside the array.
void LcUBitArray::SetRange(int first, int last, int flag)
{
    if (first >= last)
        return;
    int firstWord = GetWordForIndex(first);
    int lastWord = GetWordForIndex(last - 1);
    // Masks of the range's bits in its first and last word.
    unsigned firstMask = kAllOnes << (first & 31);
    // For the range 5 to 40 the last bit is 39, bit 7 of word 1: the masks are 0xFFFFFFE0 for word
    // 0 and 0xFF for word 1.
    unsigned lastMask = kAllOnes >> (31 - ((last - 1) & 31));
    if (firstWord == lastWord) {
        // Range 3 to 6 lies in one word: 0xFFFFFFF8 & 0x3F gives 0x38, bits 3 to 5.
        unsigned mask = firstMask & lastMask;
        if (flag)
            m_words[firstWord] |= mask;
        else
            m_words[firstWord] &= ~mask;
        return;
    }
    if (flag) {
        m_words[firstWord] |= firstMask;
        m_words[lastWord] |= lastMask;
    } else {
        m_words[firstWord] &= ~firstMask;
        m_words[lastWord] &= ~lastMask;
    }
    unsigned fill = flag ? kAllOnes : 0u;
    for (int w = firstWord + 1; w < lastWord; ++w)
        m_words[w] = fill;
}

int LcUBitArray::IsSet(int first, int last, int flag) const
{
    // An empty range counts as matching, whichever flag is asked for.
    if (first >= last)
        return 1;
    int firstWord = GetWordForIndex(first);
    int lastWord = GetWordForIndex(last - 1);
    unsigned firstMask = kAllOnes << (first & 31);
    unsigned lastMask = kAllOnes >> (31 - ((last - 1) & 31));
    if (firstWord == lastWord) {
        unsigned mask = firstMask & lastMask;
        return (m_words[firstWord] & mask) == (flag ? mask : 0u);
    }
    if ((m_words[firstWord] & firstMask) != (flag ? firstMask : 0u))
        return 0;
    if ((m_words[lastWord] & lastMask) != (flag ? lastMask : 0u))
        return 0;
    unsigned full = flag ? kAllOnes : 0u;
    for (int w = firstWord + 1; w < lastWord; ++w)
        if (m_words[w] != full)
            return 0;
    return 1;
}

int LcUBitArray::IsAllSet() const
{
    int words = WordCount(m_size);
    if (!words)
        return 1;
    for (int i = 0; i < words - 1; ++i)
        if (m_words[i] != kAllOnes)
            return 0;
    // The tail is 0, so a full last word equals its mask, not necessarily all ones.
    return m_words[words - 1] == LastWordMask(m_size);
}

int LcUBitArray::IsAllClear() const
{
    int words = WordCount(m_size);
    for (int i = 0; i < words; ++i)
        if (m_words[i])
            return 0;
    return 1;
}

int LcUBitArray::GetNumSet() const
{
    // The unused tail of the last word is always 0, so counting whole words
    // counts exactly the bits of the array.
    int words = WordCount(m_size);
    int count = 0;
    for (int i = 0; i < words; ++i)
        count += std::popcount(m_words[i]);
    return count;
}

int LcUBitArray::SetSize(int size)
{
    if (size < 0)
        return 0;
    if (size == 0) {
        FreeWords(m_words, m_size);
        m_words = nullptr;
        m_size = 0;
        return 1;
    }
    int oldWords = WordCount(m_size);
    int newWords = WordCount(size);
    if (newWords != oldWords) {
        unsigned *words = static_cast<unsigned *>(LcUMemory::Resize(
            m_words, static_cast<unsigned>(oldWords) * 4u, static_cast<unsigned>(newWords) * 4u, 4));
        // On failure neither the pointer nor the size has changed.
        if (!words)
            return 0;
        m_words = words;
        // New words start cleared so that the tail beyond the size stays 0
        // and grown bits read as 0.
        for (int i = oldWords; i < newWords; ++i)
            m_words[i] = 0;
    }
    m_size = size;
    // Shrinking can leave old bits above the new size; cleared here, they cannot reappear when the
    // array grows again within the same word.
    ClearTail();
    return 1;
}

bool LcUBitArray::operator==(const LcUBitArray &other) const
{
    if (m_size != other.m_size)
        return false;
    int words = WordCount(m_size);
    // Comparing whole words is exact because both tails are 0.
    return words == 0 || std::memcmp(m_words, other.m_words, static_cast<std::size_t>(words) * 4u) == 0;
}
