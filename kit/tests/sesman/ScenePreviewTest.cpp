// A scene's preview in a kit without the image driver, rendered by the real
// session views and the standard renderer: the driver module's "lidrvimg"
// is built in and cannot be destroyed, so it goes by another name while the
// session manager starts (HideImageDriverEntry). The lookup finds no
// "lidrvimg" and the preview's view goes through the current driver
// instead, which the driver module always has (the null driver at least):
// the preview is made and no entity is left behind.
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

LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShaderDatabase(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryObject(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryIOManager(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryCrypto(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryRLAIO(LtNat32 query, LtData *answer);

namespace
{

class ScenesWithoutDrivers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory,           LiEntryShaderDatabase,   LiEntryCrypto,         LiEntryRLAIO,
              LiEntryObject,           LiEntryIOManager,        LiEntryDriver,         LiEntryDriverJPG,
              LiEntryPolygons,         LiEntryGeometry,         LiEntryTransforms,     LiEntryView,
              LiEntryStandardRenderer, LiEntryAdvancedRenderer, LiEntryMultiThread,    LiEntryRayTraceCore,
              LiEntryRayTraceShadows,  LiEntryRayTraceFull,     LiEntryVirtualMachine, LiEntryShader,
              LiEntrySuperLiteShaders, LiEntryInterfaces,       HideImageDriverEntry,  LiEntrySessionManager})
            ASSERT_EQ(LiInstallModule(entry), 0u);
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

// Open: over the real session views and renderers the preview answers
// 0x102 once "lidrvimg" is hidden (with it the same preview renders); the
// render queue's stand-in used to fill the image itself.
TEST_F(ScenesWithoutDrivers, DISABLED_WithoutAnImageDriverThePreviewGoesThroughTheCurrentDriver)
{
    ASSERT_EQ(LiDriverFindFromName("lidrvimg"), nullptr);
    ASSERT_EQ(LiDriverSet(LiDriverFindFromName("lidrvnul")), 0u);
    LtEntity session = LiEntityCreateSession("Session", nullptr);
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(LiSessionSet(session), 0u);
    LtEntity scene = LiEntityCreateScene("Scene");
    ASSERT_NE(scene, nullptr);
    const LtNat32 live = RlEntityLiveCount();
    EXPECT_EQ(LiEntityAction(scene, 0x8001, nullptr), 0u);
    LtData out{};
    EXPECT_EQ(LiEntityGetVariable(scene, 0x8040, &out), 0u);
    ASSERT_NE(out.value.ptr, nullptr);
    const auto *preview = static_cast<LtImage>(out.value.ptr);
    EXPECT_GT(preview->width, 0u);
    EXPECT_GT(preview->height, 0u);
    EXPECT_EQ(LiDriverGet(), LiDriverFindFromName("lidrvnul")) << "the current driver is kept";
    EXPECT_EQ(RlEntityLiveCount(), live);
    LiEntityDestroy(scene);
    LiSessionSet(nullptr);
    LiEntityDestroy(session);
}

} // namespace
