/*
 * Checks the value vectors on their contents, their exact capacities and the memory they take and
 * return. Capacity is part of what is tested: single additions grow to the memory manager's best
 * block size, while Reserve, SetSize, copies and range insertions follow exact rules of their own.
 * Growth is compared with sizes computed from LcUMemory, so the tests follow its block sizes, but
 * several cases also state fixed numbers that would need changing with them. Calls that can fail
 * report 1 or 0, and a failed one must leave the vector as it was.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "ContainerTestEnv.h"
#include "container/LcUFloatVector.h"
#include "container/LcUInt32Vector.h"
#include "container/LcUNat64Vector.h"
#include "container/LcUVoidPtrVector.h"

namespace
{

// The capacities a vector passes through while n elements are pushed.
template <class V>
std::vector<int> GrowthLadder(int n)
{
    // A capacity is noted only when it differs from the last one, so five pushes give 1, 2, 4, 8
    // and not one entry per push.
    V v;
    std::vector<int> capacities;
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(1, v.PushBack(typename V::Element()));
        if (capacities.empty() || capacities.back() != v.Capacity())
            capacities.push_back(v.Capacity());
    }
    return capacities;
}

// Makes distinct pointer values from numbers. They are only stored and compared, never followed;
// P(0) is the null pointer.
void *P(std::uintptr_t n)
{
    return reinterpret_cast<void *>(n);
}

template <class V>
std::vector<typename V::Element> Contents(const V &v)
{
    // An empty vector has null for both ends, which makes an empty range and an empty result.
    return std::vector<typename V::Element>(v.Begin(), v.End());
}

} // namespace

class LcUVectorTest : public LcUContainerTest
{};

TEST_F(LcUVectorTest, EmptyVectorHoldsNoStorage)
{
    LcUInt32Vector v;
    EXPECT_EQ(0, v.Size());
    EXPECT_EQ(0, v.Capacity());
    EXPECT_TRUE(v.Empty());
    EXPECT_EQ(nullptr, v.Begin());
    EXPECT_EQ(nullptr, v.End());
    EXPECT_EQ(-1, v.Find(0));
    LcUInt32Vector copy(v);
    EXPECT_EQ(nullptr, copy.Begin());
    EXPECT_TRUE(copy == v);
    // Neither the empty vector nor its copy may have taken any memory, even after the calls above.
    EXPECT_EQ(0, AllocatedSinceSetUp());
}

TEST_F(LcUVectorTest, GrowthFollowsTheBestBlockSizes)
{
    // Each full vector grows to the memory manager's best block size for
    // one more element, so its storage fills an arena block exactly.
    auto expected = [](unsigned element, int n) {
        // Repeats the growth rule step by step. With 4-byte elements and a capacity of 2, one more
        // element needs 12 bytes; the best block is 16 bytes, so the next capacity is 4.
        std::vector<int> capacities;
        unsigned capacity = 0;
        while (static_cast<int>(capacity) < n) {
            capacity = LcUMemory::GetBestBlockSize(capacity * element + element) / element;
            capacities.push_back(static_cast<int>(capacity));
        }
        return capacities;
    };
    std::vector<int> ints = GrowthLadder<LcUInt32Vector>(20000);
    EXPECT_EQ(expected(4, 20000), ints);
    EXPECT_EQ(expected(8, 10000), GrowthLadder<LcUVoidPtrVector>(10000));
    EXPECT_EQ(expected(8, 10000), GrowthLadder<LcUNat64Vector>(10000));
    EXPECT_EQ(expected(8, 10000), GrowthLadder<LcUFloatVector>(10000));

    // Powers of two while blocks are small (up to 512 bytes), then medium
    // sizes below one region, then one region, then powers of two.
    ASSERT_GE(ints.size(), 10u);
    EXPECT_EQ((std::vector<int>{1, 2, 4, 8, 16, 32, 64, 128}),
              std::vector<int>(ints.begin(), ints.begin() + 8));
    // The ninth step leaves the doubling: more than 512 bytes but less than 1024.
    EXPECT_GT(ints[8], 128);
    EXPECT_LT(ints[8], 256);
    int region = static_cast<int>(LcUMemory::GetRegionSize() / 4);
    EXPECT_NE(ints.end(), std::find(ints.begin(), ints.end(), region));
    // This holds only while 20000 elements are too many for one region but fit into two, so the
    // count passed above and the region size belong together.
    EXPECT_EQ(2 * region, ints.back());
}

TEST_F(LcUVectorTest, PushBackCapacities)
{
    struct Case
    {
        int pushes;
        int capacity;
    };
    // Capacities here are the next power of two, for both element sizes: 64 pointers of 8 bytes
    // take 512 bytes, the last size for which that is true.
    for (Case c : {Case{1, 1}, Case{2, 2}, Case{3, 4}, Case{5, 8}, Case{64, 64}}) {
        LcUInt32Vector ints;
        LcUVoidPtrVector pointers;
        for (int i = 0; i < c.pushes; ++i) {
            EXPECT_EQ(1, ints.PushBack(i));
            EXPECT_EQ(1, pointers.PushBack(P(i)));
        }
        EXPECT_EQ(c.capacity, ints.Capacity()) << c.pushes;
        EXPECT_EQ(c.capacity, pointers.Capacity()) << c.pushes;
        EXPECT_EQ(c.pushes, ints.Size());
        EXPECT_EQ(c.pushes - 1, ints.Back());
        EXPECT_EQ(P(c.pushes - 1), pointers.Back());
    }

    // The 129th 4-byte element leaves the power-of-two range.
    LcUInt32Vector ints;
    for (int i = 0; i < 129; ++i)
        ints.PushBack(i);
    // 129 elements need 516 bytes, just past the 512 where doubling ends, so the expected value is
    // asked of the memory manager. The loop below checks that the elements survived every move.
    EXPECT_EQ(static_cast<int>(LcUMemory::GetBestBlockSize(129 * 4) / 4), ints.Capacity());
    for (int i = 0; i < 129; ++i)
        ASSERT_EQ(i, ints[i]);
}

TEST_F(LcUVectorTest, InsertKeepsOrderAndGrowsByItsRules)
{
    LcUInt32Vector v;
    for (int i = 0; i < 4; ++i)
        v.PushBack(i * 10); // 0 10 20 30, full at capacity 4
    ASSERT_EQ(4, v.Capacity());

    // A single insertion into a full vector takes the best block size.
    int *at = v.Insert(v.Begin() + 2, 15);
    ASSERT_NE(nullptr, at);
    EXPECT_EQ(15, *at);
    EXPECT_EQ((std::vector<int>{0, 10, 15, 20, 30}), Contents(v));
    // Five elements need 20 bytes, for which the best block is 32 bytes, or 8 elements.
    EXPECT_EQ(8, v.Capacity());

    // With spare room the tail moves up.
    at = v.Insert(v.End(), 40);
    EXPECT_EQ(v.End() - 1, at);
    at = v.Insert(v.Begin(), -10);
    EXPECT_EQ(v.Begin(), at);
    EXPECT_EQ((std::vector<int>{-10, 0, 10, 15, 20, 30, 40}), Contents(v));
    EXPECT_EQ(8, v.Capacity());
}

TEST_F(LcUVectorTest, InsertRangeIntoFullVectorTakesExactlySizePlusLarger)
{
    const int ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    struct Case
    {
        int size; // pushed one by one, so capacity is the best size
        int n;
        int capacity;
    };
    // The new capacity is the size plus the larger of the size and the number inserted: 4 and 10
    // give 4 + 10 = 14, while 2 and 1 give 2 + 2 = 4. The starting sizes are zero or powers of
    // two, so that pushing one by one leaves no spare room.
    const Case cases[] = {{4, 10, 14}, {4, 5, 9}, {8, 9, 17}, {2, 1, 4}, {0, 3, 3}};
    for (const Case &c : cases) {
        LcUInt32Vector v;
        for (int i = 0; i < c.size; ++i)
            v.PushBack(100 + i);
        // Inserting at the middle makes both halves of the old contents count: the front has to
        // stay and the back has to end up after the new elements. Unlike the single insertion,
        // this form returns 1 for success and not a position.
        ASSERT_EQ(1, v.Insert(v.Begin() + c.size / 2, ten, ten + c.n));
        EXPECT_EQ(c.capacity, v.Capacity()) << c.size << "+" << c.n;
        std::vector<int> expected;
        for (int i = 0; i < c.size / 2; ++i)
            expected.push_back(100 + i);
        expected.insert(expected.end(), ten, ten + c.n);
        for (int i = c.size / 2; i < c.size; ++i)
            expected.push_back(100 + i);
        EXPECT_EQ(expected, Contents(v));
    }
}

TEST_F(LcUVectorTest, InsertRangeFromTheVectorItself)
{
    // Spare room: the range straddles the insertion point and is read from
    // where the tail moved to.
    LcUInt32Vector v;
    // Room for both insertions that follow, 5 + 3 = 8 and then 8 + 8 = 16 elements, so neither of
    // them gets new storage.
    ASSERT_EQ(1, v.Reserve(16));
    for (int i = 1; i <= 5; ++i)
        v.PushBack(i);
    // The source is 2, 3, 4 and the tail 3, 4, 5 moves up by three places. The 2 is still at index
    // 1, but 3 and 4 must now be read from indexes 5 and 6; reading on at the old place would pick
    // up overwritten slots.
    ASSERT_EQ(1, v.Insert(v.Begin() + 2, v.Begin() + 1, v.Begin() + 4));
    EXPECT_EQ((std::vector<int>{1, 2, 2, 3, 4, 3, 4, 5}), Contents(v));
    // Here the whole source lies behind the insertion point and has moved up by eight before it is
    // read.
    ASSERT_EQ(1, v.Insert(v.Begin(), v.Begin(), v.End()));
    EXPECT_EQ((std::vector<int>{1, 2, 2, 3, 4, 3, 4, 5, 1, 2, 2, 3, 4, 3, 4, 5}), Contents(v));
    EXPECT_EQ(16, v.Capacity());

    // No room: the old storage is read before it is freed.
    ASSERT_EQ(1, v.Insert(v.Begin() + 1, v.Begin(), v.Begin() + 3));
    EXPECT_EQ(19, v.Size());
    // Full at 16 with 3 to insert, so the larger of the two is the size itself: 16 + 16 = 32.
    EXPECT_EQ(32, v.Capacity());
    EXPECT_EQ(1, v[1]);
    EXPECT_EQ(2, v[2]);
    EXPECT_EQ(2, v[3]);
    // The old second element, now behind the three inserted ones.
    EXPECT_EQ(2, v[4]);
}

TEST_F(LcUVectorTest, EraseClosesTheGapAndKeepsTheStorage)
{
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7};
    LcUInt32Vector v(values, values + 8);
    EXPECT_EQ(8, v.Capacity());
    int *next = v.Erase(v.Begin() + 2);
    EXPECT_EQ(3, *next);
    // The vector holds 0, 1, 3, 4, 5, 6, 7 by now, so indexes 3 and 4 are the values 4 and 5, and
    // the result points at the 6 that moved into the gap.
    next = v.Erase(v.Begin() + 3, v.Begin() + 5);
    EXPECT_EQ(6, *next);
    EXPECT_EQ((std::vector<int>{0, 1, 3, 6, 7}), Contents(v));
    v.Erase(v.Begin(), v.Begin()); // empty range
    EXPECT_EQ(5, v.Size());
    v.PopBack();
    EXPECT_EQ(6, v.Back());
    EXPECT_EQ(0, v.Front());
    v.Clear();
    EXPECT_TRUE(v.Empty());
    // Clear drops the elements but not the storage, so refilling up to 8 needs no new block.
    EXPECT_EQ(8, v.Capacity());
}

TEST_F(LcUVectorTest, ReserveAndSetSize)
{
    LcUInt32Vector v;
    // Growing by SetSize fills the new elements with zero and takes exactly the capacity asked
    // for, 3 rather than 4.
    ASSERT_EQ(1, v.SetSize(3));
    EXPECT_EQ((std::vector<int>{0, 0, 0}), Contents(v));
    EXPECT_EQ(3, v.Capacity());
    // Shrinking changes the size only; the storage stays for later growth.
    ASSERT_EQ(1, v.SetSize(1));
    EXPECT_EQ(1, v.Size());
    EXPECT_EQ(3, v.Capacity());
    v[0] = 7;
    ASSERT_EQ(1, v.Reserve(2)); // already enough
    EXPECT_EQ(3, v.Capacity());
    ASSERT_EQ(1, v.Reserve(100)); // exactly, not a best block size
    EXPECT_EQ(100, v.Capacity());
    EXPECT_EQ(7, v[0]);
    ASSERT_EQ(1, v.SetSize(5));
    EXPECT_EQ((std::vector<int>{7, 0, 0, 0, 0}), Contents(v));
    EXPECT_EQ(100, v.Capacity());
}

TEST_F(LcUVectorTest, RequestsBeyondThirtyTwoBitSizesFailAndLeaveTheVector)
{
    const std::uint64_t values[] = {1, 2, 3};
    LcUNat64Vector v(values, values + 3);
    // INT_MAX elements of 8 bytes cannot be described to the memory manager.
    EXPECT_EQ(0, v.Reserve(INT_MAX));
    EXPECT_EQ(0, v.SetSize(INT_MAX));
    // Negative counts are refused as well, and the checks below show that size, capacity and
    // contents came through all four failed calls.
    EXPECT_EQ(0, v.Reserve(-1));
    EXPECT_EQ(0, v.SetSize(-5));
    EXPECT_EQ(3, v.Size());
    EXPECT_EQ(3, v.Capacity());
    EXPECT_EQ((std::vector<std::uint64_t>{1, 2, 3}), Contents(v));

    LcUInt32Vector ints;
    EXPECT_EQ(0, ints.Reserve(INT_MAX)); // 8 GB of 4-byte elements
    EXPECT_EQ(0, ints.Capacity());
}

TEST_F(LcUVectorTest, FindGivesTheFirstEqualElement)
{
    const int values[] = {5, 3, 9, 3, 5};
    LcUInt32Vector v(values, values + 5);
    struct Case
    {
        int value;
        int index;
    };
    // 5 and 3 both occur twice and must give the lower index; a value that is not there gives -1.
    for (Case c : {Case{5, 0}, Case{3, 1}, Case{9, 2}, Case{4, -1}})
        EXPECT_EQ(c.index, v.Find(c.value)) << c.value;

    int a, b;
    void *const pointers[] = {&a, &b, &a};
    LcUVoidPtrVector p(pointers, pointers + 3);
    EXPECT_EQ(0, p.Find(&a));
    EXPECT_EQ(1, p.Find(&b));
    EXPECT_EQ(-1, p.Find(nullptr));
}

TEST_F(LcUVectorTest, FloatElementsCompareAsNumbers)
{
    const double plus[] = {0.0, 1.5};
    const double minus[] = {-0.0, 1.5};
    LcUFloatVector a(plus, plus + 2);
    LcUFloatVector b(minus, minus + 2);
    // The two zeros differ in their sign bit, so comparing the storage byte by byte would call
    // these vectors different.
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_EQ(0, a.Find(-0.0));

    const double withNan[] = {1.0, std::nan(""), 2.0};
    LcUFloatVector n(withNan, withNan + 3);
    LcUFloatVector copy(n);
    // A NaN is unequal to itself under the language's own comparison, which would make a vector
    // differ from its copy and a stored NaN impossible to find. The vector counts one NaN as equal
    // to another.
    EXPECT_TRUE(n == copy);
    EXPECT_EQ(1, n.Find(std::nan("")));
    EXPECT_FALSE(n == a);
}

TEST_F(LcUVectorTest, CopyAssignAndSwap)
{
    const int values[] = {1, 2, 3, 4, 5};
    LcUInt32Vector a(values, values + 5);
    EXPECT_EQ(5, a.Capacity()); // exactly the source's size

    LcUInt32Vector big;
    big.Reserve(16);
    big.PushBack(99);
    // Kept to show below that the assignment reused the storage instead of replacing it.
    int *storage = big.Begin();
    big = a; // fits: copied in place
    EXPECT_EQ(storage, big.Begin());
    EXPECT_EQ(16, big.Capacity());
    EXPECT_TRUE(big == a);

    LcUInt32Vector small;
    small.PushBack(1);
    small = a; // too small: exactly the source's size
    EXPECT_EQ(5, small.Capacity());
    EXPECT_TRUE(small == a);

    LcUInt32Vector &self = a;
    // Must not free or empty the storage it is about to read.
    a = self;
    EXPECT_EQ(5, a.Size());

    LcUInt32Vector other;
    other.PushBack(42);
    int *aStorage = a.Begin();
    // Swap exchanges the storage and moves no elements, so a pointer taken before it stays valid
    // but now belongs to the other vector.
    a.Swap(other);
    EXPECT_EQ(aStorage, other.Begin());
    EXPECT_EQ(1, a.Size());
    EXPECT_EQ(42, a[0]);
    EXPECT_TRUE(a != other);
}

TEST_F(LcUVectorTest, StorageAndObjectsGoBackToTheMemoryManager)
{
    {
        // Created with new so that delete has to give back the object as well as its storage.
        LcUVoidPtrVector *v = new LcUVoidPtrVector;
        ASSERT_NE(nullptr, v);
        for (int i = 0; i < 5000; ++i)
            v->PushBack(P(i));
        v->Insert(v->Begin() + 7, P(1));
        LcUInt32Vector ints;
        ints.SetSize(1000);
        // Moves the 1000 elements to a larger block, so the first block has to be given back on
        // the way.
        ints.Reserve(3000);
        LcUInt32Vector copy(ints);
        EXPECT_GT(AllocatedSinceSetUp(), 0);
        delete v;
    }
    // Checked outside the inner block, once the local vectors have been destroyed too; inside it
    // their storage would still be counted.
    EXPECT_EQ(0, AllocatedSinceSetUp());
}
