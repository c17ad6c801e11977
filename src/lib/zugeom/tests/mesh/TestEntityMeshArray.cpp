// Copy-on-write sharing, external buffers and read-only protection of mesh arrays.

#include <gtest/gtest.h>

#include "GeomTestSupport.h"
#include "mesh/LcOgEntityMesh.h"
#include "mesh/LcOgEntityMeshArray.h"

namespace
{

// Checks when a mesh array shares its buffer and when it makes its own. Copies of an array share
// one buffer and count its holders; a write through Set, BeginWrite or Resize first gives the
// writer a private buffer, unless the array was set up as writable while shared. Buffers owned by
// the caller are copied before a write and never freed, and read-only arrays refuse writes. The
// tests tell sharing from copying by comparing GetValues pointers.
class EntityMeshArrayTest : public ::testing::Test
{
protected:
    void SetUp() override { LcOgEntityMesh::Initialise(); }
    void TearDown() override { LcOgEntityMesh::Terminate(); }

    // The third argument of SetData is 0, so the array keeps its own copy of the values; the
    // initializer list does not outlive the call. The const_cast only fits the parameter type.
    static LcOgEntityMeshArray IntArray(std::initializer_list<int> values)
    {
        LcOgEntityMeshArray a;
        a.Init(LcOgEntityMeshArray::ePER_VERTEX, 4, LcOgEntityMeshArray::EqualInt32);
        a.SetData(static_cast<int>(values.size()), const_cast<int *>(values.begin()), 0, 0);
        return a;
    }
    // The index must be within the size, because Get returns null outside it and the result is
    // dereferenced unchecked.
    static int At(const LcOgEntityMeshArray &a, int i) { return *static_cast<const int *>(a.Get(i)); }
};

TEST_F(EntityMeshArrayTest, WriteToSharedArrayCopiesAndLeavesOtherHolderUnchanged)
{
    LcOgEntityMeshArray a = IntArray({1, 2, 3, 4});
    LcOgEntityMeshArray b(a);
    EXPECT_EQ(a.GetShareCount(), 2);
    EXPECT_EQ(a.GetValues(), b.GetValues());

    int nine = 9;
    EXPECT_EQ(b.Set(1, &nine), 1);
    EXPECT_NE(a.GetValues(), b.GetValues());
    EXPECT_EQ(At(a, 1), 2);
    EXPECT_EQ(At(b, 1), 9);
    // The write moved b to a buffer of its own, so both counts fall from 2 to 1.
    EXPECT_EQ(a.GetShareCount(), 1);
    EXPECT_EQ(b.GetShareCount(), 1);

    // Assignment shares again; a write through BeginWrite copies again.
    b = a;
    int *w = static_cast<int *>(b.BeginWrite());
    ASSERT_NE(w, nullptr);
    w[0] = 7;
    EXPECT_EQ(At(a, 0), 1);
    EXPECT_EQ(At(b, 0), 7);
}

TEST_F(EntityMeshArrayTest, WritableSharedArrayWritesIntoTheSharedBuffer)
{
    LcOgEntityMeshArray a;
    a.Init(LcOgEntityMeshArray::ePER_VERTEX, 4, nullptr);
    int src[2] = {5, 6};
    // The last argument, 1, makes the data writable while shared, so the later Set on b skips the
    // copy and a sees the 8 as well.
    a.SetData(2, src, 0, 1);
    LcOgEntityMeshArray b(a);
    int eight = 8;
    b.Set(0, &eight);
    EXPECT_EQ(a.GetValues(), b.GetValues());
    EXPECT_EQ(At(a, 0), 8);
}

TEST_F(EntityMeshArrayTest, ExternalBufferIsNeverFreedNorWritten)
{
    int buffer[3] = {10, 20, 30};
    {
        LcOgEntityMeshArray a;
        a.Init(LcOgEntityMeshArray::ePER_POINT, 4, nullptr);
        // The third argument, 1, makes the array use the caller's buffer in place, which therefore
        // has to outlive it.
        ASSERT_EQ(a.SetData(3, buffer, 1, 0), 1);
        EXPECT_NE(a.GetFlags() & LcOgEntityMeshArray::eEXTERNAL, 0u);
        EXPECT_EQ(a.GetValues(), buffer);
        LcOgEntityMeshArray b(a);
        b.Release();
        EXPECT_FALSE(b.IsValid());
        // The sole holder of an external buffer still copies before a write.
        int one = 1;
        EXPECT_EQ(a.Set(0, &one), 1);
        EXPECT_NE(a.GetValues(), buffer);
        EXPECT_EQ(a.GetFlags() & LcOgEntityMeshArray::eEXTERNAL, 0u);
        EXPECT_EQ(At(a, 0), 1);
    }
    EXPECT_EQ(buffer[0], 10);
    {
        LcOgEntityMeshArray a;
        a.Init(LcOgEntityMeshArray::ePER_POINT, 4, nullptr);
        a.SetData(3, buffer, 1, 0);
    } // released without freeing the caller's buffer (ASan would report it)
    EXPECT_EQ(buffer[2], 30);
}

TEST_F(EntityMeshArrayTest, ReadOnlyArrayRefusesWritesWithAWarningNotAnEnd)
{
    geomtest::PostRecorder posts("LcOgEntityMesh");
    LcOgEntityMeshArray a = IntArray({1, 2});
    // Added to the existing flags so that the others are kept.
    a.SetFlags(a.GetFlags() | LcOgEntityMeshArray::eREADONLY);
    int five = 5;
    EXPECT_EQ(a.BeginWrite(), nullptr);
    EXPECT_TRUE(posts.Get().empty()); // BeginWrite fails silently
    EXPECT_EQ(a.Set(0, &five), 0);
    EXPECT_EQ(a.Resize(10), 0);
    EXPECT_EQ(a.GetSize(), 2);
    EXPECT_EQ(At(a, 0), 1);
    // The two posts come from Set and Resize.
    ASSERT_EQ(posts.Get().size(), 2u);
    EXPECT_EQ(posts.Get()[0].severity, LcUError::eWARNING);
    EXPECT_EQ(posts.Get()[0].text, "Can't update read only LcOgMeshArray");
}

TEST_F(EntityMeshArrayTest, IndicesAndSizesAreChecked)
{
    LcOgEntityMeshArray a = IntArray({1, 2, 3});
    int v = 4;
    EXPECT_EQ(a.Get(-1), nullptr);
    EXPECT_EQ(a.Get(3), nullptr);
    EXPECT_EQ(a.Set(3, &v), 0);
    EXPECT_EQ(a.Set(-1, &v), 0);
    EXPECT_EQ(a.EqualValues(0, 7), 0);
    EXPECT_EQ(a.Truncate(4), 0); // beyond the allocated elements
    // Truncate changes only the size and keeps the allocation, so the size can go from 3 to 1 and
    // back to 3 with the values intact, while 4 is refused.
    EXPECT_EQ(a.Truncate(1), 1);
    EXPECT_EQ(a.Get(1), nullptr);
    EXPECT_EQ(a.Truncate(3), 1); // back within the allocation
    EXPECT_EQ(a.Resize(-2), 0);

    // Growing keeps the existing values; the new elements are not checked.
    ASSERT_EQ(a.Resize(5), 1);
    EXPECT_EQ(a.GetSize(), 5);
    EXPECT_EQ(At(a, 2), 3);
    ASSERT_EQ(a.Resize(2), 1);
    EXPECT_EQ(At(a, 1), 2);
    // Size 0 is accepted and leaves the array without data, unlike the negative size above.
    ASSERT_EQ(a.Resize(0), 1);
    EXPECT_FALSE(a.IsValid());
}

TEST_F(EntityMeshArrayTest, ResizeOfSharedArrayLeavesOtherHolderIntact)
{
    LcOgEntityMeshArray a = IntArray({1, 2, 3});
    LcOgEntityMeshArray b(a);
    ASSERT_EQ(b.Resize(6), 1);
    EXPECT_EQ(a.GetSize(), 3);
    EXPECT_EQ(At(a, 2), 3);
    EXPECT_EQ(At(b, 2), 3);
}

} // namespace
