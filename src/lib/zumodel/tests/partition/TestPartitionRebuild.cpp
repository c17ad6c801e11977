// Full builds through the graph reader: the shapes of a full build carry the
// state along their paths (material, hide override, semantic priority) as
// an incremental update gives it; a style-0 rebuild keeps the geometry of
// plain geometry nodes; a compacted partition with an added child keeps its
// fragments and builds only the new one; a build out of node memory for
// its hierarchy fails and the next builds the model whole.

#include <cstdint>
#include <utility>
#include <vector>

#include "PartitionTestSupport.h"
#include "appearance/ZuglAppearance.h"
#include "attribute/LcOaExMaterial.h"
#include "attribute/LcOaExSemanticPriority.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geomnode/LcOaExGeometry.h"
#include "graph/LcOaGraphFragData.h"
#include "memory/LcUMemory.h"
#include "memory/LcUSysVirtualMemory.h"
#include "node/LcOcNodeMemory.h"
#include "paged/ZuglGeomRef.h"
#include "partition/LcOaRuntimeGroup.h"
#include "partition/LcOaRuntimeLeaf.h"

using namespace parttest;

namespace
{

struct State
{
    LcLBox3f m_box;
    unsigned m_flags;
    double m_scale;
    int m_hidden;
    bool m_has_appearance;
};

std::vector<State> States(const LcOaPartition *partition)
{
    std::vector<State> out;
    for (LcOaFragment *f : Fragments(partition))
        out.push_back({f->CalcShapeBox(), f->GetShapeFlags(), f->GetScale(), f->IsHideRender(),
                       f->Appearance() != nullptr});
    return out;
}

void ExpectSame(const std::vector<State> &got, const std::vector<State> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(got[i].m_box.GetMin()[k], want[i].m_box.GetMin()[k], 1e-6);
            EXPECT_NEAR(got[i].m_box.GetMax()[k], want[i].m_box.GetMax()[k], 1e-6);
        }
        EXPECT_EQ(got[i].m_flags, want[i].m_flags);
        EXPECT_DOUBLE_EQ(got[i].m_scale, want[i].m_scale);
        EXPECT_EQ(got[i].m_hidden, want[i].m_hidden);
        EXPECT_EQ(got[i].m_has_appearance, want[i].m_has_appearance);
    }
}

// A plain geometry node holding one box made by the geometry store, whose
// geometry reference carries the box's offset.
LcOaExGeometry *StoredBox(double x)
{
    LcOaGeometryImpl store;
    store.Begin();
    store.BeginMesh(0, 8);
    const LcLPos3f a(x, 0, -5), b(x + 1, 1, -4);
    auto corner = [&](int i) {
        return LcLPos3f((i & 1) ? b[0] : a[0], (i & 2) ? b[1] : a[1], (i & 4) ? b[2] : a[2]);
    };
    static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &q : quads)
        for (int k : {0, 1, 2, 0, 2, 3})
            store.TriangleVertex(corner(q[k]));
    store.End();
    LcOaExGeometry *node = new LcOaExGeometry;
    node->AddGeometry(&store);
    return node;
}

} // namespace

TEST_F(PartitionTest, AFullBuildCarriesThePathStateAsAnIncrementalOneDoes)
{
    LcOaExMaterial *paint = new LcOaExMaterial;
    paint->SetDiffuseColor(LcLVec3f(0, 1, 0));
    LcOaExGroup *painted = new LcOaExGroup;
    painted->AddAttribute(paint);
    LcOaExSemanticPriority *priority = new LcOaExSemanticPriority(4.0);
    // Dynamic: its owners hear of its changes.
    priority->SetDynamic(1);
    painted->AddAttribute(priority);
    painted->AddAttribute(Translation(2, 0, 0));
    LcOaExGroup *hidden = new LcOaExGroup;
    hidden->SetOverrideHide(1);
    LcOaExGeometry *stored = StoredBox(3.0);
    painted->AddChild(stored);
    hidden->AddChild(stored);
    m_partition->AddChild(painted);
    m_partition->AddChild(hidden);
    ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_ALL), 1);

    std::vector<LcOaFragment *> fragments = Fragments(m_partition);
    ASSERT_EQ(fragments.size(), 2u);
    LcOaFragment *inPainted = fragments[0];
    LcOaFragment *inHidden = fragments[1];
    // The material, the weight and the transform of the painted group.
    ASSERT_NE(inPainted->Appearance(), nullptr);
    const double userScale = inPainted->GetGeomRef()->GetUserScale();
    EXPECT_DOUBLE_EQ(inPainted->GetScale(), userScale / 4.0);
    EXPECT_NEAR(inPainted->CalcShapeBox().GetMin()[0], 5.0, 1e-6);
    EXPECT_FALSE(inPainted->IsHideRender());
    // The hide override of the other group; no material there.
    EXPECT_TRUE(inHidden->IsHideRender());
    EXPECT_EQ(inHidden->Appearance(), nullptr);
    EXPECT_DOUBLE_EQ(inHidden->GetScale(), userScale);
    EXPECT_NEAR(inHidden->CalcShapeBox().GetMin()[0], 3.0, 1e-6);
    // A shape placed by its geometry's own offset carries that in its node
    // bits (bit 8), however it was made.
    for (LcOaFragment *f : fragments)
        EXPECT_EQ(f->GetShapeFlags() & LcOaGraphFragData::kShapeNodeBits,
                  LcOaGraphFragData::kShapeUserOffset);
    const std::vector<State> full = States(m_partition);

    // Style 0 again: the plain node's geometry was handed over once, and is
    // still there for the rebuild.
    ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_ALL), 1);
    ExpectSame(States(m_partition), full);
    EXPECT_EQ(m_partition->GetNumTris(), 24u);

    // A priority change reaches the shapes in place.
    inPainted = Fragments(m_partition)[0];
    priority->SetPriority(2.0);
    ASSERT_EQ(m_partition->Update(), 1);
    EXPECT_EQ(Fragments(m_partition)[0], inPainted);
    EXPECT_DOUBLE_EQ(inPainted->GetScale(), userScale / 2.0);
    EXPECT_DOUBLE_EQ(Fragments(m_partition)[1]->GetScale(), userScale);
}

TEST_F(PartitionTest, ACompactedPartitionWithAnAddedChildBuildsOnlyTheChild)
{
    BoxGeometry *first = new BoxGeometry(Box(0, 0, -5, 1, 1, -4));
    LcOaExGroup *moved = new LcOaExGroup;
    moved->AddAttribute(Translation(3, 0, 0));
    moved->AddChild(first);
    m_partition->AddChild(moved);
    m_partition->AddChild(first);
    ASSERT_EQ(m_partition->Update(), 1);
    const std::vector<LcOaFragment *> before = Fragments(m_partition);
    ASSERT_EQ(before.size(), 2u);

    m_partition->Compact(LcOaPartition::eCOMPACT_FRAGMENTS, 1);
    ASSERT_EQ(m_partition->GetNumCompactFrags(), 2);
    BoxGeometry *added = new BoxGeometry(Box(8, 0, -5, 9, 1, -4));
    moved->AddChild(added);
    ASSERT_EQ(m_partition->Update(), 1);

    std::vector<LcOaFragment *> after = Fragments(m_partition);
    ASSERT_EQ(after.size(), 3u);
    // The kept fragments come back as they were, in their paths; the new
    // child is placed by the group it was added to.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[2], before[1]);
    EXPECT_EQ(first->m_runs, 1);
    EXPECT_EQ(added->m_runs, 1);
    EXPECT_NEAR(after[1]->CalcShapeBox().GetMin()[0], 11.0, 1e-6);
    EXPECT_EQ(m_partition->GetNumCompactFrags(), 0);
    EXPECT_FALSE(m_partition->IsUpdateNeeded());
    EXPECT_EQ(m_partition->GetNumTris(), 36u);
    EXPECT_NEAR(m_partition->GetBoundingBox().GetMax()[0], 12.0, 1e-6);
}

TEST_F(PartitionTest, ChangesMadeWhileCompactedAreNotLostWhenTheFragmentsComeBack)
{
    BoxGeometry *gone = new BoxGeometry(Box(0, 0, -5, 1, 1, -4));
    BoxGeometry *kept = new BoxGeometry(Box(4, 0, -5, 5, 1, -4));
    LcOaExGroup *moved = new LcOaExGroup;
    LcOaExTransform *shift = Translation(0, 0, 0);
    shift->SetDynamic(1);
    moved->AddAttribute(shift);
    moved->AddChild(gone);
    moved->AddChild(kept);
    m_partition->AddChild(moved);
    ASSERT_EQ(m_partition->Update(), 1);
    ASSERT_EQ(Fragments(m_partition).size(), 2u);

    // A child removed while the links were kept: the node is gone, and its
    // kept link must neither be used nor followed.
    m_partition->Compact(LcOaPartition::eCOMPACT_FRAGMENTS, 1);
    ASSERT_EQ(moved->RemoveChild(0), 1);
    ASSERT_EQ(m_partition->Update(), 1);
    std::vector<LcOaFragment *> after = Fragments(m_partition);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NEAR(after[0]->CalcShapeBox().GetMin()[0], 4.0, 1e-6);
    EXPECT_EQ(m_partition->GetNumTris(), 12u);

    // A transform changed while compacted moves the fragment that comes back.
    m_partition->Compact(LcOaPartition::eCOMPACT_FRAGMENTS, 1);
    shift->SetMatrix(LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1), LcLVec3f(0, 7, 0)));
    ASSERT_EQ(m_partition->Update(), 1);
    after = Fragments(m_partition);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NEAR(after[0]->CalcShapeBox().GetMin()[1], 7.0, 1e-6);
}

// A build that can have no node memory for the groups and leaves of its
// hierarchy fails and counts the failure; the next update builds the model
// whole, and the partition leaves no node behind.
TEST_F(PartitionTest, ABuildWithoutNodeMemoryForItsHierarchyFailsAndTheNextBuildsItWhole)
{
    const std::size_t atStart = LcOcNodeMemory::GetSlabBytes();
    LcOaPartition *partition = new LcOaPartition;
    ASSERT_NE(partition, nullptr);
    partition->Ref();
    partition->AddChild(new BoxGeometry(Box(0, 0, -5, 1, 1, -4)));
    partition->AddChild(new BoxGeometry(Box(2, 0, -5, 3, 1, -4)));
    // No new slab may be had, and every block of the nodes' sizes that the
    // slabs held still have is taken.
    LcUSysVirtualMemory::SetMaxReservation(1);
    std::vector<std::pair<void *, std::size_t>> taken;
    for (std::size_t size : {sizeof(LcOaRuntimeGroup), sizeof(LcOaRuntimeLeaf)})
        while (void *block = LcOcNodeMemory::Alloc(size))
            taken.emplace_back(block, size);
    const std::uint64_t failed = LcUMemory::GetFailedAllocations();
    const int updated = partition->Update(LcOaPartition::eUPDATE_ALL);
    LcUSysVirtualMemory::SetMaxReservation(0);
    for (const auto &block : taken)
        LcOcNodeMemory::Dealloc(block.first, block.second);
    EXPECT_EQ(updated, 0);
    EXPECT_EQ(partition->GetTravRoot(), nullptr);
    EXPECT_GT(LcUMemory::GetFailedAllocations(), failed);

    EXPECT_EQ(partition->Update(LcOaPartition::eUPDATE_ALL), 1);
    EXPECT_NE(partition->GetTravRoot(), nullptr);
    EXPECT_EQ(partition->GetNumTris(), 24u);
    partition->Unref();
    EXPECT_EQ(LcOcNodeMemory::GetSlabBytes(), atStart);
}
