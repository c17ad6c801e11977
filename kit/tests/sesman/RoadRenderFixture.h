// The road (box, sphere and floor in one orange material that emits its
// colour) against a sky background, over the real kit: the memory, shader
// database, driver, view, geometry, standard and advanced renderers,
// shading and standard shader set with the session manager, started as a
// host starts them. A render runs a kit action into a fresh image of the
// image driver; the passes the renderers run are read from their progress
// reports: the advanced renderer's pass from its context when the pass
// signals its beginning, and the beginning of the ray tracers' passes.
#pragma once

#include "FakeShaderConstructors.h"
#include "KitTestFixture.h"
#include "RoadScene.h"
#include "TestShaders.h"
#include "dr_drivr.h"
#include "dr_image.h"
#include "lidrvjpg.h"
#include "ligeom.h"
#include "lipoly.h"
#include "lirenadv.h"
#include "lisesman.h"
#include "liview.h"
#include "livm.h"
#include "lishader.h"
#include "lishslte.h"
#include "limultit.h"
#include "rc_api.h"
#include "si_entry.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_lower.h"
#include "ss_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <set>
#include <vector>

LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShaderDatabase(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryObject(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryIOManager(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryCrypto(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryRLAIO(LtNat32 query, LtData *answer);

namespace road_render
{

constexpr LtNat32 kWidth = 160, kHeight = 120;
// The surfaces' and the sky's colours as bytes.
inline constexpr unsigned char kOrangeBytes[3] = {204, 102, 51}, kSkyBytes[3] = {51, 153, 255};
// The passes' beginnings the ray tracers report: the ray-trace core's
// preview (module 136) and the full ray tracer's render (module 137).
constexpr LtNat32 kCoreBegin = 0x880203, kFullBegin = 0x890103;

// The advanced renderer's passes, in order.
inline std::vector<LtNat32> &Passes()
{
    static std::vector<LtNat32> passes;
    return passes;
}

// The ray tracers' pass beginnings: each worker that takes lines reports
// its own, so the set of those seen, guarded for the workers.
inline std::mutex &TracerPassesLock()
{
    static std::mutex lock;
    return lock;
}
inline std::set<LtNat32> &TracerPasses()
{
    static std::set<LtNat32> passes;
    return passes;
}

inline LtStatus RecordPass(LtNat32 code, const LtData *)
{
    const LtNat32 begin = RlRenderProgressCode(kRlAdvancedModule, 0, kRlRenderProgressBegin);
    if ((code & 0xFFFF00FFu) == begin && RlAdvancedContextGet())
        Passes().push_back(RlAdvancedContextGet()->passCode);
    if (code == kCoreBegin || code == kFullBegin) {
        std::lock_guard<std::mutex> guard(TracerPassesLock());
        TracerPasses().insert(code);
    }
    return 0;
}

// The sky behind the road: the unlit surfaces are black against it.
inline LtStatus Sky(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->Cb[0] = 0.2;
    g->Cb[1] = 0.6;
    g->Cb[2] = 1.0;
    return 0;
}

// The road's surfaces: orange, as their colour shader gives it, left as it
// is by their reflectance.
inline LtStatus Orange(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->Co[0] = 0.8;
    g->Co[1] = 0.4;
    g->Co[2] = 0.2;
    return 0;
}

inline LtStatus Emitting(LtShaderPrototype, RlShaderGlobals *, void *)
{
    return 0;
}

inline LtStatus ResetNothing(void *)
{
    return 0;
}

class RoadRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (testDefaults_)
            TestShadersAtStart() = [] { TestShaderDefineDefaults(); };
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryShaderDatabase, TestShaderModuleEntry, LiEntryCrypto, LiEntryRLAIO,
              LiEntryObject, LiEntryIOManager, LiEntryDriver, LiEntryDriverJPG, LiEntryPolygons,
              LiEntryGeometry, LiEntryTransforms, LiEntryView, LiEntryStandardRenderer,
              LiEntryAdvancedRenderer, LiEntryVirtualMachine, LiEntryShader, LiEntrySuperLiteShaders,
              LiEntrySessionManager})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        for (LtEntryFunc entry : extraModules_)
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart() & 2, 0u);
        driver_ = LiDriverFindFromName("lidrvimg");
        ASSERT_NE(driver_, nullptr);
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
        auto entries = [reset](LtFunc f) { return std::vector<FakeShaderEntry>{{2, f}, {3, f}, {4, reset}}; };
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                       .name = "orange",
                                       .entries = entries(reinterpret_cast<LtFunc>(Orange))}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlReflectanceClass,
                                       .name = "emitting",
                                       .entries = entries(reinterpret_cast<LtFunc>(Emitting))}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlBackgroundClass,
                                       .name = "sky",
                                       .entries = entries(reinterpret_cast<LtFunc>(Sky))}),
                  0u);
        material_ = LiMaterialCreate();
        ASSERT_NE(material_, nullptr);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material_, kRlColourClass, "orange"), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material_, kRlReflectanceClass, "emitting"), 0u);
        for (const RoadMesh &mesh : {RoadBox(), RoadSphere(), RoadFloor()}) {
            LtPrimitive p = RoadPrimitive(mesh);
            ASSERT_NE(p, nullptr) << mesh.name;
            road_.push_back(p);
            ASSERT_EQ(LiPrimitiveSetMaterial(p, material_), 0u);
        }
        list_ = LiPrimitiveListCreate(LtNat32(road_.size()), road_.data());
        ASSERT_EQ(LiPrimitiveListSet(list_), 0u);
        camera_ = RoadViewCreate();
        ASSERT_NE(camera_, nullptr);
        ASSERT_EQ(LiViewSet(camera_), 0u);
        ASSERT_EQ(LiViewSetResolution(camera_, kWidth, kHeight, 1.0), 0u);
        ASSERT_EQ(LiViewSetClipping(camera_, 0.1, 100), 0u);
        ASSERT_EQ(LiDriverSet(driver_), 0u);
        ASSERT_EQ(LiViewEvaluate(camera_), 0u);
        ASSERT_EQ(LiSystemUpdate() & 2, 0u);
        ASSERT_EQ(LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(RecordPass)), 0u);
        background_ = LiShaderCreate(kRlBackgroundClass, "sky");
        ASSERT_NE(background_, nullptr);
        ASSERT_EQ(LiBackgroundSet(background_), 0u);
    }
    void TearDown() override
    {
        if (g_rlRegistry) {
            LiCallBackSet(0x1000C, nullptr);
            LiBackgroundSet(nullptr);
            if (background_)
                LiShaderDestroy(background_);
            LiPrimitiveListSet(nullptr);
            if (list_)
                LiPrimitiveReferenceDestroy(list_, 0);
            for (LtPrimitive p : road_)
                LiPrimitiveDestroy(p);
            if (material_)
                LiMaterialDestroy(material_);
            LiViewSet(nullptr);
            if (camera_)
                LiViewDestroy(camera_);
            for (LtImage image : images_)
                LiImageDestroy(image);
            LiSystemTerminate();
        }
        // A test may start the kit again.
        road_.clear();
        images_.clear();
        list_ = nullptr;
        camera_ = nullptr;
        background_ = nullptr;
        material_ = nullptr;
        driver_ = nullptr;
    }
    // Installs and starts the kit's ray tracers (with the multi-thread
    // module they farm lines over) beside the advanced renderer.
    static void StartRayTracers()
    {
        for (LtEntryFunc entry :
             {LiEntryMultiThread, LiEntryRayTraceCore, LiEntryRayTraceShadows, LiEntryRayTraceFull})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart() & 2, 0u);
    }
    // A fresh image of the view's size filled with 0x33, the driver's
    // image while the display is open; run() renders into it.
    template <class Run>
    LtImage RenderWith(Run run)
    {
        LtImage image = LiImageCreate();
        EXPECT_NE(image, nullptr);
        if (!image)
            return nullptr;
        images_.push_back(image);
        image->width = kWidth;
        image->height = kHeight;
        EXPECT_EQ(LiImageAllocateData(image), 0u);
        std::memset(image->data, 0x33, size_t{image->stride} * kHeight);
        EXPECT_EQ(LiDriverDisplayBegin(driver_), 0u);
        const LtData value = RlDataPointer(image);
        EXPECT_EQ(LiDriverSetControl(driver_, kLiControlDriverImage, &value), 0u);
        Passes().clear();
        {
            std::lock_guard<std::mutex> guard(TracerPassesLock());
            TracerPasses().clear();
        }
        run();
        LiDriverDisplayEnd(driver_);
        return image;
    }
    // Runs a kit action into a fresh image; the image.
    LtImage Render(LtNat32 action, LtStatus expected = 0)
    {
        return RenderWith([&] { EXPECT_EQ(LiExecute(action), expected) << std::hex << action; });
    }
    static size_t Drawn(LtImage image)
    {
        size_t drawn = 0;
        for (LtNat32 y = 0; y < kHeight; ++y)
            for (LtNat32 x = 0; x < kWidth; ++x) {
                const unsigned char *p = image->data + size_t{y} * image->stride + 3 * size_t{x};
                drawn += p[0] != 0x33 || p[1] != 0x33 || p[2] != 0x33;
            }
        return drawn;
    }
    static size_t Pixels(LtImage image, const unsigned char *colour)
    {
        size_t n = 0;
        for (LtNat32 y = 0; y < kHeight; ++y)
            for (LtNat32 x = 0; x < kWidth; ++x)
                n += std::memcmp(image->data + size_t{y} * image->stride + 3 * size_t{x}, colour, 3) == 0;
        return n;
    }

    // Whether the start defines the tests' default prototypes.
    bool testDefaults_ = true;
    // Modules a test adds, installed with the others before the start.
    std::vector<LtEntryFunc> extraModules_;
    _LtDriver *driver_ = nullptr;
    std::vector<LtPrimitive> road_;
    LtReference *list_ = nullptr;
    LtView camera_ = nullptr;
    LtShader background_ = nullptr;
    LtMaterial material_ = nullptr;
    std::vector<LtImage> images_;
};

} // namespace road_render
