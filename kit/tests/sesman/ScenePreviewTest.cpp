// A scene's preview rendered by the real session views and the standard
// renderer, in a kit with and without the image driver. The driver module's
// "lidrvimg" is built in and cannot be destroyed, so for the kit without it
// it goes by another name while the session manager starts
// (HideImageDriverEntry). The preview's view then goes through the current
// driver, here the null driver, which refuses every drawing call with 0x102:
// the scene answers that refusal, keeps no preview and leaves no entity
// behind. With "lidrvimg" the same scene gets its 48 by 48 preview, and
// render styles get thumbnails drawn in their style.
#include "../../src/lisesman/tests/SessionDrivers.h"
#include "TestShaders.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "ligeom.h"
#include "liitface.h"
#include "limultit.h"
#include "lipoly.h"
#include "lirenadv.h"
#include "rc_api.h"
#include "lisesman.h"
#include "lishslte.h"
#include "liview.h"
#include "livm.h"
#include "si_entry.h"
#include "sn_api.h"
#include "sn_entty.h"
#include "sn_shidx.h"
#include "ss_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>

LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShaderDatabase(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryObject(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryIOManager(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryCrypto(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryRLAIO(LtNat32 query, LtData *answer);

namespace
{

class ScenePreview : public ::testing::TestWithParam<bool>
{
protected:
    bool Hidden() const { return GetParam(); }
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory,           LiEntryShaderDatabase,   LiEntryCrypto,         LiEntryRLAIO,
              LiEntryObject,           LiEntryIOManager,        LiEntryDriver,         LiEntryDriverJPG,
              LiEntryPolygons,         LiEntryGeometry,         LiEntryTransforms,     LiEntryView,
              LiEntryStandardRenderer, LiEntryAdvancedRenderer, LiEntryMultiThread,    LiEntryRayTraceCore,
              LiEntryRayTraceShadows,  LiEntryRayTraceFull,     LiEntryVirtualMachine, LiEntryShader,
              LiEntrySuperLiteShaders, LiEntryInterfaces}) {
            ASSERT_EQ(LiInstallModule(entry), 0u);
        }
        if (Hidden()) {
            ASSERT_EQ(LiInstallModule(HideImageDriverEntry), 0u);
        }
        ASSERT_EQ(LiInstallModule(LiEntrySessionManager), 0u);
        ASSERT_EQ(LiSystemStart() & 2, 0u);
        // The preview renders in the style the shipped index names.
        ASSERT_EQ(RlShaderIndexSetFileName(ZURTKIT_SHADER_INDEX), 0u);
        ASSERT_EQ(LiSessionManagerInitialise(0), 0u);
    }
    void TearDown() override
    {
        if (g_rlRegistry)
            LiSystemTerminate();
    }
};

TEST_P(ScenePreview, IsDrawnByTheImageDriverAndRefusedByTheNullDriver)
{
    ASSERT_EQ(LiDriverFindFromName("lidrvimg") == nullptr, Hidden());
    _LtDriver *nullDriver = LiDriverFindFromName("lidrvnul");
    ASSERT_EQ(LiDriverSet(nullDriver), 0u);
    LtEntity session = LiEntityCreateSession("Session", nullptr);
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(LiSessionSet(session), 0u);
    LtEntity scene = LiEntityCreateScene("Scene");
    ASSERT_NE(scene, nullptr);
    const LtNat32 live = RlEntityLiveCount();
    // Twice: a refused render leaves nothing that changes the next one, and
    // a second preview replaces the first.
    const void *first = nullptr;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const LtStatus status = LiEntityAction(scene, 0x8001, nullptr);
        LtData out{};
        EXPECT_EQ(LiEntityGetVariable(scene, 0x8040, &out), 0u);
        if (Hidden()) {
            EXPECT_EQ(status, 0x102u) << "the null driver's answer to a drawing call";
            EXPECT_EQ(out.value.ptr, nullptr) << "a refused render stores no preview";
        } else {
            EXPECT_EQ(status, 0u);
            ASSERT_NE(out.value.ptr, nullptr);
            const auto *preview = static_cast<LtImage>(out.value.ptr);
            EXPECT_EQ(preview->width, 48u);
            EXPECT_EQ(preview->height, 48u);
            EXPECT_NE(preview->data, nullptr);
            if (round == 1) {
                EXPECT_NE(out.value.ptr, first) << "the second preview is a new image";
            }
            first = out.value.ptr;
        }
        EXPECT_EQ(LiDriverGet(), nullDriver) << "the current driver is kept";
        EXPECT_EQ(RlEntityLiveCount(), live) << "the preview's session view and link are gone";
    }
    LiEntityDestroy(scene);
    LiSessionSet(nullptr);
    LiEntityDestroy(session);
}

// The largest difference between two colour channels of a 48 by 48
// picture: 0 for a picture of one colour.
int ColourSpread(LtImage image)
{
    const size_t pixel = image->depth / 8, row = image->stride ? image->stride : 48 * pixel;
    int low = 255, high = 0;
    for (size_t y = 0; y < 48; ++y)
        for (size_t x = 0; x < 48; ++x)
            for (size_t c = 0; c < 3; ++c) {
                const int v = image->data[y * row + x * pixel + c];
                low = std::min(low, v);
                high = std::max(high, v);
            }
    return high - low;
}

// Render styles' thumbnails are drawn in their style by the real session
// views: each a 48 by 48 picture of the thumbnail scene, a new image every
// time; without the image driver the null driver refuses them and no
// thumbnail is kept. Either way the styles stay the application's, whether
// free-standing or held by a directory, however many thumbnails of them
// and of other styles are asked for in turn.
TEST_P(ScenePreview, RenderStylesGetThumbnailsInTheirStyleAndStayTheApplications)
{
    ASSERT_EQ(LiDriverSet(LiDriverFindFromName("lidrvnul")), 0u);
    LtEntity session = LiEntityCreateSession("Session", nullptr);
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(LiSessionSet(session), 0u);
    LtEntity folder = LiEntityCreateDirectory("Styles", nullptr);
    ASSERT_NE(folder, nullptr);
    LtShader shaded = LiShaderCreate(0x8C0001, "simple shaded");
    ASSERT_NE(shaded, nullptr);
    LtEntity loose = LiEntityCreateRenderStyle("Loose", shaded),
             other = LiEntityCreateRenderStyle("Other", shaded),
             filed = LiEntityCreateRenderStyle("Filed", shaded);
    LiShaderDestroy(shaded);
    for (LtEntity style : {loose, other, filed})
        ASSERT_NE(style, nullptr);
    ASSERT_EQ(LiEntitySetEntity(folder, filed, nullptr, 0x20000), 0u);
    // The first thumbnail makes the thumbnail scene the later ones reuse;
    // the preview view refers to the last style of a directory it drew
    // until the next thumbnail.
    std::map<bool, LtNat32> live;
    std::map<LtEntity, const void *> previous;
    const LtEntity order[] = {loose, loose, other, loose, filed, filed, other, filed};
    for (size_t i = 0; i < std::size(order); ++i) {
        LtEntity style = order[i];
        SCOPED_TRACE(testing::Message() << "thumbnail " << i << " of " << RlEntityGetName(style));
        ASSERT_FALSE(RlEntityIsDestroyed(style));
        const LtStatus status = LiEntityAction(style, 0x8001, nullptr);
        LtData out{};
        ASSERT_EQ(LiEntityGetVariable(style, 0x8040, &out), 0u);
        const auto preview = static_cast<LtImage>(out.value.ptr);
        if (Hidden()) {
            EXPECT_EQ(status, 0x102u) << "the null driver's answer to a drawing call";
            EXPECT_EQ(preview, nullptr);
        } else {
            ASSERT_EQ(status, 0u);
            ASSERT_NE(preview, nullptr);
            EXPECT_EQ(preview->width, 48u);
            EXPECT_EQ(preview->height, 48u);
            ASSERT_NE(preview->data, nullptr);
            ASSERT_GE(preview->depth, 24u);
            EXPECT_GT(ColourSpread(preview), 32) << "the thumbnail scene is drawn";
            EXPECT_NE(previous[style], out.value.ptr) << "a new image every time";
            previous[style] = out.value.ptr;
        }
        EXPECT_EQ(RlEntityGetParent(filed), folder) << "the directory keeps its style";
        EXPECT_EQ(RlEntityGetParent(loose), nullptr) << "a free-standing style stays free-standing";
        EXPECT_EQ(RlEntityGetParent(other), nullptr) << "a free-standing style stays free-standing";
        const bool inFolder = style == filed;
        if (live.count(inFolder)) {
            EXPECT_EQ(RlEntityLiveCount(), live[inFolder]) << "a thumbnail leaves no entity behind";
        }
        live[inFolder] = RlEntityLiveCount();
    }
    for (LtEntity style : {loose, other})
        EXPECT_EQ(LiEntityDestroy(style), 0u);
    EXPECT_EQ(LiEntityDestroy(folder), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(filed)) << "the style goes with its directory";
    LiSessionSet(nullptr);
    LiEntityDestroy(session);
}

INSTANTIATE_TEST_SUITE_P(ImageDriver, ScenePreview, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "Hidden" : "Present";
                         });

} // namespace
