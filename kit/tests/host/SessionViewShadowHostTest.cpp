// A session view's render of a light whose description asks for shadows,
// over the shipped library: the road's box on its floor under a point
// light off to its side, rendered through the session view's render
// action into a "lidrvimg" image by the scan line (shadow maps) and by the
// ray-trace core (traced shadows). The light the render uses has its
// "shadows" on, and the floor where the box hides the light is dark
// beside the lit floor round it; a light whose description has no shadows
// lights that floor as the rest. The same render goes into a JPEG file
// through a view whose driver is the JPEG driver, while a window is
// repainted from the shadow maps' progress. Each pixel is classed by
// casting the camera's ray against the floor and the box here.
#include "RadiosityBoxScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

LI_EXPORT LtShaderReference *LiLightListGet(void);

namespace
{

using namespace radiosity_box;
using Vec = std::array<double, 3>;

constexpr LtNat32 kSize = 96;
// The session manager's message handler control, and the notice a view
// sends before its method runs.
constexpr LtNat32 kMessageHandler = 0x170003, kRenderBegins = 506;
// A session view's output device, and the value that leaves it without one.
constexpr LtNat32 kViewDevice = 0xB08018;
void *const kNoDevice = reinterpret_cast<void *>(uintptr_t{1});
// The ray-trace core's own pass as a session view's method, and its
// switch.
constexpr LtNat32 kRayTraceCore = 0x880001, kRayTracing = 0x880004;
// A light studio's flags (one takes OpenGL shadow maps) and usage.
constexpr LtNat32 kStudioFlags = 0x60C001, kStudioOpenGLMaps = 0x20000, kStudioUsage = 0x60C007;

const Vec kLight = {0.8, 3.0, 0.0};
// The camera looks down at the floor beside the box, where the shadow falls.
const Vec kEye = {-0.8, 3, 4}, kAt = {-2.0, 0.2, 0}, kUp = {0, 1, 0};
constexpr double kAngle = 50;
// The road's box: x in [-1.7, -0.7], y in [0, 1], z in [-0.5, 0.5].
const Vec kBoxLow = {-1.7, 0, -0.5}, kBoxHigh = {-0.7, 1, 0.5};

Vec Sub(const Vec &a, const Vec &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec Cross(const Vec &a, const Vec &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec Unit(Vec v)
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (double &c : v)
        c /= length;
    return v;
}

// The distance along d at which a ray from o enters the box, or infinity
// (slabs).
double BoxHit(const Vec &o, const Vec &d)
{
    double near = -INFINITY, far = INFINITY;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(d[k]) < 1e-12) {
            if (o[k] < kBoxLow[k] || o[k] > kBoxHigh[k])
                return INFINITY;
            continue;
        }
        double a = (kBoxLow[k] - o[k]) / d[k], b = (kBoxHigh[k] - o[k]) / d[k];
        if (a > b)
            std::swap(a, b);
        near = std::max(near, a);
        far = std::min(far, b);
    }
    return near <= far && far > 1e-9 ? std::max(near, 0.0) : INFINITY;
}

// The render lights the view's render used: the kit's light list while
// its method runs, read when the view tells the application it begins.
std::vector<LtShader> g_renderLights;

// The session's progress reports (an item begins, reaches a fraction,
// ends; the first value is the item) and the item the light list makes its
// shadow maps under.
constexpr LtNat32 kProgressBegins = 600, kProgressEnds = 601, kProgressAt = 602, kShadowMapItem = 0x170800;
// The last of the progress messages: an item's text.
constexpr LtNat32 kProgressText = 617;
// A viewer repaints its window from every progress report; outside a
// render that leaves the window's driver current. With a window driver
// given, every report while the shadow maps are made sets it current, and
// is counted.
_LtDriver *g_windowDriver = nullptr;
bool g_makingMaps = false;
int g_repaints = 0;

void Repaint(LtNat32 number, const LtData *values, LtNat32 count)
{
    const bool item = count > 0 && values[0].value.n32 == kShadowMapItem;
    if (number == kProgressBegins && item)
        g_makingMaps = true;
    if (g_windowDriver && g_makingMaps &&
        (number == kProgressBegins || number == kProgressAt || number == kProgressEnds)) {
        LiDriverSet(g_windowDriver);
        ++g_repaints;
    }
    if (number == kProgressEnds && item)
        g_makingMaps = false;
}

// The messages the application's message handler got on threads other
// than the one that started the render.
std::mutex g_handlerLock;
std::thread::id g_renderingThread;
std::set<LtNat32> g_elsewhere;

int Handler(void *, LtNat32, LtNat32 number, const char *, LtData *, const LtData *values, LtNat32 count)
{
    {
        std::lock_guard<std::mutex> guard(g_handlerLock);
        if (std::this_thread::get_id() != g_renderingThread)
            g_elsewhere.insert(number);
    }
    Repaint(number, values, count);
    if (number == kRenderBegins) {
        g_renderLights.clear();
        if (LtShaderReference *ring = LiLightListGet()) {
            auto *node = reinterpret_cast<RlGenericReference *>(ring);
            do {
                node = node->next;
                g_renderLights.push_back(static_cast<LtShader>(node->data));
            } while (node != reinterpret_cast<RlGenericReference *>(ring));
        }
    }
    return 0;
}

struct ShadowCase
{
    const char *name;
    LtNat32 method;
    // The light's "shadow type": 1 a shadow map, 2 traced.
    LtNat32 shadowType;
    bool shadows;
};

class SessionViewShadowHost : public ::testing::TestWithParam<ShadowCase>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
        ASSERT_EQ(OpenSessionManager(), 0u);
        LtData handler{};
        handler.type = LtTypeFunc;
        handler.value.func = reinterpret_cast<LtFunc>(Handler);
        ASSERT_EQ(LiControlSet(kMessageHandler, &handler), 0u);
        driver_ = LiDriverFindFromName(driverName_);
        ASSERT_NE(driver_, nullptr);
        session_ = LiEntityCreateSession("shadows", nullptr);
        ASSERT_NE(session_, nullptr);
        ASSERT_EQ(LiSessionSet(session_), 0u);
        std::vector<LtPrimitive> road;
        for (const RoadMesh &mesh : {RoadBox(), RoadFloorGrid(8)}) {
            LtPrimitive p = RoadPrimitive(mesh);
            ASSERT_NE(p, nullptr);
            road.push_back(p);
        }
        ASSERT_TRUE(GivePrimitives(session_, road));
        // The light stands at its location in the world, not in the view's
        // frame.
        scene_ = PointLightScene("shadows", "point", kLight.data(),
                                 {{"intensity", RlDataReal(0.8, LtTypeFloat)},
                                  {"shadows", RlDataNat32(GetParam().shadows ? 1 : 0, LtTypeBoolean)},
                                  {"shadow type", RlDataNat32(GetParam().shadowType, LtTypeEnum)}},
                                 true);
        ASSERT_NE(scene_, nullptr);
        RoadCamera camera;
        std::memcpy(camera.from, kEye.data(), sizeof camera.from);
        std::memcpy(camera.to, kAt.data(), sizeof camera.to);
        camera.angle = kAngle;
        camera.width = camera.height = kSize;
        LtView view = RoadViewCreate(camera);
        ASSERT_NE(view, nullptr);
        view_ = LiEntityCreateSessionView("shadow view", session_, driver_, nullptr, view);
        LiViewDestroy(view);
        ASSERT_NE(view_, nullptr);
        const LtData method = RlDataNat32(GetParam().method, LtTypeEnum), side = RlDataNat32(kSize);
        LtData value = RlDataPointer(scene_);
        value.type = LtTypeGenericPtr;
        ASSERT_FALSE(LiEntitySetVariable(session_, kSessionScene, &value) & 2);
        ASSERT_FALSE((LiEntitySetVariable(view_, kViewMethod, &method) |
                      LiEntitySetVariable(view_, kViewWidth, &side) |
                      LiEntitySetVariable(view_, kViewHeight, &side)) &
                     2);
        if (GetParam().method == kRayTraceCore) {
            const LtData on = RlDataNat32(1, LtTypeBoolean);
            ASSERT_EQ(LiControlSet(kRayTracing, &on), 0u);
        }
    }
    void TearDown() override
    {
        LiSessionSet(nullptr);
        for (LtEntity e : {scene_, view_, session_})
            if (e)
                LiEntityDestroy(e);
        if (image_)
            LiImageDestroy(image_);
        g_renderLights.clear();
        LiSystemTerminate();
    }

    // The class of pixel (x, y): 1 floor the light reaches, 2 floor the box
    // hides from the light, 0 the box or beyond the floor, or floor outside
    // the band beside the shadow that the comparison takes.
    static int Class(LtNat32 x, LtNat32 y)
    {
        const Vec forward = Unit(Sub(kAt, kEye)), right = Unit(Cross(forward, kUp)),
                  up = Cross(right, forward);
        const double half = std::tan(kAngle * M_PI / 360);
        const double u = (2 * (x + 0.5) / kSize - 1) * half, v = (1 - 2 * (y + 0.5) / kSize) * half;
        const Vec d = {forward[0] + u * right[0] + v * up[0], forward[1] + u * right[1] + v * up[1],
                       forward[2] + u * right[2] + v * up[2]};
        if (d[1] >= 0)
            return 0;
        const double t = -kEye[1] / d[1];
        if (BoxHit(kEye, d) < t)
            return 0;
        const Vec p = {kEye[0] + t * d[0], 0, kEye[2] + t * d[2]};
        if (std::fabs(p[0]) > 5 || std::fabs(p[2]) > 5)
            return 0;
        const Vec toLight = Sub(kLight, p);
        if (BoxHit(p, toLight) < 1)
            return 2;
        // The lit floor beside the shadow: as far from the light, either
        // side of it.
        return p[0] < -1.7 && p[0] > -4 && std::fabs(p[2]) < 2.5 ? 1 : 0;
    }

    // The mean brightness of the lit floor beside the shadow and of the
    // floor in the box's shadow, over the pixels whose neighbours within 2
    // are of their class.
    static void FloorMeans(const unsigned char *data, size_t stride, double *lit, double *shadowed)
    {
        double sum[3] = {}, count[3] = {};
        for (LtNat32 y = 2; y + 2 < kSize; ++y)
            for (LtNat32 x = 2; x + 2 < kSize; ++x) {
                const int c = Class(x, y);
                bool inner = c != 0;
                for (int dy = -2; dy <= 2 && inner; ++dy)
                    for (int dx = -2; dx <= 2 && inner; ++dx)
                        inner = Class(x + dx, y + dy) == c;
                if (!inner)
                    continue;
                const unsigned char *px = data + size_t{y} * stride + size_t{x} * 3;
                sum[c] += (px[0] + px[1] + px[2]) / 3.0;
                ++count[c];
            }
        ASSERT_GT(count[1], 40);
        ASSERT_GT(count[2], 20);
        *lit = sum[1] / count[1];
        *shadowed = sum[2] / count[2];
    }

    // The driver the session view draws through.
    const char *driverName_ = "lidrvimg";
    LtEntity session_ = nullptr, view_ = nullptr, scene_ = nullptr;
    _LtDriver *driver_ = nullptr;
    LtImage image_ = nullptr;
};

} // namespace

TEST_P(SessionViewShadowHost, TheRenderLightCastsTheBoxsShadowOnTheFloorWhenItsDescriptionAsks)
{
    image_ = LiImageCreate();
    ASSERT_NE(image_, nullptr);
    image_->width = image_->height = kSize;
    ASSERT_EQ(radiosity_box::Render(view_, driver_, image_), 0u);
    ASSERT_EQ(g_renderLights.size(), 1u) << "the scene's one light is the render's";
    LtData shadows{};
    ASSERT_EQ(LiShaderGetArg(g_renderLights[0], "shadows", &shadows), 0u);
    EXPECT_EQ(shadows.value.n32, GetParam().shadows ? 1u : 0u) << "the render light's \"shadows\"";
    if (const char *keep = std::getenv("TK_KEEP_PICTURES")) {
        std::ofstream out(std::string(keep) + "/session-view-shadow-" + GetParam().name + ".ppm",
                          std::ios::binary);
        out << "P6\n" << kSize << " " << kSize << "\n255\n";
        for (LtNat32 y = 0; y < kSize; ++y)
            for (LtNat32 x = 0; x < kSize; ++x) {
                const unsigned char *px = image_->data + size_t{y} * image_->stride + size_t{x} * 3;
                // The classes of the comparison tint the picture's green.
                const int c = Class(x, y);
                const char rgb[3] = {char(px[0]), char(c ? c * 100 : px[1]), char(px[2])};
                out.write(rgb, 3);
            }
    }
    double lit = 0, shadowed = 0;
    ASSERT_NO_FATAL_FAILURE(FloorMeans(image_->data, image_->stride, &lit, &shadowed));
    ASSERT_GT(lit, 40) << "the floor beside the shadow is lit";
    if (GetParam().shadows)
        EXPECT_LT(shadowed, 0.4 * lit) << "lit " << lit << ", in the box's shadow " << shadowed;
    else
        EXPECT_GT(shadowed, 0.7 * lit) << "lit " << lit << ", where the shadow would be " << shadowed;
}

// The ray tracers farm the picture out to 16 workers, and the workers tell
// the application of their progress alone (which a host hands to its own
// thread as it must for any render off it): the question whether to stop
// and every diagnostic come on the thread that renders.
TEST_P(SessionViewShadowHost, WorkersLeaveTheApplicationsQuestionsAndDiagnosticsToTheRenderingThread)
{
    // The view's render style, whose "number of threads" the ray tracers
    // farm to.
    constexpr LtNat32 kRenderStyleInterface = 0x8C0001, kViewStandardStyle = 0xB08035;
    for (LtNat32 workers : {1u, 16u}) {
        SCOPED_TRACE(workers);
        LtShader style = LiInterfaceCreate(kRenderStyleInterface, "photorealistic");
        ASSERT_NE(style, nullptr);
        const LtData threads = RlDataNat32(workers, LtTypeNat32);
        ASSERT_EQ(LiShaderSetArg(style, "number of threads", &threads), 0u);
        LtEntity entity = LiEntityCreateRenderStyle("threads", style);
        LiShaderDestroy(style);
        ASSERT_NE(entity, nullptr);
        LtData value = RlDataPointer(entity);
        value.type = LtTypeGenericPtr;
        ASSERT_FALSE(LiEntitySetVariable(view_, kViewStandardStyle, &value) & 2);
        {
            std::lock_guard<std::mutex> guard(g_handlerLock);
            g_renderingThread = std::this_thread::get_id();
            g_elsewhere.clear();
        }
        LtImage image = LiImageCreate();
        ASSERT_NE(image, nullptr);
        image->width = image->height = kSize;
        EXPECT_EQ(radiosity_box::Render(view_, driver_, image), 0u);
        LiImageDestroy(image);
        std::lock_guard<std::mutex> guard(g_handlerLock);
        for (LtNat32 number : g_elsewhere)
            EXPECT_TRUE(number >= kProgressBegins && number <= kProgressText) << number;
        g_renderingThread = {};
    }
}

// The picture does not depend on how many workers the view's render style
// farms it to, nor on which worker took which band: two, sixteen and two
// again give the same bytes, the light's shadow map sampled as the shadow
// rays are, with the ray-trace core (no anti-aliasing) and with the full
// ray tracer (anti-aliasing). One worker is not among them: a
// "photorealistic" style of one thread renders with the advanced renderer.
TEST_P(SessionViewShadowHost, AnyNumberOfWorkersDrawsTheSamePicture)
{
    constexpr LtNat32 kRenderStyleInterface = 0x8C0001, kViewStandardStyle = 0xB08035;
    for (const bool antiAliasing : {false, true}) {
        SCOPED_TRACE(antiAliasing ? "anti-aliased" : "not anti-aliased");
        std::vector<std::vector<unsigned char>> pictures;
        for (LtNat32 workers : {2u, 16u, 2u}) {
            SCOPED_TRACE(workers);
            LtShader style = LiInterfaceCreate(kRenderStyleInterface, "photorealistic");
            ASSERT_NE(style, nullptr);
            const LtData threads = RlDataNat32(workers, LtTypeNat32);
            const LtData aa = RlDataNat32(antiAliasing ? 1 : 0, LtTypeBoolean);
            ASSERT_EQ(LiShaderSetArg(style, "number of threads", &threads) |
                          LiShaderSetArg(style, "anti aliasing", &aa),
                      0u);
            LtEntity entity = LiEntityCreateRenderStyle("threads", style);
            LiShaderDestroy(style);
            ASSERT_NE(entity, nullptr);
            LtData value = RlDataPointer(entity);
            value.type = LtTypeGenericPtr;
            ASSERT_FALSE(LiEntitySetVariable(view_, kViewStandardStyle, &value) & 2);
            LtImage image = LiImageCreate();
            ASSERT_NE(image, nullptr);
            image->width = image->height = kSize;
            EXPECT_EQ(radiosity_box::Render(view_, driver_, image), 0u);
            std::vector<unsigned char> bytes;
            for (LtNat32 y = 0; y < kSize; ++y)
                bytes.insert(bytes.end(), image->data + size_t{y} * image->stride,
                             image->data + size_t{y} * image->stride + size_t{kSize} * 3);
            LiImageDestroy(image);
            pictures.push_back(std::move(bytes));
        }
        ASSERT_EQ(pictures.size(), 3u);
        for (size_t other : {1u, 2u}) {
            size_t differ = 0, first = 0;
            for (size_t i = 0; i < pictures[0].size(); ++i)
                if (pictures[0][i] != pictures[other][i] && differ++ == 0)
                    first = i;
            EXPECT_EQ(differ, 0u) << "bytes that differ from the first two-worker picture in the "
                                  << (other == 1 ? "sixteen-worker" : "second two-worker")
                                  << " one, the first at (" << first / 3 % kSize << ", " << first / 3 / kSize
                                  << ")";
        }
        // The box's shadow is in the pictures compared.
        double lit = 0, shadowed = 0;
        ASSERT_NO_FATAL_FAILURE(FloorMeans(pictures[0].data(), size_t{kSize} * 3, &lit, &shadowed));
        if (GetParam().shadows) {
            EXPECT_LT(shadowed, 0.4 * lit) << "lit " << lit << ", in the box's shadow " << shadowed;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, SessionViewShadowHost,
                         ::testing::Values(ShadowCase{"ScanLineShadowMap", kScanLine, 1, true},
                                           ShadowCase{"RayTraceCoreTracedShadow", kRayTraceCore, 2, true},
                                           ShadowCase{"ScanLineNoShadows", kScanLine, 1, false},
                                           ShadowCase{"RayTraceCoreNoShadows", kRayTraceCore, 2, false}),
                         [](const ::testing::TestParamInfo<ShadowCase> &info) { return info.param.name; });

// The same render through a session view whose driver is the JPEG file
// driver and whose device is the file, as an export renders: a viewer
// repaints its window (the image driver) from each progress report of the
// shadow maps the light list makes before the method runs. The render
// still goes to the JPEG driver, the file holds the picture with the box's
// shadow, and the JPEG driver is the current one afterwards.
class SessionViewShadowJpegHost : public SessionViewShadowHost
{
protected:
    SessionViewShadowJpegHost() { driverName_ = "lidrvjpg"; }
    void TearDown() override
    {
        g_windowDriver = nullptr;
        g_makingMaps = false;
        g_repaints = 0;
        SessionViewShadowHost::TearDown();
        if (!folder_.empty()) {
            std::remove((folder_ + "/view.jpg").c_str());
            ::rmdir(folder_.c_str());
        }
    }
    std::string folder_;
};

TEST_P(SessionViewShadowJpegHost, TheFileHoldsTheShadowAndTheJpegDriverStaysCurrent)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tk-shadow-jpeg-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    const std::string path = folder_ + "/view.jpg";
    FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const LtData device = RlDataPointer(file);
    ASSERT_FALSE(LiEntitySetVariable(view_, kViewDevice, &device) & 2);
    g_windowDriver = LiDriverFindFromName("lidrvimg");
    ASSERT_NE(g_windowDriver, nullptr);
    ASSERT_EQ(LiDriverSet(driver_), 0u);
    LtData request[1] = {RlDataNat32(kRenderNow)};
    const LtStatus rendered = LiEntityAction(view_, kRenderAction, request);
    _LtDriver *const after = LiDriverGet();
    g_windowDriver = nullptr;
    const LtData none = RlDataPointer(kNoDevice);
    LiEntitySetVariable(view_, kViewDevice, &none);
    std::fclose(file);
    ASSERT_GT(g_repaints, 0) << "the window was repainted while the shadow maps were made";
    ASSERT_EQ(rendered, 0u) << std::hex << rendered;
    EXPECT_EQ(after, driver_) << "the JPEG driver is current after the render";
    ASSERT_EQ(g_renderLights.size(), 1u);
    LtData shadows{};
    ASSERT_EQ(LiShaderGetArg(g_renderLights[0], "shadows", &shadows), 0u);
    EXPECT_EQ(shadows.value.n32, 1u) << "the render light's \"shadows\"";
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> jpeg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(jpeg.empty()) << "the file holds the picture";
    image_ = LiImageCreate();
    ASSERT_NE(image_, nullptr);
    image_->width = image_->height = kSize;
    ASSERT_EQ(LiDriverJPGDecompress(jpeg.data(), LtNat32(jpeg.size()), image_), 0u);
    double lit = 0, shadowed = 0;
    ASSERT_NO_FATAL_FAILURE(FloorMeans(image_->data, image_->stride, &lit, &shadowed));
    ASSERT_GT(lit, 40) << "the floor beside the shadow is lit";
    EXPECT_LT(shadowed, 0.4 * lit) << "lit " << lit << ", in the box's shadow " << shadowed;
}

INSTANTIATE_TEST_SUITE_P(Renderers, SessionViewShadowJpegHost,
                         ::testing::Values(ShadowCase{"ScanLineShadowMap", kScanLine, 1, true},
                                           ShadowCase{"RayTraceCoreTracedShadow", kRayTraceCore, 2, true}),
                         [](const ::testing::TestParamInfo<ShadowCase> &info) { return info.param.name; });

// A light studio's flags and usage, set through its variables, are taken
// and mirrored into its description (whose usage is a bit field of the
// shader index's bit values): the sets succeed and read back.
class LightStudioSettingsHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
        ASSERT_EQ(OpenSessionManager(), 0u);
        session_ = LiEntityCreateSession("studio settings", nullptr);
        ASSERT_NE(session_, nullptr);
        ASSERT_EQ(LiSessionSet(session_), 0u);
    }
    void TearDown() override
    {
        LiSessionSet(nullptr);
        if (session_)
            LiEntityDestroy(session_);
        LiSystemTerminate();
    }
    LtEntity session_ = nullptr;
};

TEST_F(LightStudioSettingsHost, AStudiosFlagsAndUsageSetThroughItsVariablesReadBack)
{
    LtEntity studio = LiEntityCreateLightStudio("settings");
    ASSERT_NE(studio, nullptr);
    const struct
    {
        LtNat32 code, value;
    } sets[] = {{kStudioFlags, kStudioOpenGLMaps}, {kStudioUsage, 3}, {kStudioUsage, 7}};
    for (const auto &s : sets) {
        const LtData value = RlDataNat32(s.value, LtTypeBitfield);
        EXPECT_EQ(LiEntitySetVariable(studio, s.code, &value) & 2, 0u)
            << std::hex << s.code << " " << s.value;
        LtData back{};
        ASSERT_EQ(LiEntityGetVariable(studio, s.code, &back), 0u);
        EXPECT_EQ(back.value.n32 & s.value, s.value) << std::hex << s.code;
    }
    LiEntityDestroy(studio);
}
