// The graph reader and writer turn a partition's node graph into core
// shapes: a full build makes the shapes the partition makes itself, with
// shared geometry generated once and one appearance per material; an
// incremental pass over one moved group touches only that group's shapes
// and ends where a full build of the moved model ends; replaced geometry is
// matched to the shapes that exist by nearest box; the walk needs no stack
// for deep documents.

#include <cfloat>
#include <cmath>
#include <memory>

#include "../partition/PartitionTestSupport.h"
#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "attribute/LcOaExMaterial.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geomnode/LcOaExGeometry.h"
#include "geomnode/LcOaExGeometryAttribute.h"
#include "graph/LcOaGraphFragData.h"
#include "graph/LcOaGraphReader.h"
#include "graph/LcOaGraphWriter.h"
#include "partition/LcOaRuntimeGroup.h"
#include "partition/LcOaRuntimeHierarchyBuilder.h"
#include "partition/LcOaRuntimeLeaf.h"
#include "paged/ZuglGeomRef.h"
#include "shape/LcOaRunPath.h"
#include "transform/LcLTransform3f.h"
#include "transform/LcOaRunTransform.h"

using namespace parttest;

namespace
{

class GraphReaderTest : public PartitionTest
{
protected:
    void SetUp() override
    {
        PartitionTest::SetUp();
        LcOaMaterial::Initialise();
        ZuglAppearance::Initialise();
    }

    void TearDown() override
    {
        DropHierarchy();
        ZuglAppearance::Terminate();
        LcOaMaterial::Terminate();
        PartitionTest::TearDown();
    }

    // Run paths, then a building pass into a hierarchy builder; the result
    // is kept as m_root (a leaf around a single shape, as the partition
    // does).
    int FullBuild(LcOaGraphReader *reader = nullptr, int threshold = 25)
    {
        DropHierarchy();
        if (!m_partition->BuildRunPaths())
            return 0;
        LcOaGraphReader own;
        if (!reader)
            reader = &own;
        LcOaRuntimeHierarchyBuilder builder(threshold);
        builder.Begin();
        LcOaGraphWriter writer(&builder);
        const int done = reader->Run(m_partition, LcOaGraphReader::eMODE_BUILD, &writer);
        LcLBox3f box;
        unsigned count = 0;
        LcOcBaseTraversable *built = static_cast<LcOcBaseTraversable *>(builder.End(&box, &count));
        if (!built) {
            m_root = new LcOaRuntimeGroup;
        } else if (built->IsShape()) {
            LcOaRuntimeLeaf *leaf = new LcOaRuntimeLeaf;
            leaf->AddChild(static_cast<LcOcShape *>(built));
            m_root = leaf;
        } else {
            m_root = static_cast<LcOcStaticBase *>(built);
        }
        m_root->Update();
        return done;
    }

    // An incremental pass into the hierarchy built before.
    int Incremental(LcOaGraphReader *reader)
    {
        LcOaGraphWriter writer(m_root);
        return reader->Run(m_partition, LcOaGraphReader::eMODE_INCREMENTAL, &writer);
    }

    void DropHierarchy()
    {
        if (m_root) {
            m_partition->DropRunPaths();
            delete m_root;
            m_root = nullptr;
        }
    }

    LcOcStaticBase *m_root = nullptr;
};

LcOaCoreShape *Core(LcOaFragment *fragment)
{
    return static_cast<LcOaCoreShape *>(fragment);
}

// What a shape shows of itself: its world box, triangles, flags, scale,
// appearance and the depth of its run path.
struct ShapeState
{
    LcLBox3f m_box;
    unsigned m_tris;
    unsigned m_flags;
    double m_scale;
    const ZuglAppearance *m_appearance;
    int m_depth;
};

std::vector<ShapeState> States(const LcOaPartition *partition)
{
    std::vector<ShapeState> out;
    for (LcOaFragment *fragment : Fragments(partition)) {
        int depth = 0;
        for (const LcOaPathLink *link = fragment->GetFragPath(); link; link = link->GetParent())
            ++depth;
        out.push_back({fragment->CalcShapeBox(), fragment->GetTris(), fragment->GetShapeFlags(),
                       fragment->GetScale(), Core(fragment)->Appearance(), depth});
    }
    return out;
}

void ExpectNearBox(const LcLBox3f &box, const LcLBox3f &want, const char *what)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(box.GetMin()[k], want.GetMin()[k], 1e-5) << what << " axis " << k;
        EXPECT_NEAR(box.GetMax()[k], want.GetMax()[k], 1e-5) << what << " axis " << k;
    }
}

// ignoreFlags: shape flag bits left out of the comparison.
void ExpectSameStates(const std::vector<ShapeState> &got, const std::vector<ShapeState> &want,
                      bool sameAppearance, unsigned ignoreFlags = 0)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "shape " << i);
        ExpectNearBox(got[i].m_box, want[i].m_box, "box");
        EXPECT_EQ(got[i].m_tris, want[i].m_tris);
        EXPECT_EQ(got[i].m_flags & ~ignoreFlags, want[i].m_flags & ~ignoreFlags);
        EXPECT_DOUBLE_EQ(got[i].m_scale, want[i].m_scale);
        EXPECT_EQ(got[i].m_depth, want[i].m_depth);
        if (sameAppearance)
            EXPECT_EQ(got[i].m_appearance, want[i].m_appearance);
        else
            EXPECT_EQ(got[i].m_appearance == nullptr, want[i].m_appearance == nullptr);
    }
}

// partition -> moved (translation) -> [box, inner (translation) -> box],
// partition -> box, partition -> still -> other: the box node has three
// instances, one of them below two transforms.
struct Scene
{
    LcOaExGroup *m_moved;
    LcOaExGroup *m_inner;
    LcOaExGroup *m_still;
    BoxGeometry *m_box;
    BoxGeometry *m_other;
};

Scene BuildScene(LcOaPartition *partition)
{
    Scene s;
    s.m_box = new BoxGeometry(Box(-0.5, -0.5, -5.5, 0.5, 0.5, -4.5));
    s.m_other = new BoxGeometry(Box(3, 3, -9, 4, 5, -8));
    s.m_moved = new LcOaExGroup;
    s.m_moved->AddAttribute(Translation(2.0, 0.0, 0.0));
    s.m_inner = new LcOaExGroup;
    s.m_inner->AddAttribute(Translation(0.0, 0.0, -3.0));
    s.m_inner->AddChild(s.m_box);
    s.m_moved->AddChild(s.m_box);
    s.m_moved->AddChild(s.m_inner);
    s.m_still = new LcOaExGroup;
    s.m_still->AddChild(s.m_other);
    partition->AddChild(s.m_moved);
    partition->AddChild(s.m_box);
    partition->AddChild(s.m_still);
    return s;
}

// Leaves kind pending on the last node of nodes and modified on all of
// them, as a change that waits for the partition's update does.
void Pend(const std::vector<LcOaNode *> &nodes, unsigned kind)
{
    nodes.back()->MarkLocalModified(kind);
    for (LcOaNode *node : nodes)
        node->SetModifiedInternal(node->GetModified() | kind);
}

// A geometry node whose results the store keeps apart, however small.
class UnmergedGeometry : public LcOaExGeometry
{
public:
    void Execute(LcOaGeometryImpl *store) override
    {
        store->MergeThreshold(0);
        LcOaExGeometry::Execute(store);
    }
};

// A geometry node holding ready-made results, one per box, kept through
// every execution.
LcOaExGeometry *BoxesNode(const std::vector<LcLBox3f> &boxes)
{
    LcOaExGeometry *node = new UnmergedGeometry;
    for (const LcLBox3f &box : boxes) {
        BoxGeometry source(box);
        LcOaGeometryImpl store;
        store.Begin();
        source.Execute(&store);
        store.End();
        node->AddGeometry(&store);
    }
    for (int i = 0; i < node->GetNumAttributes(); ++i)
        static_cast<LcOaExGeometryAttribute *>(node->GetAttribute(i))->SetExecuteOnce(0);
    node->ProcessUpdate(nullptr);
    return node;
}

void SetBoxes(LcOaExGeometry *node, const std::vector<LcLBox3f> &boxes)
{
    LcOaExGeometry *fresh = BoxesNode(boxes);
    fresh->Ref();
    while (node->GetNumAttributes() > 0)
        node->RemoveAttributeIndex(node->GetNumAttributes() - 1);
    for (int i = 0; i < fresh->GetNumAttributes(); ++i)
        node->AddAttribute(fresh->GetAttribute(i));
    fresh->Unref();
}

} // namespace

TEST_F(GraphReaderTest, FullBuildMatchesThePartitionsOwnAndSharesGeometry)
{
    Scene scene = BuildScene(m_partition);
    LcOaGraphReader reader;
    ASSERT_EQ(FullBuild(&reader), 1);
    EXPECT_EQ(scene.m_box->m_runs, 1);
    EXPECT_EQ(scene.m_other->m_runs, 1);
    EXPECT_EQ(reader.GetNumGeometry(), 2);
    std::vector<LcOaFragment *> shapes = Fragments(m_partition);
    ASSERT_EQ(shapes.size(), 4u);
    // Every instance of the shared node draws the same geometry.
    EXPECT_EQ(shapes[0]->GetGeomRef(), shapes[1]->GetGeomRef());
    EXPECT_EQ(shapes[0]->GetGeomRef(), shapes[2]->GetGeomRef());
    EXPECT_EQ(m_root->GetTris(), 48u);
    // The pass hands its changes back: nothing is left pending.
    for (LcOaNode *node : std::vector<LcOaNode *>{m_partition, scene.m_moved, scene.m_inner, scene.m_box})
        EXPECT_EQ(node->GetFlags() & 0xFFFFu, 0u);

    // The same graph built by the partition itself places every shape alike.
    LcOaPartition *other = new LcOaPartition;
    other->Ref();
    BuildScene(other);
    ASSERT_EQ(other->Update(LcOaPartition::eUPDATE_ALL), 1);
    std::vector<LcOaFragment *> theirs = Fragments(other);
    ASSERT_EQ(theirs.size(), shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "shape " << i);
        ExpectNearBox(shapes[i]->CalcShapeBox(), theirs[i]->CalcShapeBox(), "box");
        EXPECT_EQ(shapes[i]->GetTris(), theirs[i]->GetTris());
        EXPECT_EQ(Core(shapes[i])->GetRunTransform() == nullptr,
                  Core(theirs[i])->GetRunTransform() == nullptr);
    }
    ExpectNearBox(shapes[1]->CalcShapeBox(), Box(1.5, -0.5, -8.5, 2.5, 0.5, -7.5), "two transforms");
    other->Unref();
}

TEST_F(GraphReaderTest, MovingOneGroupIncrementallyTouchesOnlyItsShapesAndEqualsAFullBuild)
{
    Scene scene = BuildScene(m_partition);
    ASSERT_EQ(FullBuild(), 1);
    std::vector<LcOaFragment *> before = Fragments(m_partition);
    std::vector<ShapeState> statesBefore = States(m_partition);
    ASSERT_EQ(before.size(), 4u);
    std::vector<LcOaRunTransform *> transforms;
    for (LcOaFragment *shape : before)
        transforms.push_back(Core(shape)->GetRunTransform());

    scene.m_moved->ReplaceAttributeIndex(0, Translation(0.0, 4.0, 0.0));
    Pend({m_partition, scene.m_moved}, LcOaSceneBase::eMODIFY_TRANSFORM);
    LcOaGraphReader reader;
    ASSERT_EQ(Incremental(&reader), 1);

    // Same shapes, no geometry generated, the moved group's two instances
    // of the box placed anew, the others untouched.
    EXPECT_EQ(Fragments(m_partition), before);
    EXPECT_EQ(reader.GetNumGeometry(), 0);
    EXPECT_EQ(scene.m_box->m_runs, 1);
    ExpectNearBox(before[0]->CalcShapeBox(), Box(-0.5, 3.5, -5.5, 0.5, 4.5, -4.5), "moved");
    ExpectNearBox(before[1]->CalcShapeBox(), Box(-0.5, 3.5, -8.5, 0.5, 4.5, -7.5), "moved inner");
    std::vector<ShapeState> statesAfter = States(m_partition);
    for (size_t i : {2u, 3u}) {
        EXPECT_EQ(Core(before[i])->GetRunTransform(), transforms[i]) << "shape " << i;
        ExpectNearBox(statesAfter[i].m_box, statesBefore[i].m_box, "untouched");
    }
    EXPECT_EQ(scene.m_moved->GetFlags() & 0xFFFFu, 0u);
    EXPECT_EQ(m_partition->GetModified(), 0u);

    // A full build of the moved model ends in the same shapes.
    ASSERT_EQ(FullBuild(), 1);
    ExpectSameStates(statesAfter, States(m_partition), false);
}

TEST_F(GraphReaderTest, AMaterialGivesOneAppearanceAndItsChangeReachesTheShapes)
{
    LcOaExMaterial *paint = new LcOaExMaterial;
    paint->SetDiffuseColor(LcLVec3f(1, 0, 0));
    LcOaExGroup *painted = new LcOaExGroup;
    painted->AddAttribute(paint);
    BoxGeometry *a = new BoxGeometry(Box(0, 0, -5, 1, 1, -4));
    BoxGeometry *b = new BoxGeometry(Box(4, 0, -5, 5, 1, -4));
    painted->AddChild(a);
    painted->AddChild(b);
    m_partition->AddChild(painted);
    BoxGeometry *bare = new BoxGeometry(Box(8, 0, -5, 9, 1, -4));
    m_partition->AddChild(bare);
    ASSERT_EQ(FullBuild(), 1);
    std::vector<LcOaFragment *> shapes = Fragments(m_partition);
    ASSERT_EQ(shapes.size(), 3u);
    ZuglAppearance *shared = Core(shapes[0])->Appearance();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(Core(shapes[1])->Appearance(), shared);
    EXPECT_EQ(Core(shapes[2])->Appearance(), nullptr);
    EXPECT_FALSE(shapes[0]->IsTransparent());

    // A see-through material on the group: its shapes share the appearance
    // of the new material, which marks them transparent.
    paint->SetTransparency(0.5);
    Pend({m_partition, painted}, LcOaSceneBase::eMODIFY_MATERIAL);
    LcOaGraphReader reader;
    ASSERT_EQ(Incremental(&reader), 1);
    ASSERT_NE(Core(shapes[0])->Appearance(), nullptr);
    EXPECT_EQ(Core(shapes[1])->Appearance(), Core(shapes[0])->Appearance());
    EXPECT_EQ(Core(shapes[0])->Appearance()->GetMaterial()->GetTransparency(), 0.5);
    EXPECT_TRUE(shapes[0]->IsTransparent());
    EXPECT_TRUE(shapes[1]->IsTransparent());
    EXPECT_FALSE(shapes[2]->IsTransparent());
    EXPECT_EQ(Core(shapes[2])->Appearance(), nullptr);
}

TEST_F(GraphReaderTest, AnotherMaterialOnOneGroupLeavesTheGroupsThatShareTheOldOneAlone)
{
    // One material on two groups: their shapes share one appearance.
    LcOaExMaterial *red = new LcOaExMaterial;
    red->SetDiffuseColor(LcLVec3f(1, 0, 0));
    LcOaExGroup *first = new LcOaExGroup, *second = new LcOaExGroup;
    first->AddAttribute(red);
    second->AddAttribute(red);
    first->AddChild(new BoxGeometry(Box(0, 0, -5, 1, 1, -4)));
    second->AddChild(new BoxGeometry(Box(4, 0, -5, 5, 1, -4)));
    m_partition->AddChild(first);
    m_partition->AddChild(second);
    ASSERT_EQ(FullBuild(), 1);
    std::vector<LcOaFragment *> shapes = Fragments(m_partition);
    ASSERT_EQ(shapes.size(), 2u);
    ASSERT_NE(Core(shapes[0])->Appearance(), nullptr);
    ASSERT_EQ(Core(shapes[1])->Appearance(), Core(shapes[0])->Appearance());

    // The first group takes a blue material of its own.
    LcOaExMaterial *blue = new LcOaExMaterial;
    blue->SetDiffuseColor(LcLVec3f(0, 0, 1));
    first->ReplaceAttribute(red, blue);
    Pend({m_partition, first}, LcOaSceneBase::eMODIFY_MATERIAL);
    LcOaGraphReader reader;
    ASSERT_EQ(Incremental(&reader), 1);
    auto diffuse = [&](int i) {
        const ZuglAppearance *a = Core(shapes[size_t(i)])->Appearance();
        const ZuglMaterial *m = a ? a->GetMaterial() : nullptr;
        return m ? std::vector<double>{m->GetDiffuse()[0], m->GetDiffuse()[1], m->GetDiffuse()[2]}
                 : std::vector<double>{};
    };
    EXPECT_EQ(diffuse(0), (std::vector<double>{0, 0, 1}));
    // The second group's shape keeps the red it shares with nobody now.
    EXPECT_EQ(diffuse(1), (std::vector<double>{1, 0, 0}));
}

TEST_F(GraphReaderTest, ReplacedGeometryReusesTheNearestShapes)
{
    // Two boxes far apart; the builder splits them into two leaves.
    LcOaExGeometry *node = BoxesNode({Box(0, 0, -5, 1, 1, -4), Box(10, 0, -5, 11, 1, -4)});
    m_partition->AddChild(node);
    ASSERT_EQ(FullBuild(nullptr, 1), 1);
    LcOaRunPath *path = static_cast<LcOaRunPath *>(node->GetFirstInstance());
    ASSERT_EQ(path->GetNumShapes(), 2);
    LcOaCoreShape *nearZero = path->GetShape(0);
    LcOaCoreShape *nearTen = path->GetShape(1);
    if (nearZero->CalcShapeBox().GetMin()[0] > 5.0)
        std::swap(nearZero, nearTen);
    const int rootChildren = m_root->GetNumChildren();
    ASSERT_GE(rootChildren, 2);

    // Three new boxes, matched in result order (the node hands its results
    // over from the last): the two old shapes take the ones nearest them,
    // the far one, inside no part of the hierarchy, gets a new leaf at the
    // root.
    SetBoxes(node, {Box(40, 0, -5, 41, 1, -4), Box(0, 1, -5, 1, 2, -4), Box(10, 1, -5, 11, 2, -4)});
    node->SetModified();
    LcOaGraphReader reader;
    ASSERT_EQ(Incremental(&reader), 1);
    ASSERT_EQ(path->GetNumShapes(), 3);
    ExpectNearBox(nearZero->CalcShapeBox(), Box(0, 1, -5, 1, 2, -4), "kept near zero");
    ExpectNearBox(nearTen->CalcShapeBox(), Box(10, 1, -5, 11, 2, -4), "kept near ten");
    LcOaCoreShape *added = nullptr;
    for (int i = 0; i < path->GetNumShapes(); ++i)
        if (path->GetShape(i) != nearZero && path->GetShape(i) != nearTen)
            added = path->GetShape(i);
    ASSERT_NE(added, nullptr);
    ExpectNearBox(added->CalcShapeBox(), Box(40, 0, -5, 41, 1, -4), "added");
    ASSERT_EQ(m_root->GetNumChildren(), rootChildren + 1);
    LcOcBaseTraversable *leaf = m_root->GetChild(rootChildren);
    ASSERT_TRUE(leaf->IsLeaf());
    EXPECT_EQ(static_cast<LcOcStaticBase *>(leaf)->GetChild(0), added);
    EXPECT_FALSE(node->IsModified());

    // One new box near ten: that shape stays, the other two go from their
    // leaves.
    SetBoxes(node, {Box(10, 0, -5, 11, 1, -4)});
    node->SetModified();
    ASSERT_EQ(Incremental(&reader), 1);
    ASSERT_EQ(path->GetNumShapes(), 1);
    EXPECT_EQ(path->GetShape(0), nearTen);
    ExpectNearBox(nearTen->CalcShapeBox(), Box(10, 0, -5, 11, 1, -4), "kept");
    m_root->Update();
    EXPECT_EQ(m_root->GetTris(), 12u);
}

TEST_F(GraphReaderTest, CancellingAtTheFirstAskGeneratesNoGeometry)
{
    BoxGeometry *box = new BoxGeometry(Box(0, 0, -5, 1, 1, -4));
    m_partition->AddChild(box);
    LcOaGraphReader reader;
    int asked = 0;
    reader.SetProgress(
        [](int, void *data) {
            ++*static_cast<int *>(data);
            return 0;
        },
        &asked);
    EXPECT_EQ(FullBuild(&reader), 0);
    EXPECT_TRUE(reader.IsCancelled());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(box->m_runs, 0);
    EXPECT_TRUE(Fragments(m_partition).empty());
}

TEST_F(GraphReaderTest, DeepChainsAreWalkedWithoutTheStack)
{
    // Deeper than run paths go: the pass builds without them, and each level
    // adds its translation.
    const int depth = 100000;
    LcOaGroup *top = new LcOaExGroup;
    m_partition->AddChild(top);
    LcOaGroup *at = top;
    for (int i = 1; i < depth; ++i) {
        LcOaExGroup *next = new LcOaExGroup;
        next->AddAttribute(Translation(1.0, 0.0, 0.0));
        at->AddChild(next);
        at = next;
    }
    at->AddChild(new BoxGeometry(Box(0, 0, -5, 1, 1, -4)));
    LcOaRuntimeHierarchyBuilder builder(25);
    builder.Begin();
    LcOaGraphWriter writer(&builder);
    LcOaGraphReader reader;
    ASSERT_EQ(reader.Run(m_partition, LcOaGraphReader::eMODE_BUILD, &writer), 1);
    LcLBox3f box;
    unsigned count = 0;
    LcOcBaseTraversable *built = static_cast<LcOcBaseTraversable *>(builder.End(&box, &count));
    ASSERT_NE(built, nullptr);
    LcOcBaseTraversable *shape = built;
    if (!built->IsShape())
        shape = static_cast<LcOcStaticBase *>(built)->GetChild(0);
    ASSERT_TRUE(shape && shape->IsShape());
    ExpectNearBox(static_cast<LcOaCoreShape *>(shape)->CalcShapeBox(), Box(depth - 1, 0, -5, depth, 1, -4),
                  "deep");
    delete built;
}

TEST_F(GraphReaderTest, PartitionUpdateReplacesOnlyTheChangedGeometryAndEqualsARebuild)
{
    Scene scene = BuildScene(m_partition);
    ASSERT_EQ(m_partition->Update(), 1);
    LcOcTraversable *root = m_partition->GetTravRoot();
    std::vector<LcOaFragment *> before = Fragments(m_partition);
    ASSERT_EQ(before.size(), 4u);
    std::vector<ShapeState> statesBefore = States(m_partition);

    scene.m_other->m_box = Box(3, 3, -9, 6, 5, -8);
    scene.m_other->SetModified();
    // A pass cancelled before any geometry leaves everything as it was and
    // the change pending.
    ASSERT_EQ(m_partition->Update(
                  LcOaPartition::eUPDATE_IF_NEEDED, [](int, void *) { return 0; }, nullptr),
              0);
    EXPECT_EQ(scene.m_other->m_runs, 1);
    EXPECT_TRUE(scene.m_other->IsModified());
    EXPECT_TRUE(m_partition->IsUpdateNeeded());
    ExpectSameStates(States(m_partition), statesBefore, true);

    ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_IF_NEEDED), 1);
    EXPECT_FALSE(m_partition->IsUpdateNeeded());
    EXPECT_EQ(m_partition->GetTravRoot(), root);
    EXPECT_EQ(Fragments(m_partition), before);
    EXPECT_EQ(scene.m_box->m_runs, 1);
    EXPECT_EQ(scene.m_other->m_runs, 2);
    std::vector<ShapeState> incremental = States(m_partition);
    ExpectNearBox(incremental[3].m_box, Box(3, 3, -9, 6, 5, -8), "changed");
    for (size_t i = 0; i < 3; ++i)
        ExpectNearBox(incremental[i].m_box, statesBefore[i].m_box, "untouched");
    ExpectNearBox(m_partition->GetBoundingBox(), Box(-0.5, -0.5, -9, 6, 5, -4.5), "partition");

    // A rebuild from scratch gives the same shapes; the record's own bits
    // on a replaced shape are not the partition's.
    ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_ALL), 1);
    ExpectSameStates(incremental, States(m_partition), false);
}

TEST_F(GraphReaderTest, ShapesAddedByAReplacementArePlacedByTheirPath)
{
    LcOaExGeometry *node = BoxesNode({Box(-0.5, -0.5, -0.5, 0.5, 0.5, 0.5)});
    LcOaExGroup *moved = new LcOaExGroup;
    moved->AddAttribute(Translation(5.0, 0.0, -10.0));
    moved->AddChild(node);
    m_partition->AddChild(moved);
    ASSERT_EQ(FullBuild(), 1);
    LcOaRunPath *path = static_cast<LcOaRunPath *>(node->GetFirstInstance());
    ASSERT_EQ(path->GetNumShapes(), 1);
    LcOaCoreShape *old = path->GetShape(0);

    // Two boxes about the origin where one was: the old shape takes the
    // nearer (matched first), the other is new and needs the group's
    // translation although only the geometry changed.
    SetBoxes(node, {Box(-2, -2, -2, 2, 2, 2), Box(-0.5, -0.5, -0.5, 0.5, 1.5, 0.5)});
    node->SetModified();
    LcOaGraphReader reader;
    ASSERT_EQ(Incremental(&reader), 1);
    ASSERT_EQ(path->GetNumShapes(), 2);
    EXPECT_EQ(path->GetShape(0), old);
    ExpectNearBox(path->GetShape(0)->CalcShapeBox(), Box(4.5, -0.5, -10.5, 5.5, 1.5, -9.5), "kept");
    ExpectNearBox(path->GetShape(1)->CalcShapeBox(), Box(3, -2, -12, 7, 2, -8), "added");
}

namespace
{

unsigned NodeBitsOf(const LcOaFragment *shape)
{
    return shape->GetShapeFlags() & LcOaGraphFragData::kShapeNodeBits;
}

} // namespace

TEST_F(GraphReaderTest, ShapesCarryTheRecordsNodeBitsWhenMadeAndWhenReplaced)
{
    // The far box's geometry is moved to its centre, so its reference has
    // an offset; the box about the origin keeps its coordinates.
    LcOaExGeometry *far = BoxesNode({Box(10, 0, -5, 11, 1, -4)});
    BoxGeometry *centred = new BoxGeometry(Box(-1, -1, -1, 1, 1, 1));
    m_partition->AddChild(far);
    m_partition->AddChild(centred);
    ASSERT_EQ(FullBuild(), 1);
    LcOaRunPath *farPath = static_cast<LcOaRunPath *>(far->GetFirstInstance());
    LcOaRunPath *centredPath = static_cast<LcOaRunPath *>(centred->GetFirstInstance());
    ASSERT_EQ(farPath->GetNumShapes(), 1);
    ASSERT_EQ(centredPath->GetNumShapes(), 1);
    LcOaCoreShape *farShape = farPath->GetShape(0);
    ASSERT_NE(farShape->GetGeomRef()->GetUserOffset()[0], 0.0);
    EXPECT_EQ(NodeBitsOf(farShape), LcOaGraphFragData::kShapeUserOffset);
    EXPECT_EQ(NodeBitsOf(centredPath->GetShape(0)), 0u);

    // New far geometry replaces the shape's: it keeps the offset bit, which
    // comes from the record, not from the new shape.
    SetBoxes(far, {Box(20, 0, -5, 21, 1, -4)});
    far->SetModified();
    LcOaGraphReader reader;
    ASSERT_EQ(Incremental(&reader), 1);
    ASSERT_EQ(farPath->GetNumShapes(), 1);
    EXPECT_EQ(farPath->GetShape(0), farShape);
    EXPECT_EQ(NodeBitsOf(farShape), LcOaGraphFragData::kShapeUserOffset);
    ExpectNearBox(farShape->CalcShapeBox(), Box(20, 0, -5, 21, 1, -4), "replaced");

    // Geometry about the origin has no offset: the replaced shape loses
    // the bit.
    SetBoxes(far, {Box(-2, -2, -2, 2, 2, 2)});
    far->SetModified();
    ASSERT_EQ(Incremental(&reader), 1);
    EXPECT_EQ(farPath->GetShape(0), farShape);
    EXPECT_EQ(NodeBitsOf(farShape), 0u);
    ExpectNearBox(farShape->CalcShapeBox(), Box(-2, -2, -2, 2, 2, 2), "about the origin");
}

TEST_F(GraphReaderTest, AnUpdatedTransformPutsTheGeometrysOffsetFirstOnlyForShapesMarkedWithIt)
{
    ZuglGeomRef *ref = new ZuglGeomRef;
    ref->Ref();
    ZuglBox3f box;
    box.SetValue(LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)));
    ref->SetUserBox(box);
    ref->SetUserOffset(LcLVec3f(10, 20, 30));
    struct Case
    {
        const char *name;
        unsigned flags;
        LcLVec3f translation;
    };
    const Case cases[] = {
        {"marked", LcOaGraphFragData::kShapeUserOffset, LcLVec3f(11, 20, 30)},
        {"marked with the scale bit", LcOaGraphFragData::kShapeUserOffset | 0x2000u, LcLVec3f(11, 20, 30)},
        {"unmarked", 0u, LcLVec3f(1, 0, 0)},
        {"only the scale bit", 0x2000u, LcLVec3f(1, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LcOaCoreShape> shape(new LcOaCoreShape);
        shape->SetGeometryRef(ref);
        shape->SetShapeFlags(c.flags);
        LcOaGraphFragData record;
        record.m_changed = record.m_changed_mask = 0x01;
        LcLTransform3f move;
        move.MakeTranslation(LcLVec3f(1, 0, 0));
        record.SetRunTransform(LcOaRunTransform::CreateFromTransform(move));
        LcOaGraphWriter writer(static_cast<LcOcStaticBase *>(nullptr));
        writer.UpdateShapes({shape.get()}, &record);
        LcLTransform3f placed;
        shape->GetLocalToWorldMatrix(&placed);
        const LcLVec3f t = placed.GetTranslation();
        for (int k = 0; k < 3; ++k)
            EXPECT_DOUBLE_EQ(t[k], c.translation[k]) << "axis " << k;
        // The update leaves the node bits as they are.
        EXPECT_EQ(NodeBitsOf(shape.get()), c.flags);
    }
    ref->Unref();
}
