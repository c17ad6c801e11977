// The references primitives made by expansion hold on transforms of the
// module: a result holds its transform through the transform property, so it
// gives its reference back however it goes (contracted, destroyed, or its
// layout dropping the property), and the primitive it was made from keeps
// its own.
#include "TransformModelFixture.h"

#include <cstring>
#include <vector>

namespace
{

class TransformExpansionTest : public TransformModelTest
{
protected:
    void TearDown() override
    {
        for (LtPrimitive p : made_)
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        EXPECT_EQ(TransformRecordsInUse(0xF0001), 0) << "every reference given back";
        TransformModelTest::TearDown();
    }
    LtPrimitive Keep(LtPrimitive p)
    {
        EXPECT_NE(p, nullptr);
        made_.push_back(p);
        return p;
    }
    // A transform held by the primitive alone.
    static LtTransform Place(LtPrimitive p)
    {
        const Matrix m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
        LtTransform t = LiTransformDefine(m.data());
        EXPECT_EQ(LiPrimitiveSetTransform(p, t), 0u);
        LiTransformDestroy(t);
        EXPECT_EQ(t->references, 1);
        return t;
    }
    std::vector<LtPrimitive> made_;
};

// An instance's copy holds the instance's transform; contracted or
// destroyed without contraction it gives its reference back at once.
TEST_F(TransformExpansionTest, AnInstancesCopyGivesItsReferenceBackHoweverItGoes)
{
    for (const bool contract : {true, false}) {
        LtPrimitive member = Keep(LiPrimitiveCreate(nullptr, 0));
        LtReference *ring = LiPrimitiveReferenceCreate(member);
        LtPrimitive instance = Keep(LiPrimitiveCreateInstance(ring));
        LiPrimitiveReferenceDestroy(ring, 0);
        LtTransform t = Place(instance);
        LtReference *out = LiPrimitiveExpand(instance, nullptr, 0);
        auto *node = reinterpret_cast<RlGenericReference *>(out);
        ASSERT_NE(node, nullptr);
        auto *copy = static_cast<LtPrimitive>(node->data);
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy, member);
        EXPECT_EQ(LiPrimitiveGetTransform(copy), t);
        EXPECT_EQ(t->references, 2) << "the instance's and the copy's";
        if (contract) {
            EXPECT_EQ(LiPrimitiveReferenceContract(out), 0u);
        } else {
            EXPECT_EQ(LiPrimitiveDestroy(copy), 0u);
            LiPrimitiveReferenceDestroy(out, 0);
        }
        EXPECT_EQ(t->references, 1) << (contract ? "contracted" : "destroyed");
        EXPECT_EQ(LiPrimitiveGetTransform(instance), t);
    }
}

// A mesh with its own transform expands to its placed copy in a layout
// without the transform property: the copy lets go of the reference it had
// while it was made, once, and the mesh keeps the transform.
TEST_F(TransformExpansionTest, APlacedCopyInALayoutWithoutTheTransformLeavesTheMeshsOwn)
{
    LtPrimitive mesh = Keep(LiPrimitiveCreate(LiPrimTypeGetDefaultContents(3), 3));
    void *v = LiVertexCreate(mesh);
    const double at[3] = {1, 1, 1};
    std::memcpy(RlModelDoubles(mesh, v, LI_PROP_VERT_WORLD), at, sizeof at);
    RlVertexRingInsert(mesh, v);
    LtTransform t = Place(mesh);
    for (int again = 0; again < 3; ++again) {
        LtReference *out = LiPrimitiveExpand(mesh, LiPrimTypeGetDefaultContents(3), 0);
        auto *node = reinterpret_cast<RlGenericReference *>(out);
        ASSERT_NE(node, nullptr);
        auto *copy = static_cast<LtPrimitive>(node->data);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(LiPrimitiveGetFlags(copy) & 0x200, 0u);
        const double *placed =
            RlModelDoubles(copy, RlModelFirst(copy, LI_PROP_PRIM_VERTS), LI_PROP_VERT_WORLD);
        EXPECT_EQ(placed[0], 2);
        EXPECT_EQ(placed[1], 3);
        EXPECT_EQ(placed[2], 4);
        EXPECT_EQ(LiPrimitiveReferenceContract(out), 0u);
        EXPECT_EQ(t->references, 1) << "expansion " << again;
    }
    EXPECT_EQ(LiPrimitiveGetTransform(mesh), t);
}

} // namespace
