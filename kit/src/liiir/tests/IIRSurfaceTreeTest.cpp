// The cache's surface nodes, their shared records and the memory count.
#include "ScreenBufferTestFixture.h"
#include "ii_object.h"

#include <gtest/gtest.h>

namespace
{

// Checks the surface tree inside an IIR object: how top-level and child lookups find or make
// nodes, how nodes of one key share a counted record, and how each step shows in the object's
// memory counters. The fixture gives each test a fresh object and borrows its tree. Tests fill
// nodes through lookups, region spans, shading records and light samples, then discard the cache
// or destroy the object and expect the counters back at their empty values. The channel flag test
// at the end needs no object.
int g_primitives[4];

RlIIRSurface Surface(LtNat32 material, LtNat32 space = 0, LtNat32 contents = 0, int primitive = 0)
{
    RlIIRSurface s;
    s.key = {material, space, contents};
    // The address of an int stands in for a primitive, so the tree must treat it as an opaque
    // pointer and not read through it. The index has to stay within 0 to 3.
    s.primitive = &g_primitives[primitive];
    s.channelFlags = 0x20000;
    return s;
}

class IIRSurfaceTreeTest : public ScreenBufferTest
{
protected:
    void SetUp() override
    {
        ScreenBufferTest::SetUp();
        object_ = LiIIRObjectCreate();
        ASSERT_NE(object_, nullptr);
        // Borrowed: the object owns the tree. The pointer outlives a cache discard, which several
        // tests rely on, but not LiIIRObjectDestroy.
        tree_ = object_->surfaces.get();
    }
    void TearDown() override
    {
        // The object goes first, while the screen buffer state set up by the base fixture still
        // exists.
        LiIIRObjectDestroy(object_);
        ScreenBufferTest::TearDown();
    }
    LtIIRObject object_ = nullptr;
    RlIIRSurfaceTree *tree_ = nullptr;
};

TEST_F(IIRSurfaceTreeTest, LargeIdsGetTheirOwnNodesAndRecords)
{
    RlIIRSurfaceNode *a = nullptr, *b = nullptr, *again = nullptr;
    ASSERT_EQ(tree_->TopLevel(Surface(1), &a), 0u);
    ASSERT_EQ(tree_->TopLevel(Surface(8193), &b), 0u);
    // The same key with another primitive must find the first node again, so the primitive takes
    // no part in a node's identity.
    ASSERT_EQ(tree_->TopLevel(Surface(1, 0, 0, 2), &again), 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, again);
    EXPECT_NE(a->record, b->record);
    EXPECT_EQ(a->rayKind, 5u);
    EXPECT_EQ(a->nodeKind, 1u);
    EXPECT_EQ(tree_->RecordCount(), 2u);
    // New nodes go to the front, and finding a again did not move it there. Only ChildCovering is
    // expected to reorder a list.
    EXPECT_EQ(tree_->Root().nodes.front(), b);
    // An empty object counts 120, a node 360 and a record 48, so two of each give 120 + 2 * 408 =
    // 936. The repeated lookup adds nothing.
    EXPECT_EQ(object_->memoryCount, 120u + 2 * (360 + 48));
}

TEST_F(IIRSurfaceTreeTest, NodesOfOneKeyShareARecordUntilTheLastIsFreed)
{
    RlIIRSurfaceNode *top = nullptr, *mirror = nullptr, *through = nullptr, *same = nullptr;
    ASSERT_EQ(tree_->TopLevel(Surface(3), &top), 0u);
    ASSERT_EQ(tree_->Child(top, 1, Surface(7), &mirror), 0u);
    // A child with its parent's key is a node of its own but takes the parent's record, which is
    // why the count below reaches 2.
    ASSERT_EQ(tree_->Child(top, 2, Surface(3), &through), 0u);
    ASSERT_EQ(tree_->Child(top, 1, Surface(7, 0, 0, 1), &same), 0u);
    EXPECT_EQ(same, mirror);
    EXPECT_EQ(mirror->parent, top);
    EXPECT_EQ(mirror->rayKind, 1u);
    EXPECT_EQ(through->record, top->record);
    EXPECT_EQ(top->record->references, 2u);
    EXPECT_EQ(tree_->Record({7, 0, 0})->childStates[0], 4u);
    // Three nodes, two records, two child holders.
    EXPECT_EQ(object_->memoryCount, 120u + 3 * 360 + 2 * 48 + 2 * 8);
    // A child kind of 4 and a missing parent are both refused with status 18.
    EXPECT_EQ(tree_->Child(top, 4, Surface(7), &same), 18u);
    EXPECT_EQ(tree_->Child(nullptr, 1, Surface(7), &same), 18u);
    RlIIRObjectDiscardCache(object_);
    EXPECT_EQ(tree_->RecordCount(), 0u);
    EXPECT_TRUE(tree_->Root().nodes.empty());
    EXPECT_EQ(object_->memoryCount, 120u);
}

TEST_F(IIRSurfaceTreeTest, BackgroundNodeHasTheZeroKeyAndTheBackgroundFlag)
{
    RlIIRSurface none;
    // A surface without a primitive is background whatever its key says, so these numbers must not
    // survive into the node.
    none.key = {5, 6, 7};
    RlIIRSurfaceNode *background = nullptr, *top = nullptr, *missed = nullptr;
    ASSERT_EQ(tree_->TopLevel(none, &background), 0u);
    EXPECT_TRUE(background->key.IsBackground());
    EXPECT_EQ(background->record->flags & 0x1, 0x1u);
    EXPECT_EQ(background->rayKind, 0u);
    ASSERT_EQ(tree_->TopLevel(Surface(2), &top), 0u);
    EXPECT_EQ(top->record->flags & 0x1, 0u);
    // Below a surface too, background shares the one background record, and its ray kind is 0
    // rather than the child kind 1 asked for.
    ASSERT_EQ(tree_->Child(top, 1, none, &missed), 0u);
    EXPECT_EQ(missed->record, background->record);
    EXPECT_EQ(missed->rayKind, 0u);
    RlIIRLightSamples *samples = nullptr;
    EXPECT_EQ(tree_->LightSamples(background, 2, &samples), 18u);
}

TEST_F(IIRSurfaceTreeTest, ChildCoveringAPixelMovesToTheFront)
{
    RlIIRSurfaceNode *top = nullptr, *left = nullptr, *right = nullptr;
    ASSERT_EQ(tree_->TopLevel(Surface(1), &top), 0u);
    ASSERT_EQ(tree_->Child(top, 3, Surface(2), &left), 0u);
    ASSERT_EQ(tree_->Child(top, 3, Surface(4), &right), 0u);
    // The spans are row 2, columns 0 to 9 for left and 10 to 19 for right, so one pixel picks at
    // most one child.
    ASSERT_EQ(LiScreenBufferRegionAddSpan(left->primary, 2, 0, 9, 0), 0u);
    ASSERT_EQ(LiScreenBufferRegionAddSpan(right->primary, 2, 10, 19, 0), 0u);
    EXPECT_EQ(top->children[3]->nodes.front(), right);
    // The lookup itself reorders the list: right, the newest, was in front until pixel (4, 2)
    // found left. Code walking a child list must not call this meanwhile.
    EXPECT_EQ(tree_->ChildCovering(top, 3, 4, 2), left);
    EXPECT_EQ(top->children[3]->nodes.front(), left);
    EXPECT_EQ(tree_->ChildCovering(top, 3, 15, 2), right);
    // Row 3 has no span, and the next call asks for a kind with no children at all. Both give null
    // rather than an error.
    EXPECT_EQ(tree_->ChildCovering(top, 3, 15, 3), nullptr);
    EXPECT_EQ(tree_->ChildCovering(top, 1, 4, 2), nullptr);
}

TEST_F(IIRSurfaceTreeTest, LightSamplesOfNodesGoWithTheNodes)
{
    object_->cacheBuffer = Make(64, 8, 0);
    RlIIRSurfaceNode *top = nullptr;
    ASSERT_EQ(tree_->TopLevel(Surface(1), &top), 0u);
    RlIIRLightSamples *samples = nullptr;
    ASSERT_EQ(tree_->LightSamples(top, 2, &samples), 0u);
    const double c[3] = {0.25, 0.5, 1};
    ASSERT_EQ(samples->Store(1, 0, 3, 3, c), 0u);
    // Sample storage is counted in sampleMemory, apart from the nodes and records in memoryCount:
    // 64 + 2880 = 2944 here.
    EXPECT_EQ(object_->sampleMemory, 2u * 32 + 2880);
    RlIIRShadingRecords *records = nullptr;
    ASSERT_EQ(tree_->ShadingRecords(top, &records), 0u);
    unsigned char *r = nullptr;
    ASSERT_EQ(records->Store(3, 3, &r), 0u);
    // Flushed before the region is asked about, since stored records may still be pending until
    // then.
    ASSERT_EQ(records->Flush(), 0u);
    // The records number the node's primary region, which child lookups use.
    EXPECT_EQ(LiScreenBufferRegionContainsPixel(top->primary, 3, 3), 1u);
    RlIIRObjectDiscardCache(object_);
    EXPECT_EQ(object_->sampleMemory, 0u);
    EXPECT_EQ(object_->memoryCount, 120u);
}

TEST_F(IIRSurfaceTreeTest, CapturedPixelsAreEveryPixelATopLevelSurfaceCovers)
{
    object_->cacheBuffer = Make(64, 8, 0);
    RlIIRSurfaceNode *left = nullptr, *right = nullptr, *mirror = nullptr;
    ASSERT_EQ(tree_->TopLevel(Surface(1), &left), 0u);
    ASSERT_EQ(tree_->TopLevel(Surface(2), &right), 0u);
    ASSERT_EQ(tree_->Child(left, 1, Surface(3), &mirror), 0u);
    // The lambda returns void because ASSERT macros need that. A failed one leaves only the
    // lambda, and the test body goes on.
    auto fill = [this](RlIIRSurfaceNode *n, LtInt32 x0, LtInt32 x1, LtInt32 y) {
        RlIIRShadingRecords *records = nullptr;
        ASSERT_EQ(tree_->ShadingRecords(n, &records), 0u);
        for (LtInt32 x = x0; x <= x1; ++x) {
            unsigned char *r = nullptr;
            ASSERT_EQ(records->Store(x, y, &r), 0u);
        }
        ASSERT_EQ(records->Flush(), 0u);
    };
    fill(left, 0, 14, 2);
    fill(right, 15, 30, 2);
    // The child's pixels lie apart from the top-level ones, so the loop below would show them if
    // they leaked into the captured region: columns 0 to 30 are in, 40 to 50 are not.
    fill(mirror, 40, 50, 2);
    ASSERT_NE(tree_->Captured(), nullptr);
    for (LtInt32 x = 0; x < 64; ++x)
        EXPECT_EQ(LiScreenBufferRegionContainsPixel(tree_->Captured(), x, 2), x <= 30 ? 1u : 0u) << x;
    RlIIRObjectDiscardCache(object_);
    EXPECT_EQ(tree_->Captured(), nullptr);
}

TEST_F(IIRSurfaceTreeTest, DestroyingAFilledObjectLeavesNoPlaneOrRegionBehind)
{
    // Taken before the object exists, as the count covers the whole screen buffer state and not
    // just this object.
    const size_t planesBefore = RlScreenBufferStateGet()->planes.size();
    LtIIRObject filled = LiIIRObjectCreate();
    ASSERT_NE(filled, nullptr);
    filled->cacheBuffer = Make(32, 4, 0);
    RlIIRSurfaceTree *tree = filled->surfaces.get();
    RlIIRSurfaceNode *top = nullptr, *child = nullptr;
    ASSERT_EQ(tree->TopLevel(Surface(1), &top), 0u);
    ASSERT_EQ(tree->Child(top, 2, Surface(9), &child), 0u);
    for (RlIIRSurfaceNode *n : {top, child}) {
        RlIIRShadingRecords *records = nullptr;
        RlIIRLightSamples *samples = nullptr;
        ASSERT_EQ(tree->ShadingRecords(n, &records), 0u);
        ASSERT_EQ(tree->LightSamples(n, 2, &samples), 0u);
        const double c[3] = {1, 2, 3};
        for (LtInt32 x = 0; x < 20; ++x) {
            unsigned char *r = nullptr;
            ASSERT_EQ(records->Store(x, 1, &r), 0u);
            ASSERT_EQ(samples->Store(1, 4, x, 1, c), 0u);
        }
        // Left with runs in use: destroying must free them too.
    }
    EXPECT_GT(RlScreenBufferStateGet()->planes.size(), planesBefore);
    // A discard drops the nodes' planes while the buffer lives on.
    RlIIRObjectDiscardCache(filled);
    // Equal although the cache buffer still exists, so the planes counted above belonged to the
    // nodes.
    EXPECT_EQ(RlScreenBufferStateGet()->planes.size(), planesBefore);
    EXPECT_EQ(filled->memoryCount, 120u);
    EXPECT_EQ(filled->sampleMemory, 0u);
    // The discard freed the nodes, so top is stale and must be looked up again. Refilling also
    // makes the destroy below run on an object that holds data.
    ASSERT_EQ(tree->TopLevel(Surface(1), &top), 0u);
    RlIIRShadingRecords *records = nullptr;
    ASSERT_EQ(tree->ShadingRecords(top, &records), 0u);
    unsigned char *r = nullptr;
    ASSERT_EQ(records->Store(0, 0, &r), 0u);
    EXPECT_EQ(LiIIRObjectDestroy(filled), 0u);
    EXPECT_EQ(RlScreenBufferStateGet()->planes.size(), planesBefore);
}

TEST(IIRChannelFlagsTest, ContentsPropertiesChooseTheChannels)
{
    struct Case
    {
        std::vector<LtNat32> properties;
        bool transformed;
        LtNat32 primitiveFlags, flags;
    };
    // 0x20000 is present in every case. The transform adds 0x2 along with property 1025 (0x28014
    // becomes 0x28016) but not with 1028 and 1030. In the last case the unknown property 9999 adds
    // no channel of its own, and primitive flag 0x40 brings in 0xC0000. The first case also covers
    // a count of zero, where data() may be null.
    const Case cases[] = {
        {{}, false, 0, 0x20000},
        {{1025}, false, 0, 0x20000 | 0x4 | 0x8010},
        {{1025}, true, 0, 0x20000 | 0x4 | 0x8010 | 0x2},
        {{1028, 1030}, true, 0, 0x20000 | 0x4000 | 0x8},
        {{1034, 1031, 1033}, false, 0, 0x20000 | 0x60 | 0x80 | 0x100},
        {{1044, 1045, 1046, 1047, 1048}, false, 0, 0x20000 | 0x400 | 0x800 | 0x200 | 0x1000 | 0x2000},
        {{9999}, false, 0x40, 0x20000 | 0xC0000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RlIIRChannelFlags(c.properties.data(), static_cast<LtNat32>(c.properties.size()),
                                    c.transformed, c.primitiveFlags),
                  c.flags)
            << std::hex << c.flags;
}

} // namespace
