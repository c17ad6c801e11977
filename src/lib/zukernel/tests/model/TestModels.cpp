// Models and the root partition: models found by index and by path, the
// root gathered from several models with their lights and ambient colours,
// a model's settings carried onto its partition, and the default lights of
// a scene that brings none.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "light/LcOaDistantLight.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaGroup.h"
#include "scene/LcOpTarnwickScene.h"
#include "string/LcUWideStringBuffer.h"
#include "selection/LcOpSelection.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "tool/LcOpSelectTool.h"
#include "viewer/LcOaViewer.h"

namespace
{

using modeltest::MakeBoxModel;
using modeltest::ModelKernel;

class ModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOpKernel::Initialise();
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaViewer::Initialise();
        LcOaLight::Initialise();
    }
    void TearDown() override
    {
        LcOaLight::Terminate();
        LcOaViewer::Terminate();
        LcOpShadowElements::Terminate();
        LcOpStandardElements::Terminate();
        LcOpKernel::Terminate();
    }

    static LcOaDistantLight *Light(double r, double g, double b)
    {
        auto *light = new LcOaDistantLight;
        light->SetColor(LcLVec3f(r, g, b));
        light->SetDirection(LcLUnitVec3f(0.0, 0.0, -1.0));
        return light;
    }
};

TEST_F(ModelTest, ModelsAreFoundByIndexAndByPath)
{
    ModelKernel kernel;
    EXPECT_EQ(kernel.GetFileCount(), 0);
    EXPECT_EQ(kernel.FileToPath(0), nullptr);

    LcOpModel *a = MakeBoxModel(u"a", LcLPos3f(-1, -1, -1), LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0));
    LcOpModel *b = MakeBoxModel(u"b", LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1), LcLVec3f(0, 1, 0));
    kernel.Show({a, b});
    const LcOaPartition *root = kernel.GetPartition();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->GetRootLink(), nullptr);
    EXPECT_EQ(kernel.GetFileCount(), 2);
    EXPECT_EQ(kernel.GetModel(1), b);
    EXPECT_EQ(kernel.GetModel(2), nullptr);
    EXPECT_EQ(kernel.GetModel(-1), nullptr);

    for (int i = 0; i < 2; ++i) {
        const LcOaPathLink *link = kernel.FileToPath(i);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->GetNode(), kernel.GetModel(i)->GetPartition());
        EXPECT_EQ(kernel.PathToFile(link), i);
        // A path down to the model's box belongs to the model too, and its
        // units are the model partition's.
        ASSERT_NE(link->GetFirstChild(), nullptr);
        EXPECT_EQ(kernel.PathToFile(link->GetFirstChild()), i);
        EXPECT_EQ(kernel.PathToUnitPartition(link->GetFirstChild()), kernel.GetModel(i)->GetPartition());
        EXPECT_EQ(kernel.PathToUnitPartition(link), root) << "fewer than three links";
    }
    EXPECT_EQ(kernel.FileToPath(2), nullptr);
    EXPECT_EQ(kernel.PathToFile(root->GetRootLink()), -1) << "the root alone is no model's";
    EXPECT_EQ(kernel.PathToFile(nullptr), -1);
    EXPECT_EQ(kernel.PathToUnitPartition(nullptr), nullptr);

    // One model: any path that starts at its partition is the model's.
    ModelKernel single;
    LcOpModel *c = MakeBoxModel(u"c", LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1), LcLVec3f(0, 0, 1));
    single.Show({c});
    EXPECT_EQ(single.GetPartition(), c->GetPartition());
    const LcOaPathLink *top = single.FileToPath(0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(single.PathToFile(top), 0);
    ASSERT_NE(top->GetFirstChild(), nullptr);
    EXPECT_EQ(single.PathToFile(top->GetFirstChild()), 0);
    EXPECT_EQ(single.PathToUnitPartition(top->GetFirstChild()), c->GetPartition());
    // A path of another review is no model's here.
    EXPECT_EQ(single.PathToFile(kernel.FileToPath(0)), -1);
    EXPECT_EQ(single.PathToUnitPartition(kernel.FileToPath(0)), nullptr);

    // Clearing the review deletes the models and their hold on the
    // partitions (ASan checks the rest).
    kernel.DeleteKernelContents();
    EXPECT_EQ(kernel.GetFileCount(), 0);
    EXPECT_EQ(kernel.GetPartition(), nullptr);
}

// Every kind of path a review holds finds its model, and the select tool's
// geometry pick keeps exactly the paths of a model: tops and boxes of two
// gathered models and of a single one, the root, none, another review's,
// and a bare reference in the list of models, which is no model.
TEST_F(ModelTest, EveryKindOfPathFindsItsModel)
{
    ModelKernel pair;
    LcOpModel *a = MakeBoxModel(u"a", LcLPos3f(-1, -1, -1), LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0));
    LcOpModel *b = MakeBoxModel(u"b", LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1), LcLVec3f(0, 1, 0));
    pair.Show({a, b});
    ModelKernel single;
    LcOpModel *c = MakeBoxModel(u"c", LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1), LcLVec3f(0, 0, 1));
    single.Show({c});
    // A reference read with a document's list of models, never loaded.
    LcOpSceneRef *bare = new LcOpSceneRef;
    const_cast<LcOpSceneSet *>(pair.GetSceneSet())->EditSceneRefs().Append(bare);
    ASSERT_EQ(pair.GetFileCount(), 3);
    EXPECT_EQ(pair.GetModel(0), a);
    EXPECT_EQ(pair.GetModel(1), b);
    EXPECT_EQ(pair.GetModel(2), nullptr) << "a bare reference is no model";
    EXPECT_EQ(pair.FileToPath(2), nullptr);
    EXPECT_EQ(bare->AsModel(), nullptr);
    EXPECT_EQ(static_cast<LcOpSceneRef *>(a)->AsModel(), a);

    const LcOaPathLink *topA = pair.FileToPath(0);
    const LcOaPathLink *topB = pair.FileToPath(1);
    const LcOaPathLink *topC = single.FileToPath(0);
    ASSERT_TRUE(topA && topB && topC);
    ASSERT_TRUE(topA->GetFirstChild() && topB->GetFirstChild() && topC->GetFirstChild());
    ASSERT_TRUE(topA->GetFirstChild()->IsFragPath() && topC->GetFirstChild()->IsFragPath());
    struct Case
    {
        const char *name;
        ModelKernel *kernel;
        const LcOaPathLink *path;
        int file;
    } cases[] = {
        {"first model's top", &pair, topA, 0},
        {"first model's box", &pair, topA->GetFirstChild(), 0},
        {"second model's top", &pair, topB, 1},
        {"second model's box", &pair, topB->GetFirstChild(), 1},
        {"the gathering root", &pair, pair.GetPartition()->GetRootLink(), -1},
        {"no path", &pair, nullptr, -1},
        {"another review's box", &pair, topC->GetFirstChild(), -1},
        {"single model's top", &single, topC, 0},
        {"single model's box", &single, topC->GetFirstChild(), 0},
        {"another review's top", &single, topA, -1},
        {"another review's box, single", &single, topA->GetFirstChild(), -1},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(k.kernel->PathToFile(k.path), k.file) << k.name;
        if (!k.path || !k.path->IsFragPath())
            continue;
        // The geometry behaviour keeps a model's picked path whole.
        const LcOaPathLink *selected = LcOpSelectTool::GetSelPath(
            k.kernel, static_cast<const LcOaFragPath *>(k.path), LcOpSelectProps::eGEOMETRY);
        EXPECT_EQ(selected, k.file >= 0 ? k.path : nullptr) << k.name;
    }
}

TEST_F(ModelTest, TheRootGathersLightsOnceAndTheBrightestAmbient)
{
    ModelKernel kernel;
    LcOpModel *a = MakeBoxModel(u"a", LcLPos3f(-1, -1, -1), LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0));
    LcOpModel *b = MakeBoxModel(u"b", LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1), LcLVec3f(0, 1, 0));
    a->GetPartition()->SetGlobalAmbient(LcLVec3f(0.2, 0.5, 0.1));
    b->GetPartition()->SetGlobalAmbient(LcLVec3f(0.4, 0.1, 0.1));
    a->GetPartition()->AddLight(Light(1, 1, 1));
    a->GetPartition()->AddLight(Light(0.5, 0.5, 0.5));
    // Equal to a's first light: joins the root once only.
    b->GetPartition()->AddLight(Light(1, 1, 1));
    b->GetPartition()->AddLight(Light(0.25, 0.5, 0.5));
    kernel.Show({a, b});
    const LcOaPartition *root = kernel.GetPartition();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetNumChildren(), 2);
    ASSERT_EQ(root->GetNumLights(), 3);
    EXPECT_EQ(root->GetLight(0), a->GetPartition()->GetLight(0));
    EXPECT_EQ(root->GetLight(1), a->GetPartition()->GetLight(1));
    EXPECT_EQ(root->GetLight(2), b->GetPartition()->GetLight(1));
    EXPECT_EQ(root->GetGlobalAmbient()[0], 0.4);
    EXPECT_EQ(root->GetGlobalAmbient()[1], 0.5);
    EXPECT_EQ(root->GetGlobalAmbient()[2], 0.1);
}

TEST_F(ModelTest, DefaultLightsOnlyForARootWithNeitherLightsNorAmbient)
{
    ModelKernel kernel;
    kernel.Show({MakeBoxModel(u"a", LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1), LcLVec3f(1, 0, 0))});
    const LcOaPartition *root = kernel.GetPartition();
    ASSERT_EQ(root->GetNumLights(), 2);
    auto *key = dynamic_cast<const LcOaDistantLight *>(root->GetLight(0));
    auto *fill = dynamic_cast<const LcOaDistantLight *>(root->GetLight(1));
    ASSERT_NE(key, nullptr);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(key->GetColor()[0], 1.0);
    EXPECT_EQ(fill->GetColor()[1], 0.699999988079071);
    const LcLUnitVec3f expected(0.371, 0.743, -0.557);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(key->GetDirection()[i], expected[i]);
        EXPECT_DOUBLE_EQ(fill->GetDirection()[i], -expected[i]);
        EXPECT_EQ(root->GetGlobalAmbient()[i], 0.30000001192092896);
    }

    // Updating the root keeps its update lock as it was, and forgets the
    // selection.
    kernel.EditRootPartition()->SetUpdateLock(1);
    kernel.UpdateRootPartition(LcOaPartition::eUPDATE_ALL, 21, nullptr);
    EXPECT_EQ(kernel.EditRootPartition()->IsUpdateLock(), 1);
    EXPECT_NE(kernel.EditRootPartition()->GetTravRoot(), nullptr);
    ASSERT_NE(kernel.GetSelection(), nullptr);
    EXPECT_TRUE(kernel.GetSelection()->IsEmptySet());
    kernel.EditRootPartition()->SetUpdateLock(0);

    // An ambient colour but no light: nothing is added.
    ModelKernel other;
    LcOpModel *m = MakeBoxModel(u"m", LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1), LcLVec3f(1, 0, 0));
    m->GetPartition()->SetGlobalAmbient(LcLVec3f(0.1, 0.0, 0.0));
    other.Show({m});
    EXPECT_EQ(other.GetPartition()->GetNumLights(), 0);
}

TEST_F(ModelTest, ALoadedModelGivesTheReviewItsOrientation)
{
    // A partition without an up vector takes (0, 1, 0); one with its own
    // keeps it; the review takes the first model's.
    ModelKernel kernel;
    LcOpModel *plain = MakeBoxModel(u"plain", LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1), LcLVec3f(1, 0, 0));
    LcOpModel *upright = MakeBoxModel(u"upright", LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1), LcLVec3f(1, 0, 0));
    upright->GetPartition()->SetUpVector(LcLVec3f(0.0, 0.0, 1.0));
    kernel.Show({plain, upright});
    EXPECT_EQ(plain->GetUpVector()[1], 1.0);
    EXPECT_EQ(upright->GetUpVector()[2], 1.0);
    EXPECT_EQ(kernel.GetSceneSet()->GetUpVector()[1], 1.0);
    // The north vectors stand at right angles to the up vectors.
    for (LcOpModel *m : {plain, upright}) {
        const LcLUnitVec3f &up = m->GetUpVector();
        const LcLUnitVec3f &north = m->GetNorthVector();
        EXPECT_NEAR(up[0] * north[0] + up[1] * north[1] + up[2] * north[2], 0.0, 1e-9);
    }
    // The review's current view was made to show the scene.
    EXPECT_TRUE(kernel.GetCurrentView()->HasPart(LcNvViewPoint::eCAMERA));
}

// A native scene that keeps the statistics text it is handed.
class NativeScene : public LcOpTarnwickScene
{
public:
    NativeScene() : LcOpTarnwickScene("NativeScene") {}
    void ISetSceneStats(const LcUWideString &stats) override { m_stats = stats; }

protected:
    int ISceneStats(LcUWideStringBuffer *out) override
    {
        if (m_stats.GetLength() == 0)
            return 0;
        out->SetString(m_stats.GetString());
        return 1;
    }

private:
    LcUWideString m_stats;
};

TEST_F(ModelTest, NativeScenesStatisticsAndCachedPasswords)
{
    ModelKernel kernel;
    LcOpModel *native = MakeBoxModel(u"native", LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1), LcLVec3f(1, 0, 0));
    auto *scene = new NativeScene;
    scene->SetPartition(native->GetPartition());
    scene->ISetSceneStats(LcUWideString(reinterpret_cast<const unsigned short *>(u"12 triangles")));
    native->SetScene(scene);
    native->SetNative(1);
    LcOpModel *other = MakeBoxModel(u"other", LcLPos3f(2, 2, 2), LcLPos3f(3, 3, 3), LcLVec3f(0, 1, 0));
    kernel.Show({native, other});
    EXPECT_EQ(kernel.GetQelScene(0), scene);
    EXPECT_EQ(kernel.GetQelScene(1), nullptr) << "not a native scene";
    EXPECT_EQ(kernel.GetQelScene(2), nullptr);
    LcUWideStringBuffer stats;
    ASSERT_EQ(kernel.GetSceneStats(0, &stats), 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(stats.GetString())), u"12 triangles");
    EXPECT_EQ(kernel.GetSceneStats(1, &stats), 0);
    EXPECT_EQ(kernel.GetSceneStats(7, &stats), 0);

    // Each password is kept once, compared exactly.
    const unsigned short *secret = reinterpret_cast<const unsigned short *>(u"Secret");
    kernel.AddCachedPassword(secret);
    kernel.AddCachedPassword(secret);
    kernel.AddCachedPassword(reinterpret_cast<const unsigned short *>(u"secret"));
    kernel.AddCachedPassword(nullptr);
    kernel.AddCachedPassword(reinterpret_cast<const unsigned short *>(u""));
    ASSERT_EQ(kernel.GetNumCachedPasswords(), 2);
    EXPECT_TRUE(LcUWideString::Equal(kernel.GetCachedPassword(0), secret));
    EXPECT_EQ(kernel.GetCachedPassword(2), nullptr);
}

TEST_F(ModelTest, AModelsSettingsReachItsPartition)
{
    struct Case
    {
        unsigned m_mask, m_values, m_before, m_after;
    };
    // Masked bits take the stored values; the others stay; mask 0 leaves
    // the partition's overrides alone.
    const Case cases[] = {
        {0x0, 0xFF, 0x2, 0x2},
        {0x1, 0x1, 0x2, 0x3},
        {0x3, 0x1, 0x2, 0x1},
        {0x8, 0x0, 0x9, 0x1},
    };
    for (const Case &c : cases) {
        LcOpModel *model = MakeBoxModel(u"placed", LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1), LcLVec3f(1, 0, 0));
        LcOaPartition *partition = model->GetPartition();
        partition->SetOverrides(c.m_before);
        model->SetOverrides(c.m_values, c.m_mask);
        model->SetLinearUnits(LcOaUnit::eMILLIMETRES);
        LcLUnitVec3f up(0.0, 0.0, 1.0);
        model->SetUpVector(up);
        model->EditTranslation() = LcLVec3f(10.0, 0.0, 0.0);
        model->ApplyToPartition(partition);
        EXPECT_EQ(partition->GetOverrides(), c.m_after) << c.m_mask;
        EXPECT_EQ(model->GetOverrideMask(), 0u) << "applied once";
        EXPECT_EQ(partition->GetLinearUnits(), (int)LcOaUnit::eMILLIMETRES);
        EXPECT_EQ(partition->GetUpVector()[2], 1.0);
        EXPECT_EQ(partition->GetFilename(), u"placed");
        ASSERT_EQ(partition->Update(), 1);
        EXPECT_NEAR(partition->GetBoundingBox().GetMin()[0], 10.0, 1e-6) << "placed by the translation";
        delete model;
    }
}

} // namespace
