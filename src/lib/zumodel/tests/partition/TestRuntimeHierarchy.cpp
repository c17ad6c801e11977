// The runtime hierarchy is split with the effective threshold: the setting
// for models up to 250,000 triangles (built exactly as with the setting
// alone), one ten-thousandth of the triangles above that.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PartitionTestSupport.h"
#include "box/LcLBox3f.h"
#include "error/LcUError.h"
#include "graph/LcOaGraphWriter.h"
#include "hierarchy/LcOcStaticBase.h"
#include "hierarchy/LcOcStaticGroup.h"
#include "hierarchy/LcOcStaticLeaf.h"
#include "memory/LcUMemory.h"
#include "memory/LcUSysVirtualMemory.h"
#include "node/LcOcNodeMemory.h"
#include "partition/LcOaPartition.h"
#include "partition/LcOaRuntimeGroup.h"
#include "partition/LcOaRuntimeHierarchyBuilder.h"
#include "shape/LcOaCoreShape.h"

using namespace parttest;

namespace
{

// Builds with the threshold it is given, whatever the model's size: the
// runtime builder as it was before the threshold scaled.
class FixedThresholdBuilder : public LcOaRuntimeHierarchyBuilder
{
public:
    using LcOaRuntimeHierarchyBuilder::LcOaRuntimeHierarchyBuilder;
    void *End(LcLBox3f *boxOut, unsigned *countOut) override
    {
        return LcOgStaticHierarchyBuilder::End(boxOut, countOut);
    }
};

// A flat grid of unit boxes, trisEach triangles each; the shapes are user
// owned, so that deleting a hierarchy built over them leaves them.
struct Items
{
    Items(int count, unsigned trisEach)
    {
        for (int i = 0; i < count; ++i) {
            auto shape = std::make_unique<LcOaCoreShape>();
            shape->SetUserOwned(1);
            m_shapes.push_back(std::move(shape));
            const double x = i % 160;
            const double y = i / 160;
            m_boxes.push_back(Box(x, y, 0.0, x + 0.8, y + 0.8, 0.8));
        }
        m_tris = trisEach;
    }

    std::vector<std::unique_ptr<LcOaCoreShape>> m_shapes;
    std::vector<LcLBox3f> m_boxes;
    unsigned m_tris = 0;
};

// The leaves of a built hierarchy, depth first, each as the shapes it holds.
std::vector<std::vector<const LcOcBaseTraversable *>> Leaves(LcOcBaseTraversable *root)
{
    std::vector<std::vector<const LcOcBaseTraversable *>> out;
    std::vector<LcOcBaseTraversable *> work{root};
    while (!work.empty()) {
        LcOcBaseTraversable *node = work.back();
        work.pop_back();
        if (node->IsShape()) {
            out.push_back({node});
            continue;
        }
        LcOcStaticBase *base = static_cast<LcOcStaticBase *>(node);
        if (base->IsLeaf()) {
            out.emplace_back();
            for (int i = 0; i < base->GetNumChildren(); ++i)
                out.back().push_back(base->GetChild(i));
            continue;
        }
        for (int i = base->GetNumChildren() - 1; i >= 0; --i)
            work.push_back(base->GetChild(i));
    }
    return out;
}

std::vector<std::vector<const LcOcBaseTraversable *>> BuildLeaves(LcOgStaticHierarchyBuilder *builder,
                                                                  const Items &items)
{
    builder->Begin();
    for (size_t i = 0; i < items.m_shapes.size(); ++i)
        builder->Append(items.m_boxes[i], items.m_tris, items.m_shapes[i].get());
    LcLBox3f box;
    unsigned count = 0;
    LcOcBaseTraversable *root = static_cast<LcOcBaseTraversable *>(builder->End(&box, &count));
    std::vector<std::vector<const LcOcBaseTraversable *>> leaves = Leaves(root);
    if (!root->IsShape())
        delete root;
    return leaves;
}

} // namespace

TEST(RuntimeHierarchyThreshold, SettingUpTo250kTrianglesThenOneTenThousandthOfTheModel)
{
    struct Case
    {
        int m_setting;
        std::uint64_t m_tris;
        int m_want;
    };
    const Case cases[] = {
        {25, 0, 25},
        {25, 250000, 25},
        {25, 250001, 26},
        {25, 10000000, 1000},
        {2000, 10000000, 2000},
        {0, 5, 1},
        {-3, 0, 1},
        {25, std::uint64_t(1) << 62, INT32_MAX},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LcOaPartition::EffectiveSplitThreshold(c.m_setting, c.m_tris), c.m_want)
            << c.m_setting << " " << c.m_tris;
}

TEST(RuntimeHierarchyThreshold, SmallModelsBuildAsWithTheSettingAndLargeOnesWithTheScaledThreshold)
{
    LcOgHierarchyBuilder::Initialise();
    {
        // 12,000 triangles: the setting alone.
        Items small(1000, 12);
        LcOaRuntimeHierarchyBuilder scaled(25);
        FixedThresholdBuilder fixed(25);
        EXPECT_EQ(BuildLeaves(&scaled, small), BuildLeaves(&fixed, small));
    }
    {
        // 1,000,000 triangles: split at 100, so pairs of 40-triangle items
        // share a leaf where the setting of 25 would split them apart.
        Items large(25000, 40);
        LcOaRuntimeHierarchyBuilder scaled(25);
        FixedThresholdBuilder at100(100);
        FixedThresholdBuilder at25(25);
        const auto leaves = BuildLeaves(&scaled, large);
        EXPECT_EQ(leaves, BuildLeaves(&at100, large));
        EXPECT_LT(leaves.size(), BuildLeaves(&at25, large).size());
        size_t most = 0;
        for (const auto &leaf : leaves)
            most = std::max(most, leaf.size());
        EXPECT_GE(most, 2u);
        EXPECT_EQ(scaled.GetTotalTris(), 0u);
    }
    LcOgHierarchyBuilder::Terminate();
}

// Built while no node memory can be had, the hierarchy holds only nodes
// that were made, each with every child it was given and no hole; the
// children of a node that could not be made go as its own would (these
// shapes are user owned, so they stay, parentless), and the allocator counts
// the failures so that the pager reports them.
namespace
{
// The static nodes' reports of child arrays they could not have.
std::vector<std::string> s_no_memory_posts;
int RecordNoMemory(int, const LcUComponent *, int, const void *, const char *text)
{
    s_no_memory_posts.push_back(text ? text : "");
    return 1;
}
} // namespace

TEST(RuntimeHierarchyThreshold, ABuildThatRunsOutOfNodeMemoryLeavesAWholeSmallerHierarchy)
{
    LcOgHierarchyBuilder::Initialise();
    s_no_memory_posts.clear();
    LcUError::SetHandler(RecordNoMemory, LcUError::eERROR, LcOcStaticGroup::GetComponent());
    {
        // More leaves than earlier builds of this process can have left in
        // the node memory's free lists.
        Items items(100000, 12);
        FixedThresholdBuilder builder(25);
        builder.Begin();
        for (size_t i = 0; i < items.m_shapes.size(); ++i)
            builder.Append(items.m_boxes[i], items.m_tris, items.m_shapes[i].get());
        const std::uint64_t failed = LcUMemory::GetFailedAllocations();
        LcLBox3f box;
        unsigned count = 0;
        LcOcBaseTraversable *root;
        LcUSysVirtualMemory::SetMaxReservation(1);
        root = static_cast<LcOcBaseTraversable *>(builder.End(&box, &count));
        LcUSysVirtualMemory::SetMaxReservation(0);
        EXPECT_GT(LcUMemory::GetFailedAllocations(), failed);

        // Every node reached has all its children; every shape is in it at
        // most once, and a shape outside it has no parent.
        std::set<const LcOcBaseTraversable *> held;
        std::vector<LcOcBaseTraversable *> work;
        if (root)
            work.push_back(root);
        while (!work.empty()) {
            LcOcBaseTraversable *node = work.back();
            work.pop_back();
            if (node->IsShape()) {
                EXPECT_TRUE(held.insert(node).second);
                continue;
            }
            auto *base = static_cast<LcOcStaticBase *>(node);
            ASSERT_GT(base->GetNumChildren(), 0);
            for (int i = 0; i < base->GetNumChildren(); ++i) {
                ASSERT_NE(base->GetChild(i), nullptr);
                work.push_back(base->GetChild(i));
            }
        }
        EXPECT_LT(held.size(), items.m_shapes.size());
        for (const auto &shape : items.m_shapes)
            EXPECT_EQ(shape->HasParent() != 0, held.count(shape.get()) == 1);
        if (root && !root->IsShape())
            delete root;
        for (const auto &shape : items.m_shapes)
            EXPECT_FALSE(shape->HasParent());
    }
    LcUError::RemoveHandler(LcUError::eERROR, LcOcStaticGroup::GetComponent());
    // Child arrays come from the heap when the memory manager is told to
    // use malloc (as under a sanitizer), and the heap is not limited here.
    for (const std::string &text : s_no_memory_posts)
        EXPECT_EQ(text.rfind("No memory for ", 0), 0u) << text;
    LcOgHierarchyBuilder::Terminate();
}

// An update that can have no node for the root of a partition's hierarchy
// fails and leaves the partition without one, with nothing allocated for
// it; the next update that has memory builds the hierarchy.
TEST(RuntimeHierarchyThreshold, AnUpdateWithoutNodeMemoryForItsRootFailsAndLeavesNothingBehind)
{
    const std::size_t atStart = LcOcNodeMemory::GetSlabBytes();
    LcOaPartition *partition = new LcOaPartition;
    ASSERT_NE(partition, nullptr);
    partition->Ref();
    const std::size_t withAnchor = LcOcNodeMemory::GetSlabBytes();
    // No new slab may be had, and every block of the root's size that the
    // slabs held still have is taken: the root's allocation fails.
    LcUSysVirtualMemory::SetMaxReservation(1);
    std::vector<void *> taken;
    while (void *block = LcOcNodeMemory::Alloc(sizeof(LcOaRuntimeGroup)))
        taken.push_back(block);
    const std::uint64_t failed = LcUMemory::GetFailedAllocations();
    const std::size_t exhausted = LcOcNodeMemory::GetSlabBytes();
    const int updated = partition->Update(LcOaPartition::eUPDATE_ALL);
    LcUSysVirtualMemory::SetMaxReservation(0);
    EXPECT_EQ(updated, 0);
    EXPECT_EQ(partition->GetTravRoot(), nullptr);
    EXPECT_GT(LcUMemory::GetFailedAllocations(), failed);
    EXPECT_EQ(LcOcNodeMemory::GetSlabBytes(), exhausted);
    for (void *block : taken)
        LcOcNodeMemory::Dealloc(block, sizeof(LcOaRuntimeGroup));
    EXPECT_EQ(LcOcNodeMemory::GetSlabBytes(), withAnchor);
    EXPECT_EQ(partition->Update(LcOaPartition::eUPDATE_ALL), 1);
    EXPECT_NE(partition->GetTravRoot(), nullptr);
    partition->Unref();
    EXPECT_EQ(LcOcNodeMemory::GetSlabBytes(), atStart);
}

// A shape placed in a hierarchy while no node memory can be had for the
// leaf it needs is refused: the hierarchy is unchanged and the shape stays
// the caller's, without a parent; with memory again it is placed.
TEST(RuntimeHierarchyThreshold, AShapeThatCannotHaveItsLeafLeavesTheHierarchyUnchanged)
{
    const std::size_t atStart = LcOcNodeMemory::GetSlabBytes();
    LcOaRuntimeGroup *group = new LcOaRuntimeGroup;
    ASSERT_NE(group, nullptr);
    LcOaCoreShape *shape = new LcOaCoreShape;
    ASSERT_NE(shape, nullptr);
    const LcLBox3f box(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1));
    LcUSysVirtualMemory::SetMaxReservation(1);
    std::vector<void *> taken;
    while (void *block = LcOcNodeMemory::Alloc(sizeof(LcOcStaticLeaf)))
        taken.push_back(block);
    const int placed = LcOaGraphWriter::InsertShape(shape, box, group);
    LcUSysVirtualMemory::SetMaxReservation(0);
    for (void *block : taken)
        LcOcNodeMemory::Dealloc(block, sizeof(LcOcStaticLeaf));
    EXPECT_EQ(placed, 0);
    EXPECT_EQ(group->GetNumChildren(), 0);
    EXPECT_FALSE(shape->HasParent());

    ASSERT_EQ(LcOaGraphWriter::InsertShape(shape, box, group), 1);
    ASSERT_EQ(group->GetNumChildren(), 1);
    ASSERT_TRUE(group->GetChild(0)->IsLeaf());
    const auto *leaf = static_cast<const LcOcStaticBase *>(group->GetChild(0));
    ASSERT_EQ(leaf->GetNumChildren(), 1);
    EXPECT_EQ(leaf->GetChild(0), shape);
    // The group takes its leaf and the shape along.
    delete group;
    EXPECT_EQ(LcOcNodeMemory::GetSlabBytes(), atStart);
}
