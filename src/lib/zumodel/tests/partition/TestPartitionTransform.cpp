// A model partition given a new transform moves every fragment below it by
// the change, through the root's update or, on a compacted root, straight
// on the compact fragments; explicit conversion keeps the run paths and
// fragments, now standing for the copies; memory accounting counts lights
// and the runtime hierarchy; the progress count names the geometry nodes an
// update will run.

#include <cmath>

#include "PartitionTestSupport.h"
#include "attribute/LcOaExBaseTransform.h"
#include "container/LcUVoidPtrDict.h"
#include "light/LcOaDistantLight.h"
#include "node/LcOcTraversable.h"
#include "scene/LcOaGroup.h"
#include "shape/LcOaRunPath.h"
#include "transform/LcLTransform3f.h"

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

LcLTransform3f Translate(double x, double y, double z)
{
    LcLTransform3f t;
    t.MakeTranslation(LcLVec3f(x, y, z));
    return t;
}

int CountTransforms(const LcOaNode *node, int *dynamic)
{
    int count = 0;
    *dynamic = 0;
    for (int i = 0; i < node->GetNumAttributes(); ++i) {
        LcOaAttribute *attribute = node->GetAttribute(i);
        if (attribute && attribute->IsOfType(LcOaTransform::GetClassType())) {
            ++count;
            *dynamic = static_cast<LcOaRenderAttribute *>(attribute)->IsDynamic();
        }
    }
    return count;
}

// The root partition holds one model partition, which holds a box at the
// origin and a box one along x.
struct Models
{
    LcOaPartition *m_model = nullptr;
    BoxGeometry *m_near = nullptr;
    BoxGeometry *m_far = nullptr;
};

Models BuildModels(LcOaPartition *root)
{
    Models m;
    m.m_model = new LcOaPartition;
    m.m_near = new BoxGeometry(Box(0, 0, -5, 1, 1, -4));
    m.m_far = new BoxGeometry(Box(1, 0, -5, 2, 1, -4));
    m.m_model->AddChild(m.m_near);
    m.m_model->AddChild(m.m_far);
    root->AddChild(m.m_model);
    return m;
}

class PartitionTransformTest : public PartitionTest
{
protected:
    void SetUp() override
    {
        PartitionTest::SetUp();
        LcOaExBaseTransform::Initialise();
    }
    void TearDown() override
    {
        PartitionTest::TearDown();
        LcOaExBaseTransform::Terminate();
    }
};

} // namespace

TEST_F(PartitionTransformTest, NewTransformMovesTheFragmentsByTheChangeThroughTheRootsUpdate)
{
    Models m = BuildModels(m_partition);
    ASSERT_EQ(m_partition->Update(), 1);
    std::vector<LcOaFragment *> before = Fragments(m_partition);
    ASSERT_EQ(before.size(), 2u);
    // The far box was placed by hand: it takes the change on top of that.
    LcLTransform3f placed;
    before[1]->GetLocalToWorldMatrix(&placed);
    placed.MultRight(Translate(0, 10, 0));
    static_cast<LcOaCoreShape *>(before[1])->SetLocalToWorldMatrix(placed, 0, 0);
    m_partition->GetTravRoot()->Update();

    m.m_model->UpdateTransform(Translate(3, 0, 0), 0, m_partition);
    EXPECT_EQ(m.m_model->GetOrigTransform(), nullptr);
    EXPECT_EQ(Fragments(m_partition), before);
    ExpectBox(before[0]->CalcShapeBox(), Box(3, 0, -5, 4, 1, -4));
    ExpectBox(before[1]->CalcShapeBox(), Box(4, 10, -5, 5, 11, -4));
    int dynamic = 0;
    EXPECT_EQ(CountTransforms(m.m_model, &dynamic), 1);
    EXPECT_TRUE(dynamic);
    EXPECT_EQ(m.m_near->m_runs, 1);
    EXPECT_FALSE(m_partition->IsUpdateNeeded());
    ExpectBox(m_partition->GetBoundingBox(), Box(3, 0, -5, 5, 11, -4));

    // Again with the transform it has: nothing changes.
    m.m_model->UpdateTransform(Translate(3, 0, 0), 0, m_partition);
    ExpectBox(before[0]->CalcShapeBox(), Box(3, 0, -5, 4, 1, -4));
    EXPECT_EQ(CountTransforms(m.m_model, &dynamic), 1);

    // Back to the identity: no transform attribute is left, and the path
    // gives the place a rebuild gives.
    m.m_model->UpdateTransform(LcLTransform3f(), 0, m_partition);
    EXPECT_EQ(CountTransforms(m.m_model, &dynamic), 0);
    ExpectBox(before[0]->CalcShapeBox(), Box(0, 0, -5, 1, 1, -4));
    ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_ALL), 1);
    ExpectBox(Fragments(m_partition)[0]->CalcShapeBox(), Box(0, 0, -5, 1, 1, -4));
}

TEST_F(PartitionTransformTest, OnACompactedRootTheCompactFragmentsAreCorrectedWithoutAnUpdate)
{
    Models m = BuildModels(m_partition);
    ASSERT_EQ(m_partition->Update(), 1);
    std::vector<LcOaFragment *> before = Fragments(m_partition);
    m_partition->Compact(LcOaPartition::eCOMPACT_FRAGMENTS, 1);
    ASSERT_EQ(m_partition->GetNumCompactFrags(), 2);

    m.m_model->UpdateTransform(Translate(0, 0, -2), 0, m_partition);
    EXPECT_EQ(m_partition->GetTravRoot(), nullptr);
    EXPECT_EQ(m_partition->GetModified(), 0u);
    EXPECT_EQ(m.m_model->GetModified(), 0u);
    EXPECT_EQ(m.m_model->GetLocalModified(), 0u);
    ExpectBox(m_partition->GetCompactFrag(0)->CalcShapeBox(), Box(0, 0, -7, 1, 1, -6));
    ExpectBox(m_partition->GetCompactFrag(1)->CalcShapeBox(), Box(1, 0, -7, 2, 1, -6));

    // The next update re-adds the corrected fragments; no node runs.
    ASSERT_EQ(m_partition->Update(), 1);
    EXPECT_EQ(Fragments(m_partition), before);
    EXPECT_EQ(m.m_near->m_runs, 1);
    ExpectBox(m_partition->GetBoundingBox(), Box(0, 0, -7, 2, 1, -6));
    // A rebuild from the graph agrees.
    ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_ALL), 1);
    ExpectBox(m_partition->GetBoundingBox(), Box(0, 0, -7, 2, 1, -6));
}

TEST_F(PartitionTransformTest, MakeExplicitKeepsRunPathsAndFragmentsOnTheCopies)
{
    LcOaGroup *group = new LcOaGroup;
    BoxGeometry *box = new BoxGeometry(Box(0, 0, -5, 1, 1, -4));
    group->AddChild(box);
    m_partition->AddChild(group);
    ASSERT_EQ(m_partition->Update(), 1);
    std::vector<LcOaFragment *> before = Fragments(m_partition);
    LcOcTraversable *root = m_partition->GetTravRoot();

    EXPECT_EQ(m_partition->MakeExplicit(), m_partition);
    LcOaNode *child = m_partition->GetChild(0);
    EXPECT_EQ(child->GetType(), LcOaExGroup::GetClassType());
    LcOaPathLink *link = m_partition->GetRootLink()->GetFirstChild();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetNode(), child);
    EXPECT_EQ(child->GetFirstInstance(), link);
    LcOaNode *geometry = static_cast<LcOaGroup *>(child)->GetChild(0);
    ASSERT_NE(link->GetFirstChild(), nullptr);
    EXPECT_EQ(link->GetFirstChild()->GetNode(), geometry);
    EXPECT_EQ(geometry->GetFirstInstance(), link->GetFirstChild());

    // Nothing was rebuilt, and nothing needs to be.
    EXPECT_EQ(Fragments(m_partition), before);
    EXPECT_EQ(m_partition->GetTravRoot(), root);
    EXPECT_FALSE(m_partition->IsUpdateNeeded());
    ASSERT_EQ(m_partition->Update(), 1);
    EXPECT_EQ(Fragments(m_partition), before);
    // A move of the explicit group reaches its fragment through the links.
    static_cast<LcOaGroup *>(child)->AddAttribute(Translation(0, 2, 0));
    child->Notify(LcOaSceneBase::eMODIFY_TRANSFORM);
    ASSERT_EQ(m_partition->Update(), 1);
    ExpectBox(before[0]->CalcShapeBox(), Box(0, 2, -5, 1, 3, -4));
}

TEST_F(PartitionTransformTest, SizeCountsLightsAndTheRuntimeHierarchy)
{
    BuildModels(m_partition);
    const std::uint64_t empty = m_partition->SizeOf(0, LcOaBase::eLOCATION_ANY);
    ASSERT_EQ(m_partition->Update(), 1);
    const std::uint64_t updated = m_partition->SizeOf(0, LcOaBase::eLOCATION_ANY);
    EXPECT_GE(updated, empty + 2 * sizeof(LcOaCoreShape));

    LcOaDistantLight::Initialise();
    LcOaLight *light = new LcOaDistantLight;
    m_partition->AddLight(light);
    const std::uint64_t lit = m_partition->SizeOf(0, LcOaBase::eLOCATION_ANY);
    EXPECT_EQ(lit, updated + sizeof(LcOaLight *) + light->SizeOf(0, LcOaBase::eLOCATION_ANY));
    // Counting lights only: the light, not the hierarchy.
    EXPECT_EQ(m_partition->SizeOf(LcOaLight::GetClassType(), LcOaBase::eLOCATION_ANY),
              light->SizeOf(LcOaLight::GetClassType(), LcOaBase::eLOCATION_ANY));
    m_partition->RemoveAllLights();
    LcOaDistantLight::Terminate();
}

TEST_F(PartitionTransformTest, GeometryToUpdateCountsWhatAnUpdateWillRun)
{
    // Two distinct geometry nodes, one of them reached twice.
    Models m = BuildModels(m_partition);
    LcOaExGroup *group = new LcOaExGroup;
    group->AddChild(m.m_near);
    m_partition->AddChild(group);
    EXPECT_EQ(m_partition->GetNumGeometryToUpdate(LcOaPartition::eUPDATE_ALL), 2);
    EXPECT_EQ(m_partition->GetNumGeometryToUpdate(LcOaPartition::eUPDATE_IF_NEEDED), 2);

    int reported = 0;
    auto count = [](int handled, void *data) {
        *static_cast<int *>(data) = handled;
        return 1;
    };
    ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_IF_NEEDED, count, &reported), 1);
    EXPECT_EQ(reported, 2);
    EXPECT_EQ(m_partition->GetNumGeometryToUpdate(LcOaPartition::eUPDATE_IF_NEEDED), 0);
    EXPECT_EQ(m_partition->GetNumGeometryToUpdate(LcOaPartition::eUPDATE_ALL), 2);

    // A node added below the group: only it.
    group->AddChild(new BoxGeometry(Box(5, 0, -5, 6, 1, -4)));
    EXPECT_EQ(m_partition->GetNumGeometryToUpdate(LcOaPartition::eUPDATE_IF_NEEDED), 1);
    EXPECT_EQ(m_partition->GetNumGeometryToUpdate(LcOaPartition::eUPDATE_ALL), 3);
}
