/*
 * Checks how a bit array packs, counts, compares and resizes its bits, with 32 bits to a word and
 * the lowest index in the lowest bit. The tests set or clear bits singly, by range or as a whole,
 * then read them back through SetBits, the counts and the range queries, whose last index is
 * exclusive. Several cases turn on one rule: bits past the size in the last word stay zero through
 * filling, shrinking and building from raw words.
 */
#include <vector>

#include "ContainerTestEnv.h"
#include "container/LcUBitArray.h"

namespace
{
std::vector<int> SetBits(const LcUBitArray &a)
{
    // operator[] gives the masked word, not 0 or 1, so a bit is tested for being non-zero.
    std::vector<int> bits;
    for (int i = 0; i < a.GetSize(); ++i)
        if (a[i])
            bits.push_back(i);
    return bits;
}
} // namespace

class LcUBitArrayTest : public LcUContainerTest
{};

TEST_F(LcUBitArrayTest, WordLayout)
{
    struct Case
    {
        int index;
        int word;
        unsigned mask;
    };
    // Index 70 is word 70 / 32 = 2 and bit 70 % 32 = 6, so its mask is 1 << 6 = 0x40.
    for (Case c : {Case{0, 0, 1u}, Case{31, 0, 0x80000000u}, Case{32, 1, 1u}, Case{70, 2, 0x40u}}) {
        EXPECT_EQ(c.word, LcUBitArray::GetWordForIndex(c.index));
        EXPECT_EQ(c.mask, LcUBitArray::GetBitInWordForIndex(c.index));
    }
    struct Size
    {
        int bits;
        int words;
    };
    for (Size s : {Size{0, 0}, Size{1, 1}, Size{32, 1}, Size{33, 2}, Size{64, 2}, Size{65, 3}}) {
        LcUBitArray a(s.bits);
        EXPECT_EQ(s.words, a.GetWordSize()) << s.bits;
        EXPECT_EQ(s.bits == 0, a.IsEmpty() != 0);
    }
}

TEST_F(LcUBitArrayTest, EmptyArray)
{
    LcUBitArray a;
    // With no bits both answers are yes, so neither is the opposite of the other.
    EXPECT_EQ(1, a.IsAllSet());
    EXPECT_EQ(1, a.IsAllClear());
    EXPECT_EQ(0, a.GetNumSet());
    EXPECT_EQ(nullptr, a.GetWords());
    a.SetAll();
    a.ClearAll();
    EXPECT_TRUE(a == LcUBitArray(0));
}

TEST_F(LcUBitArrayTest, SingleBits)
{
    LcUBitArray a(40);
    a.ClearAll();
    a.SetBit(0);
    a.SetBit(33);
    a.SetBit(39, 1);
    EXPECT_EQ(1u, a.GetBit(0));
    // Bit 33 is bit 1 of word 1, so the masked word reads 2.
    EXPECT_EQ(2u, a[33]);
    EXPECT_EQ(0u, a.GetBit(34));
    EXPECT_EQ((std::vector<int>{0, 33, 39}), SetBits(a));
    a.ClearBit(33);
    a.SetBit(0, 0);
    EXPECT_EQ((std::vector<int>{39}), SetBits(a));
    EXPECT_EQ(1, a.GetNumSet());
}

TEST_F(LcUBitArrayTest, SetAllAndShrinkKeepTheTailClear)
{
    LcUBitArray a(40);
    a.SetAll();
    EXPECT_EQ(40, a.GetNumSet());
    EXPECT_EQ(1, a.IsAllSet());
    EXPECT_EQ(0xFFu, a.GetWords()[1]); // the unused tail of the last word is 0
    // Bits 33 to 39 were set and share word 1 with bit 32, which stays; shrinking has to clear
    // those seven.
    ASSERT_EQ(1, a.SetSize(33));
    EXPECT_EQ(33, a.GetNumSet());
    EXPECT_EQ(1, a.IsAllSet());
    ASSERT_EQ(1, a.SetSize(20));
    EXPECT_EQ(20, a.GetNumSet());
    EXPECT_EQ(1, a.IsAllSet());
    EXPECT_EQ(1, a.GetWordSize());
}

TEST_F(LcUBitArrayTest, GrowingAddsClearBits)
{
    LcUBitArray a(40);
    a.SetAll();
    ASSERT_EQ(1, a.SetSize(20));
    // Bits 20 to 29 were set before the shrink, and no new word is added here, so they would come
    // back as ones had the shrink left them.
    ASSERT_EQ(1, a.SetSize(30));  // same word
    ASSERT_EQ(1, a.SetSize(100)); // new words
    EXPECT_EQ(20, a.GetNumSet());
    EXPECT_EQ(1, a.IsSet(0, 20));
    EXPECT_EQ(1, a.IsClear(20, 100));
    EXPECT_EQ(0, a.IsAllSet());

    LcUBitArray b(100);
    b.ClearAll();
    b.SetRange(0, 20);
    EXPECT_TRUE(a == b);
    // A negative size is refused with 0 and leaves the array as it was.
    EXPECT_EQ(0, a.SetSize(-1));
    EXPECT_EQ(100, a.GetSize());
    ASSERT_EQ(1, a.SetSize(0));
    EXPECT_EQ(nullptr, a.GetWords());
    EXPECT_EQ(1, a.IsAllSet());
}

TEST_F(LcUBitArrayTest, Ranges)
{
    struct Case
    {
        int size;
        int first;
        int last;
        std::vector<int> bits;
    };
    // For {96, 31, 65} the range takes bit 31 of word 0, all of word 1 and bit 64 of word 2: 1 +
    // 32 + 1 = 34 bits.
    const Case cases[] = {
        {64, 30, 34, {30, 31, 32, 33}}, // across a word boundary
        {64, 5, 5, {}},                 // empty range
        {64, 0, 1, {0}},
        {64, 63, 64, {63}},
        {40, 0, 40, {}},  // whole array, checked by count below
        {96, 31, 65, {}}, // partial, full and partial word
    };
    for (const Case &c : cases) {
        LcUBitArray a(c.size);
        a.ClearAll();
        a.SetRange(c.first, c.last);
        EXPECT_EQ(c.last - c.first, a.GetNumSet()) << c.first << ".." << c.last;
        if (!c.bits.empty()) {
            EXPECT_EQ(c.bits, SetBits(a));
        }
        EXPECT_EQ(1, a.IsSet(c.first, c.last));
        // An empty range counts as both set and clear.
        EXPECT_EQ(c.first == c.last ? 1 : 0, a.IsClear(c.first, c.last));
        if (c.first > 0) {
            EXPECT_EQ(0, a.IsSet(c.first - 1, c.last));
        }
        if (c.last < c.size) {
            EXPECT_EQ(0, a.IsSet(c.first, c.last + 1));
        }

        // The same range cleared in a full array.
        a.SetAll();
        a.ClearRange(c.first, c.last);
        EXPECT_EQ(c.size - (c.last - c.first), a.GetNumSet());
        EXPECT_EQ(1, a.IsClear(c.first, c.last));
        EXPECT_EQ(1, a.IsSet(0, c.first));
        EXPECT_EQ(1, a.IsSet(c.last, c.size));
    }
}

TEST_F(LcUBitArrayTest, EqualityIgnoresHistory)
{
    LcUBitArray a(50);
    a.SetAll();
    a.ClearRange(10, 50);
    LcUBitArray b(64);
    b.ClearAll();
    b.SetRange(0, 10);
    // Bits 55 to 63 lie past the later size but in a word that is kept, so equality holds only if
    // SetSize clears them.
    b.SetRange(55, 64);
    ASSERT_EQ(1, b.SetSize(50));
    EXPECT_TRUE(a == b);
    b.SetBit(49);
    EXPECT_TRUE(a != b);
    // Sizes 49 and 50 take two words each with the same bits set, so the size itself has to be
    // compared.
    LcUBitArray c(49);
    c.ClearAll();
    c.SetRange(0, 10);
    EXPECT_TRUE(a != c); // different size
}

TEST_F(LcUBitArrayTest, WordsCopyAssignAndSwap)
{
    const unsigned words[2] = {0xF0F0F0F0u, 0xFFFFFFFFu};
    // 36 bits use 4 bits of the second word, which leaves 0xF of it; the first word has 16 set
    // bits.
    LcUBitArray a(words, 36); // the tail of the last word is cleared
    EXPECT_EQ(0xFu, a.GetWords()[1]);
    EXPECT_EQ(16 + 4, a.GetNumSet());

    LcUBitArray copy(a);
    EXPECT_TRUE(copy == a);
    LcUBitArray sameWords(40);
    const unsigned *storage = sameWords.GetWords();
    sameWords = a; // same word count: words reused
    EXPECT_EQ(storage, sameWords.GetWords());
    EXPECT_TRUE(sameWords == a);
    LcUBitArray other(200);
    other = a;
    EXPECT_TRUE(other == a);
    EXPECT_EQ(2, other.GetWordSize());

    LcUBitArray empty;
    empty.Swap(other);
    EXPECT_TRUE(empty == a);
    EXPECT_EQ(0, other.GetSize());
}

TEST_F(LcUBitArrayTest, WordsGoBackToTheMemoryManager)
{
    {
        // The inner scope destroys both arrays before the bytes are counted, after the words were
        // replaced by growth, shrinking and assignment.
        LcUBitArray a(1000);
        a.SetSize(5000);
        a.SetSize(10);
        LcUBitArray b(a);
        b = LcUBitArray(300);
    }
    EXPECT_EQ(0, AllocatedSinceSetUp());
}
