// What the tests of stored transforms share: the object-stream form of one
// transform, written and read in memory, and the check that a stored
// procedural transform finds its class by name, whichever form stored it.
#pragma once

#include "TransformModuleFixture.h"

#include <functional>
#include <vector>

// One transform in an object stream of its own, header and end included.
inline std::vector<unsigned char> StreamWrite(LtTransform t)
{
    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamWrite);
    EXPECT_EQ(RlObjectStreamHeader(s), 0u);
    EXPECT_EQ(LiDataObjectWrite(0xF0001 | kObjectPointer, &t, s), 0u);
    EXPECT_EQ(RlObjectStreamWriteEnd(s), 0u);
    std::vector<unsigned char> bytes(RlObjectStreamBuffer(s),
                                     RlObjectStreamBuffer(s) + RlObjectStreamLength(s));
    RlObjectStreamClose(s, true);
    return bytes;
}

// Reads the one transform of such a stream; *status gets the read's answer.
inline LtTransform StreamRead(std::vector<unsigned char> bytes, LtStatus *status)
{
    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamRead);
    RlObjectStreamSetMemory(s, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
    EXPECT_EQ(RlObjectStreamHeader(s), 0u);
    LtTransform t = nullptr;
    *status = LiDataObjectRead(0xF0001 | kObjectPointer, &t, s);
    RlObjectStreamClose(s, false);
    return t;
}

// A procedural transform stored through write and read back through read
// takes the class of its name created last; one whose class is gone reads
// as the identity marked invalid, with notice 896 naming the class.
// beforeGone sees the transform of the gone class while it is still there.
inline void ExpectClassFoundByNameNewestFirst(
    const std::function<std::vector<unsigned char>(LtTransform)> &write,
    const std::function<LtTransform(const std::vector<unsigned char> &, LtStatus *)> &read,
    const std::function<void(LtTransform)> &beforeGone = nullptr)
{
    LtTransformClass older = PlacementClass("test:twice");
    LtTransformClass newer = PlacementClass("test:twice");
    LtTransformClass gone = PlacementClass("test:gone");
    Placement placement;
    LtTransform a = LiTransformCreateProcedural(older, &placement);
    LtTransform b = LiTransformCreateProcedural(gone, &placement);
    const std::vector<unsigned char> twice = write(a), missing = write(b);
    if (beforeGone)
        beforeGone(b);
    LiTransformDestroy(b);
    LiTransformClassDestroy(gone);

    LtStatus status = 1;
    LtTransform back = read(twice, &status);
    EXPECT_EQ(status, 0u);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->transformClass, &newer->base) << "the class created last";
    RlTransformRelease(back);

    Recorded().clear();
    back = read(missing, &status);
    EXPECT_EQ(status, 0u);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->transformClass->kind, kRlXformKindIdentity);
    EXPECT_EQ(back->flags, kLiTransformInvalid);
    const auto notices = RecordedWith(896);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].status, 0x20000000u);
    EXPECT_STREQ(notices[0].arguments[0].value.str, "test:gone");
    RlTransformRelease(back);
    LiTransformDestroy(a);
    LiTransformClassDestroy(older);
    LiTransformClassDestroy(newer);
}
