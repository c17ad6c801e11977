// A partition turns its graph into fragments, run paths and a runtime
// hierarchy; an instanced geometry node runs once and gives every instance
// its own fragments; a moved group reaches its fragments by an incremental
// update over the same objects; a compacted partition comes back without
// running a geometry node; frames are drawn and picked through the
// traversal core on a real off-screen context.

#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PartitionTestSupport.h"
#include "partition/LcOaRuntimeGroup.h"
#include "partition/LcOaRuntimeLeaf.h"
#include "pick/LcOcPickFrustumTraversal.h"
#include "shape/LcOaRunPath.h"
#include "transform/LcLTransform3f.h"

using namespace parttest;

namespace
{

// Partition -> moved group -> box, and partition -> box: one geometry node
// with two instances.
struct TwoInstances
{
    LcOaExGroup *m_moved = nullptr;
    BoxGeometry *m_box = nullptr;
};

TwoInstances BuildTwoInstances(LcOaPartition *partition)
{
    TwoInstances scene;
    scene.m_box = new BoxGeometry(Box(-0.5, -0.5, -5.5, 0.5, 0.5, -4.5));
    scene.m_moved = new LcOaExGroup;
    scene.m_moved->AddAttribute(Translation(2.0, 0.0, 0.0));
    scene.m_moved->AddChild(scene.m_box);
    partition->AddChild(scene.m_moved);
    partition->AddChild(scene.m_box);
    return scene;
}

// Gives the group another translation and tells it its transform changed,
// as an editing tool does.
void Move(LcOaGroup *group, double x, double y, double z)
{
    group->ReplaceAttributeIndex(0, Translation(x, y, z));
    group->Notify(LcOaSceneBase::eMODIFY_TRANSFORM);
}

LcLBox3f FragmentBox(const LcOaFragment *fragment)
{
    return fragment->CalcShapeBox();
}

void ExpectBox(const LcLBox3f &box, const LcLBox3f &want)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(box.GetMin()[k], want.GetMin()[k], 1e-5) << "axis " << k;
        EXPECT_NEAR(box.GetMax()[k], want.GetMax()[k], 1e-5) << "axis " << k;
    }
}

} // namespace

TEST_F(PartitionTest, UpdateMakesOneFragmentPerInstanceFromOneRunOfTheNode)
{
    TwoInstances scene = BuildTwoInstances(m_partition);
    EXPECT_TRUE(m_partition->IsUpdateNeeded());
    ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_IF_NEEDED), 1);
    EXPECT_EQ(scene.m_box->m_runs, 1);
    EXPECT_FALSE(m_partition->IsUpdateNeeded());
    EXPECT_EQ(scene.m_box->GetModified(), 0u);
    EXPECT_FALSE(scene.m_box->IsModified());

    std::vector<LcOaFragment *> fragments = Fragments(m_partition);
    ASSERT_EQ(fragments.size(), 2u);
    // Depth-first: the moved instance first, then the plain one.
    ExpectBox(FragmentBox(fragments[0]), Box(1.5, -0.5, -5.5, 2.5, 0.5, -4.5));
    ExpectBox(FragmentBox(fragments[1]), Box(-0.5, -0.5, -5.5, 0.5, 0.5, -4.5));
    EXPECT_EQ(fragments[0]->GetGeomRef(), fragments[1]->GetGeomRef());
    EXPECT_EQ(m_partition->GetNumTris(), 24u);
    ExpectBox(m_partition->GetBoundingBox(), Box(-0.5, -0.5, -5.5, 2.5, 0.5, -4.5));
    // The unmoved instance is placed by its geometry's own offset alone.
    EXPECT_EQ(static_cast<LcOaCoreShape *>(fragments[1])->GetRunTransform(), nullptr);
    // The node's box now comes from the fragments of its first instance.
    ExpectBox(scene.m_box->CalcBoundingBox(0), Box(-0.5, -0.5, -5.5, 0.5, 0.5, -4.5));
    EXPECT_EQ(static_cast<LcOaFragPath *>(scene.m_box->GetFirstInstance())->GetNumFragments(), 1);
}

TEST_F(PartitionTest, MovingAGroupUpdatesItsFragmentsInPlace)
{
    TwoInstances scene = BuildTwoInstances(m_partition);
    ASSERT_EQ(m_partition->Update(), 1);
    LcOcTraversable *root = m_partition->GetTravRoot();
    std::vector<LcOaFragment *> before = Fragments(m_partition);

    Move(scene.m_moved, 0.0, 3.0, 0.0);
    EXPECT_TRUE(m_partition->IsUpdateNeeded());
    ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_IF_NEEDED), 1);

    EXPECT_EQ(m_partition->GetTravRoot(), root);
    EXPECT_EQ(scene.m_box->m_runs, 1);
    std::vector<LcOaFragment *> after = Fragments(m_partition);
    ASSERT_EQ(after, before);
    ExpectBox(FragmentBox(after[0]), Box(-0.5, 2.5, -5.5, 0.5, 3.5, -4.5));
    ExpectBox(FragmentBox(after[1]), Box(-0.5, -0.5, -5.5, 0.5, 0.5, -4.5));
    ExpectBox(m_partition->GetBoundingBox(), Box(-0.5, -0.5, -5.5, 0.5, 3.5, -4.5));
    EXPECT_FALSE(m_partition->IsUpdateNeeded());
}

TEST_F(PartitionTest, AddedChildAndFullUpdateRebuild)
{
    TwoInstances scene = BuildTwoInstances(m_partition);
    ASSERT_EQ(m_partition->Update(), 1);
    BoxGeometry *extra = new BoxGeometry(Box(0, 0, -9, 1, 1, -8));
    scene.m_moved->AddChild(extra);
    EXPECT_TRUE(m_partition->IsUpdateNeeded());
    ASSERT_EQ(m_partition->Update(), 1);
    EXPECT_EQ(Fragments(m_partition).size(), 3u);
    EXPECT_EQ(m_partition->GetNumTris(), 36u);
    EXPECT_EQ(extra->m_runs, 1);

    // Style 0 runs every geometry node again.
    ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_ALL), 1);
    EXPECT_EQ(extra->m_runs, 2);
    EXPECT_EQ(Fragments(m_partition).size(), 3u);

    // Removing the moved group deletes the fragments below it only.
    m_partition->RemoveChild(0);
    ASSERT_EQ(m_partition->Update(), 1);
    std::vector<LcOaFragment *> left = Fragments(m_partition);
    ASSERT_EQ(left.size(), 1u);
    ExpectBox(FragmentBox(left[0]), Box(-0.5, -0.5, -5.5, 0.5, 0.5, -4.5));
    EXPECT_EQ(m_partition->GetNumTris(), 12u);
}

TEST_F(PartitionTest, RootShapeOfEmptyAndSingleFragmentPartitions)
{
    ASSERT_EQ(m_partition->Update(), 1);
    LcOcTraversable *root = m_partition->GetTravRoot();
    ASSERT_NE(dynamic_cast<LcOaRuntimeGroup *>(root), nullptr);
    EXPECT_EQ(root->GetScale(), DBL_MAX);
    EXPECT_EQ(m_partition->GetNumTris(), 0u);
    EXPECT_TRUE(m_partition->GetBoundingBox().IsEmpty());

    m_partition->AddChild(new BoxGeometry(Box(0, 0, 0, 1, 1, 1)));
    ASSERT_EQ(m_partition->Update(), 1);
    LcOaRuntimeLeaf *leaf = dynamic_cast<LcOaRuntimeLeaf *>(m_partition->GetTravRoot());
    ASSERT_NE(leaf, nullptr);
    ASSERT_EQ(leaf->GetNumChildren(), 1);
    EXPECT_EQ(leaf->GetChild(0), Fragments(m_partition)[0]);
}

TEST_F(PartitionTest, LocksAndCancelledUpdates)
{
    BuildTwoInstances(m_partition);
    m_partition->SetUpdateLock(1);
    EXPECT_EQ(m_partition->Update(), 0);
    EXPECT_EQ(m_partition->GetTravRoot(), nullptr);
    m_partition->SetUpdateLock(0);

    auto cancel = [](int, void *) { return 0; };
    EXPECT_EQ(m_partition->Update(LcOaPartition::eUPDATE_IF_NEEDED, cancel, nullptr), 0);
    // What was not done stays pending.
    EXPECT_TRUE(m_partition->IsUpdateNeeded());
    EXPECT_EQ(m_partition->Update(), 1);
    EXPECT_EQ(Fragments(m_partition).size(), 2u);
}

TEST_F(PartitionTest, NestingDeeperThanTheLimitIsRefused)
{
    LcOaNode *top = nullptr;
    LcOaGroup *bottom = nullptr;
    for (int i = 0; i < LcOaPartition::kMaxRunPathDepth + 2; ++i) {
        LcOaExGroup *group = new LcOaExGroup;
        if (bottom)
            bottom->AddChild(group);
        else
            top = group;
        bottom = group;
    }
    bottom->AddChild(new BoxGeometry(Box(0, 0, 0, 1, 1, 1)));
    m_partition->AddChild(top);
    EXPECT_EQ(m_partition->Update(), 0);
    EXPECT_FALSE(m_partition->HasRunPaths());
    EXPECT_EQ(m_partition->GetNumTris(), 0u);
}

TEST_F(PartitionTest, CompactThenUpdateReusesTheFragmentsWithoutRunningNodes)
{
    TwoInstances scene = BuildTwoInstances(m_partition);
    ASSERT_EQ(m_partition->Update(), 1);
    std::vector<LcOaFragment *> before = Fragments(m_partition);
    const LcLBox3f box = m_partition->GetBoundingBox();

    m_partition->Compact(LcOaPartition::eCOMPACT_FRAGMENTS, 1);
    EXPECT_EQ(m_partition->GetTravRoot(), nullptr);
    EXPECT_FALSE(m_partition->HasRunPaths());
    ASSERT_EQ(m_partition->GetNumCompactFrags(), 2);
    EXPECT_TRUE(m_partition->IsCompactFragsOnce());
    EXPECT_TRUE(m_partition->GetCompactFrag(0)->IsUserOwned());

    ASSERT_EQ(m_partition->Update(), 1);
    EXPECT_EQ(scene.m_box->m_runs, 1);
    EXPECT_EQ(Fragments(m_partition), before);
    EXPECT_EQ(m_partition->GetNumCompactFrags(), 0);
    EXPECT_EQ(m_partition->GetKeptRootLink(), nullptr);
    EXPECT_FALSE(before[0]->IsUserOwned());
    EXPECT_EQ(m_partition->GetNumTris(), 24u);
    ExpectBox(m_partition->GetBoundingBox(), box);
    // The kept links are the node's instances again, in depth-first order.
    EXPECT_EQ(scene.m_box->GetFirstInstance(), before[0]->GetFragPath());
    EXPECT_EQ(scene.m_box->GetFirstInstance()->GetNextInstance(), before[1]->GetFragPath());

    // A partition changed after compaction is read from its graph again.
    m_partition->Compact(LcOaPartition::eCOMPACT_FRAGMENTS, 1);
    m_partition->AddChild(new BoxGeometry(Box(0, 0, -9, 1, 1, -8)));
    ASSERT_EQ(m_partition->Update(), 1);
    EXPECT_EQ(m_partition->GetNumCompactFrags(), 0);
    EXPECT_EQ(Fragments(m_partition).size(), 3u);
    EXPECT_EQ(m_partition->GetNumTris(), 36u);
}

TEST_F(PartitionTest, DrawsAndPicksThroughTheTraversalCore)
{
    if (!StartDrawing())
        GTEST_SKIP() << "no off-screen OpenGL context: " << m_gl.GetErrorText();
    TwoInstances scene = BuildTwoInstances(m_partition);
    // No lights: the ambient colour alone lights the boxes.
    m_partition->SetGlobalAmbient(LcLVec3f(1, 1, 1));
    ZuglImage image;
    DrawFrame(&image);
    EXPECT_EQ(m_context->GetShapesDrawn(), 2u);
    const unsigned char *centre = PixelOf(image, LcLPos3f(0, 0, -4.5));
    const unsigned char *moved = PixelOf(image, LcLPos3f(2.0, 0, -4.5));
    const unsigned char *empty = PixelOf(image, LcLPos3f(-2.0, 1.5, -4.5));
    EXPECT_GT(centre[0] + centre[1] + centre[2], 0);
    EXPECT_GT(moved[0] + moved[1] + moved[2], 0);
    EXPECT_EQ(empty[0] + empty[1] + empty[2], 0);

    // Moved up out of that spot, the moved box leaves it dark.
    Move(scene.m_moved, 2.0, 3.0, 0.0);
    DrawFrame(&image);
    moved = PixelOf(image, LcLPos3f(2.0, 0, -4.5));
    EXPECT_EQ(moved[0] + moved[1] + moved[2], 0);

    // A narrow pick straight ahead finds the plain instance's fragment.
    LcOcPickFrustumTraversal pick(m_context.get());
    pick.SetFrustum(LcLPickFrustum3f(LcLFrustum3f(0.01, 1.0, 1.0, 100.0)));
    pick.SetRequiredPropertyBits(LcOcPickTraversal::ePROP_POINT);
    m_partition->Pick(&pick);
    std::vector<LcOaFragment *> fragments = Fragments(m_partition);
    ASSERT_NE(pick.GetPickedShape(), nullptr);
    EXPECT_EQ(pick.GetPickedShape(), fragments[1]);
    EXPECT_NEAR(pick.GetPickedPoint()[2], -4.5, 1e-3);

    // Under the traversal lock nothing is drawn and nothing updated.
    scene.m_box->SetModified();
    m_partition->SetTraversalLock(1);
    DrawFrame(&image);
    EXPECT_EQ(m_context->GetShapesDrawn(), 0u);
    EXPECT_EQ(scene.m_box->m_runs, 1);
}

namespace
{

// The run paths as text: every link in pre-order as its node's name and
// depth; then, per node in name order, how many links its instance chain
// holds, and "!" when the chain holds a link of another node, one twice,
// or not as many as the tree has for it.
std::string DescribeRunPaths(const LcOaPartition *partition,
                             const std::map<const LcOaNode *, std::string> &names)
{
    std::string text;
    std::map<std::string, int> inTree;
    std::vector<std::pair<const LcOaPathLink *, int>> work{{partition->GetRootLink(), 0}};
    while (!work.empty()) {
        auto [link, depth] = work.back();
        work.pop_back();
        const std::string &name = names.at(link->GetNode());
        text += name + std::to_string(depth) + " ";
        ++inTree[name];
        std::vector<std::pair<const LcOaPathLink *, int>> children;
        for (const LcOaPathLink *child = link->GetFirstChild(); child; child = child->GetNextSibling())
            children.push_back({child, depth + 1});
        work.insert(work.end(), children.rbegin(), children.rend());
    }
    text += "|";
    for (const auto &[node, name] : names) {
        std::set<const LcOaPathLink *> seen;
        int count = 0;
        bool bad = false;
        for (const LcOaPathLink *link = node->GetFirstInstance(); link && count <= 1000000;
             link = link->GetNextInstance(), ++count)
            bad = bad || link->GetNode() != node || !seen.insert(link).second;
        bad = bad || count != inTree[name];
        text += " " + name + ":" + std::to_string(count) + (bad ? "!" : "");
    }
    return text;
}

} // namespace

// Children added to an updated partition get their links in child order and
// in their nodes' chains, as a full update makes them, and their fragments;
// the instances that were there keep their chain's first place.
TEST_F(PartitionTest, AddedChildrenAreLinkedAsAFullUpdateLinksThem)
{
    struct Scene
    {
        BoxGeometry *m_shared;
        LcOaExGroup *m_a;
        LcOaExGroup *m_inner;
        LcOaExGroup *m_b;
    };
    using Edit = std::function<void(const Scene &)>;
    struct Case
    {
        const char *what;
        Edit edit;
    };
    auto group = [](std::initializer_list<LcOaNode *> children) {
        LcOaExGroup *made = new LcOaExGroup;
        for (LcOaNode *child : children)
            made->AddChild(child);
        return made;
    };
    const Case cases[] = {
        {"shared node added last", [](const Scene &s) { s.m_a->AddChild(s.m_shared); }},
        {"shared node added first", [](const Scene &s) { s.m_a->InsertChild(0, s.m_shared); }},
        {"new group between the others",
         [&group](const Scene &s) {
             LcOaNode *fresh = new BoxGeometry(Box(3, 0, -9, 4, 1, -8));
             LcOaNode *again = s.m_shared;
             EXPECT_EQ(s.m_a->GetFirstInstance() ? 1 : 0, 1);
             LcOaPartition *partition = static_cast<LcOaPartition *>(s.m_a->GetFirstInstance()->GetHead());
             partition->InsertChild(1, group({again, fresh, again}));
         }},
        {"added at two depths",
         [](const Scene &s) {
             s.m_inner->InsertChild(0, s.m_shared);
             s.m_b->AddChild(s.m_shared);
             s.m_inner->AddChild(s.m_shared);
         }},
        {"a group added a second time",
         [](const Scene &s) {
             LcOaPartition *partition = static_cast<LcOaPartition *>(s.m_a->GetFirstInstance()->GetHead());
             partition->AddChild(s.m_a);
         }},
        {"many instances", [](const Scene &s) {
             for (int i = 0; i < 200; ++i)
                 (i % 2 ? s.m_a : s.m_b)->InsertChild(i % 3, s.m_shared);
         }}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_partition->RemoveAllChildren();
        ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_ALL), 1);
        Scene s;
        s.m_shared = new BoxGeometry(Box(-0.5, -0.5, -5.5, 0.5, 0.5, -4.5));
        s.m_inner = group({s.m_shared});
        s.m_a = group({s.m_shared, s.m_inner});
        s.m_b = group({s.m_shared});
        m_partition->AddChild(s.m_a);
        m_partition->AddChild(s.m_b);
        ASSERT_EQ(m_partition->Update(), 1);
        const LcOaPathLink *firstShared = s.m_shared->GetFirstInstance();
        ASSERT_NE(firstShared, nullptr);

        c.edit(s);
        ASSERT_EQ(m_partition->Update(), 1);
        EXPECT_EQ(s.m_shared->GetFirstInstance(), firstShared);
        std::map<const LcOaNode *, std::string> names;
        std::vector<const LcOaNode *> work{m_partition};
        while (!work.empty()) {
            const LcOaNode *node = work.back();
            work.pop_back();
            if (names.count(node))
                continue;
            names[node] = std::string(1, (char)('A' + names.size()));
            if (node->IsGroup())
                for (const LcOaNode *child : static_cast<const LcOaGroup *>(node)->GetChildren())
                    work.push_back(child);
        }
        const std::string incremental = DescribeRunPaths(m_partition, names);
        const size_t fragments = Fragments(m_partition).size();
        const unsigned tris = m_partition->GetNumTris();
        EXPECT_EQ(incremental.find('!'), std::string::npos) << incremental;

        ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_ALL), 1);
        EXPECT_EQ(incremental, DescribeRunPaths(m_partition, names));
        EXPECT_EQ(fragments, Fragments(m_partition).size());
        EXPECT_EQ(tris, m_partition->GetNumTris());
    }
}

// A removed group takes every instance below it out of the shared node's
// chain, however many there are, and leaves the others in order.
TEST_F(PartitionTest, RemovingAGroupOfManySharedInstancesLeavesTheOthersChained)
{
    BoxGeometry *shared = new BoxGeometry(Box(-0.5, -0.5, -5.5, 0.5, 0.5, -4.5));
    LcOaExGroup *before = new LcOaExGroup;
    before->AddChild(shared);
    LcOaExGroup *holder = new LcOaExGroup;
    const int many = 2000;
    for (int i = 0; i < many; ++i) {
        LcOaExGroup *moved = new LcOaExGroup;
        moved->AddAttribute(Translation(2.0 * (i % 40), 2.0 * (i / 40), 0.0));
        moved->AddChild(shared);
        holder->AddChild(moved);
        if (i % 500 == 0)
            holder->AddChild(shared);
    }
    m_partition->AddChild(before);
    m_partition->AddChild(holder);
    m_partition->AddChild(shared);
    ASSERT_EQ(m_partition->Update(), 1);
    ASSERT_EQ(Fragments(m_partition).size(), (size_t)many + 4 + 2);

    const LcOaPathLink *first = before->GetFirstInstance()->GetFirstChild();
    const LcOaPathLink *last = m_partition->GetRootLink()->FindChild(holder)->GetNextSibling();
    ASSERT_EQ(m_partition->RemoveChild(1), 1);
    std::vector<const LcOaPathLink *> chain;
    for (const LcOaPathLink *link = shared->GetFirstInstance(); link; link = link->GetNextInstance())
        chain.push_back(link);
    EXPECT_EQ(chain, (std::vector<const LcOaPathLink *>{first, last}));
    ASSERT_EQ(m_partition->Update(), 1);
    EXPECT_EQ(Fragments(m_partition).size(), 2u);
    EXPECT_EQ(m_partition->GetNumTris(), 24u);
}
