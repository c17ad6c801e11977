// Thumbnails through the session manager's preview scenes, over the test
// render queue (which fills the view's image): each kind's scene is built
// once and reused, the entity shown is unbound after every render so the
// scene stays as it was built, a failed render keeps the old image and
// gives the light studio its state back, and other entity types are
// refused.
#include "ShadingSessionTest.h"
#include "FakeEntityCreators.h"
#include "LightStudioIndex.h"
#include "TestImage.h"
#include "dr_drivr.h"
#include "FakeSessionViews.h"
#include "ShaderCount.h"
#include "ShaderNames.h"
#include "LcTagIntShader.h"
#include "sn_bind.h"
#include "sn_entty.h"
#include "ligeom.h"
#include "sn_sess.h"
#include "sn_shdes.h"
#include "sn_thumb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// Shared kit for the thumbnail tests: it keeps the entities and images a test makes until the end,
// and looks up the scene built for an entity type.
class Thumbnails : public ShadingSessionTest
{
protected:
    // The render queue and shader index are shared by all tests, so they are reset and filled
    // before the base fixture starts the kit. The thumbnails are initialised by that start, and
    // RlThumbnailsStart has to follow it.
    void SetUp() override
    {
        FakeRenderQueueReset();
        FakeShaderIndexAddDefaults();
        AddLightStudioToIndex();
        ShadingSessionTest::SetUp();
        FakeShaderIndexInstall();
        ASSERT_EQ(RlShaderDescTagsRegister(), 0u);
        ASSERT_NE(RlThumbnailsState(), nullptr) << "the kit's start initialised the thumbnails";
        // The session manager's start step: the root the scenes go into.
        ASSERT_EQ(RlThumbnailsStart(), 0u);
        ASSERT_NE(RlThumbnailsState()->root, nullptr);
    }
    // Images and entities go while the kit still runs, entities in reverse order of making; the
    // shared fakes are emptied last, when nothing uses them any more.
    void TearDown() override
    {
        for (LtImage image : m_images)
            if (image)
                LiImageDestroy(image);
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            LiEntityDestroy(*it);
        ShadingSessionTest::TearDown();
        FakeRenderQueueReset();
        FakeSessionViewsReset();
        FakeShaderIndexClear();
    }
    // A null entity fails the test and is handed on, but is not stored, so TearDown has no null to
    // destroy.
    LtEntity Keep(LtEntity e)
    {
        EXPECT_NE(e, nullptr);
        if (e)
            m_made.push_back(e);
        return e;
    }
    LtEntity Material()
    {
        LtMaterial material = LiMaterialCreate();
        LtEntity e = RlMaterialEntityCreate("m", material);
        // The test gives up its own material straight away; the entity stays usable without it.
        LiMaterialDestroy(material);
        return Keep(e);
    }
    LtEntity Studio() { return Keep(LiEntityCreateLightStudio("studio")); }
    static const RlThumbnailScene *SceneOf(LtNat32 type)
    {
        const RlThumbnailState *s = RlThumbnailsState();
        // Any type other than 3 and 6 gives the style scene, which the tests ask for as 17. The
        // pointer is null until the first use of that kind builds its scene.
        return type == 3 ? s->material : type == 6 ? s->studio : s->style;
    }

    std::vector<LtEntity> m_made;
    std::vector<LtImage> m_images;
};

TEST_F(Thumbnails, EachKindIsDrawnThroughItsOwnSceneBuiltOnce)
{
    const struct
    {
        LtNat32 type;
        const char *view;
    } cases[] = {{3, "$General material"}, {6, "$Studio icon view"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.view);
        LtEntity e = c.type == 3 ? Material() : Studio();
        EXPECT_EQ(SceneOf(c.type), nullptr) << "no scene before the first thumbnail";
        LtImage image = nullptr;
        ASSERT_EQ(RlThumbnailRender(e, 0, &image), 0u);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 48u);
        EXPECT_EQ(image->height, 48u);
        ASSERT_FALSE(FakeRenderQueue().rendered.empty());
        EXPECT_EQ(FakeRenderQueue().rendered.back(), c.view);
        const RlThumbnailScene *built = SceneOf(c.type);
        ASSERT_NE(built, nullptr);
        ASSERT_NE(built->scene, nullptr);
        ASSERT_NE(built->view, nullptr);
        EXPECT_NE(built->primitives, nullptr);
        // The second thumbnail of the kind takes the scene as it is and
        // leaves nothing behind in it: every one of many.
        const LtNat32 live = RlEntityLiveCount();
        const std::vector<LtEntity> children = Children(built->scene);
        for (int i = 0; i < 100; ++i) {
            // The old pointer is kept for comparison and must not be followed after the call. The
            // caller's image is replaced on success, so the last one alone is stored for TearDown.
            LtImage before = image;
            ASSERT_EQ(RlThumbnailRender(e, 0, &image), 0u) << i;
            EXPECT_NE(image, before) << "a new image in place of the old";
            ASSERT_EQ(SceneOf(c.type), built) << i;
            ASSERT_EQ(RlEntityLiveCount(), live) << "after thumbnail " << i;
        }
        EXPECT_EQ(Children(built->scene), children);
        m_images.push_back(image);
    }
}

TEST_F(Thumbnails, AFailedStudioRenderKeepsTheOldImageAndTheStudiosState)
{
    LtEntity studio = Studio();
    LtImage image = nullptr;
    ASSERT_EQ(RlThumbnailRender(studio, 0, &image), 0u);
    ASSERT_NE(image, nullptr);
    m_images.push_back(image);
    // The failing pass has to come first: it leaves the caller's image valid for the second pass.
    // The successful one replaces it, and the stored pointer is then changed to the new image so
    // that TearDown does not destroy the old one.
    for (LtStatus render : {0x20000022u, 0u}) {
        SCOPED_TRACE(render);
        LtData state{};
        state.type = LtTypeEnum;
        // Set anew in each pass, so that a state changed for the render and not put back would
        // read as something other than 2.
        state.value.n32 = 2;
        ASSERT_EQ(LiEntitySetVariable(studio, 0x60800A, &state), 0u);
        const LtNat32 live = RlEntityLiveCount();
        FakeRenderQueue().pushStatus = render;
        LtImage now = image;
        EXPECT_EQ(RlThumbnailRender(studio, 0, &now), render);
        EXPECT_EQ(now == image, render != 0) << "the caller keeps its image only when the render fails";
        if (now != image)
            m_images.back() = now;
        LtData after{};
        ASSERT_EQ(LiEntityGetVariable(studio, 0x60800A, &after), 0u);
        EXPECT_EQ(after.value.n32, 2u) << "the studio's state is given back";
        EXPECT_EQ(RlEntityLiveCount(), live) << "the reference is unbound also after a failure";
    }
}

TEST_F(Thumbnails, TheLengthScaleDividesTheAuthoredLengthsUnlessItIsOne)
{
    LtEntity session = Keep(LiEntityCreateSession("scaled", nullptr));
    ASSERT_EQ(LiSessionSet(session), 0u);
    const struct
    {
        // 1.00000001 is taken as exactly 1. Were it used as a divisor, a bound of 1 would move by
        // about 1e-8, far more than the 1e-12 allowed below.
        double scale, divisor;
    } cases[] = {{1.0, 1.0}, {1.00000001, 1.0}, {2.0, 2.0}, {0.5, 0.5}};
    // The box's bounds as the authored numbers give them (scale 1).
    double unscaled[6] = {};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scale);
        LtData scale{};
        scale.type = LtTypeFloat;
        scale.value.d = c.scale;
        LtData arguments[2] = {};
        arguments[0].value.n32 = 0x20004;
        arguments[1].value.ptr = &scale;
        ASSERT_EQ(RlSessionAction(session, 0xC08003, arguments), 0u);
        ASSERT_EQ(RlSessionScale(), c.scale);
        // Scenes are built once: a fresh start builds them at this scale.
        ASSERT_EQ(RlThumbnailsTerminate(), 0u);
        ASSERT_EQ(RlThumbnailsInitialise(), 0u);
        ASSERT_EQ(RlThumbnailsStart(), 0u);
        LtReference *primitives = nullptr;
        ASSERT_EQ(RlThumbnailScenePrimitives(6, &primitives), 0u);
        // The first preview primitive is the box on the floor.
        ASSERT_NE(primitives, nullptr);
        double bounds[6] = {};
        ASSERT_EQ(LiPrimitiveGetBounds(static_cast<LtPrimitive>(primitives->object), bounds), 0u);
        if (c.scale == 1.0)
            std::copy(bounds, bounds + 6, unscaled);
        // With scale 2 a bound of 4 must come out as 2, with scale 0.5 as 8.
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(bounds[k], unscaled[k] / c.divisor, 1e-12) << k;
    }
}

TEST_F(Thumbnails, OtherTypesAreRefused)
{
    LtEntity directory = Keep(LiEntityCreateDirectory("d", nullptr));
    LtImage image = nullptr;
    EXPECT_EQ(RlThumbnailRender(directory, 0, &image), 0x20000012u);
    EXPECT_EQ(RlThumbnailRender(nullptr, 0, &image), 0x20000012u);
    EXPECT_EQ(image, nullptr);
    // Starts as a pointer that is not null and is never followed, so the check below proves that a
    // refused call sets the answer to null.
    LtReference *primitives = reinterpret_cast<LtReference *>(uintptr_t{1});
    EXPECT_EQ(RlThumbnailScenePrimitives(5, &primitives), 0x20000012u);
    EXPECT_EQ(primitives, nullptr);
    LtEntity scene = nullptr;
    EXPECT_EQ(RlThumbnailSceneCopy(12, &scene, nullptr), 0x20000012u);
    EXPECT_EQ(scene, nullptr);
    EXPECT_EQ(RlThumbnailsInitialise(), 0x20000012u) << "initialised already";
}

TEST_F(Thumbnails, SceneCopiesAreTheirOwn)
{
    for (LtNat32 type : {3u, 6u, 17u}) {
        SCOPED_TRACE(type);
        LtEntity scene = nullptr;
        // Asking for a copy is enough to build the kind's scene, without rendering a thumbnail
        // first; the checks on SceneOf rely on that.
        ASSERT_EQ(RlThumbnailSceneCopy(type, &scene, nullptr), 0u);
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(SceneOf(type), nullptr);
        EXPECT_NE(scene, SceneOf(type)->scene);
        EXPECT_EQ(Children(scene).size(), Children(SceneOf(type)->scene).size());
        LtReference *primitives = nullptr;
        EXPECT_EQ(RlThumbnailScenePrimitives(type, &primitives), 0u);
        // The primitives are the ones held by the built scene, not a copy, so the test does not
        // release them.
        EXPECT_EQ(primitives, SceneOf(type)->primitives);
        // The copied scene belongs to the caller and is destroyed here, as it was not handed to
        // Keep.
        RlEntityDestroy(scene, 0x40000001);
    }
}

} // namespace
