// The scene graph: a model whose nodes are shared in several places keeps
// its instances, boxes and summaries current by notification, refuses
// groups that would contain themselves, walks deep graphs without deep
// recursion, and tells the sensors of its partition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "attribute/LcOaExTransform.h"
#include "node/LcOcBaseTraversable.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "scene/LcOaGroup.h"
#include "scene/LcOaSensor.h"
#include "scene/TkGraphNodes.h"
#include "transform/LcLTransform3f.h"

namespace
{

void ExpectBox(const LcLBox3f &box, const LcLBox3f &expected)
{
    ASSERT_FALSE(box.IsEmpty());
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(box.GetMin()[i], expected.GetMin()[i], 1e-12) << "min " << i;
        EXPECT_NEAR(box.GetMax()[i], expected.GetMax()[i], 1e-12) << "max " << i;
    }
}

void RecordFlags(LcOaSensor *, unsigned flags, void *data)
{
    static_cast<std::vector<unsigned> *>(data)->push_back(flags);
}

// P holds A, B and C. A (moved by +10 in x) holds the geometry node G twice;
// B (a mirror in x) holds A; C holds only an empty group. G (moved by +5 in
// y, local box the unit cube) thus stands at four places:
//   P/A/G, P/A/G (second), P/B/A/G, P/B/A/G (second).
// Every instance of G gets one fragment whose box is G's box in partition
// coordinates, as the partition's fragments store it.
class SceneGraphTest : public TkGraphTest
{
protected:
    void SetUp() override
    {
        TkGraphTest::SetUp();
        m_p = new LcOaPartition;
        m_p->Ref();
        m_a = new LcOaGroup;
        m_b = new LcOaGroup;
        m_c = new LcOaGroup;
        m_g = new TkGeometryNode(TkBox(0, 0, 0, 1, 1, 1));
        m_a->AddAttribute(TkTransform(1, 1, 1, 10, 0, 0));
        m_b->AddAttribute(TkTransform(-1, 1, 1, 0, 0, 0));
        m_g->AddAttribute(TkTransform(1, 1, 1, 0, 5, 0));
        ASSERT_EQ(m_a->AddChild(m_g), 1);
        ASSERT_EQ(m_a->AddChild(m_g), 1);
        ASSERT_EQ(m_b->AddChild(m_a), 1);
        ASSERT_EQ(m_c->AddChild(new LcOaGroup), 1);
        ASSERT_EQ(m_p->AddChild(m_a), 1);
        ASSERT_EQ(m_p->AddChild(m_b), 1);
        ASSERT_EQ(m_p->AddChild(m_c), 1);
        BuildRunPaths();
        m_sensor = new LcOaSensor;
        m_sensor->Ref();
        m_sensor->SetTarget(m_p);
        m_sensor->SetCallback(RecordFlags, &m_sensor_flags);
    }
    void TearDown() override
    {
        m_sensor->Unref();
        m_p->Unref();
        for (TkFragmentShape *shape : m_shapes)
            delete shape;
        TkGraphTest::TearDown();
    }

    void BuildRunPaths()
    {
        ASSERT_EQ(m_p->BuildRunPaths(), 1);
        for (LcOaPathLink *link = m_g->GetFirstInstance(); link; link = link->GetNextInstance()) {
            ASSERT_TRUE(link->IsFragPath());
            LcLTransform3f toWorld;
            link->LocalToWorldMatrix(&toWorld, nullptr);
            TkFragmentShape *shape = new TkFragmentShape(m_g->m_box.TransformedBy(toWorld));
            m_shapes.push_back(shape);
            static_cast<LcOaFragPath *>(link)->AddFragment(shape);
        }
    }

    std::vector<LcOaPathLink *> Instances(const LcOaNode *node) const
    {
        std::vector<LcOaPathLink *> links;
        for (LcOaPathLink *link = node->GetFirstInstance(); link; link = link->GetNextInstance())
            links.push_back(link);
        return links;
    }

    // Clears what a partition update would have taken in.
    void ProcessAll()
    {
        for (LcOaNode *node :
             {(LcOaNode *)m_p, (LcOaNode *)m_a, (LcOaNode *)m_b, (LcOaNode *)m_c, (LcOaNode *)m_g})
            node->ProcessUpdate(nullptr);
        for (TkFragmentShape *shape : m_shapes) {
            shape->m_notified.clear();
            shape->Update();
        }
        m_sensor_flags.clear();
    }

    LcOaPartition *m_p = nullptr;
    LcOaGroup *m_a = nullptr;
    LcOaGroup *m_b = nullptr;
    LcOaGroup *m_c = nullptr;
    TkGeometryNode *m_g = nullptr;
    LcOaSensor *m_sensor = nullptr;
    std::vector<TkFragmentShape *> m_shapes;
    std::vector<unsigned> m_sensor_flags;
};

TEST_F(SceneGraphTest, EveryInstanceHasItsTransformAndBox)
{
    std::vector<LcOaPathLink *> instances = Instances(m_g);
    ASSERT_EQ(instances.size(), 4u);
    struct Expected
    {
        LcOaNode *m_parent;
        int m_length;
        int m_reverses;
        LcLPos3f m_centre; // where G's centre (0.5, 0.5, 0.5) lands
    };
    const Expected expected[4] = {{m_a, 3, 0, LcLPos3f(10.5, 5.5, 0.5)},
                                  {m_a, 3, 0, LcLPos3f(10.5, 5.5, 0.5)},
                                  {m_a, 4, 1, LcLPos3f(-10.5, 5.5, 0.5)},
                                  {m_a, 4, 1, LcLPos3f(-10.5, 5.5, 0.5)}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        LcOaPathLink *link = instances[(size_t)i];
        EXPECT_EQ(link->GetNode(), m_g);
        EXPECT_EQ(link->GetParent()->GetNode(), expected[i].m_parent);
        EXPECT_EQ(link->GetLength(), expected[i].m_length);
        EXPECT_EQ(link->GetHead(), m_p);
        LcLTransform3f toWorld;
        int reverses = -1;
        link->LocalToWorldMatrix(&toWorld, &reverses);
        EXPECT_EQ(reverses, expected[i].m_reverses);
        LcLPos3f centre = LcLPos3f(0.5, 0.5, 0.5) * toWorld;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(centre[k], expected[i].m_centre[k], 1e-12);
        LcLPos3f c = expected[i].m_centre;
        ExpectBox(link->BoundingBox(0),
                  TkBox(c[0] - 0.5, c[1] - 0.5, c[2] - 0.5, c[0] + 0.5, c[1] + 0.5, c[2] + 0.5));
    }
    // Two different links of the same instance path are distinct objects.
    EXPECT_NE(instances[0], instances[1]);
    // A has two instances (P/A and P/B/A); the empty group below C has one
    // and no fragment path.
    EXPECT_EQ(Instances(m_a).size(), 2u);
    LcOaPathLink *empty = m_c->GetFirstInstance()->GetFirstChild();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->FindFirstFragPath(), nullptr);
    EXPECT_TRUE(empty->BoundingBox(0).IsEmpty());

    // The nodes' own boxes, composed through the node transforms, agree
    // with the union of the instance boxes.
    ExpectBox(m_p->BoundingBox(0, 1), TkBox(-11, 5, 0, 11, 6, 1));
    ExpectBox(m_p->GetFirstInstance()->BoundingBox(0), TkBox(-11, 5, 0, 11, 6, 1));
    ExpectBox(m_b->BoundingBox(0, 0), TkBox(10, 5, 0, 11, 6, 1));
    ExpectBox(m_b->BoundingBox(0, 1), TkBox(-11, 5, 0, -10, 6, 1));
}

TEST_F(SceneGraphTest, HiddenGroupsLeaveTheirInstancesOutOfBoxes)
{
    m_b->SetOverrideHide(1);
    std::vector<LcOaPathLink *> instances = Instances(m_g);
    EXPECT_FALSE(instances[0]->BoundingBox(1).IsEmpty());
    EXPECT_TRUE(instances[2]->BoundingBox(1).IsEmpty());
    EXPECT_FALSE(instances[2]->BoundingBox(0).IsEmpty());
    ExpectBox(m_p->BoundingBox(1, 1), TkBox(10, 5, 0, 11, 6, 1));
    ExpectBox(m_p->BoundingBox(0, 1), TkBox(-11, 5, 0, 11, 6, 1));
    // From above the hidden group, the instance box leaves out what the
    // fragments of hidden instances mark hidden from rendering.
    m_shapes[2]->SetHideRender(1);
    m_shapes[3]->SetHideRender(1);
    ExpectBox(m_p->GetFirstInstance()->BoundingBox(1), TkBox(10, 5, 0, 11, 6, 1));
    ExpectBox(m_p->GetFirstInstance()->BoundingBox(0), TkBox(-11, 5, 0, 11, 6, 1));
    // A fragment hidden from rendering is left out only when asked.
    m_shapes[0]->SetHideRender(1);
    m_shapes[1]->SetHideRender(1);
    EXPECT_TRUE(m_a->GetFirstInstance()->BoundingBox(1).IsEmpty());
    ExpectBox(m_a->GetFirstInstance()->BoundingBox(0), TkBox(10, 5, 0, 11, 6, 1));
}

TEST_F(SceneGraphTest, DirectChangesReachTheFragmentsOfEveryInstance)
{
    ProcessAll();
    // Transform, priority and override changes go straight to the
    // fragments below the changed node, with the traversal layer's bits.
    struct Case
    {
        const char *m_what;
        LcOaNode *m_node;
        unsigned m_flags;
        unsigned m_fragment_bits;
        std::vector<int> m_reached; // indices of G's instances
    };
    const Case cases[] = {
        {"transform of G", m_g, 0x01, 0x0101, {0, 1, 2, 3}},
        {"priority of A", m_a, 0x20, 0x2002, {0, 1, 2, 3}},
        {"overrides of B", m_b, 0x80, 0x8018, {2, 3}},
        {"transform of the empty C", m_c, 0x01, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_what);
        ProcessAll();
        c.m_node->Notify(c.m_flags);
        for (int i = 0; i < 4; ++i) {
            bool reached = std::find(c.m_reached.begin(), c.m_reached.end(), i) != c.m_reached.end();
            EXPECT_EQ(m_shapes[(size_t)i]->m_notified,
                      reached ? std::vector<unsigned>{c.m_fragment_bits} : std::vector<unsigned>{})
                << i;
        }
        // Nothing climbs: no partition update is needed.
        EXPECT_TRUE(m_sensor_flags.empty());
        EXPECT_EQ(m_p->GetModified(), 0u);
    }
    // The fragments' summaries are marked: their boxes are recomputed.
    ProcessAll();
    m_g->Notify(0x01);
    for (TkFragmentShape *shape : m_shapes)
        EXPECT_NE(shape->GetModified() & LcOcBaseTraversable::eMOD_BOX, 0u);
}

TEST_F(SceneGraphTest, StructureChangesClimbToThePartitionOnce)
{
    ProcessAll();
    m_g->Notify(0x40);
    // G's parent A, A's parents P and B, and B's parent P are marked.
    for (LcOaNode *node : {(LcOaNode *)m_g, (LcOaNode *)m_a, (LcOaNode *)m_b, (LcOaNode *)m_p})
        EXPECT_EQ(node->GetModified(), 0x40u);
    EXPECT_EQ(m_c->GetModified(), 0u);
    // The partition heard it from A and from B; the change stopped there.
    EXPECT_EQ(m_sensor_flags, (std::vector<unsigned>{0x40, 0x40}));
    // A kind already pending stops the climb at once.
    m_sensor_flags.clear();
    m_g->Notify(0x40);
    m_a->Notify(0x40);
    EXPECT_TRUE(m_sensor_flags.empty());
    for (TkFragmentShape *shape : m_shapes)
        EXPECT_TRUE(shape->m_notified.empty());

    // A child added twice: the second addition climbs no more.
    ProcessAll();
    LcOaGroup *extra = new LcOaGroup;
    ASSERT_EQ(m_a->AddChild(extra), 1);
    EXPECT_EQ(extra->GetLocalModified(), 0x04u);
    EXPECT_EQ(m_sensor_flags, (std::vector<unsigned>{0x04, 0x04}));
    ASSERT_EQ(m_a->AddChild(new LcOaGroup), 1);
    EXPECT_EQ(m_sensor_flags.size(), 2u);

    // The material override is no direct change: it climbs, with 0x82.
    ProcessAll();
    m_c->SetOverrideMaterial(1);
    EXPECT_EQ(m_c->GetLocalModified(), 0x82u);
    EXPECT_EQ(m_sensor_flags, (std::vector<unsigned>{0x82}));
}

TEST_F(SceneGraphTest, OverrideSetTwiceNotifiesOnce)
{
    ProcessAll();
    m_a->SetOverrideHide(1);
    m_a->SetOverrideHide(1);
    EXPECT_TRUE(m_a->IsOverrideHide());
    EXPECT_EQ(m_a->GetOverrides(), 1u);
    for (TkFragmentShape *shape : m_shapes)
        EXPECT_EQ(shape->m_notified, std::vector<unsigned>{0x8018});
    m_a->SetOverrideShow(1);
    m_a->SetOverrideHide(0);
    EXPECT_EQ(m_a->GetOverrides(), 2u);
    for (TkFragmentShape *shape : m_shapes)
        EXPECT_EQ(shape->m_notified.size(), 3u);
}

TEST_F(SceneGraphTest, SharedDynamicTransformTellsEveryOwner)
{
    ProcessAll();
    LcOaExTransform *lift = TkTransform(1, 1, 1, 0, 0, 3);
    lift->SetDynamic(1);
    // Joining the owners marks and notifies each node.
    m_b->AddAttribute(lift);
    m_c->AddAttribute(lift);
    EXPECT_EQ(lift->GetNumOwners(), 2);
    EXPECT_EQ(m_b->GetLocalModified() & 0x01u, 0u) << "a direct change is done with once pushed";
    EXPECT_EQ(m_shapes[2]->m_notified, std::vector<unsigned>{0x0101});
    ProcessAll();
    lift->SetModified();
    EXPECT_TRUE(m_shapes[0]->m_notified.empty());
    EXPECT_EQ(m_shapes[2]->m_notified, std::vector<unsigned>{0x0101});
    EXPECT_EQ(m_shapes[3]->m_notified, std::vector<unsigned>{0x0101});

    // B now holds two transforms; the last one goes, and B leaves its owners.
    ASSERT_EQ(m_b->GetNumAttributes(), 2);
    m_b->RemoveAttributeOfType(LcOaTransform::GetClassType());
    ASSERT_EQ(m_b->GetNumAttributes(), 1);
    EXPECT_NE(m_b->GetAttribute(0), lift);
    EXPECT_EQ(lift->GetNumOwners(), 1);
    // A node that goes leaves the owners of what it holds.
    lift->Ref();
    m_p->RemoveChild(2);
    EXPECT_EQ(lift->GetNumOwners(), 0);
    lift->Unref();
}

TEST_F(SceneGraphTest, RemovingAChildDropsItsLinksBelowEveryInstance)
{
    ProcessAll();
    ASSERT_EQ(m_a->RemoveChild(1), 1);
    // One G link less below each of A's two instances.
    EXPECT_EQ(Instances(m_g).size(), 2u);
    for (LcOaPathLink *instance : Instances(m_a)) {
        ASSERT_NE(instance->GetFirstChild(), nullptr);
        EXPECT_EQ(instance->GetFirstChild()->GetNextSibling(), nullptr);
    }
    EXPECT_EQ(m_sensor_flags, (std::vector<unsigned>{0x08, 0x08}));

    // Replacing with run paths is a removal and an insertion; without run
    // paths one replacement.
    m_sensor_flags.clear();
    ASSERT_EQ(m_p->ReplaceChild(2, new LcOaGroup), 1);
    EXPECT_EQ(m_sensor_flags, (std::vector<unsigned>{0x08, 0x04}));
    m_p->DropRunPaths();
    EXPECT_EQ(m_g->GetFirstInstance(), nullptr);
    m_sensor_flags.clear();
    ASSERT_EQ(m_p->ReplaceChild(2, new LcOaGroup), 1);
    EXPECT_EQ(m_sensor_flags, std::vector<unsigned>{0x0C});
}

TEST_F(SceneGraphTest, GroupsThatWouldContainThemselvesAreRefused)
{
    LcOaGroup *outside = new LcOaGroup;
    outside->Ref();
    struct Case
    {
        const char *m_what;
        LcOaGroup *m_group;
        LcOaNode *m_child;
        int m_added;
    };
    const Case cases[] = {
        {"itself", m_a, m_a, 0},
        {"its parent", m_a, m_b, 0},
        {"its partition, two levels up", m_a, m_p, 0},
        {"the partition into itself", m_p, m_p, 0},
        {"a group above it through a shared path", m_c, m_p, 0},
        {"null", m_a, nullptr, 0},
        {"a shared group beside it (a diamond, no cycle)", m_c, m_a, 1},
        {"an outside group", m_a, outside, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_what);
        int before = c.m_group->GetNumChildren();
        EXPECT_EQ(c.m_group->AddChild(c.m_child), c.m_added);
        EXPECT_EQ(c.m_group->GetNumChildren(), before + c.m_added);
    }
    // Now outside is below A: it may not take A, nor B (which holds A),
    // by any of the ways a child enters.
    outside->AddChild(new LcOaGroup);
    EXPECT_EQ(outside->AddChild(m_b), 0);
    EXPECT_EQ(outside->InsertChild(0, m_a), 0);
    EXPECT_EQ(outside->ReplaceChild(0, m_b), 0);
    EXPECT_EQ(outside->GetNumChildren(), 1);
    // An index out of range: refused, and the offered child is not held.
    LcOaGroup *kept = new LcOaGroup;
    kept->Ref();
    EXPECT_EQ(outside->InsertChild(7, kept), 0);
    EXPECT_EQ(kept->GetCount(), 1) << "a refused child is not held";
    kept->Unref();
    outside->Unref();
}

TEST_F(SceneGraphTest, AGroupTellsWhetherItHoldsEachChildOnceAfterEveryChange)
{
    // A wide group, so that its children fill more than the first table.
    LcOaGroup *wide = new LcOaGroup;
    wide->Ref();
    std::vector<LcOaNode *> nodes;
    for (int i = 0; i < 40; ++i) {
        nodes.push_back(new LcOaGroup);
        nodes.back()->Ref();
    }
    struct Step
    {
        const char *m_what;
        void (*m_change)(LcOaGroup *wide, const std::vector<LcOaNode *> &nodes);
        int m_once;
    };
    const Step steps[] = {
        {"empty", [](LcOaGroup *, const std::vector<LcOaNode *> &) {}, 1},
        {"forty distinct children",
         [](LcOaGroup *g, const std::vector<LcOaNode *> &n) {
             for (LcOaNode *node : n)
                 g->AddChild(node);
         },
         1},
        {"the last child again at the front",
         [](LcOaGroup *g, const std::vector<LcOaNode *> &n) { g->InsertChild(0, n.back()); }, 0},
        {"its last place replaced by another",
         [](LcOaGroup *g, const std::vector<LcOaNode *> &) {
             g->ReplaceChild(g->GetNumChildren() - 1, new LcOaGroup);
         },
         1},
        {"the front child appended again",
         [](LcOaGroup *g, const std::vector<LcOaNode *> &) { g->AddChild(g->GetChild(0)); }, 0},
        {"the appended child removed",
         [](LcOaGroup *g, const std::vector<LcOaNode *> &) { g->RemoveChild(g->GetNumChildren() - 1); }, 1},
        {"all removed", [](LcOaGroup *g, const std::vector<LcOaNode *> &) { g->RemoveAllChildren(); }, 1},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.m_what);
        const std::uint64_t before = LcOaGroup::GetNextChildrenStamp();
        step.m_change(wide, nodes);
        const std::uint64_t after = LcOaGroup::GetNextChildrenStamp();
        if (std::string(step.m_what) == "empty") {
            EXPECT_EQ(after, before) << "no change, no stamp taken";
        } else {
            EXPECT_GT(after, before) << "every change takes a stamp";
        }
        EXPECT_EQ(wide->HoldsEachChildOnce(), step.m_once);
        EXPECT_EQ(wide->HoldsEachChildOnce(), step.m_once) << "asked again at the same stamp";
        EXPECT_EQ(LcOaGroup::GetNextChildrenStamp(), after) << "asking takes no stamp";
        EXPECT_LT(wide->GetChildrenStamp(), after);
    }
    // G stands twice in A; P holds A, B and C once each.
    EXPECT_EQ(m_a->HoldsEachChildOnce(), 0);
    EXPECT_EQ(m_p->HoldsEachChildOnce(), 1);
    for (LcOaNode *node : nodes)
        node->Unref();
    wide->Unref();
}

TEST_F(SceneGraphTest, MemoryIsCountedOncePerSharedObject)
{
    // Six nodes (A shared, G held four times over), three transforms, seven
    // child entries and three attribute entries.
    const std::uint64_t pointer = sizeof(void *);
    const std::uint64_t transforms = 3 * (std::uint64_t)sizeof(LcOaExTransform);
    const std::uint64_t groups = sizeof(LcOaPartition) + 4 * (std::uint64_t)sizeof(LcOaGroup);
    EXPECT_EQ(m_p->SizeOf(0, LcOaBase::eLOCATION_ANY), groups + sizeof(LcOaNode) + transforms + 10 * pointer);
    EXPECT_EQ(m_p->SizeOf(LcOaTransform::GetClassType(), LcOaBase::eLOCATION_ANY), transforms);
    EXPECT_EQ(m_p->SizeOf(LcOaGroup::GetClassType(), LcOaBase::eLOCATION_ANY), groups + 9 * pointer);
    EXPECT_EQ(m_b->SizeOf(0, LcOaBase::eLOCATION_ANY),
              2 * sizeof(LcOaGroup) + sizeof(LcOaNode) + transforms + 6 * pointer);
}

TEST_F(SceneGraphTest, SensorsJoinTheirTargetOnce)
{
    EXPECT_EQ(m_p->GetNumOwners(), 1);
    m_sensor->SetTarget(m_p);
    EXPECT_EQ(m_p->GetNumOwners(), 1);
    LcOaSensor *second = new LcOaSensor;
    second->Ref();
    second->SetTarget(m_p);
    EXPECT_EQ(m_p->GetNumOwners(), 2);
    second->Unref();
    EXPECT_EQ(m_p->GetNumOwners(), 1);
    m_sensor->SetTarget(nullptr);
    EXPECT_EQ(m_p->GetNumOwners(), 0);
    EXPECT_EQ(m_sensor->GetTarget(), nullptr);
    // A partition that goes first leaves its sensors without a target.
    LcOaPartition *other = new LcOaPartition;
    other->Ref();
    m_sensor->SetTarget(other);
    other->Unref();
    EXPECT_EQ(m_sensor->GetTarget(), nullptr);
}

// A chain far deeper than any stack would take one call per level.
constexpr int kDeepChain = 200000;

TEST_F(SceneGraphTest, DeepAndWideGraphsAreWalkedWithoutRecursion)
{
    LcOaGroup *top = new LcOaGroup;
    top->Ref();
    LcOaGroup *at = top;
    for (int i = 1; i < kDeepChain; ++i) {
        LcOaGroup *next = new LcOaGroup;
        at->AddChild(next);
        at = next;
    }
    at->AddChild(new TkGeometryNode(TkBox(1, 2, 3, 4, 5, 6)));
    at->AddAttribute(TkTransform(1, 1, 1, 1, 0, 0));
    ExpectBox(top->CalcBoundingBox(0), TkBox(2, 2, 3, 5, 5, 6));
    EXPECT_EQ(top->SizeOf(0, LcOaBase::eLOCATION_ANY), kDeepChain * (std::uint64_t)sizeof(LcOaGroup) +
                                                           sizeof(LcOaNode) + sizeof(LcOaExTransform) +
                                                           (kDeepChain + 1) * (std::uint64_t)sizeof(void *));
    EXPECT_EQ(at->AddChild(top), 0);
    EXPECT_TRUE(at->IsSelfOrAncestorOfThis(top));

    // Run paths deeper than the partition's limit are refused as a whole.
    LcOaPartition *deep = new LcOaPartition;
    deep->Ref();
    ASSERT_EQ(deep->AddChild(top), 1);
    EXPECT_EQ(deep->BuildRunPaths(), 0);
    EXPECT_EQ(deep->GetRootLink(), nullptr);
    EXPECT_EQ(top->GetFirstInstance(), nullptr);
    top->Unref();
    deep->Unref(); // releases the whole chain

    // Sixty-four levels of diamonds: 2^64 paths, each shared node once.
    LcOaGroup *bottom = new LcOaGroup;
    bottom->AddChild(new TkGeometryNode(TkBox(0, 0, 0, 1, 1, 1)));
    LcOaGroup *level = bottom;
    for (int i = 0; i < 64; ++i) {
        LcOaGroup *up = new LcOaGroup;
        up->AddChild(level);
        up->AddChild(level);
        level = up;
    }
    level->Ref();
    ExpectBox(level->CalcBoundingBox(1), TkBox(0, 0, 0, 1, 1, 1));
    EXPECT_EQ(bottom->AddChild(level), 0);
    level->Unref();
}

} // namespace
