// The renderer over the driver: the road scene (box, sphere and floor
// through the road camera) drawn by LiOpenGLRender into a kit image through
// the image driver in automatic mode is byte for byte the picture the same
// frame draws into the application's own context in mode 2.
#define GL_GLEXT_PROTOTYPES 1
#include "FakeShaderConstructors.h"
#include "si_entry.h"
#include "GlTestContext.h"
#include "OpenGLTestShaders.h"
#include "KitTestFixture.h"
#include "OGLDrvFixture.h"
#include "RoadScene.h"
#include "dr_drivr.h"
#include "dr_image.h"
#include "ligeops.h"
#include "ligeom.h"
#include "liogldrv.h"
#include "od_state.h"
#include "liopengl.h"
#include "liplugin.h"
#include "lipoly.h"
#include "lishader.h"
#include "lishslte.h"
#include "livm.h"
#include "liview.h"
#include "lixform.h"
#include "og_prim.h"
#include "og_state.h"
#include "ss_entry.h"

#include <EGL/egl.h>
#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <set>
#include <vector>

LI_EXPORT LtStatus LiEntryShaderDatabase(LtNat32 query, LtData *answer);

namespace
{

LtStatus ShadersEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 242},
        .initialise = opengltest::MakeTestShaders,
        .name = "road test shaders",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

std::vector<LtPrimitive> g_road;

// The frame's primitive list: the road's primitives, lit as the road is.
LtStatus DrawRoad(LtReference *)
{
    RoadLight();
    LtStatus status = 0;
    for (LtPrimitive p : g_road)
        status |= LiOpenGLPrimitiveRender(p);
    return status;
}

class RoadRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        const RoadCamera camera;
        if (!m_gl.Create(int(camera.width), int(camera.height), &reason))
            GTEST_SKIP() << "no OpenGL here: " << reason;
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry : {LiEntryMemory, LiEntryPlugIn, LiEntryShaderDatabase, LiEntryVirtualMachine})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        // The shading module follows the geometry module, on whose
        // primitives it declares the material and texture-space properties.
        for (LtEntryFunc entry : {LiEntryGeometry, LiEntryTransforms, LiEntryPolygons, LiEntryView,
                                  LiEntryShader, LiEntrySuperLiteShaders, ShadersEntry,
                                  LiEntryGeometryOperators, LiEntryDriver, LiEntryOGLDrv, LiEntryOpenGL})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        Recorded().clear();
        m_view = RoadViewCreate();
        ASSERT_NE(m_view, nullptr);
        ASSERT_EQ(LiViewSet(m_view), 0u);
        ASSERT_NO_FATAL_FAILURE(StartRoadRenderer(g_road, DrawRoad, m_started));
    }
    void TearDown() override
    {
        StopRoadRenderer(g_road, m_started);
        if (m_view)
            LiViewDestroy(m_view);
        if (m_image)
            LiImageDestroy(m_image);
        EndKit();
        m_gl.Destroy();
    }
    static LtStatus Mode(LtNat32 mode)
    {
        const LtData value = RlDataNat32(mode, LtTypeEnum);
        return LiControlSet(RL_OGLDRV_CONTROL_MODE, &value);
    }

    GlTestContext m_gl;
    LtView m_view = nullptr;
    LtImage m_image = nullptr;
    bool m_started = false;
};

TEST_F(RoadRenderTest, AutomaticModeIntoAKitImageMatchesTheApplicationContext)
{
    const RoadCamera camera;
    const size_t w = camera.width, h = camera.height;
    // Mode 2: the frame draws into the test's own context.
    ASSERT_EQ(Mode(2), 0u);
    ASSERT_EQ(LiOpenGLRender(), 0u);
    eglBindAPI(EGL_OPENGL_API);
    EXPECT_EQ(eglGetCurrentContext(), m_gl.Handle());
    const std::vector<uint8_t> rgba = m_gl.ReadPixels();
    std::vector<uint8_t> application(w * h * 3);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x)
            std::memcpy(&application[3 * (y * w + x)], &rgba[4 * ((h - 1 - y) * w + x)], 3);

    // Mode 0: the image driver's image gets a context of its own.
    ASSERT_NO_FATAL_FAILURE(UseImageDriver(m_image, camera.width, camera.height));
    ASSERT_EQ(Mode(0), 0u);
    ASSERT_EQ(LiOpenGLRender(), 0u);
    EXPECT_EQ(eglGetCurrentContext(), m_gl.Handle()) << "the application's context is current again";
    EXPECT_EQ(RlOGLDrvStateGet()->table->contexts, nullptr) << "the image's context went at image end";

    std::vector<uint8_t> kit(w * h * 3);
    for (size_t y = 0; y < h; ++y)
        std::memcpy(&kit[3 * y * w], m_image->data + y * m_image->stride, 3 * w);
    // The picture shows the scene, not a cleared frame.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < kit.size(); i += 3)
        colours.insert(uint32_t(kit[i]) << 16 | uint32_t(kit[i + 1]) << 8 | kit[i + 2]);
    EXPECT_GT(colours.size(), 16u);
    if (const char *keep = std::getenv("TK_KEEP_ROAD_RENDER")) {
        std::ofstream out(keep, std::ios::binary);
        out << "P6\n" << w << " " << 2 * h << "\n255\n";
        out.write(reinterpret_cast<const char *>(kit.data()), std::streamsize(kit.size()));
        out.write(reinterpret_cast<const char *>(application.data()), std::streamsize(application.size()));
    }
    size_t differ = 0;
    for (size_t i = 0; i < kit.size(); ++i)
        differ += kit[i] != application[i];
    EXPECT_EQ(differ, 0u) << "bytes differ between the kit image and the application's frame";
}

} // namespace

namespace
{

// The renderer finds the Cg run time through the driver, which loads it
// from the kit's plug-in folder only: without the library there, Cg is not
// available and nothing is reported; with a library of its entry points
// there, the renderer's capability record takes it.
LtInt32 g_identifier = 0;
LtInt32 Identifier()
{
    return g_identifier;
}

TEST_F(RoadRenderTest, TheRendererSeesCgOnlyFromThePlugInFolder)
{
    // The application names its context: a new identifier each case, so
    // the renderer fills a new capability record.
    LtData entry{};
    LiEntryOGLDrv(12, &entry);
    LtFunc hook = reinterpret_cast<LtFunc>(Identifier);
    ASSERT_EQ(reinterpret_cast<LtCallBackFunc>(entry.value.func)(1, RL_OGLDRV_CB_CONTEXT_ID, &hook), 0u);
    ASSERT_EQ(Mode(2), 0u);
    namespace fs = std::filesystem;
    char made[] = "/tmp/drv106cgroad.XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    const std::string folder = made;
    struct Case
    {
        const char *why;
        bool library;
        LtNat32 answer;
    };
    const Case cases[] = {{"an empty plug-in folder", false, 0}, {"the library in the folder", true, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        if (c.library)
            fs::copy_file(std::string(ZURTKIT_FAKE_CG_DIR) + "/complete.so", folder + "/libcg.so");
        const LtData text = RlDataText(folder.c_str());
        ASSERT_EQ(LiControlSet(0x940002, &text), 0u);
        // The driver looks in the folder again once it has forgotten its
        // libraries.
        RlOGLDrvCgFree(RlOGLDrvStateGet());
        ++g_identifier;
        LtData answer{};
        EXPECT_EQ(LiOpenGLQuery(4, nullptr, &answer), 0u);
        EXPECT_EQ(answer.value.n32, c.answer);
    }
    for (const RecordedDiagnostic &d : Recorded())
        EXPECT_NE(d.module, 116u) << "the driver reports nothing either way: " << d.message;
    fs::remove_all(folder);
}

} // namespace
