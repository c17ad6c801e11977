// The kit as a host program uses it: this program links libzurtkit.so and
// nothing else of the kit, includes its modules' headers, installs every
// module the library holds in the order a host does and starts it, opens
// the session manager over the data the library ships beside it, makes
// entities of the library's own shaders through the index it ships, and
// renders the road's scene (box, sphere, floor) by scan line, ray trace
// and OpenGL into kit images, each object's pixels compared with the
// pixels POV-Ray 3.7 gives it, and lit in plastic and matte, the floor's
// colour against POV-Ray's picture; a checker laid out on the floor shows
// the same cells by scan line and OpenGL. Only a machine without povray
// skips.
#include "KitHost.h"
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
#include "liitface.h"
#include "liphoto.h"
#include "liscrbuf.h"
#include "sh_tone.h"
#include "si_light.h"
#include "liview.h"
#include "sn_api.h"
#include "sn_shdes.h"
#include "sn_shidx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include <unistd.h>

// The session view constructor, exported without a public header.
LI_EXPORT LtEntity LiEntityCreateSessionView(const char *name, LtEntity session, void *driver, void *device,
                                             void *view);

namespace
{

// Execute codes of the renderers: the standard renderer's flat and
// per-pixel passes, the ray-traced preview and the full ray tracer.
constexpr LtNat32 kScanLineFlat = 0xC0001, kScanLinePhong = 0xC0003, kRayTracePreview = 0x880001,
                  kRayTraceFull = 0x890001;
// The plug-in module's folder (a text).
constexpr LtNat32 kPlugInFolder = 0x940002;
constexpr LtNat32 kOpenGLModule = 111;
// Shader classes.
constexpr LtNat32 kTextureSpaceClass = 0x50005, kLightClass = 0x50008;
// Pixels a picture may differ from POV-Ray's in, per 100, and the fewest
// pixels an object covers in the view.
constexpr size_t kDifferPercent = 1, kMinCovered = 200;
// The floor's cells a side.
constexpr int kFloorCells = 40;
// The erosion of the floor's region, in pixels, so that its edges, where
// renderers' sampling differs, stay out, and the agreement of its mean
// colour with POV-Ray's, relative per channel.
constexpr int kErosion = 2;
constexpr double kMeanTolerance = 0.02;
// How much an object's largest channel leads the others in its region (in
// the colours given it leads them two to five times over; the plastic's
// white highlight lowers the lead a little).
constexpr double kLeadFactor = 1.5;

struct NamedShader
{
    LtNat32 shaderClass;
    const char *name;
    const char *kind;
};

// The shaders the started kit cannot make, named; empty when it makes all.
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
// The standard set's foreground, backgrounds, tone and shadow catcher.
const std::initializer_list<NamedShader> kImageShaders = {
    {0x50006, "none", "foreground"},
    {0x50007, "none", "background"},
    {0x50007, "plain", "background"},
    {0x50007, "image", "background"},
    {0x50007, "graduated", "background"},
    {0x5000C, "scale", "tone"},
    {kRlReflectanceClass, "shadow catcher", "reflectance"}};
const std::initializer_list<NamedShader> kDefaultMaterialShaders = {
    {kRlColourClass, "plain", "colour"},
    {kRlTransparencyClass, "none", "transparency"},
    {kRlDisplacementClass, "none", "displacement"}};
// The standard set's image colours and colour transparency.
const std::initializer_list<NamedShader> kSurfaceShaders = {
    {kRlColourClass, "wrapped image", "colour"},
    {kRlColourClass, "wrapped filtered image", "colour"},
    {kRlTransparencyClass, "plain", "transparency"}};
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

// Every module the library holds, installed in the host's order: the
// system start initialises the modules in the order they were installed,
// so the OpenGL renderer comes after the geometry module and the shader set
// whose constructors make the shaders it makes at its initialise.
TEST(KitHostStartTest, EveryModuleTheLibraryHoldsStarts)
{
    EXPECT_EQ(StartKit(Modules::All), 0u);
    EXPECT_EQ(LiModuleIsInitialised(kOpenGLModule, 0), 0u);
    EXPECT_EQ(MissingShaders(kOpenGLStartShaders), "");
    EXPECT_EQ(MissingShaders(kSurfaceShaders), "");
    EXPECT_EQ(MissingShaders(kImageShaders), "");
    EXPECT_EQ(OpenSessionManager(), 0u);
    // The session's own texture-layout shaders come with the opening.
    EXPECT_EQ(MissingShaders({{kTextureSpaceClass, "uv layout", "texture space"},
                              {kTextureSpaceClass, "st layout", "texture space"},
                              {kTextureSpaceClass, "concatenate", "texture space"}}),
              "");
    LiSystemTerminate();
}

// Lights in photometric units and colour temperatures get their
// radiometric colours from the library's photometry module.
TEST(KitHostStartTest, PhotometricLightsGetTheirRadiometricColour)
{
    ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
    const double given[3] = {1, 0.5, 0.25};
    double out[3] = {-1, -1, -1};
    // 3 candela of the given colour: 3 / (47.1 + 117.2 / 2 + 14.7 / 4) per
    // unit of each channel.
    ASSERT_EQ(LiLightPointEvaluateColour(given, 3, 100, 0.5, 1, out), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], given[i] * 3 / 109.375, 1e-15) << i;
    // White at Illuminant A's temperature keeps the photometric value and
    // is warm.
    ASSERT_EQ(LiLightPointEvaluateColour(nullptr, 179, 2856, 0.5, 1, out), 0u);
    EXPECT_NEAR(LiPhotoConvertToPhoto(out), 179.0, 1e-9);
    EXPECT_GT(out[0], out[1]);
    EXPECT_GT(out[1], out[2]);
    LiSystemTerminate();
}

// A session view made over the library alone: its view configuration
// holds a shader description of the library's own.
TEST(KitHostStartTest, ASessionViewIsMadeOverTheLibrarysOwnDescriptions)
{
    ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
    ASSERT_EQ(OpenSessionManager(), 0u);
    LtEntity session = LiEntityCreateSession("host", nullptr);
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(LiSessionSet(session), 0u);
    LtView camera = RoadViewCreate();
    ASSERT_NE(camera, nullptr);
    LtEntity view =
        LiEntityCreateSessionView("host view", session, LiDriverFindFromName("lidrvimg"), nullptr, camera);
    LiViewDestroy(camera);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(LiEntityDestroy(view), 0u);
    LiSessionSet(nullptr);
    EXPECT_EQ(LiEntityDestroy(session), 0u);
    LiSystemTerminate();
}

// The radiosity switch of a module's bar reads and writes a view's
// radiosity control by argument number 1432 (entity actions 10 and 0x8009):
// on the library's own control that number is "enabled", which the
// session view's update reads from the control's prepared shader.
TEST(KitHostStartTest, TheBarsRadiositySwitchNumberIsTheControlsEnabledSwitch)
{
    constexpr LtNat32 kGetArgument = 10, kSetArgument = 0x8009, kQueryValue = 0x170002, kRadiosityOn = 1432,
                      kPreparedShader = 0x1400004, kRadiosityControlInterface = 0x8C0004;
    ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
    ASSERT_EQ(OpenSessionManager(), 0u);
    LtShader shader = LiInterfaceCreate(kRadiosityControlInterface, "radiosity control");
    ASSERT_NE(shader, nullptr);
    LtEntity control = LiEntityCreateRadiosityControl("host radiosity", shader);
    ASSERT_NE(control, nullptr);
    const auto on = [control] {
        LtData value{};
        RlShaderDescArgBlock block{kRadiosityOn, kQueryValue, &value};
        EXPECT_EQ(LiEntityAction(control, kGetArgument, reinterpret_cast<LtData *>(&block)) & 2, 0u);
        return value.value.n32;
    };
    const auto enabled = [control] {
        LtData prepared{}, value{};
        EXPECT_EQ(LiEntityGetVariable(control, kPreparedShader, &prepared) & 2, 0u);
        EXPECT_EQ(LiShaderGetArg(static_cast<LtShader>(prepared.value.ptr), "enabled", &value), 0u);
        return value.value.n32;
    };
    EXPECT_EQ(on(), 1u) << "a new control is enabled";
    for (const LtNat32 wanted : {0u, 1u}) {
        LtData value = RlDataNat32(wanted, LtTypeBoolean);
        RlShaderDescArgBlock block{kRadiosityOn, kQueryValue, &value};
        EXPECT_EQ(LiEntityAction(control, kSetArgument, reinterpret_cast<LtData *>(&block)) & 2, 0u);
        EXPECT_EQ(on(), wanted);
        EXPECT_EQ(enabled(), wanted);
    }
    EXPECT_EQ(LiEntityDestroy(control), 0u);
    LiSystemTerminate();
}

// Entities a host makes of the library's own shaders: each is made and
// named, its shader's arguments are listed by the index and read back
// through the entity by their numbers, and one argument set through the
// entity by the number its names give reads back as set.
TEST(KitHostStartTest, EntitiesOfTheLibrarysOwnShadersAreMadeAndTheirArgumentsReadBack)
{
    constexpr LtNat32 kNameVariable = 0x8001, kGetArgument = 10, kSetArgument = 0x8009,
                      kQueryValue = 0x170002, kQueryArguments = 0x170027;
    enum class Kind
    {
        Light,
        TextureSpace,
        Foreground,
        RenderStyle,
        Surface
    };
    struct Case
    {
        Kind kind;
        const char *className, *shader;
        // The class of a surface shader.
        LtNat32 surfaceClass;
        // Arguments the index lists for the shader, and one of them, a
        // real, that is set and read back (none for a shader without).
        size_t arguments;
        const char *real;
    };
    const Case cases[] = {
        {Kind::Light, "light", "distant", 0, 15, "shadow softness"},
        {Kind::Light, "light", "ambient", 0, 2, "intensity"},
        {Kind::Light, "light", "eye", 0, 2, "intensity"},
        {Kind::Light, "light", "simple environment", 0, 14, "softness"},
        {Kind::Light, "light", "simple sky", 0, 15, "noise factor"},
        {Kind::TextureSpace, "texture space", "arbitrary plane", 0, 5, "aspect ratio"},
        {Kind::Foreground, "foreground", "none", 0, 0, nullptr},
        {Kind::Foreground, "foreground", "light scattering", 0, 17, "fog density"},
        {Kind::RenderStyle, "render style", "simple shaded", 0, 2, nullptr},
        {Kind::RenderStyle, "render style", "photorealistic", 0, 18, "min ray contribution"},
        // The pro module's surfaces, which a script or the panels make.
        {Kind::Surface, "colour", "turbulent", 0x50001, 5, "amplitude"},
        {Kind::Surface, "reflectance", "multilayer paint", 0x50002, 15, "lacquer mirror factor"},
        {Kind::Surface, "transparency", "glow", 0x50003, 7, "edge falloff"},
        {Kind::Surface, "reflectance", "translucent plastic", 0x50002, 6, "translucency factor"},
        {Kind::Surface, "reflectance", "translucency", 0x50002, 3, "diffuse factor"},
        {Kind::Surface, "reflectance", "wrapped anisotropic", 0x50002, 7, "cylinder distance"},
        {Kind::Surface, "reflectance", "wrapped woven anisotropic", 0x50002, 8, "bias"},
        {Kind::Surface, "reflectance", "wrapped circular anisotropic", 0x50002, 10, "width"},
        {Kind::Surface, "displacement", "leather", 0x50004, 14, "irregularity"},
        {Kind::Surface, "displacement", "wrapped leather", 0x50004, 14, "smooth max"},
    };
    ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
    ASSERT_EQ(OpenSessionManager(), 0u);
    // A failed case ends at its first failure and the next one runs.
    const auto check = [](const Case &c) {
        SCOPED_TRACE(std::string(c.className) + " \"" + c.shader + "\"");
        const std::string name = std::string("my ") + c.shader;
        LtShader shader = c.kind == Kind::Light          ? LiShaderCreate(kLightClass, c.shader)
                          : c.kind == Kind::TextureSpace ? LiShaderCreate(kTextureSpaceClass, c.shader)
                          : c.kind == Kind::Foreground   ? LiShaderCreate(0x50006, c.shader)
                          : c.kind == Kind::Surface      ? LiShaderCreate(c.surfaceClass, c.shader)
                                                         : LiInterfaceCreate(0x8C0001, c.shader);
        ASSERT_NE(shader, nullptr);
        // A number a document can keep: one of the index's own, not one
        // given to a prototype at run time.
        const LtNat32 index = LiShaderGetIndex(shader);
        EXPECT_NE(index, 0u);
        EXPECT_LT(index, kRlShidxFirstDefined);
        LtEntity entity = nullptr;
        switch (c.kind) {
        case Kind::Light:
            // The light takes the shader.
            entity = LiEntityCreateLight(name.c_str(), shader);
            break;
        case Kind::TextureSpace:
            entity = LiEntityCreateTextureSpace(name.c_str(), shader);
            break;
        case Kind::Foreground:
            entity = LiEntityCreateForeground(name.c_str(), shader);
            break;
        case Kind::RenderStyle:
            entity = LiEntityCreateRenderStyle(name.c_str(), shader);
            break;
        case Kind::Surface:
            entity = LiEntityCreateShader(name.c_str(), shader);
            break;
        }
        // The others copy it.
        if (c.kind != Kind::Light && c.kind != Kind::Surface)
            LiShaderDestroy(shader);
        ASSERT_NE(entity, nullptr);
        LtData named{};
        ASSERT_EQ(LiEntityGetVariable(entity, kNameVariable, &named), 0u);
        ASSERT_EQ(named.type, LtTypeString);
        EXPECT_STREQ(named.value.str, name.c_str());
        LtData list{};
        RlShaderDescArgBlock all{0, kQueryArguments, &list};
        ASSERT_EQ(LiEntityAction(entity, kGetArgument, reinterpret_cast<LtData *>(&all)) & 2, 0u);
        ASSERT_EQ(list.value.arr.count, c.arguments);
        const std::vector<LtNat32> numbers(static_cast<const uint16_t *>(list.value.arr.elements),
                                           static_cast<const uint16_t *>(list.value.arr.elements) +
                                               c.arguments);
        for (LtNat32 number : numbers) {
            LtData value{};
            RlShaderDescArgBlock one{number, kQueryValue, &value};
            EXPECT_EQ(LiEntityAction(entity, kGetArgument, reinterpret_cast<LtData *>(&one)) & 2, 0u)
                << "argument " << number;
            EXPECT_NE(value.type, LtTypeNull) << "argument " << number;
        }
        if (c.real) {
            const LtNat32 number = LiShaderStringGetIndex(c.className, c.shader, c.real) & 0xFFFF;
            EXPECT_NE(std::find(numbers.begin(), numbers.end(), number), numbers.end()) << c.real;
            LtData set = RlDataReal(0.375, LtTypeFloat);
            RlShaderDescArgBlock write{number, 0, &set};
            EXPECT_EQ(LiEntityAction(entity, kSetArgument, reinterpret_cast<LtData *>(&write)) & 2, 0u);
            LtData read{};
            RlShaderDescArgBlock back{number, kQueryValue, &read};
            EXPECT_EQ(LiEntityAction(entity, kGetArgument, reinterpret_cast<LtData *>(&back)) & 2, 0u);
            EXPECT_EQ(read.type, LtTypeFloat);
            EXPECT_DOUBLE_EQ(read.value.d, 0.375);
        }
        EXPECT_EQ(LiEntityDestroy(entity), 0u);
    };
    for (const Case &c : cases)
        check(c);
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
        ASSERT_EQ(StartKit(UsesOpenGL() ? Modules::All : Modules::NoOpenGL), 0u);
        ASSERT_EQ(OpenSessionManager(), 0u);
        // A primitive without a material of its own is shaded with the
        // default material's shaders.
        ASSERT_EQ(MissingShaders(kDefaultMaterialShaders), "");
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
        // The picture of nothing shows a box behind the eye: a renderer
        // draws a list, and the OpenGL renderer refuses to draw none.
        RoadMesh behind = RoadBox();
        for (size_t i = 2; i < behind.positions.size(); i += 3)
            behind.positions[i] += 20;
        nothing_ = RoadPrimitive(behind);
        ASSERT_NE(nothing_, nullptr);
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
        if (nothing_)
            LiPrimitiveDestroy(nothing_);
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
        if (shown.empty())
            shown = {nothing_};
        list_ = LiPrimitiveListCreate(LtNat32(shown.size()), shown.data());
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

    // Gives the box and the sphere plastic and the floor matte of the
    // road's colours, and sets the road's point, distant and ambient lights.
    void LightTheRoad()
    {
        ASSERT_EQ(MissingShaders(kLitSceneShaders), "");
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
                      {"distant", kRoadDistantFrom, kRoadDistantTo, kRoadDistantIntensity},
                      // Its default intensity is the road's ambient light.
                      {"ambient", nullptr, nullptr, 0}};
        for (const auto &l : lights) {
            LtShader light = LiShaderCreate(kLightClass, l.name);
            ASSERT_NE(light, nullptr) << l.name;
            lights_.push_back(light);
            if (l.from) {
                const LtData from = point3(l.from), intensity = RlDataReal(l.intensity, LtTypeFloat);
                ASSERT_EQ(LiShaderSetArg(light, "location", &from), 0u);
                ASSERT_EQ(LiShaderSetArg(light, "intensity", &intensity), 0u);
            }
            if (l.to) {
                const LtData to = point3(l.to);
                ASSERT_EQ(LiShaderSetArg(light, "to", &to), 0u);
            }
            RlGenericReference *one = LiGenericReferenceCreate(light);
            lightList_ = lightList_ ? LiGenericReferenceAppend(lightList_, one) : one;
        }
        ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(lightList_)), 0u);
        lit_ = true;
    }

    // The scene's pixels, those that differ from the picture of nothing,
    // against the pixels POV-Ray gives the meshes together; once the road
    // is lit, the floor's mean colour (matte in both) inside its region
    // against POV-Ray's picture of the lit road too.
    void ExpectScene(const std::function<LtStatus()> &render)
    {
        std::vector<bool> pov(size_t(kWidth) * kHeight, false);
        for (const RoadMesh &mesh : meshes_) {
            std::string why;
            const std::vector<bool> one = RoadPovMask(mesh, kWidth, kHeight, &why);
            if (one.empty())
                FAIL() << "povray did not run: " << why;
            for (size_t p = 0; p < pov.size(); ++p)
                pov[p] = pov[p] || one[p];
        }
        const std::vector<unsigned char> empty = Render(render, {});
        const std::vector<unsigned char> picture = Render(render, road_);
        size_t differ = 0;
        for (size_t p = 0; p < pov.size(); ++p)
            differ += (std::memcmp(&picture[3 * p], &empty[3 * p], 3) != 0) != pov[p];
        EXPECT_LE(differ, pov.size() * kDifferPercent / 100) << differ << " pixels differ";
        if (!lit_)
            return;
        std::string why;
        const RoadCamera camera;
        if (floorRegion_.empty()) {
            const std::vector<double> flat = RoadPovLitPicture(RoadPicture::Regions, camera, {"-A"}, &why);
            ASSERT_FALSE(flat.empty()) << why;
            floorRegion_ = RoadRegions(flat, kWidth, kHeight, false, kErosion);
            povLit_ = RoadPovLitPicture(RoadPicture::Lit, camera, {"-A"}, &why);
            ASSERT_FALSE(povLit_.empty()) << why;
        }
        std::vector<double> ours(picture.size());
        for (size_t i = 0; i < picture.size(); ++i)
            ours[i] = picture[i] / 255.0;
        const RoadRegionMean kit = RoadMeanInRegion(ours, floorRegion_, 2),
                             theirs = RoadMeanInRegion(povLit_, floorRegion_, 2);
        ASSERT_GT(kit.count, kMinCovered);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(kit.colour[k], theirs.colour[k], kMeanTolerance * theirs.colour[k])
                << "floor channel " << k << " (" << kit.count << " pixels)";
        // The box and the sphere, plastic here and matte in POV-Ray's
        // picture, show their own colour where POV-Ray shows them: its
        // largest channel leads the others, as it does in the colour given.
        for (int object = 0; object < 2; ++object) {
            SCOPED_TRACE(kRoadLitObjects[object]);
            const RoadRegionMean mean = RoadMeanInRegion(ours, floorRegion_, object);
            ASSERT_GT(mean.count, kMinCovered);
            const std::array<double, 3> &given = kRoadLitColours[object];
            const size_t lead = size_t(std::max_element(given.begin(), given.end()) - given.begin());
            for (size_t k = 0; k < 3; ++k)
                if (k != lead) {
                    EXPECT_GT(mean.colour[lead], kLeadFactor * mean.colour[k]) << "channel " << k;
                }
        }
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
                FAIL() << "povray did not run: " << why;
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

    // The floor cut into a grid, so that the scan line's interpolation in
    // screen space lights it at the points seen.
    const RoadMesh meshes_[3] = {RoadBox(), RoadSphere(), RoadFloorGrid(kFloorCells)};
    LtView view_ = nullptr;
    _LtDriver *driver_ = nullptr;
    LtImage image_ = nullptr;
    bool displayed_ = false;
    std::vector<LtPrimitive> road_;
    LtPrimitive nothing_ = nullptr;
    LtReference *list_ = nullptr;
    std::vector<LtMaterial> materials_;
    std::vector<LtShader> lights_;
    RlGenericReference *lightList_ = nullptr;
    int kept_ = 0;
    bool lit_ = false;
    // POV-Ray's lit picture and the floor's region in it, made once.
    std::vector<int> floorRegion_;
    std::vector<double> povLit_;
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

// The lite "fog" foreground fades each surface towards the fog colour by
// its own distance from the eye, whichever renderer draws it: with a black
// fog of distance 6, the sphere's point nearest the eye keeps e^(-d/6) of
// its colour, d its distance from the eye, and so does a point of the
// floor nearer the eye (the globe's facets, the pixel's centre and the
// picture's 8 bits within 3 %).
TEST_F(KitHostRenderTest, TheFogFadesEachSurfaceByItsDistanceFromTheEye)
{
    constexpr double kDistance = 6;
    const RoadCamera camera;
    const double centre[3] = {1.2, 1, 0};
    double toEye[3], length = 0;
    for (int k = 0; k < 3; ++k) {
        toEye[k] = camera.from[k] - centre[k];
        length += toEye[k] * toEye[k];
    }
    length = std::sqrt(length);
    double nearest[3];
    for (int k = 0; k < 3; ++k)
        nearest[k] = centre[k] + toEye[k] / length;
    const double expected = std::exp(-(length - 1) / kDistance);
    int32_t at[2] = {}, near[2] = {};
    ASSERT_EQ(LiViewProjectWorldToImage(nearest, at), 0u);
    const double floor[3] = {-1, 0, 3};
    ASSERT_EQ(LiViewProjectWorldToImage(floor, near), 0u);
    double floorDistance = 0;
    for (int k = 0; k < 3; ++k)
        floorDistance += (floor[k] - camera.from[k]) * (floor[k] - camera.from[k]);
    const double floorExpected = std::exp(-std::sqrt(floorDistance) / kDistance);
    ASSERT_TRUE(at[0] >= 0 && at[0] < kWidth && at[1] >= 0 && at[1] < kHeight);
    ASSERT_TRUE(near[0] >= 0 && near[0] < kWidth && near[1] >= 0 && near[1] < kHeight);
    LtShader fog = LiShaderCreate(kRlForegroundClass, "fog");
    ASSERT_NE(fog, nullptr);
    LtData black{};
    black.type = LtTypeColour;
    const LtData distance = RlDataReal(kDistance, LtTypeFloat);
    ASSERT_EQ(LiShaderSetArg(fog, "fog colour", &black), 0u);
    ASSERT_EQ(LiShaderSetArg(fog, "distance", &distance), 0u);
    const struct
    {
        const char *what;
        LtNat32 pass;
    } passes[] = {{"scan line", kScanLineFlat},
                  {"advanced preview", kAdvancedPreview},
                  {"advanced full", kAdvancedPreview + 1},
                  {"ray-traced preview", kRayTracePreview},
                  {"full ray tracer", kRayTraceFull}};
    for (const auto &c : passes) {
        SCOPED_TRACE(c.what);
        const auto render = [&c] { return LiExecute(c.pass); };
        ASSERT_EQ(LiForegroundSet(nullptr), 0u);
        const std::vector<unsigned char> plain = Render(render, road_);
        ASSERT_EQ(LiForegroundSet(fog), 0u);
        const std::vector<unsigned char> fogged = Render(render, road_);
        ASSERT_EQ(LiForegroundSet(nullptr), 0u);
        const size_t i = (size_t(at[1]) * kWidth + size_t(at[0])) * 3,
                     j = (size_t(near[1]) * kWidth + size_t(near[0])) * 3;
        ASSERT_GT(plain[i], 40);
        ASSERT_GT(plain[j], 40);
        const double kept = double(fogged[i]) / plain[i], floorKept = double(fogged[j]) / plain[j];
        std::printf("[ figures  ] %s: the sphere keeps %.3f (e^-d/6 %.3f), the floor %.3f (%.3f)\n", c.what,
                    kept, expected, floorKept, floorExpected);
        EXPECT_NEAR(kept, expected, 0.03 * expected);
        EXPECT_NEAR(floorKept, floorExpected, 0.03 * floorExpected);
    }
    LiShaderDestroy(fog);
}

// The road in plastic (box, sphere) and matte (floor) of the road's colours
// under its point, distant and ambient lights, by the scan line's per-pixel
// pass and both ray tracers.
TEST_F(KitHostRenderTest, LitSceneCoversThePixelsPovRayCoversInItsColours)
{
    ASSERT_NO_FATAL_FAILURE(LightTheRoad());
    for (LtNat32 pass : {kScanLinePhong, kRayTracePreview, kRayTraceFull}) {
        SCOPED_TRACE(pass);
        ExpectScene([pass] { return LiExecute(pass); });
    }
}

// A tone map given no screen buffer measures the picture the standard
// renderer's Gouraud pass makes of the view for it: at the view's size,
// without the background and the foreground, unclamped, the driver's
// picture untouched, and the kit's rendering state put back after. Its
// factor is the one measured from the same pass rendered by hand that way;
// a clamped render of the bright scene measures another, and a prim list
// of only a box behind the eye measures black (A = 0).
TEST_F(KitHostRenderTest, AToneMapGivenNoBufferMeasuresTheGouraudPassOfTheView)
{
    constexpr LtNat32 kColourClamping = 0x50008, kOutputFormat = 0xC000F, kFormatBytes = 0xC0001,
                      kFormatDoubles = 0xC0002, kCaptureOnly = 0x450064, kGouraud = 0xC0002;
    constexpr double kBlackFactor = 1.190545843816116;
    // The screen buffers a host adds for measured and post-processed renders.
    ASSERT_EQ(LiInstallModule(LiEntryScreenBuffer), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    ASSERT_NO_FATAL_FAILURE(LightTheRoad());
    // Bright enough that shaded colours pass 1.
    const LtData bright = RlDataReal(kRoadPointIntensity * 40, LtTypeFloat);
    ASSERT_EQ(LiShaderSetArg(lights_[0], "intensity", &bright), 0u);
    list_ = LiPrimitiveListCreate(LtNat32(road_.size()), road_.data());
    ASSERT_EQ(LiPrimitiveListSet(list_), 0u);
    LtShader background = LiShaderCreate(0x50007, "plain");
    LtShader fog = LiShaderCreate(kRlForegroundClass, "fog");
    ASSERT_NE(background, nullptr);
    ASSERT_NE(fog, nullptr);
    LtData white{};
    white.type = LtTypeColour;
    white.value.v[0] = white.value.v[1] = white.value.v[2] = 1;
    const LtData distance = RlDataReal(0.5, LtTypeFloat);
    ASSERT_EQ(LiShaderSetArg(background, "colour", &white), 0u);
    ASSERT_EQ(LiShaderSetArg(fog, "distance", &distance), 0u);
    ASSERT_EQ(LiBackgroundSet(background), 0u);
    ASSERT_EQ(LiForegroundSet(fog), 0u);
    const LtData on = RlDataNat32(1, LtTypeBoolean), off = RlDataNat32(0, LtTypeBoolean);
    ASSERT_EQ(LiControlSet(kColourClamping, &on), 0u);
    std::memset(image_->data, 0x5A, size_t{image_->stride} * kHeight);

    const auto factor = [](LtToneMap map) {
        const double one[3] = {1, 1, 1};
        double out[3] = {-1, -1, -1};
        EXPECT_EQ(LiToneMapApply(map, one, out), 0u);
        return out[1];
    };
    LtToneMap map = LiToneMapCreate("contrast");
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(LiToneMapInitialise(map, nullptr), 0u);
    const double own = factor(map);

    EXPECT_EQ(LiBackgroundGet(), background);
    EXPECT_EQ(LiForegroundGet(), fog);
    EXPECT_EQ(LiScreenBufferGet(), nullptr);
    EXPECT_EQ(LiPrimitiveListGet(), list_);
    LtData v{};
    ASSERT_EQ(LiControlGet(kColourClamping, &v), 0u);
    EXPECT_EQ(v.value.n32, 1u) << "colour clamping is put back";
    ASSERT_EQ(LiControlGet(kOutputFormat, &v), 0u);
    EXPECT_EQ(v.value.n32, kFormatBytes) << "the output format is put back";
    ASSERT_EQ(LiControlGet(kCaptureOnly, &v), 0u);
    EXPECT_EQ(v.value.n32, 0u);
    EXPECT_EQ(std::count(image_->data, image_->data + size_t{image_->stride} * kHeight, 0x5A),
              std::ptrdiff_t(size_t{image_->stride} * kHeight))
        << "the driver's picture is left as it was";

    // The same pass rendered by hand into a buffer of the view's size.
    ASSERT_EQ(LiBackgroundSet(nullptr), 0u);
    ASSERT_EQ(LiForegroundSet(nullptr), 0u);
    const auto byHand = [&](bool clamped) {
        LtScreenBuffer buffer = LiScreenBufferCreate();
        EXPECT_NE(buffer, nullptr);
        const LtData w = RlDataNat32(kWidth), h = RlDataNat32(kHeight);
        EXPECT_EQ(LiScreenBufferSetControl(buffer, LI_CONTROL_SCREEN_BUFFER_WIDTH, &w), 0u);
        EXPECT_EQ(LiScreenBufferSetControl(buffer, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &h), 0u);
        EXPECT_EQ(LiScreenBufferAllocateData(buffer, LI_SCREEN_BUFFER_COLOUR), 0u);
        const LtData doubles = RlDataNat32(kFormatDoubles, LtTypeEnum),
                     bytes = RlDataNat32(kFormatBytes, LtTypeEnum);
        LiControlSet(kColourClamping, clamped ? &on : &off);
        LiControlSet(kOutputFormat, clamped ? &bytes : &doubles);
        LiControlSet(kCaptureOnly, &on);
        EXPECT_EQ(LiScreenBufferSet(buffer), 0u);
        EXPECT_EQ(LiExecute(kGouraud), 0u);
        LiScreenBufferSet(nullptr);
        LiControlSet(kCaptureOnly, &off);
        LiControlSet(kOutputFormat, &bytes);
        LiControlSet(kColourClamping, &on);
        LtToneMap reference = LiToneMapCreate("contrast");
        EXPECT_EQ(LiToneMapInitialise(reference, buffer), 0u);
        const double f = factor(reference);
        LiToneMapDestroy(reference);
        LiScreenBufferDestroy(buffer);
        return f;
    };
    const double unclamped = byHand(false), clamped = byHand(true);
    std::printf("[ figures  ] own render %.9g, by hand unclamped %.9g, clamped %.9g, black %.9g\n", own,
                unclamped, clamped, kBlackFactor);
    EXPECT_NEAR(own, unclamped, 1e-12 * unclamped);
    EXPECT_GT(std::abs(own - clamped), 0.05 * own) << "the measured picture was clamped";
    EXPECT_LT(own, 0.9 * kBlackFactor) << "the road was not measured";

    // The map's prim list is drawn in place of the current list.
    LtPrimitive behind[1] = {nothing_};
    LtReference *alone = LiPrimitiveListCreate(1, behind);
    const LtData primList = RlDataPointer(alone);
    ASSERT_EQ(LiToneMapSetArg(map, "prim list", &primList), 0u);
    ASSERT_EQ(LiBackgroundSet(background), 0u);
    ASSERT_EQ(LiToneMapInitialise(map, nullptr), 0u);
    EXPECT_NEAR(factor(map), kBlackFactor, 1e-12) << "the background is not measured";
    EXPECT_EQ(LiPrimitiveListGet(), list_);

    ASSERT_EQ(LiToneMapDestroy(map), 0u);
    LiPrimitiveReferenceDestroy(alone, 0);
    LiBackgroundSet(nullptr);
    LiShaderDestroy(background);
    LiShaderDestroy(fog);
}

class KitHostOpenGLTest : public KitHostRenderTest
{
protected:
    bool UsesOpenGL() const override { return true; }

    // The renderer's use of OpenGL starts once the kit has started and
    // ends before it terminates.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(KitHostRenderTest::SetUp());
        if (IsSkipped())
            return;
        ASSERT_EQ(LiOpenGLInitialise(), 0u);
        initialised_ = true;
        // Automatic mode: the image-drawing driver's image gets a
        // surfaceless EGL context of its own (llvmpipe where there is no
        // GPU).
        const LtData automatic = RlDataNat32(0, LtTypeEnum);
        ASSERT_EQ(LiControlSet(RL_OGLDRV_CONTROL_MODE, &automatic), 0u);
    }
    void TearDown() override
    {
        if (initialised_) {
            EXPECT_EQ(LiOpenGLTerminate(), 0u);
        }
        KitHostRenderTest::TearDown();
    }

    bool initialised_ = false;
};

TEST_F(KitHostOpenGLTest, OpenGLCoversThePixelsPovRayCovers)
{
    ExpectSilhouettes([] { return LiOpenGLRender(); });
}

TEST_F(KitHostOpenGLTest, LitSceneCoversThePixelsPovRayCoversInItsColours)
{
    ASSERT_NO_FATAL_FAILURE(LightTheRoad());
    ExpectScene([] { return LiOpenGLRender(); });
}

// A checker on the floor: a 2 x 2 image of two colours wrapped by the
// "wrapped image" colour through the floor's "y plane" texture space, the
// material's own 2D space turning and scaling the cells, in the
// "constant" reflectance so that each pixel shows its cell's colour.
class KitHostCheckerTest : public KitHostOpenGLTest
{
protected:
    // The cells' colours: the first has much red, the second little.
    static constexpr unsigned char kCells[2][3] = {{230, 200, 20}, {10, 40, 220}};
    // World units one repeat of the image takes, so that a cell covers
    // several pixels across most of the floor.
    static constexpr double kImageScale = 2;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(KitHostOpenGLTest::SetUp());
        if (IsSkipped())
            return;
        ASSERT_NE(mkdtemp(folder_), nullptr);
        checker_ = std::string(folder_) + "/checker.ppm";
        std::ofstream out(checker_, std::ios::binary);
        out << "P6\n2 2\n255\n";
        for (int texel : {0, 1, 1, 0})
            out.write(reinterpret_cast<const char *>(kCells[texel]), 3);
        out.close();
        ASSERT_TRUE(out);
        ASSERT_EQ(LiCallBackSet(kImageReadCallBack, reinterpret_cast<LtFunc>(ReadPpm)), 0u);
        readerSet_ = true;
        space_ = LiShaderCreate(kTextureSpaceClass, "y plane");
        ASSERT_NE(space_, nullptr);
    }
    void TearDown() override
    {
        // The list that shows a floor goes first.
        LiPrimitiveListSet(nullptr);
        if (list_)
            LiPrimitiveReferenceDestroy(list_, 0);
        list_ = nullptr;
        for (LtPrimitive floor : floors_) {
            LiPrimitiveSetTextureSpace(floor, nullptr);
            LiPrimitiveDestroy(floor);
        }
        if (space_)
            LiShaderDestroy(space_);
        if (readerSet_)
            LiCallBackSet(kImageReadCallBack, nullptr);
        KitHostOpenGLTest::TearDown();
        if (!checker_.empty())
            std::remove(checker_.c_str());
        rmdir(folder_);
    }

    // A new floor in the "y plane" space with the checker, laid out by the
    // named 2D space (none: the floor's space alone) with its arguments.
    // Each layout takes a floor of its own: the shading services keep the
    // stages of the primitive the last image ended on, so a material set
    // on that primitive since would not be seen.
    void Lay(const char *layout, std::initializer_list<std::pair<const char *, double>> arguments)
    {
        floors_.push_back(RoadPrimitive(meshes_[2]));
        ASSERT_NE(floors_.back(), nullptr);
        ASSERT_EQ(LiPrimitiveSetTextureSpace(floors_.back(), space_), 0u);
        LtMaterial m = LiMaterialCreate();
        ASSERT_NE(m, nullptr);
        materials_.push_back(m);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlColourClass, "wrapped image"), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, "constant"), 0u);
        LtShader colour = LiMaterialGetShader(m, kRlColourClass);
        const LtData name = RlDataText(checker_.c_str()), scale = RlDataReal(kImageScale, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(colour, "file name", &name), 0u);
        ASSERT_EQ(LiShaderSetArg(colour, "scale", &scale), 0u);
        if (layout) {
            ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kTextureSpaceClass, layout), 0u);
            LtShader space = LiMaterialGetTextureSpace(m);
            ASSERT_NE(space, nullptr);
            for (const auto &[argument, value] : arguments) {
                const LtData v = RlDataReal(value, LtTypeFloat);
                ASSERT_EQ(LiShaderSetArg(space, argument, &v), 0u) << argument;
            }
        }
        ASSERT_EQ(LiPrimitiveSetMaterial(floors_.back(), m), 0u);
    }

    // Each pixel's cell: 0 or 1, or -1 where the picture of nothing shows.
    static std::vector<int> Cells(const std::vector<unsigned char> &picture,
                                  const std::vector<unsigned char> &empty)
    {
        std::vector<int> cells(picture.size() / 3, -1);
        for (size_t p = 0; p < cells.size(); ++p)
            if (std::memcmp(&picture[3 * p], &empty[3 * p], 3) != 0)
                cells[p] = picture[3 * p] > 128 ? 0 : 1;
        return cells;
    }
    static size_t Differ(const std::vector<int> &a, const std::vector<int> &b)
    {
        size_t differ = 0;
        for (size_t p = 0; p < a.size() && p < b.size(); ++p)
            differ += a[p] != b[p];
        return differ;
    }

    // The floor's cells by the advanced renderer's scan line and by OpenGL.
    void Draw(std::vector<int> *scanLine, std::vector<int> *openGL)
    {
        const auto scan = [] { return LiExecute(kAdvancedPreview); };
        const auto gl = [] { return LiOpenGLRender(); };
        *scanLine = Cells(Render(scan, {floors_.back()}), Render(scan, {}));
        *openGL = Cells(Render(gl, {floors_.back()}), Render(gl, {}));
    }

    char folder_[32] = "/tmp/hostcheckerXXXXXX";
    std::string checker_;
    bool readerSet_ = false;
    LtShader space_ = nullptr;
    std::vector<LtPrimitive> floors_;
};

// The checker under "layout" and under "st layout", turned by 30 degrees
// and scaled by 2 in s and 0.5 in t, shows the same cells by both
// renderers but on at most one pixel in a hundred (cell edges, where the
// two sample differently); both differ from the checker laid out by the
// floor's space alone on far more, so a renderer that dropped the layout
// would fail.
TEST_F(KitHostCheckerTest, LaidOutCheckerShowsTheSameCellsByScanLineAndOpenGL)
{
    const size_t pixels = size_t(kWidth) * kHeight;
    std::vector<int> plainScan, plainGl;
    ASSERT_NO_FATAL_FAILURE(Lay(nullptr, {}));
    ASSERT_NO_FATAL_FAILURE(Draw(&plainScan, &plainGl));
    EXPECT_LE(Differ(plainScan, plainGl), pixels * kDifferPercent / 100) << "without a layout";
    const size_t floor = pixels - size_t(std::count(plainScan.begin(), plainScan.end(), -1));
    ASSERT_GT(floor, pixels / 4);
    ASSERT_GT(size_t(std::count(plainScan.begin(), plainScan.end(), 0)), floor / 4);
    ASSERT_GT(size_t(std::count(plainScan.begin(), plainScan.end(), 1)), floor / 4);

    for (const char *layout : {"layout", "st layout"}) {
        SCOPED_TRACE(layout);
        ASSERT_NO_FATAL_FAILURE(Lay(layout, {{"rotation", 30}, {"s scale", 2}, {"t scale", 0.5}}));
        std::vector<int> scanLine, openGL;
        ASSERT_NO_FATAL_FAILURE(Draw(&scanLine, &openGL));
        const size_t differ = Differ(scanLine, openGL);
        std::printf("%s: %zu of %zu pixels in other cells\n", layout, differ, pixels);
        EXPECT_LE(differ, pixels * kDifferPercent / 100) << differ << " pixels in other cells";
        EXPECT_GT(Differ(scanLine, plainScan), 10 * pixels * kDifferPercent / 100);
        EXPECT_GT(Differ(openGL, plainGl), 10 * pixels * kDifferPercent / 100);
    }
}

} // namespace
