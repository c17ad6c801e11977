// The order in which a cache rendering re-shades its stale nodes.
#include "RlIIRModuleControls.h"
#include "RlIIRNodeOrder.h"

#include <gtest/gtest.h>

namespace
{

// Tests how stale nodes are ranked for re-shading: first the default priority of a single node,
// then the sorting of a list by priority, then the slot that replaces the priority function. The
// addresses of these integers serve as materials, which are told apart by pointer alone.
int g_materials[3];

TEST(IIRNodeOrderTest, DefaultPriorityBands)
{
    RlIIRModuleControls saved = *RlIIRModuleControlsGet();
    RlIIRModuleControlsGet()->editedMaterial = &g_materials[0];
    struct Case
    {
        void *material;
        double coverage;
        LtNat32 flags, priority;
    };
    // The edited material gets 100001 and a null material 100000. Others get 1000, a band in steps
    // of 24750 chosen by the flags, and 24750 times the coverage in percent: 10 percent adds 2475.
    // Flag 0x20000 outweighs 0x10000, and 0x8000 with it drops the band to 0. Coverage is capped
    // at 100, so 250 adds 24750 and the last case also reaches 100000, level with the null
    // material.
    const Case cases[] = {
        {&g_materials[0], 1.0, 0, 100001},
        {nullptr, 50.0, 0x20000, 100000},
        {&g_materials[1], 10.0, 0, 1000 + 74250 + 2475},
        {&g_materials[1], 10.0, 0x10000, 1000 + 49500 + 2475},
        {&g_materials[1], 10.0, 0x20000, 1000 + 24750 + 2475},
        {&g_materials[1], 10.0, 0x30000, 1000 + 24750 + 2475},
        {&g_materials[1], 10.0, 0x28000, 1000 + 2475},
        {&g_materials[1], 0.5, 0, 1000 + 74250 + 123}, // 123.75 truncated
        {&g_materials[1], 250.0, 0, 1000 + 74250 + 24750},
    };
    for (const Case &c : cases) {
        LtNat32 p = 0;
        ASSERT_EQ(RlIIRDefaultPriority(c.material, c.coverage, c.flags, &p), 0u);
        EXPECT_EQ(p, c.priority) << c.coverage << " " << std::hex << c.flags;
    }
    EXPECT_EQ(RlIIRDefaultPriority(nullptr, 0, 0, nullptr), 18u);
    *RlIIRModuleControlsGet() = saved;
}

TEST(IIRNodeOrderTest, EditedMaterialThenBackgroundThenOthersAndZeroIsLeft)
{
    RlIIRModuleControls saved = *RlIIRModuleControlsGet();
    RlIIRModuleControlsGet()->editedMaterial = &g_materials[2];
    // Made-up addresses that are only compared, so the ordering has to work from the entries
    // without reading the nodes.
    auto *a = reinterpret_cast<RlIIRSurfaceNode *>(0x10), *b = reinterpret_cast<RlIIRSurfaceNode *>(0x20),
         *bg = reinterpret_cast<RlIIRSurfaceNode *>(0x30),
         *edited = reinterpret_cast<RlIIRSurfaceNode *>(0x40);
    std::vector<RlIIRNodeOrderEntry> nodes = {
        {a, &g_materials[1], 0x20000, 500},
        {b, &g_materials[1], 0, 100},
        {bg, nullptr, 0, 2000},
        {edited, &g_materials[2], 0, 10},
    };
    // Size cannot overturn the bands: a reaches at most 1000 + 24750 + 24750 = 50500, while b
    // starts at 1000 + 74250 = 75250. The edited node leads with the smallest count of all, 10.
    ASSERT_EQ(RlIIRNodeOrder(nodes, 4000, nullptr), 0u);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0].node, edited);
    EXPECT_EQ(nodes[1].node, bg);
    EXPECT_EQ(nodes[2].node, b); // own shading changed, before a stale child
    EXPECT_EQ(nodes[3].node, a);
    // A function answering 0 leaves nodes for later; a single node is
    // never asked about.
    auto skipBackground = [](void *material, double, LtNat32, LtNat32 *priority) -> LtStatus {
        *priority = material ? 1 : 0;
        return 0;
    };
    // The list is changed in place: the entry given 0 is removed and 4 become 3.
    ASSERT_EQ(RlIIRNodeOrder(nodes, 4000, skipBackground), 0u);
    EXPECT_EQ(nodes.size(), 3u);
    auto failing = [](void *, double, LtNat32, LtNat32 *) -> LtStatus { return 0x20000006; };
    std::vector<RlIIRNodeOrderEntry> one = {{bg, nullptr, 0, 5}};
    // The failing function would show in the status if it were asked about the single node. With
    // three nodes its status comes back and the list keeps its size.
    EXPECT_EQ(RlIIRNodeOrder(one, 10, failing), 0u);
    EXPECT_EQ(one.size(), 1u);
    EXPECT_EQ(RlIIRNodeOrder(nodes, 4000, failing), 0x20000006u);
    EXPECT_EQ(nodes.size(), 3u);
    *RlIIRModuleControlsGet() = saved;
}

TEST(IIRNodeOrderTest, PrioritySlotIsReplaceable)
{
    LtFunc f = nullptr;
    ASSERT_EQ(RlIIRCallBacks(0, 0x720001, &f), 0u);
    EXPECT_EQ(f, reinterpret_cast<LtFunc>(RlIIRDefaultPriority));
    f = nullptr;
    // As with the cache-full slot, a null function is refused.
    EXPECT_EQ(RlIIRCallBacks(1, 0x720001, &f), 18u);
    auto flat = [](void *, double, LtNat32, LtNat32 *priority) -> LtStatus {
        *priority = 7;
        return 0;
    };
    f = reinterpret_cast<LtFunc>(static_cast<LtIIRPriorityFunc>(flat));
    ASSERT_EQ(RlIIRCallBacks(1, 0x720001, &f), 0u);
    EXPECT_EQ(reinterpret_cast<LtFunc>(RlIIRPriorityGet()), f);
    // Put back because the slot is shared by the module and the flat function would give all nodes
    // the same priority.
    ASSERT_EQ(RlIIRPrioritySet(RlIIRDefaultPriority), 0u);
}

} // namespace
