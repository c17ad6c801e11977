// The size a light's shadow map is drawn at and the image it is drawn in:
// the light's request limited by the settings and rounded down to a power
// of two; a driver refusing large images gets the largest size it takes,
// and one refusing even 256 gets the error text. The box of the shadow
// casters leaves out paths flagged not to cast and hidden fragments.
#include "element/ModuleElementsTestRun.h"
#include "ZurenderTestSupport.h"
#include "custom/ZurenderCustomShadowMaps.h"
#include "texture/TextureTestScene.h"

#include "fragment/LcOaFragment.h"
#include "path/LcOaFragPath.h"
#include "registry/LcUSysRegistry.h"
#include "scene/LcOaNode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using texturetest::BoxCorners;
using texturetest::Identity;

TEST(ShadowMapSizeTest, TheRequestIsLimitedAndRoundedDownToAPowerOfTwo)
{
    struct Case
    {
        int requested, limit, size;
    };
    const Case cases[] = {
        {3000, 2048, 2048}, {700, 2048, 512}, {0, 2048, 256},   {2048, 2048, 2048}, {1024, 2048, 1024},
        {1025, 2048, 1024}, {256, 2048, 256}, {255, 2048, 128}, {1, 2048, 1},       {3000, 4096, 2048},
        {5000, 1000, 512},  {-1, 2048, 2048}, // compared unsigned: above any limit
        {0, 100, 256},                        // 0 becomes 256 after the limit
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested << " limit " << c.limit);
        EXPECT_EQ(ZurenderCustomShadowMaps::Resolution(c.requested, c.limit), c.size);
    }
}

TEST(ShadowMapSizeTest, TheSettingsLimitIs2048UnlessSet)
{
    const std::string answer = RunInChild([] {
        const int before = ZurenderCustomShadowMaps::GetMaxResolutionSetting();
        const int absent = ZurenderCustomShadowMaps::ResolutionFor(3000);
        LcUSysRegistry::SetInt32("Vistrel", "Max Shadow Map Resolution", 1024, 1);
        return std::to_string(before) + " " + std::to_string(absent) + " " +
               std::to_string(ZurenderCustomShadowMaps::ResolutionFor(3000)) + " " +
               std::to_string(ZurenderCustomShadowMaps::ResolutionFor(700));
    });
    EXPECT_EQ(answer, "2048 2048 1024 512");
}

TEST(ShadowMapSizeTest, AnImageIsStartedAtTheLargestSizeTheDriverTakes)
{
    ZurenderCustomShadowMaps::Initialise();
    struct Case
    {
        const char *what;
        int start;
        std::vector<int> refused; // the sizes the stand-in driver refuses
        int started, reached;
        std::vector<int> tried;
        bool posted;
    };
    const Case cases[] = {
        {"takes 2048", 2048, {}, 1, 2048, {2048}, false},
        {"refuses 2048 and 1024", 2048, {2048, 1024}, 1, 512, {2048, 1024, 512}, false},
        {"takes only 256", 2048, {2048, 1024, 512}, 1, 256, {2048, 1024, 512, 256}, false},
        {"refuses every size", 2048, {2048, 1024, 512, 256}, 0, 256, {2048, 1024, 512, 256}, true},
        {"a small map refused at once", 128, {128}, 0, 128, {128}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> tried;
        ComponentPosts posts(ZurenderCustomShadowMaps::GetComponent(), {0, 1});
        int size = c.start;
        const int started = ZurenderCustomShadowMaps::StartImage(
            [&](int s) {
                tried.push_back(s);
                for (int r : c.refused)
                    if (r == s)
                        return 0;
                return 1;
            },
            &size);
        EXPECT_EQ(started, c.started);
        EXPECT_EQ(size, c.reached);
        EXPECT_EQ(tried, c.tried);
        if (c.posted)
            EXPECT_EQ(posts.texts, std::vector<std::string>{
                                       "1 ZurenderCustomRender: Can't create pbuffer for shadow map"});
        else
            EXPECT_TRUE(posts.texts.empty());
    }
    {
        ComponentPosts posts(ZurenderCustomShadowMaps::GetComponent(), {0, 1});
        ZurenderCustomShadowMaps::PostNoPbuffer();
        EXPECT_EQ(posts.texts,
                  std::vector<std::string>{"1 ZurenderCustomRender: pbuffer not supported for shadow map"});
    }
    ZurenderCustomShadowMaps::Terminate();
}

namespace
{

// The caster box of the kernel's model, after the answer.
std::string Casters(const LcOpState *state)
{
    double b[6];
    const int any = ZurenderCustomShadowMaps::CasterBounds(state, b);
    if (!any)
        return b[0] > b[1] ? "0 empty" : "0 not empty";
    char text[128];
    std::snprintf(text, sizeof text, "1 %g..%g %g..%g %g..%g", b[0], b[1], b[2], b[3], b[4], b[5]);
    return text;
}

} // namespace

// Two boxes in a group and one beside it: the box of the casters shrinks
// when the beside box's path is flagged not to cast, and again when a
// fragment of the group is hidden; nothing casting gives an empty box.
TEST(ShadowMapSizeTest, TheCastersBoxLeavesOutShadowlessPathsAndHiddenFragments)
{
    const std::string answer = RunWithElements([] {
        texturetest::Scene scene;
        scene.Add(BoxCorners(LcLPos3f(0, 0, 0), LcLVec3f(1, 1, 1), Identity()));
        LcOaNode *second = scene.Add(BoxCorners(LcLPos3f(4, 0, 0), LcLVec3f(1, 1, 1), Identity()));
        std::vector<LcLPos3f> corners = BoxCorners(LcLPos3f(0, 8, 2), LcLVec3f(1, 1, 1), Identity());
        LcOaNode *beside = new texturetest::MeshNode(&corners);
        scene.m_partition->AddChild(beside);
        if (scene.Update() != 1)
            return std::string("no scene");
        LcOpKernel kernel;
        kernel.SetRootPartition(scene.m_partition);
        std::string text = Casters(&kernel);
        LcOwPrimitiveFlagsElement::SetPathFlags(&kernel, beside->GetFirstInstance(),
                                                LcOwPrimitiveFlagsElement::eSHADOWS_OFF);
        text += "; " + Casters(&kernel);
        for (LcOaNode::ImplicitFragPathIt it(second->GetFirstInstance()); it.IsValid(); ++it)
            for (int i = 0; i < it.Current()->GetNumFragments(); ++i)
                it.Current()->GetFragment(i)->SetHideRender(1);
        text += "; " + Casters(&kernel);
        LcOwPrimitiveFlagsElement::SetPathFlags(&kernel, scene.m_group->GetFirstInstance(),
                                                LcOwPrimitiveFlagsElement::eSHADOWS_OFF);
        text += "; " + Casters(&kernel);
        kernel.SetRootPartition(nullptr);
        return text;
    });
    EXPECT_EQ(answer, "1 -1..5 -1..9 -1..3; 1 -1..5 -1..1 -1..1; 1 -1..1 -1..1 -1..1; 0 empty");
}
