// Model partitions inside a root partition: a compacted root hands each
// model its own kept links and fragments, and the next update adds the
// unchanged models back without running a geometry node. Children added to
// an updated partition get links and shapes for their subtree only: the
// fragments that were there stay the same objects, and the result holds,
// draws and picks what a full build gives.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "PartitionTestSupport.h"
#include "graph/LcOaGraphFragData.h"
#include "graph/LcOaGraphReader.h"
#include "graph/LcOaGraphWriter.h"
#include "hierarchy/LcOcStaticBase.h"
#include "pick/LcOcPickFrustumTraversal.h"
#include "shape/LcOaRunPath.h"
#include "transform/LcLTransform3f.h"
#include "transform/LcOaRunTransform.h"

using namespace parttest;

namespace
{

void ExpectBox(const LcLBox3f &box, const LcLBox3f &want)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(box.GetMin()[k], want.GetMin()[k], 1e-5) << "axis " << k;
        EXPECT_NEAR(box.GetMax()[k], want.GetMax()[k], 1e-5) << "axis " << k;
    }
}

std::vector<LcLBox3f> Boxes(const std::vector<LcOaFragment *> &fragments)
{
    std::vector<LcLBox3f> out;
    for (const LcOaFragment *fragment : fragments)
        out.push_back(fragment->CalcShapeBox());
    return out;
}

void ExpectBoxes(const std::vector<LcLBox3f> &got, const std::vector<LcLBox3f> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectBox(got[i], want[i]);
    }
}

// Whether every fragment hangs below the runtime root.
bool AllInHierarchy(const LcOaPartition *partition)
{
    for (const LcOaFragment *fragment : Fragments(partition)) {
        const LcOcBaseTraversable *at = fragment;
        while (at && at != partition->GetTravRoot()) {
            const LcOcTraversable *parent = at->GetSingleParent();
            at = parent;
        }
        if (!at)
            return false;
    }
    return true;
}

// Root partition -> model A (box, moved group -> box) and model B (box).
struct Models
{
    LcOaPartition *m_a = nullptr;
    LcOaPartition *m_b = nullptr;
    BoxGeometry *m_a_box = nullptr;
    BoxGeometry *m_b_box = nullptr;
    LcOaExGroup *m_moved = nullptr;
};

Models BuildModels(LcOaPartition *root)
{
    Models m;
    m.m_a = new LcOaPartition;
    m.m_a_box = new BoxGeometry(Box(-0.5, -0.5, -5.5, 0.5, 0.5, -4.5));
    m.m_moved = new LcOaExGroup;
    m.m_moved->AddAttribute(Translation(1.5, 0, 0));
    m.m_moved->AddChild(m.m_a_box);
    m.m_a->AddChild(m.m_a_box);
    m.m_a->AddChild(m.m_moved);
    m.m_b = new LcOaPartition;
    m.m_b_box = new BoxGeometry(Box(-2.5, 1, -6, -1.5, 2, -5));
    m.m_b->AddChild(m.m_b_box);
    root->AddChild(m.m_a);
    root->AddChild(m.m_b);
    return m;
}

} // namespace

TEST_F(PartitionTest, PushedCompactFragmentsComeBackWithoutRunningTheModels)
{
    Models m = BuildModels(m_partition);
    ASSERT_EQ(m_partition->Update(), 1);
    const std::vector<LcOaFragment *> before = Fragments(m_partition);
    ASSERT_EQ(before.size(), 3u);
    const std::vector<LcLBox3f> boxes = Boxes(before);

    m_partition->Compact(LcOaPartition::eCOMPACT_FRAGMENTS, 1);
    m_partition->PushCompactFragsToChildren();
    EXPECT_EQ(m_partition->GetNumCompactFrags(), 0);
    EXPECT_EQ(m_partition->GetKeptRootLink(), nullptr);
    ASSERT_EQ(m.m_a->GetNumCompactFrags(), 2);
    ASSERT_EQ(m.m_b->GetNumCompactFrags(), 1);
    EXPECT_TRUE(m.m_a->IsCompactFragsOnce());
    ASSERT_NE(m.m_a->GetKeptRootLink(), nullptr);
    EXPECT_EQ(m.m_a->GetKeptRootLink()->GetNode(), m.m_a);
    EXPECT_EQ(m.m_a->GetKeptRootLink()->GetParent(), nullptr);
    EXPECT_EQ(m.m_a->GetCompactFrag(0), before[0]);

    ASSERT_EQ(m_partition->Update(), 1);
    EXPECT_EQ(m.m_a_box->m_runs, 1);
    EXPECT_EQ(m.m_b_box->m_runs, 1);
    EXPECT_EQ(Fragments(m_partition), before);
    ExpectBoxes(Boxes(Fragments(m_partition)), boxes);
    EXPECT_TRUE(AllInHierarchy(m_partition));
    EXPECT_EQ(m_partition->GetNumTris(), 36u);
    EXPECT_EQ(m.m_a->GetNumCompactFrags(), 0);
    EXPECT_EQ(m.m_a->GetKeptRootLink(), nullptr);
    EXPECT_FALSE(before[0]->IsUserOwned());
    // The grafted links are the nodes' instances again, in depth-first order.
    EXPECT_EQ(m.m_a_box->GetFirstInstance(), before[0]->GetFragPath());
    EXPECT_EQ(m.m_a_box->GetFirstInstance()->GetNextInstance(), before[1]->GetFragPath());
    EXPECT_EQ(m.m_a->GetFirstInstance()->GetParent(), m_partition->GetRootLink());

    // A moved group inside a re-added model still reaches its fragment.
    m.m_moved->ReplaceAttributeIndex(0, Translation(0, 3, 0));
    m.m_moved->Notify(LcOaSceneBase::eMODIFY_TRANSFORM);
    ASSERT_EQ(m_partition->Update(), 1);
    ExpectBox(before[1]->CalcShapeBox(), Box(-0.5, 2.5, -5.5, 0.5, 3.5, -4.5));

    // A model changed after compaction is read again; the other is not.
    m_partition->Compact(LcOaPartition::eCOMPACT_FRAGMENTS, 1);
    m_partition->PushCompactFragsToChildren();
    // (Without run paths, a change below a model reaches the model only
    // when made on it.)
    m.m_b->AddChild(new BoxGeometry(Box(-2.5, 3, -6, -1.5, 4, -5)));
    ASSERT_EQ(m_partition->Update(), 1);
    EXPECT_EQ(m.m_a_box->m_runs, 1);
    EXPECT_EQ(m.m_b_box->m_runs, 2);
    EXPECT_EQ(m.m_b->GetNumCompactFrags(), 0);
    EXPECT_EQ(Fragments(m_partition).size(), 4u);
    EXPECT_EQ(m_partition->GetNumTris(), 48u);

    // A full update rebuilds everything and leaves no kept fragments.
    m_partition->Compact(LcOaPartition::eCOMPACT_FRAGMENTS, 1);
    m_partition->PushCompactFragsToChildren();
    ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_ALL), 1);
    EXPECT_EQ(m.m_a_box->m_runs, 2);
    EXPECT_EQ(m.m_a->GetNumCompactFrags(), 0);
    EXPECT_EQ(m.m_a->GetKeptRootLink(), nullptr);
    EXPECT_EQ(Fragments(m_partition).size(), 4u);
}

TEST_F(PartitionTest, PushingStopsAtAChildThatIsNoPartition)
{
    Models m = BuildModels(m_partition);
    BoxGeometry *loose = new BoxGeometry(Box(4, 0, -5, 5, 1, -4));
    m_partition->InsertChild(1, loose);
    ASSERT_EQ(m_partition->Update(), 1);
    const std::vector<LcOaFragment *> before = Fragments(m_partition);
    m_partition->Compact(LcOaPartition::eCOMPACT_FRAGMENTS, 1);
    m_partition->PushCompactFragsToChildren();
    // Model A was readied (nothing of its own yet); the root keeps all.
    EXPECT_EQ(m_partition->GetNumCompactFrags(), 4);
    EXPECT_NE(m_partition->GetKeptRootLink(), nullptr);
    EXPECT_EQ(m.m_a->GetNumCompactFrags(), 0);
    EXPECT_TRUE(m.m_a->IsCompactFragsOnce());
    ASSERT_EQ(m_partition->Update(), 1);
    EXPECT_EQ(Fragments(m_partition), before);
    EXPECT_EQ(loose->m_runs, 1);
}

TEST_F(PartitionTest, ACompactFragmentsRecordPlacesItsShapeUnderTheOuterState)
{
    m_partition->AddChild(new BoxGeometry(Box(0, 0, -5, 1, 1, -4)));
    ASSERT_EQ(m_partition->Update(), 1);
    LcOaCoreShape *shape = static_cast<LcOaCoreShape *>(Fragments(m_partition)[0]);
    shape->SetHideRender(1);
    shape->SetScale(shape->GetScale() * 2.0);

    LcOaGraphFragData copy;
    LcOaGraphReader::MakeFragDataFromShape(shape, &copy, 1);
    ASSERT_EQ(copy.m_shapes.size(), 1u);
    EXPECT_NE(copy.m_shapes[0], shape);
    EXPECT_EQ(copy.m_shapes[0]->GetGeomRef(), shape->GetGeomRef());
    EXPECT_EQ(copy.m_overrides & 1, 1);
    EXPECT_DOUBLE_EQ(copy.m_weight, 2.0);
    EXPECT_TRUE(copy.m_changed & LcOaSceneBase::eMODIFY_GEOMETRY);
    EXPECT_TRUE(copy.m_changed & LcOaSceneBase::eMODIFY_SEMANTIC_PRIORITY);

    // Outer: moved along x, weight 3, reversed.
    LcOaGraphFragData outer;
    outer.m_changed = outer.m_changed_mask = LcOaSceneBase::eMODIFY_TRANSFORM;
    LcLTransform3f move;
    move.MakeTranslation(LcLVec3f(5, 0, 0));
    outer.SetRunTransform(LcOaRunTransform::CreateFromTransform(move));
    outer.m_weight = 3.0;
    outer.m_reverses = 1;
    LcOaGraphReader::CombineFragData(outer, &copy, 0);
    EXPECT_DOUBLE_EQ(copy.m_weight, 6.0);
    EXPECT_EQ(copy.m_reverses, 1);

    // Written as a new shape, it stands where the original stood, moved.
    std::vector<LcOaCoreShape *> shapes = copy.TakeShapes();
    LcOaGraphWriter::ApplyToNewShape(shapes[0], copy);
    ExpectBox(shapes[0]->CalcShapeBox(), Box(5, 0, -5, 6, 1, -4));
    EXPECT_TRUE(shapes[0]->IsHideRender());
    EXPECT_TRUE(shapes[0]->IsTransformReverses());
    EXPECT_DOUBLE_EQ(shapes[0]->GetScale(), shape->GetScale() * 3.0);
    delete shapes[0];
}

namespace
{

// partition -> group (instanced twice: once moved) -> box.
struct Instanced
{
    LcOaExGroup *m_group = nullptr;
    LcOaExGroup *m_moved = nullptr;
    BoxGeometry *m_box = nullptr;
};

Instanced BuildInstanced(LcOaPartition *partition)
{
    Instanced s;
    s.m_box = new BoxGeometry(Box(-0.5, -0.5, -5.5, 0.5, 0.5, -4.5));
    s.m_group = new LcOaExGroup;
    s.m_group->AddChild(s.m_box);
    s.m_moved = new LcOaExGroup;
    s.m_moved->AddAttribute(Translation(2, 0, 0));
    s.m_moved->AddChild(s.m_group);
    partition->AddChild(s.m_group);
    partition->AddChild(s.m_moved);
    return s;
}

} // namespace

TEST_F(PartitionTest, AddedChildrenAreLinkedAndInsertedWithoutTouchingTheRest)
{
    Instanced s = BuildInstanced(m_partition);
    ASSERT_EQ(m_partition->Update(), 1);
    const std::vector<LcOaFragment *> before = Fragments(m_partition);
    ASSERT_EQ(before.size(), 2u);
    LcOcTraversable *root = m_partition->GetTravRoot();

    // A box added first in the shared group (two instances), one added to
    // the partition between its children.
    BoxGeometry *first = new BoxGeometry(Box(-0.5, 1, -5.5, 0.5, 2, -4.5));
    BoxGeometry *between = new BoxGeometry(Box(-3, -3, -8, -2, -2, -7));
    s.m_group->InsertChild(0, first);
    m_partition->InsertChild(1, between);
    ASSERT_EQ(m_partition->Update(), 1);

    EXPECT_EQ(m_partition->GetTravRoot(), root);
    EXPECT_EQ(s.m_box->m_runs, 1);
    EXPECT_EQ(first->m_runs, 1);
    EXPECT_EQ(between->m_runs, 1);
    const std::vector<LcOaFragment *> after = Fragments(m_partition);
    ASSERT_EQ(after.size(), 5u);
    // The fragments that were there are the same objects, placed as before.
    EXPECT_NE(std::find(after.begin(), after.end(), before[0]), after.end());
    EXPECT_NE(std::find(after.begin(), after.end(), before[1]), after.end());
    ExpectBox(before[1]->CalcShapeBox(), Box(1.5, -0.5, -5.5, 2.5, 0.5, -4.5));
    EXPECT_TRUE(AllInHierarchy(m_partition));
    EXPECT_FALSE(m_partition->IsUpdateNeeded());
    EXPECT_EQ(m_partition->GetNumTris(), 60u);
    // The new links stand in child order, so the fragments come in the
    // order a full build gives.
    const std::vector<LcLBox3f> incremental = Boxes(after);
    ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_ALL), 1);
    ExpectBoxes(incremental, Boxes(Fragments(m_partition)));
    ExpectBox(m_partition->GetBoundingBox(), Box(-3, -3, -8, 2.5, 2, -4.5));
}

TEST_F(PartitionTest, AnAddedCompactedModelIsAddedFromItsKeptFragments)
{
    Models m = BuildModels(m_partition);
    ASSERT_EQ(m_partition->Update(), 1);
    const std::vector<LcOaFragment *> before = Fragments(m_partition);
    // Model B leaves the root with its fragments, and comes back later.
    m_partition->Compact(LcOaPartition::eCOMPACT_FRAGMENTS, 1);
    m_partition->PushCompactFragsToChildren();
    m.m_b->Ref();
    m_partition->RemoveChild(1);
    ASSERT_EQ(m_partition->Update(), 1);
    ASSERT_EQ(Fragments(m_partition).size(), 2u);
    ASSERT_EQ(m.m_b->GetNumCompactFrags(), 1);

    LcOcTraversable *root = m_partition->GetTravRoot();
    m_partition->AddChild(m.m_b);
    m.m_b->Unref();
    ASSERT_EQ(m_partition->Update(), 1);
    EXPECT_EQ(m_partition->GetTravRoot(), root);
    EXPECT_EQ(m.m_b_box->m_runs, 1);
    EXPECT_EQ(m.m_b->GetNumCompactFrags(), 0);
    EXPECT_EQ(Fragments(m_partition), before);
    ExpectBox(before[2]->CalcShapeBox(), Box(-2.5, 1, -6, -1.5, 2, -5));
    EXPECT_TRUE(AllInHierarchy(m_partition));
    EXPECT_EQ(m_partition->GetNumTris(), 36u);
}

TEST_F(PartitionTest, AnIncrementalAddDrawsAndPicksLikeAFullBuild)
{
    if (!StartDrawing())
        GTEST_SKIP() << "no off-screen OpenGL context: " << m_gl.GetErrorText();
    m_partition->SetGlobalAmbient(LcLVec3f(1, 1, 1));
    Instanced s = BuildInstanced(m_partition);
    ASSERT_EQ(m_partition->Update(), 1);
    s.m_group->AddChild(new BoxGeometry(Box(-0.5, -2, -5.5, 0.5, -1, -4.5)));
    m_partition->AddChild(new BoxGeometry(Box(-2.5, 1, -6, -1.5, 2, -5)));

    ZuglImage incremental;
    DrawFrame(&incremental);
    EXPECT_EQ(m_context->GetShapesDrawn(), 5u);
    LcOcPickFrustumTraversal pick(m_context.get());
    pick.SetFrustum(LcLPickFrustum3f(LcLFrustum3f(0.01, 1.0, 1.0, 100.0)));
    pick.SetRequiredPropertyBits(LcOcPickTraversal::ePROP_POINT);
    m_partition->Pick(&pick);
    ASSERT_NE(pick.GetPickedShape(), nullptr);
    const LcLPos3f picked = pick.GetPickedPoint();

    ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_ALL), 1);
    ZuglImage full;
    DrawFrame(&full);
    EXPECT_EQ(m_context->GetShapesDrawn(), 5u);
    int differing = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            differing += std::memcmp(incremental.GetPixel(x, y), full.GetPixel(x, y), 3) != 0;
    EXPECT_EQ(differing, 0);
    LcOcPickFrustumTraversal again(m_context.get());
    again.SetFrustum(LcLPickFrustum3f(LcLFrustum3f(0.01, 1.0, 1.0, 100.0)));
    again.SetRequiredPropertyBits(LcOcPickTraversal::ePROP_POINT);
    m_partition->Pick(&again);
    ASSERT_NE(again.GetPickedShape(), nullptr);
    EXPECT_NEAR(again.GetPickedPoint()[2], picked[2], 1e-6);
}
