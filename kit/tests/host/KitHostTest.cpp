// The kit as a host program uses it: this program links libzurtkit.so and
// nothing else of the kit, includes its modules' headers, installs every
// module the library holds in the order a host does and starts it, opens
// the session manager over the data the library ships beside it, and
// renders the road's scene (box, sphere, floor) by scan line, ray trace
// and OpenGL into kit images, each object's pixels compared with the
// pixels POV-Ray 3.7 gives it. What the library cannot do yet is skipped
// with the piece it lacks named.
#include "RoadLitPicture.h"
#include "RoadPovMask.h"
#include "RoadScene.h"
#include "dr_drivr.h"
#include "ligeom.h"
#include "lidrvjpg.h"
#include "limemman.h"
#include "liogldrv.h"
#include "liopengl.h"
#include "lisesman.h"
#include "lishaddb.h"
#include "lishader.h"
#include "liview.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

// The module entries the library exports, with no header of their own.
LI_EXPORT LtStatus LiEntryAdvancedRenderer(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryColourUtilities(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryCrypto(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryGeometryOutput(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryGeometrySelection(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryIOManager(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryInterfaces(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryMeshIO(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryMultiThread(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryObject(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryOpenGL(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryPlugIn(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryPlugInDataBase(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryPolygons(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryRLAIO(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryRayTraceCore(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryRayTraceFull(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryRayTraceShadows(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntrySessionManager(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryShader(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntrySuperLiteShaders(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryTransforms(LtNat32, LtData *);

namespace
{

// Execute codes of the renderers: the standard renderer's flat pass, the
// ray-traced preview and the full ray tracer.
constexpr LtNat32 kScanLineFlat = 0xC0001, kRayTracePreview = 0x880001, kRayTraceFull = 0x890001;
// The session manager's data folder and the plug-in module's folder (texts).
constexpr LtNat32 kSessionDataFolder = 0x170007, kPlugInFolder = 0x940002;
// Flags of a host's opening of the session manager.
constexpr LtNat32 kSessionOpenFlags = 4;
constexpr LtNat32 kOpenGLModule = 111;
// Shader classes.
constexpr LtNat32 kTextureSpaceClass = 0x50005, kLightClass = 0x50008;
// Pixels a picture may differ from POV-Ray's in, per 100, and the fewest
// pixels an object covers in the view.
constexpr size_t kDifferPercent = 1, kMinCovered = 200;

enum class Modules
{
    All,
    // Without the OpenGL driver and renderer.
    NoOpenGL,
    // Without the OpenGL modules and the JPEG driver.
    NoOpenGLNoJpeg
};

// The host's start-up: the system with the memory and driver modules, then
// the other modules the library holds in the host's order, started again.
// The answer of the second start.
LtStatus StartKit(Modules which)
{
    if (LiSystemInitialise() != 0 || LiInstallModule(LiEntryMemory) != 0 ||
        LiInstallModule(LiEntryDriver) != 0 || LiSystemStart() != 0)
        return 2;
    const bool jpeg = which != Modules::NoOpenGLNoJpeg, opengl = which == Modules::All;
    for (LtEntryFunc entry : {LiEntryMultiThread,
                              LiEntryRLAIO,
                              LiEntryShaderDatabase,
                              LiEntryView,
                              LiEntryGeometry,
                              LiEntryTransforms,
                              LiEntryPolygons,
                              LiEntryShader,
                              LiEntryInterfaces,
                              LiEntryRayTraceCore,
                              LiEntryRayTraceShadows,
                              LiEntryRayTraceFull,
                              LiEntrySuperLiteShaders,
                              LiEntryStandardRenderer,
                              LiEntryAdvancedRenderer,
                              jpeg ? LiEntryDriverJPG : nullptr,
                              LiEntryGeometrySelection,
                              LiEntryGeometryOutput,
                              LiEntryColourUtilities,
                              LiEntryMeshIO,
                              opengl ? LiEntryOGLDrv : nullptr,
                              opengl ? LiEntryOpenGL : nullptr,
                              LiEntryObject,
                              LiEntryIOManager,
                              LiEntryPlugIn,
                              LiEntryCrypto,
                              LiEntryPlugInDataBase,
                              LiEntrySessionManager})
        if (entry && LiInstallModule(entry) != 0)
            return 2;
    return LiSystemStart();
}

// Names the library's folder, where its data lie, as the session
// manager's data folder (the control answers only once the session manager
// is initialised), and opens the session manager.
LtStatus OpenSessionManager()
{
    const LtData folder = RlDataText(ZURTKIT_LIBRARY_DIR);
    LiControlSet(kSessionDataFolder, &folder);
    return LiSessionManagerInitialise(kSessionOpenFlags);
}

struct NamedShader
{
    LtNat32 shaderClass;
    const char *name;
    const char *kind;
};

// The shaders the library cannot make, as a text for a skip.
std::string MissingShaders(std::initializer_list<NamedShader> shaders)
{
    std::string missing;
    for (const NamedShader &n : shaders) {
        LtShader s = LiShaderCreate(n.shaderClass, n.name);
        if (s)
            LiShaderDestroy(s);
        else
            missing += std::string(missing.empty() ? "" : ", ") + "\"" + n.name + "\" (" + n.kind + ")";
    }
    return missing;
}

const std::initializer_list<NamedShader> kOpenGLStartShaders = {
    {kTextureSpaceClass, "z plane", "texture space"},
    {kRlTransparencyClass, "plain coverage", "transparency"}};
const std::initializer_list<NamedShader> kDefaultMaterialShaders = {
    {kRlColourClass, "plain", "colour"},
    {kRlTransparencyClass, "none", "transparency"},
    {kRlDisplacementClass, "none", "displacement"}};
const std::initializer_list<NamedShader> kLitSceneShaders = {{kRlReflectanceClass, "plastic", "reflectance"},
                                                             {kRlReflectanceClass, "matte", "reflectance"},
                                                             {kLightClass, "point", "light"},
                                                             {kLightClass, "distant", "light"}};

TEST(KitHostStartTest, SessionManagerOpensOnceTheJpegDriverIsThere)
{
    struct Case
    {
        Modules modules;
        LtStatus started, opened;
    };
    // Module 79 is one the session manager's initialise needs.
    for (const Case &c :
         {Case{Modules::NoOpenGL, 0, 0}, Case{Modules::NoOpenGLNoJpeg, 0x10000082, 0x40000082}}) {
        SCOPED_TRACE(c.modules == Modules::NoOpenGL ? "with the JPEG driver" : "without it");
        EXPECT_EQ(StartKit(c.modules), c.started);
        EXPECT_EQ(OpenSessionManager(), c.opened);
        // The data folder names the plug-in module's folder too.
        if (c.opened == 0) {
            LtData plugins{};
            EXPECT_EQ(LiControlGet(kPlugInFolder, &plugins), 0u);
            EXPECT_STREQ(plugins.value.str, ZURTKIT_LIBRARY_DIR "/plugins");
        }
        LiSystemTerminate();
    }
}

// What module 111 (liopengl) needs to initialise that the library lacks,
// asked of a kit started without it; empty when nothing is missing.
std::string OpenGLStartBlocker()
{
    const LtStatus started = StartKit(Modules::NoOpenGL);
    const std::string missing = started == 0 ? MissingShaders(kOpenGLStartShaders) : std::string("a kit");
    LiSystemTerminate();
    if (missing.empty())
        return {};
    return "module 111 (liopengl) cannot initialise: the library makes no shaders " + missing +
           ", whose constructors the kit's start-up does not run";
}

TEST(KitHostStartTest, EveryModuleTheLibraryHoldsStarts)
{
    if (const std::string blocker = OpenGLStartBlocker(); !blocker.empty())
        GTEST_SKIP() << blocker;
    EXPECT_EQ(StartKit(Modules::All), 0u);
    EXPECT_EQ(LiModuleIsInitialised(kOpenGLModule, 0), 0u);
    EXPECT_EQ(OpenSessionManager(), 0u);
    LiSystemTerminate();
}

// The kit started as a host starts it, the session manager open, the road's
// three meshes as primitives and the image-drawing driver current.
class KitHostRenderTest : public ::testing::Test
{
protected:
    static constexpr int kWidth = 320, kHeight = 240;

    void SetUp() override
    {
        if (UsesOpenGL())
            if (const std::string blocker = OpenGLStartBlocker(); !blocker.empty())
                GTEST_SKIP() << blocker;
        ASSERT_EQ(StartKit(UsesOpenGL() ? Modules::All : Modules::NoOpenGL), 0u);
        ASSERT_EQ(OpenSessionManager(), 0u);
        // A primitive without a material of its own is shaded with the
        // default material's shaders.
        if (const std::string missing = MissingShaders(kDefaultMaterialShaders); !missing.empty())
            GTEST_SKIP() << "the default material renders black: the library makes no shaders " << missing
                         << ", whose constructors the kit's start-up does not run";
        const RoadCamera camera;
        view_ = RoadViewCreate(camera);
        ASSERT_NE(view_, nullptr);
        ASSERT_EQ(LiViewSetClipping(view_, 0.1, 100), 0u);
        ASSERT_EQ(LiViewSet(view_), 0u);
        driver_ = LiDriverFindFromName("lidrvimg");
        ASSERT_NE(driver_, nullptr);
        ASSERT_EQ(LiDriverSet(driver_), 0u);
        image_ = LiImageCreate();
        ASSERT_NE(image_, nullptr);
        image_->width = kWidth;
        image_->height = kHeight;
        ASSERT_EQ(LiImageAllocateData(image_), 0u);
        ASSERT_EQ(LiDriverDisplayBegin(driver_), 0u);
        displayed_ = true;
        const LtData target = RlDataPointer(image_);
        ASSERT_EQ(LiDriverSetControl(driver_, kLiControlDriverImage, &target), 0u);
        for (const RoadMesh &mesh : meshes_) {
            LtPrimitive p = RoadPrimitive(mesh);
            ASSERT_NE(p, nullptr) << mesh.name;
            road_.push_back(p);
        }
    }
    void TearDown() override
    {
        LiLightListSet(nullptr);
        if (lightList_)
            LiGenericReferenceDestroy(lightList_, nullptr);
        for (LtShader light : lights_)
            LiShaderDestroy(light);
        LiPrimitiveListSet(nullptr);
        if (list_)
            LiPrimitiveReferenceDestroy(list_, 0);
        for (LtPrimitive p : road_)
            LiPrimitiveDestroy(p);
        for (LtMaterial m : materials_)
            LiMaterialDestroy(m);
        if (displayed_)
            LiDriverDisplayEnd(driver_);
        if (image_)
            LiImageDestroy(image_);
        if (view_) {
            LiViewSet(nullptr);
            LiViewDestroy(view_);
        }
        // Without a kit (a skip before the start) this answers as much.
        LiSystemTerminate();
    }
    virtual bool UsesOpenGL() const { return false; }

    // Writes the picture (three bytes a pixel, top row first) as PPM into
    // the folder TK_KEEP_HOST_PICTURES names, one file a picture, named
    // after the test and numbered in order.
    void Keep(const std::vector<unsigned char> &picture)
    {
        const char *folder = std::getenv("TK_KEEP_HOST_PICTURES");
        if (!folder)
            return;
        const std::string name = std::string(folder) + "/" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                                 std::to_string(kept_++) + ".ppm";
        std::ofstream out(name, std::ios::binary);
        out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
        out.write(reinterpret_cast<const char *>(picture.data()), std::streamsize(picture.size()));
    }

    // The renderer's picture of the primitives, the image filled with a
    // colour no renderer gives first, three bytes a pixel, top row first.
    std::vector<unsigned char> Render(const std::function<LtStatus()> &render, std::vector<LtPrimitive> shown)
    {
        LiPrimitiveListSet(nullptr);
        if (list_)
            LiPrimitiveReferenceDestroy(list_, 0);
        list_ = shown.empty() ? nullptr : LiPrimitiveListCreate(LtNat32(shown.size()), shown.data());
        EXPECT_EQ(LiPrimitiveListSet(list_), 0u);
        for (size_t i = 0; i < size_t{image_->stride} * kHeight; i += 3) {
            image_->data[i] = 0x12;
            image_->data[i + 1] = 0x34;
            image_->data[i + 2] = 0x56;
        }
        EXPECT_EQ(render(), 0u);
        std::vector<unsigned char> out;
        for (int y = 0; y < kHeight; ++y)
            out.insert(out.end(), image_->data + size_t(y) * image_->stride,
                       image_->data + size_t(y) * image_->stride + size_t(kWidth) * 3);
        Keep(out);
        return out;
    }

    // The scene's pixels, those that differ from the picture of nothing,
    // against the pixels POV-Ray gives the meshes together.
    void ExpectScene(const std::function<LtStatus()> &render)
    {
        std::vector<bool> pov(size_t(kWidth) * kHeight, false);
        for (const RoadMesh &mesh : meshes_) {
            std::string why;
            const std::vector<bool> one = RoadPovMask(mesh, kWidth, kHeight, &why);
            if (one.empty())
                GTEST_SKIP() << "povray did not run: " << why;
            for (size_t p = 0; p < pov.size(); ++p)
                pov[p] = pov[p] || one[p];
        }
        const std::vector<unsigned char> empty = Render(render, {});
        const std::vector<unsigned char> picture = Render(render, road_);
        size_t differ = 0;
        for (size_t p = 0; p < pov.size(); ++p)
            differ += (std::memcmp(&picture[3 * p], &empty[3 * p], 3) != 0) != pov[p];
        EXPECT_LE(differ, pov.size() * kDifferPercent / 100) << differ << " pixels differ";
    }

    // Each object alone, its pixels those that differ from the picture of
    // nothing, against POV-Ray's pixels of the same mesh.
    void ExpectSilhouettes(const std::function<LtStatus()> &render)
    {
        const std::vector<unsigned char> empty = Render(render, {});
        for (size_t i = 0; i < road_.size(); ++i) {
            SCOPED_TRACE(meshes_[i].name);
            std::string why;
            const std::vector<bool> pov = RoadPovMask(meshes_[i], kWidth, kHeight, &why);
            if (pov.empty())
                GTEST_SKIP() << "povray did not run: " << why;
            const std::vector<unsigned char> picture = Render(render, {road_[i]});
            size_t differ = 0, covered = 0, drawn = 0;
            for (size_t p = 0; p < pov.size(); ++p) {
                const bool kit = std::memcmp(&picture[3 * p], &empty[3 * p], 3) != 0;
                differ += kit != pov[p];
                covered += pov[p];
                drawn += kit;
            }
            EXPECT_GT(covered, kMinCovered);
            EXPECT_GT(drawn, kMinCovered);
            EXPECT_LE(differ, pov.size() * kDifferPercent / 100) << differ << " pixels differ";
        }
    }

    const RoadMesh meshes_[3] = {RoadBox(), RoadSphere(), RoadFloor()};
    LtView view_ = nullptr;
    _LtDriver *driver_ = nullptr;
    LtImage image_ = nullptr;
    bool displayed_ = false;
    std::vector<LtPrimitive> road_;
    LtReference *list_ = nullptr;
    std::vector<LtMaterial> materials_;
    std::vector<LtShader> lights_;
    RlGenericReference *lightList_ = nullptr;
    int kept_ = 0;
};

TEST_F(KitHostRenderTest, ScanLineCoversThePixelsPovRayCovers)
{
    ExpectSilhouettes([] { return LiExecute(kScanLineFlat); });
}

TEST_F(KitHostRenderTest, RayTracersCoverThePixelsPovRayCovers)
{
    for (LtNat32 pass : {kRayTracePreview, kRayTraceFull}) {
        SCOPED_TRACE(pass == kRayTracePreview ? "preview" : "full");
        ExpectSilhouettes([pass] { return LiExecute(pass); });
    }
}

// The road in plastic (box, sphere) and matte (floor) of the road's colours
// under its point and distant lights, by every renderer of the library.
TEST_F(KitHostRenderTest, LitSceneCoversThePixelsPovRayCovers)
{
    if (const std::string missing = MissingShaders(kLitSceneShaders); !missing.empty())
        GTEST_SKIP() << "the library makes no shaders " << missing
                     << ", whose constructors the kit's start-up does not run";
    const char *const reflectance[3] = {"plastic", "plastic", "matte"};
    for (size_t i = 0; i < road_.size(); ++i) {
        LtMaterial m = LiMaterialCreate();
        ASSERT_NE(m, nullptr);
        materials_.push_back(m);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlColourClass, "plain"), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, reflectance[i]), 0u);
        LtData colour{};
        colour.type = LtTypeColour;
        for (int k = 0; k < 3; ++k)
            colour.value.v[k] = kRoadLitColours[i][k];
        ASSERT_EQ(LiShaderSetArg(LiMaterialGetShader(m, kRlColourClass), "colour", &colour), 0u);
        ASSERT_EQ(LiPrimitiveSetMaterial(road_[i], m), 0u);
    }
    auto point3 = [](const double *v) {
        LtData d{};
        d.type = LtTypePoint;
        for (int k = 0; k < 3; ++k)
            d.value.v[k] = v[k];
        return d;
    };
    const struct
    {
        const char *name;
        const double *from;
        const double *to;
        double intensity;
    } lights[] = {{"point", kRoadPointAt, nullptr, kRoadPointIntensity},
                  {"distant", kRoadDistantFrom, kRoadDistantTo, kRoadDistantIntensity}};
    for (const auto &l : lights) {
        LtShader light = LiShaderCreate(kLightClass, l.name);
        ASSERT_NE(light, nullptr) << l.name;
        lights_.push_back(light);
        const LtData from = point3(l.from), intensity = RlDataReal(l.intensity, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(light, "location", &from), 0u);
        ASSERT_EQ(LiShaderSetArg(light, "intensity", &intensity), 0u);
        if (l.to) {
            const LtData to = point3(l.to);
            ASSERT_EQ(LiShaderSetArg(light, "to", &to), 0u);
        }
        RlGenericReference *one = LiGenericReferenceCreate(light);
        lightList_ = lightList_ ? LiGenericReferenceAppend(lightList_, one) : one;
    }
    ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(lightList_)), 0u);
    for (LtNat32 pass : {kScanLineFlat, kRayTracePreview, kRayTraceFull}) {
        SCOPED_TRACE(pass);
        ExpectScene([pass] { return LiExecute(pass); });
    }
}

class KitHostOpenGLTest : public KitHostRenderTest
{
protected:
    bool UsesOpenGL() const override { return true; }
};

TEST_F(KitHostOpenGLTest, OpenGLCoversThePixelsPovRayCovers)
{
    // Automatic mode: the image-drawing driver's image gets a surfaceless
    // EGL context of its own (llvmpipe where there is no GPU).
    const LtData automatic = RlDataNat32(0, LtTypeEnum);
    ASSERT_EQ(LiControlSet(RL_OGLDRV_CONTROL_MODE, &automatic), 0u);
    ExpectSilhouettes([] { return LiOpenGLRender(); });
}

} // namespace
