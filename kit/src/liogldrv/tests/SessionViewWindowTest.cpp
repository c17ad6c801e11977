// A session view bound to a window renders with the OpenGL renderer: the
// road scene (box, sphere and floor through the road camera) as a session
// view on a host window of the tests' X server, with an interactive render
// style that runs the renderer's pass, is the picture the renderer draws of
// the same scene into a kit image in automatic mode; on an image device the
// same method is refused.
#define GL_GLEXT_PROTOTYPES 1
#include "DriverFixture.h"
#include "FakeShaderConstructors.h"
#include "si_entry.h"
#include "OGLDrvFixture.h"
#include "OpenGLTestShaders.h"
#include "RoadScene.h"
#include "ligeops.h"
#include "ligeom.h"
#include "lidrvjpg.h"
#include "liitface.h"
#include "liopengl.h"
#include "liplugin.h"
#include "lipoly.h"
#include "lishslte.h"
#include "livm.h"
#include "liview.h"
#include "lixform.h"
#include "og_prim.h"
#include "og_shmap.h"
#include "og_state.h"
#include "sn_api.h"
#include "sn_light.h"
#include "sn_rmeth.h"
#include "sn_sess.h"
#include "sn_shidx.h"
#include "sn_svupd.h"
#include "sn_vars.h"
#include "sn_view.h"
#include "ss_entry.h"
#include "st_rstyl.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

LI_EXPORT LtStatus LiEntryShaderDatabase(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryObject(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryIOManager(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryCrypto(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryRLAIO(LtNat32 query, LtData *answer);

namespace
{

// An interactive render style of the test's: capability 1 (the OpenGL
// path), its evaluation runs the OpenGL renderer's pass.
enum : LtNat32
{
    kStyleInterfaceClass,
    kStyleCapabilities,
};
constexpr LtNat32 kOpenGLPass = 0x6F0001;

LtStatus StyleFlags(void *data)
{
    RlStSetInterfaceClass(data, kStyleInterfaceClass);
    RlStSetWord(data, kRlStArgument, kStyleCapabilities, LtTypeBitfield, 0x1);
    return 0;
}
LtStatus StyleEvaluate(LtShaderPrototype, RlShaderGlobals *, void *)
{
    RlStRunPass(kOpenGLPass);
    return 0;
}
LtStatus MakeInteractiveStyle()
{
    const RlStArgument arguments[] = {RlStInterfaceClassArgument(), RlStCapabilitiesArgument()};
    return RlStConstruct({
        .shaderClass = kRlStInterfaceClass,
        .name = "interactive road",
        .version = kRlVersion70,
        .arguments = arguments,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = StyleEvaluate,
        .prepare = RlStNothing,
        .setFlags = StyleFlags,
        .release = RlStNothing,
        .prerender = RlStNothing,
        .postrender = RlStNothing,
    });
}

LtStatus MakeShaders()
{
    return opengltest::MakeTestShaders() | MakeInteractiveStyle();
}

LtStatus ShadersEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 242},
        .initialise = MakeShaders,
        .name = "session view road shaders",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// The session manager's trace, as it is written.
std::vector<std::string> g_traced;

// The frame's primitive list, the kit's current one unless given, lit as
// the road is.
LtStatus DrawList(LtReference *list)
{
    RoadLight();
    return RlOpenGLPrimitiveListDraw(list);
}

class SessionViewWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { TestWindows::StartServer(); }
    static void TearDownTestSuite() { TestWindows::StopServer(); }

    void SetUp() override
    {
        if (const std::string why = m_windows.Connect(); !why.empty())
            GTEST_SKIP() << why;
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry : {LiEntryMemory, LiEntryPlugIn, LiEntryShaderDatabase, LiEntryCrypto,
                                  LiEntryRLAIO, LiEntryObject, LiEntryIOManager, LiEntryVirtualMachine})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        // The shading module follows the geometry module, on whose
        // primitives it declares the material and texture-space properties.
        for (LtEntryFunc entry :
             {LiEntryGeometry, LiEntryTransforms, LiEntryPolygons, LiEntryView, LiEntryShader,
              LiEntrySuperLiteShaders, ShadersEntry, LiEntryGeometryOperators, LiEntryDriver,
              LiEntryDriverJPG, LiEntryOGLDrv, LiEntryOpenGL, LiEntrySessionManager, LiEntryInterfaces})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        RecordDiagnostics();
        const LtStatus started = LiSystemStart();
        ASSERT_EQ(started & 2, 0u) << std::hex << started;
        m_started = true;
        // The application opens the session manager over the shader index
        // the kit ships.
        ASSERT_EQ(RlShaderIndexSetFileName(ZURTKIT_SHADER_INDEX), 0u);
        ASSERT_EQ(LiSessionManagerInitialise(0), 0u);
        g_traced.clear();
        RlSessionTraceSetSink([](const char *text) { g_traced.emplace_back(text); });
        ASSERT_NO_FATAL_FAILURE(StartRoadRenderer(m_road, DrawList, m_renderer));
    }
    void TearDown() override
    {
        RlSessionTraceSetSink(nullptr);
        if (m_view)
            LiEntityDestroy(m_view);
        if (m_started)
            LiPrimitiveListSet(nullptr);
        StopRoadRenderer(m_road, m_renderer);
        if (m_image)
            LiImageDestroy(m_image);
        if (m_window)
            LiDriverDestroy(m_window);
        EndKit();
        m_windows.Disconnect();
    }

    // A session view of the road on the driver and device, its main method
    // the interactive style.
    RlSessionViewRecord *RoadView(_LtDriver *driver, void *device)
    {
        m_session = LiEntityCreateSession("road", nullptr);
        EXPECT_NE(m_session, nullptr);
        EXPECT_EQ(LiSessionSet(m_session), 0u);
        LtView camera = RoadViewCreate();
        m_view = LiEntityCreateSessionView("road view", m_session, driver, device, camera);
        LiViewDestroy(camera);
        RlSessionViewRecord *r = RlSessionViewRecordOf(m_view);
        EXPECT_NE(r, nullptr);
        if (!r)
            return nullptr;
        const RoadCamera road;
        r->width = LtInt32(road.width);
        r->height = LtInt32(road.height);
        r->primitives = LiPrimitiveListCreate(LtNat32(m_road.size()), m_road.data());
        r->primitivesId = 0x80000001u;
        RlRenderMethodClear(&r->standard);
        r->standard.id = 0x880001;
        r->standard.shader = LiShaderCreate(kRlStInterfaceClass, "interactive road");
        EXPECT_NE(r->standard.shader, nullptr);
        return r;
    }

    static std::string Traces()
    {
        std::string all;
        for (const std::string &t : g_traced)
            all += t;
        return all;
    }

    TestWindows m_windows;
    std::vector<LtPrimitive> m_road;
    LtEntity m_session = nullptr, m_view = nullptr;
    LtImage m_image = nullptr;
    LtDriver m_window = nullptr;
    bool m_started = false, m_renderer = false;
};

TEST_F(SessionViewWindowTest, OnAWindowTheOpenGLPathDrawsTheSceneOfTheAutomaticModeImage)
{
    const RoadCamera camera;
    const int w = int(camera.width), h = int(camera.height);
    HostWindow *window = m_windows.Open(w, h);
    ASSERT_NE(window, nullptr);
    // The window driver: the session view's update gives it the view's
    // device as its window, where the renderer's automatic mode finds it.
    m_window = MakeTestDriver<1>("lidrvwin", CoreCallbacks(),
                                 {{0x1A0001, RlDataText("lidrvwin")}, {0x1A0012, RlDataPointer(nullptr)}});
    ASSERT_NE(m_window, nullptr);
    RlSessionViewRecord *r = RoadView(m_window, &window->host);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u) << Traces();
    const std::vector<unsigned char> shown = TestWindows::Shown(window, w, h);
    ASSERT_EQ(shown.size(), size_t(w) * size_t(h) * 3) << "the window cannot be read";
    EXPECT_EQ(window->swaps, 1) << "one frame, shown by one swap";
    // The picture shows the scene, not a cleared frame.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < shown.size(); i += 3)
        colours.insert(uint32_t(shown[i]) << 16 | uint32_t(shown[i + 1]) << 8 | shown[i + 2]);
    EXPECT_GT(colours.size(), 16u);

    // Mode 0 into a kit image of the same size: the road camera and the
    // road's primitives as the kit's current list.
    LtView road = RoadViewCreate();
    ASSERT_NE(road, nullptr);
    ASSERT_EQ(LiViewSet(road), 0u);
    LtReference *list = LiPrimitiveListCreate(LtNat32(m_road.size()), m_road.data());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(LiPrimitiveListSet(list), 0u);
    ASSERT_NO_FATAL_FAILURE(UseImageDriver(m_image, camera.width, camera.height));
    const LtData automatic = RlDataNat32(0, LtTypeEnum);
    ASSERT_EQ(LiControlSet(RL_OGLDRV_CONTROL_MODE, &automatic), 0u);
    const LtStatus rendered = LiOpenGLRender();
    LiPrimitiveListSet(nullptr);
    LiPrimitiveReferenceDestroy(list, 0);
    LiViewSet(nullptr);
    LiViewDestroy(road);
    ASSERT_EQ(rendered, 0u);
    std::vector<unsigned char> kit(shown.size());
    for (size_t y = 0; y < camera.height; ++y)
        std::memcpy(&kit[3 * y * camera.width], m_image->data + y * m_image->stride, 3 * camera.width);

    if (const char *keep = std::getenv("TK_KEEP_SESSION_WINDOW")) {
        std::ofstream out(keep, std::ios::binary);
        out << "P6\n" << w << " " << 2 * h << "\n255\n";
        out.write(reinterpret_cast<const char *>(shown.data()), std::streamsize(shown.size()));
        out.write(reinterpret_cast<const char *>(kit.data()), std::streamsize(kit.size()));
    }
    // Pixels whose channels differ by more than a small fuzz: at most 1 %.
    size_t differ = 0;
    for (size_t i = 0; i < shown.size(); i += 3) {
        bool apart = false;
        for (size_t c = 0; c < 3; ++c)
            apart |= std::abs(int(shown[i + c]) - int(kit[i + c])) > 8;
        differ += apart;
    }
    EXPECT_LE(differ, size_t(w) * size_t(h) / 100) << "pixels differ between the window and the mode-0 image";
    for (const RecordedDiagnostic &d : Recorded()) {
        EXPECT_NE(d.module, 111u) << d.message;
        EXPECT_NE(d.module, 116u) << d.message;
    }
}

// A spot light whose description asks for shadows, in a studio that takes
// OpenGL shadow maps: the view's update builds its light list for the
// OpenGL path and has the renderer make the light's map from the view's
// primitives before the frame; the next update, at a new update number,
// keeps the map valid.
TEST_F(SessionViewWindowTest, AShadowedSpotLightHasItsOpenGLMapMadeForTheUpdatingView)
{
    const RoadCamera camera;
    HostWindow *window = m_windows.Open(int(camera.width), int(camera.height));
    ASSERT_NE(window, nullptr);
    m_window = MakeTestDriver<1>("lidrvwin", CoreCallbacks(),
                                 {{0x1A0001, RlDataText("lidrvwin")}, {0x1A0012, RlDataPointer(nullptr)}});
    ASSERT_NE(m_window, nullptr);
    RlSessionViewRecord *r = RoadView(m_window, &window->host);
    ASSERT_NE(r, nullptr);
    LtEntity scene = LiEntityCreateScene("road");
    LtEntity studio = LiEntityCreateLightStudio("studio");
    ASSERT_NE(studio, nullptr);
    const LtData glMaps = RlDataNat32(kRlStudioOpenGLMaps, LtTypeBitfield);
    ASSERT_EQ(LiEntitySetVariable(studio, 0x60C001, &glMaps) & 2, 0u);
    LtShader spot = LiShaderCreate(0x50008, "spot");
    ASSERT_NE(spot, nullptr);
    LtData from{}, to{};
    from.type = to.type = LtTypePoint;
    const double above[3] = {0.5, 5, 3}, ground[3] = {0, 0, 0};
    std::memcpy(from.value.v, above, sizeof above);
    std::memcpy(to.value.v, ground, sizeof ground);
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiShaderSetArg(spot, "location", &from) | LiShaderSetArg(spot, "to", &to) |
                  LiShaderSetArg(spot, "shadows", &on),
              0u);
    LtEntity light = LiEntityCreateShader("spot", spot);
    ASSERT_NE(light, nullptr);
    const LtData world = RlDataNat32(0xC, LtTypeBitfield);
    ASSERT_EQ(LiEntitySetVariable(light, 0x70C001, &world) & 2, 0u);
    ASSERT_EQ(LiEntitySetEntity(studio, light, nullptr, 0x30000) & 2, 0u);
    ASSERT_EQ(LiEntitySetEntity(scene, studio, nullptr, 0x30000) & 2, 0u);
    LtData shown = RlDataPointer(scene);
    shown.type = LtTypeGenericPtr;
    ASSERT_EQ(LiEntitySetVariable(m_session, 0xC08808, &shown) & 2, 0u);

    ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u) << Traces();
    void *data = nullptr;
    ASSERT_EQ(RlEntityGetData(light, &data), 0u);
    const auto *record = static_cast<RlLightRecord *>(data);
    ASSERT_NE(record->renderShader, nullptr);
    LtData shadows{};
    ASSERT_EQ(LiShaderGetArg(record->renderShader, "shadows", &shadows), 0u);
    EXPECT_EQ(shadows.value.n32, 1u) << "the render light's \"shadows\"";
    EXPECT_EQ(LiOpenGLShadowMapIsValid(record->renderShader), 1) << "the map was made for the view";
    const LtNat32 stamp = record->shadowStamp;
    EXPECT_NE(stamp, 0u);
    for (LtNat32 code : {0x6F001Au, 0x6F001Bu}) {
        LtData value{};
        ASSERT_EQ(LiControlGet(code, &value), 0u);
        EXPECT_EQ(value.value.n32, 1u) << std::hex << code;
    }
    ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u) << Traces();
    EXPECT_NE(record->shadowStamp, stamp) << "each update has its own number";
    EXPECT_EQ(LiOpenGLShadowMapIsValid(record->renderShader), 1);
    // Outside an update the session's render context names no view.
    const RlRenderContext *context = RlSessionRenderContext(m_session);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->updatingView, nullptr);
    EXPECT_NE(context->shadowMap, nullptr) << "the OpenGL modules installed their hooks";
    // The change hook, told that the light's shader changed, has the
    // renderer forget the light's data and its map; the next view update
    // makes the map again.
    ASSERT_NE(context->change, nullptr);
    EXPECT_EQ(context->change(record->renderShader, 7), 0u);
    EXPECT_EQ(LiOpenGLShadowMapIsValid(record->renderShader), 0) << "the renderer was told";
    ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u) << Traces();
    EXPECT_EQ(LiOpenGLShadowMapIsValid(record->renderShader), 1);
    LiEntityDestroy(scene);
}

TEST_F(SessionViewWindowTest, OnAnImageDeviceTheOpenGLPathIsRefused)
{
    LtImage device = m_image = LiImageCreate();
    ASSERT_NE(device, nullptr);
    RlSessionViewRecord *r = RoadView(LiDriverFindFromName("lidrvimg"), device);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(RlSessionViewExecute(r, 0x1), 0x20000012u);
    EXPECT_NE(Traces().find("Session view update failed: \"OpenGL must have display driver\""),
              std::string::npos)
        << Traces();
}

} // namespace
