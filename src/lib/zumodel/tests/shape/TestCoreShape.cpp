// Core shapes: placement by a run transform or by the geometry's own
// offset, the transform override and its reset, dynamic transforms, flags,
// appearance transparency, and the run path's shape list.

#include <gtest/gtest.h>

#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "paged/ZuglGeomRef.h"
#include "scene/LcOaExGroup.h"
#include "shape/LcOaCoreShape.h"
#include "shape/LcOaRunPath.h"
#include "strip/ZuglTriStripSet.h"
#include "transform/LcLTransform3f.h"
#include "transform/LcOaRunTransform.h"
#include "transform/LcOaRunTranslation.h"

namespace
{

// Holds one geometry reference that the tests share: a strip set with user box (0, 0, 0) to (1, 2,
// 3) and user offset (10, 20, 30). NewShape places a shape by that offset, so it spans (10, 20,
// 30) to (11, 22, 33), and the expected numbers in the placement tests derive from these values.
class CoreShapeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOaCoreShape::Initialise();
        ZuglGeomRef::Initialise();
        m_ref = new ZuglGeomRef;
        // The count held here keeps the reference alive when a test deletes its shapes; TearDown
        // gives it back.
        m_ref->Ref();
        m_ref->SetGeometry(new ZuglTriStripSet);
        ZuglBox3f box;
        box.SetValue(LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 2, 3)));
        m_ref->SetUserBox(box);
        m_ref->SetUserOffset(LcLVec3f(10, 20, 30));
    }
    void TearDown() override
    {
        // Released before the classes are terminated, the reverse of the order in SetUp.
        m_ref->Unref();
        ZuglGeomRef::Terminate();
        LcOaCoreShape::Terminate();
    }

    // A shape of the reference, placed by the reference's offset.
    LcOaCoreShape *NewShape()
    {
        LcOaCoreShape *shape = new LcOaCoreShape;
        shape->SetGeometryRef(m_ref);
        // This translation equals the reference's own offset, so the shape stores it as a flag and
        // GetRunTransform gives null afterwards.
        shape->SetRunTransform(new LcOaRunTranslation(m_ref->GetUserOffset()));
        return shape;
    }

    ZuglGeomRef *m_ref = nullptr;
};

LcLTransform3f Translate(double x, double y, double z)
{
    LcLTransform3f t;
    t.MakeTranslation(LcLVec3f(x, y, z));
    return t;
}

// Takes anything indexed 0 to 2, so that box corners and translation vectors share one check.
template <class V>
void ExpectXyz(const V &v, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(v[0], x);
    EXPECT_DOUBLE_EQ(v[1], y);
    EXPECT_DOUBLE_EQ(v[2], z);
}

// Compares only the translation part of the shape's matrix; a rotation or scale in it would go
// unnoticed here.
void ExpectTranslation(const LcOaFragment &shape, double x, double y, double z)
{
    LcLTransform3f t;
    shape.GetLocalToWorldMatrix(&t);
    const LcLVec3f v = t.GetTranslation();
    EXPECT_DOUBLE_EQ(v[0], x);
    EXPECT_DOUBLE_EQ(v[1], y);
    EXPECT_DOUBLE_EQ(v[2], z);
}

} // namespace

TEST_F(CoreShapeTest, TranslationByTheGeometrysOffsetIsKeptAsTheOffsetFlag)
{
    LcOaCoreShape *shape = NewShape();
    EXPECT_EQ(shape->GetRunTransform(), nullptr);
    EXPECT_TRUE(shape->IsOffsetTranslation());
    // The user box shifted by the offset: its far corner is 1 + 10, 2 + 20, 3 + 30.
    const LcLBox3f box = shape->CalcShapeBox();
    ExpectXyz(box.GetMin(), 10, 20, 30);
    ExpectXyz(box.GetMax(), 11, 22, 33);
    ExpectTranslation(*shape, 10, 20, 30);

    // Any other placement is kept as a run transform and clears the flag.
    shape->SetRunTransform(new LcOaRunTranslation(LcLVec3f(10, 20, 31)));
    ASSERT_NE(shape->GetRunTransform(), nullptr);
    EXPECT_FALSE(shape->IsOffsetTranslation());
    ExpectXyz(shape->CalcShapeBox().GetMin(), 10, 20, 31);
    delete shape;
}

TEST_F(CoreShapeTest, OverrideAndResetFollowThePath)
{
    LcOaExGroup *node = new LcOaExGroup;
    node->Ref();
    LcOaRunPath path(node, nullptr);
    LcOaCoreShape *shape = NewShape();
    shape->SetRunPath(&path);
    ASSERT_EQ(path.GetNumShapes(), 1);

    // Never overridden: a reset changes nothing.
    shape->ResetTransform();
    EXPECT_TRUE(shape->IsOffsetTranslation());
    EXPECT_FALSE(shape->IsTransformOverride());

    // The last argument 0 makes a plain transform; 1, as in the next test, makes a dynamic one.
    shape->SetLocalToWorldMatrix(Translate(1, 2, 3), 0, 0);
    EXPECT_TRUE(shape->IsTransformOverride());
    ExpectTranslation(*shape, 1, 2, 3);
    LcLTransform3f original;
    // Starts at 1 so that the 0 expected below shows the call wrote it.
    int reverses = 1;
    shape->CalcOriginalLocalToWorldMatrix(&original, &reverses);
    ExpectXyz(original.GetTranslation(), 10, 20, 30);
    EXPECT_EQ(reverses, 0);
    LcLTransform3f extra;
    // The override is what moves the original placement to the present one: 1 - 10, 2 - 20, 3 -
    // 30.
    shape->GetOverrideTransform(&extra);
    ExpectXyz(extra.GetTranslation(), -9, -18, -27);

    shape->ResetTransform();
    EXPECT_FALSE(shape->IsTransformOverride());
    EXPECT_TRUE(shape->IsOffsetTranslation());
    ExpectTranslation(*shape, 10, 20, 30);

    // An explicit transform equal to the path's is found to be no override.
    shape->SetLocalToWorldMatrix(Translate(10, 20, 30), 0, 0);
    // Setting the matrix raises the flag without comparing; the comparison with the path's
    // placement is made by CheckTransformOverride.
    EXPECT_TRUE(shape->IsTransformOverride());
    shape->CheckTransformOverride();
    EXPECT_FALSE(shape->IsTransformOverride());

    // Deleting a shape also takes it off its run path's list, so the path keeps no pointer to it.
    delete shape;
    EXPECT_EQ(path.GetNumShapes(), 0);
    node->Unref();
}

TEST_F(CoreShapeTest, ApplyTransformComposesDynamicAndReplacesPlain)
{
    LcOaCoreShape *dynamic = NewShape();
    dynamic->SetLocalToWorldMatrix(Translate(1, 0, 0), 0, 1);
    ASSERT_TRUE(dynamic->IsTransformDynamic());
    // Kept to show that a dynamic transform is composed in place: after both calls the shape still
    // has this same object.
    LcOaRunTransform *run = dynamic->GetRunTransform();
    dynamic->ApplyTransform(Translate(0, 1, 0));
    dynamic->ApplyTransform(Translate(0, 0, 1));
    EXPECT_EQ(dynamic->GetRunTransform(), run);
    ExpectTranslation(*dynamic, 1, 1, 1);

    LcOaCoreShape *plain = NewShape();
    plain->ApplyTransform(Translate(1, 0, 0));
    LcOaRunTransform *first = plain->GetRunTransform();
    // The second call builds on the first, not on the original placement: 10 + 1 + 1 gives x = 12.
    plain->ApplyTransform(Translate(1, 0, 0));
    EXPECT_TRUE(plain->IsTransformOverride());
    EXPECT_FALSE(plain->IsTransformDynamic());
    EXPECT_NE(plain->GetRunTransform(), nullptr);
    (void)first;
    ExpectTranslation(*plain, 12, 20, 30);
    delete dynamic;
    delete plain;
}

TEST_F(CoreShapeTest, FlagsAppearanceAndSortedShapeLists)
{
    LcOaCoreShape *shape = NewShape();
    shape->SetHighlight(1);
    shape->SetCustomTransparent(1);
    // Two other flags are set first, so that a change of the appearance index that spilled into
    // its neighbours would show.
    const unsigned before = shape->GetShapeFlags();
    shape->SetAppearanceIndex(15);
    EXPECT_EQ(shape->GetAppearanceIndex(), 15);
    EXPECT_EQ(shape->GetShapeFlags() & ~unsigned(LcOaFragment::eAPPEARANCE_INDEX_MASK), before);
    // The index has room for 0 to 15; 16 reads back as 0.
    shape->SetAppearanceIndex(16);
    EXPECT_EQ(shape->GetAppearanceIndex(), 0);

    ZuglAppearance *clear = new ZuglAppearance;
    ZuglAppearance *glassy = new ZuglAppearance;
    ZuglMaterial *glass = new ZuglMaterial;
    glass->SetTransparency(0.5f);
    glassy->SetMaterial(glass);
    shape->UpdateAppearance(glassy);
    // The qualified name calls LcOaFragment's own test and bypasses any override, since custom
    // transparency is still set on this shape.
    EXPECT_TRUE(shape->LcOaFragment::IsTransparent());
    shape->UpdateAppearance(clear);
    EXPECT_FALSE(shape->LcOaFragment::IsTransparent());
    EXPECT_EQ(shape->Appearance(), clear);
    delete shape;

    // Sorted additions stand in ascending checksum order.
    LcOaExGroup *node = new LcOaExGroup;
    node->Ref();
    LcOaRunPath path(node, nullptr);
    std::vector<LcOaCoreShape *> shapes;
    for (unsigned checksum : {5u, 2u, 9u, 2u}) {
        ZuglGeomRef *ref = new ZuglGeomRef;
        ref->SetUserChecksum(checksum);
        LcOaCoreShape *s = new LcOaCoreShape;
        s->SetGeometryRef(ref);
        path.AddShape(s, 1);
        shapes.push_back(s);
    }
    ASSERT_EQ(path.GetNumShapes(), 4);
    // Checksums 5, 2, 9, 2 sort to 2, 2, 5, 9, which is the order of shapes 1, 3, 0, 2. Equal
    // checksums keep the order in which they were added.
    EXPECT_EQ(path.GetShape(0), shapes[1]);
    EXPECT_EQ(path.GetShape(1), shapes[3]);
    EXPECT_EQ(path.GetShape(2), shapes[0]);
    EXPECT_EQ(path.GetShape(3), shapes[2]);
    // Clearing the list detaches the shapes but does not delete them; the loop below still reads
    // and deletes them.
    path.ClearShapes();
    EXPECT_EQ(path.GetNumShapes(), 0);
    for (LcOaCoreShape *s : shapes) {
        EXPECT_EQ(s->GetRunPath(), nullptr);
        delete s;
    }
    node->Unref();
}
