// Transforms of a kind the module does not compute itself go through their
// class's slots: a small class made here (a procedural kind that moves
// points by its data's offset) answers what it provides, and what it
// leaves empty is refused.
#include "TransformTestFixture.h"

#include <cstring>

namespace
{

struct Offset
{
    double by[3];
    int freed;
    int planes;
};

Offset *OffsetOf(LtTransform t)
{
    return static_cast<Offset *>(t->data);
}

LtStatus MovePoint(LtFloat *out, const LtFloat *p, LtTransform t)
{
    for (int i = 0; i < 3; ++i)
        out[i] = p[i] + OffsetOf(t)->by[i];
    return 0;
}

LtStatus MovePlane(LtFloat *out, const LtFloat *plane, LtTransform t)
{
    ++OffsetOf(t)->planes;
    const double *by = OffsetOf(t)->by;
    std::memcpy(out, plane, 4 * sizeof(double));
    out[3] -= plane[0] * by[0] + plane[1] * by[1] + plane[2] * by[2];
    return 0;
}

LtStatus FreeOffset(LtTransform t)
{
    ++OffsetOf(t)->freed;
    return 0;
}

LtStatus FailUpdate(LtTransform, LtInt32 *)
{
    return 2;
}

RlTransformClass MovingClass()
{
    RlTransformClass c{};
    std::strcpy(c.name, "test:moving");
    c.freeData = FreeOffset;
    c.update = FailUpdate;
    c.point = MovePoint;
    c.doublePoint = MovePoint;
    c.planeEquation = MovePlane;
    c.kind = kRlXformKindProcedural;
    c.archiveClass = -1;
    return c;
}

} // namespace

TEST_F(TransformTest, OtherKindsAnswerThroughTheirClass)
{
    RlTransformClass moving = MovingClass();
    Offset offset{{1, 2, 3}, 0, 0};
    LtTransform t = RlTransformAllocate(&moving, &offset, kLiTransformAffine);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(LiTransformGetType(t), 0x42u);
    EXPECT_EQ(DebugCode(t), "P#-A--#----");
    const double p[3] = {1, 1, 1}, n[3] = {0, 0, 1}, box[6] = {0, 1, 0, 1, 0, 1};
    double out[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_EQ(LiTransformPoint(out, p, t), 0u);
    EXPECT_EQ(out[2], 4);
    EXPECT_EQ(LiTransformDoublePoint(out, p, t), 0u);
    EXPECT_EQ(out[0], 2);
    // A plane through a point is built first and handed to the class as
    // an equation: z = 1 moved by 3 is z = 4.
    EXPECT_EQ(LiTransformPlane(out, p, n, t), 0u);
    EXPECT_EQ(offset.planes, 1);
    EXPECT_EQ(out[3], -4);
    EXPECT_EQ(LiTransformDoublePlane(out, p, n, t), 0x40000012u);
    // Slots the class leaves empty, and the inverse vector, which only an
    // affine linear transform gives.
    std::fill(out, out + 6, 7.0);
    EXPECT_EQ(LiTransformVector(out, p, t), 0x40000012u);
    EXPECT_EQ(LiTransformNormal(out, p, n, t), 0x40000012u);
    EXPECT_EQ(LiTransformBounds(out, box, t), 0x40000012u);
    EXPECT_EQ(LiTransformInversePoint(out, p, t), 0x40000012u);
    EXPECT_EQ(LiTransformInverseVector(out, p, t), 0x40000012u);
    EXPECT_EQ(out[0], 7);
    Matrix m;
    m.fill(5);
    EXPECT_EQ(LiTransformGetMatrix(t, m.data()), 0x40000012u);
    EXPECT_EQ(m[0], 5);
    EXPECT_EQ(LiTransformGetComponents(t, out), 0x40000012u);
    EXPECT_EQ(LiTransformInvert(t), 0x40000012u);
    // A failed update marks the transform invalid and answers 0.
    EXPECT_EQ(LiTransformUpdate(t), 0u);
    EXPECT_EQ(DebugCode(t), "P#-A--#---I");
    // A copy needs the class to copy its data, which this one cannot.
    EXPECT_EQ(LiTransformCopy(t), nullptr);
    EXPECT_EQ(LiTransformDestroy(t), 0u);
    EXPECT_EQ(offset.freed, 1);
    EXPECT_EQ(RecordsInUse(0xF0001), 0);
}
