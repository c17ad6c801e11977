// GL value types and typed arrays: boxes, appending, stream form.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "ZuglTestStreams.h"
#include "value/ZuglArray3f.h"
#include "value/ZuglArray4ub.h"
#include "value/ZuglArrayi.h"
#include "value/ZuglBox2f.h"
#include "value/ZuglBox3f.h"

// A box grown from the empty state takes its first point as both corners; after that a point moves
// only the corners it passes. Here (2, 3, 4) and then (1, 5, 4) give min (1, 3, 4) and max (2, 5,
// 4).
TEST(ZuglValues, BoxGrowsFromEmptyByPointsAndBoxes)
{
    ZuglBox3f box;
    box.MakeEmpty();
    EXPECT_TRUE(box.IsEmpty());
    box.ExtendBy(ZuglVec3f(2, 3, 4));
    EXPECT_EQ(box, ZuglBox3f(ZuglVec3f(2, 3, 4), ZuglVec3f(2, 3, 4)));
    box.ExtendBy(ZuglVec3f(1, 5, 4));
    EXPECT_EQ(box.GetMin(), ZuglVec3f(1, 3, 4));
    EXPECT_EQ(box.GetMax(), ZuglVec3f(2, 5, 4));

    ZuglBox3f empty;
    empty.MakeEmpty();
    ZuglBox3f copy = box;
    // Joining with an empty box is neutral both ways: box keeps its corners, and the empty one
    // takes over those of box. The order matters, since empty is no longer empty after the second
    // call.
    copy.ExtendBy(empty);
    EXPECT_EQ(copy, box);
    empty.ExtendBy(box);
    EXPECT_EQ(empty, box);

    // Inverted in y only (min 5, max 4), and still not reported as empty.
    ZuglBox3f yInverted(ZuglVec3f(0, 5, 0), ZuglVec3f(1, 4, 1));
    EXPECT_FALSE(yInverted.IsEmpty());
    ZuglBox3f moved;
    moved.MakeEmpty();
    moved.Translate(ZuglVec3f(10, 10, 10));
    EXPECT_TRUE(moved.IsEmpty());
}

// A box made without corners is the empty box whatever the memory held.
TEST(ZuglValues, DefaultConstructedBoxesAreEmpty)
{
    // Left unwritten by the constructor, the floats would all read 0 or all about 0.747, so both
    // corners would coincide instead of being inverted.
    for (unsigned char fill : {0x00, 0x3F}) {
        SCOPED_TRACE(int(fill));
        alignas(ZuglBox3f) unsigned char raw3[sizeof(ZuglBox3f)];
        std::memset(raw3, fill, sizeof raw3);
        // Placement new without parentheses adds no zeroing of its own, so the fill shows through
        // in any member the constructor skips.
        const ZuglBox3f *b3 = new (raw3) ZuglBox3f;
        EXPECT_EQ(*b3, ZuglBox3f(ZuglVec3f(1, 1, 1), ZuglVec3f(0, 0, 0)));
        alignas(ZuglBox2f) unsigned char raw2[sizeof(ZuglBox2f)];
        std::memset(raw2, fill, sizeof raw2);
        const ZuglBox2f *b2 = new (raw2) ZuglBox2f;
        EXPECT_TRUE(b2->IsEmpty());
        EXPECT_EQ(b2->GetMin(), ZuglVec2f(1, 1));
        EXPECT_EQ(b2->GetMax(), ZuglVec2f(0, 0));
    }
    ZuglBox3f grown;
    grown.ExtendBy(ZuglVec3f(2, 3, 4));
    EXPECT_EQ(grown, ZuglBox3f(ZuglVec3f(2, 3, 4), ZuglVec3f(2, 3, 4)));
}

TEST(ZuglValues, ArraysResizeAppendAndCompare)
{
    ZuglArray3f a;
    ASSERT_TRUE(a.SetNum(3));
    for (int i = 0; i < 3; ++i)
        a.Set(i, ZuglVec3f((float)i, (float)i + 0.5f, -(float)i));
    // Source and target are the same array, so growing it must not lose or change the elements
    // being copied. Element 4 must equal element 1: (1, 1.5, -1).
    ASSERT_TRUE(a.Append(a));
    ASSERT_EQ(a.GetNum(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(a.Get(i), ZuglVec3f((float)(i % 3), (float)(i % 3) + 0.5f, -(float)(i % 3)));
    EXPECT_FALSE(a.SetNum(-1));
    EXPECT_EQ(a.GetNum(), 6);
    a.SetNum(0);
    EXPECT_EQ(a.GetData(), nullptr);
}

TEST(ZuglValues, ArrayStreamFormIsCountThenComponents)
{
    ZuglLayer layer;
    ZuglArray3f a;
    a.SetNum(3);
    for (int i = 0; i < 3; ++i)
        a.Set(i, ZuglVec3f(1.0f + i, 2.0f, 3.0f));
    std::string bytes = WriteWith([&](LcUWriteStream &s) { a.WriteContents(&s); });
    // A 4-byte count and 3 × 3 floats of 4 bytes make 40 bytes.
    ASSERT_GE(bytes.size(), 40u);
    int count;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 3);
    float first;
    std::memcpy(&first, bytes.data() + 4, 4);
    EXPECT_EQ(first, 1.0f);

    ZuglArray3f b;
    EXPECT_EQ(ReadWith(bytes, [&](LcUReadStream &s) { b.ReadContents(&s); }), 0);
    EXPECT_TRUE(b.Equals(a));

    ZuglArrayi empty;
    std::string none = WriteWith([&](LcUWriteStream &s) { empty.WriteContents(&s); });
    int zero = -1;
    std::memcpy(&zero, none.data(), 4);
    EXPECT_EQ(zero, 0);
}

TEST(ZuglValues, DamagedArrayCountsLeaveTheArrayAlone)
{
    ZuglLayer layer;
    struct Case
    {
        int count;
        // Floats really written after the count. The last case claims 5 points, which need 15
        // floats, and gets 13.
        int floats;
    } cases[] = {{-1, 0}, {0x7fffffff, 0}, {1000000, 30}, {5, 13}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        std::string bytes = WriteWith([&](LcUWriteStream &s) {
            s.WriteInt32(c.count);
            for (int i = 0; i < c.floats; ++i)
                s.WriteSingle(1.0f);
        });
        // One known element beforehand shows whether a refused read has touched the array.
        ZuglArray3f a;
        a.SetNum(1);
        a.Set(0, ZuglVec3f(7, 8, 9));
        EXPECT_NE(ReadWith(bytes, [&](LcUReadStream &s) { a.ReadContents(&s); }), 0);
        ASSERT_EQ(a.GetNum(), 1);
        EXPECT_EQ(a.Get(0), ZuglVec3f(7, 8, 9));
    }
}
