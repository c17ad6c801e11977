// Pointer-sequence keys, owned attributes and the 2D double array.

#include <gtest/gtest.h>

#include <cstdint>

#include "dict/LcOgMathsFloatArray2d.h"
#include "dict/LcOgMultiDict.h"

namespace
{

// Exercises a dictionary from pointer sequences to pointer vectors, and a two-dimensional array of
// doubles. The fixture brackets each dictionary test with Initialise and Terminate; the
// dictionaries are locals of the test body, so they are gone before Terminate runs. Keys and
// values are small integers cast to pointers and are never dereferenced here. The array test needs
// none of this and stands outside the fixture.
class MultiDictTest : public ::testing::Test
{
protected:
    void SetUp() override { LcOgMultiDict::Initialise(); }
    void TearDown() override { LcOgMultiDict::Terminate(); }

    static LcUVoidPtrVector Key(std::initializer_list<uintptr_t> values)
    {
        LcUVoidPtrVector key;
        for (uintptr_t v : values)
            key.PushBack(reinterpret_cast<void *>(v));
        return key;
    }
};

TEST_F(MultiDictTest, EnterAndLookUp)
{
    LcOgMultiDict dict;
    EXPECT_EQ(dict.GetNumBuckets(), 193u);
    // GetValue never creates an entry, whereas Enter does so when the key is new and otherwise
    // returns the existing vector.
    EXPECT_EQ(dict.GetValue(Key({1, 2})), nullptr);
    LcUVoidPtrVector *v = dict.Enter(Key({1, 2}));
    ASSERT_NE(v, nullptr);
    v->PushBack(reinterpret_cast<void *>(uintptr_t{42}));
    EXPECT_EQ(dict.Enter(Key({1, 2})), v);
    EXPECT_EQ(dict.GetValue(Key({1, 2})), v);
    EXPECT_EQ(dict.GetValue(Key({2, 1})), nullptr); // order matters
    EXPECT_EQ(dict.GetValue(Key({1})), nullptr);

    // The empty sequence is a key like any other and gets its own vector.
    LcUVoidPtrVector *empty = dict.Enter(LcUVoidPtrVector());
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(empty, v);
    EXPECT_EQ(dict.GetValue(LcUVoidPtrVector()), empty);
    EXPECT_EQ(LcOgMultiDict::Hash(LcUVoidPtrVector()), 0u);
    // h := e + (h rotated right by 8)
    EXPECT_EQ(LcOgMultiDict::Hash(Key({0x100, 0x5})), 0x5u + 0x1u);
    // Only {1, 2} and the empty key count; the failed lookups and the repeated Enter added
    // nothing.
    EXPECT_EQ(dict.GetNumEntries(), 2);
}

TEST_F(MultiDictTest, GrowsThroughThePrimeSeriesAndKeepsEveryEntry)
{
    LcOgMultiDict dict;
    const int n = 1000;
    for (int i = 0; i < n; ++i)
        dict.Enter(Key({static_cast<uintptr_t>(i), 7}))->PushBack(reinterpret_cast<void *>(uintptr_t(i + 1)));
    // The table started with 193 buckets, so the entries have been redistributed by now and must
    // all still be found.
    EXPECT_EQ(dict.GetNumBuckets(), 1543u);
    for (int i = 0; i < n; ++i) {
        LcUVoidPtrVector *v = dict.GetValue(Key({static_cast<uintptr_t>(i), 7}));
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->Size(), 1);
        EXPECT_EQ((*v)[0], reinterpret_cast<void *>(uintptr_t(i + 1)));
    }
}

// Writes its id to the log when destroyed, which makes the order of destruction visible. The log
// must outlive the object.
struct CountedAttrib : public LcOgMultiDictAttrib
{
    explicit CountedAttrib(std::vector<int> *log, int id) : m_log(log), m_id(id) {}
    ~CountedAttrib() override { m_log->push_back(m_id); }
    std::vector<int> *m_log;
    int m_id;
};

TEST_F(MultiDictTest, AttributesDieWithTheDictionaryInListOrder)
{
    std::vector<int> log;
    {
        LcOgMultiDict dict;
        dict.AddAttrib(new CountedAttrib(&log, 1));
        dict.AddAttrib(new CountedAttrib(&log, 2));
        dict.Enter(Key({3}));
    }
    // The attribute added last is destroyed first.
    EXPECT_EQ(log, std::vector<int>({2, 1}));
}

TEST(MathsFloatArray2dTest, SizesAndElements)
{
    LcOgMathsFloatArray2d a(2, 3);
    ASSERT_NE(a.GetData(), nullptr);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            a(i, j) = 10 * i + j;
    // With 3 columns, index 4 is row 1, column 1, which holds 10 * 1 + 1 = 11.
    EXPECT_EQ(a.GetData()[4], 11.0); // row-major
    LcOgMathsFloatArray2d copy(a);
    EXPECT_EQ(copy(1, 2), 12.0);

    struct Case
    {
        int rows, columns, result;
    };
    // 0x10000 * 0x10000 is 2^32, which wraps to 0 in 32 bits, so the size has to be refused before
    // it is used.
    const Case cases[] = {{0, 5, 0}, {5, 0, 0}, {-1, 3, 0}, {3, 4, 1}, {0x10000, 0x10000, 0}};
    for (const Case &c : cases) {
        // Starting from a filled 2 x 2 array shows that a refused size also clears the old one.
        LcOgMathsFloatArray2d b(2, 2);
        EXPECT_EQ(b.SetSize(c.rows, c.columns), c.result) << c.rows << "x" << c.columns;
        if (!c.result) {
            // Without data no size remains that would lead an access astray.
            EXPECT_EQ(b.GetData(), nullptr);
            EXPECT_EQ(b.GetRows(), 0);
            EXPECT_EQ(b.GetColumns(), 0);
        } else {
            EXPECT_EQ(b.GetRows(), c.rows);
            EXPECT_EQ(b.GetColumns(), c.columns);
        }
    }
}

} // namespace
