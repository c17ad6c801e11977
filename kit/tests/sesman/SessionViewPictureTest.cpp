// A session view over the real kit: the view, driver, geometry and
// standard renderer modules, the interfaces module and the "simple shaded"
// render style of the standard set. The road's scene (box, sphere, floor)
// rendered through the session view's update and render path into a
// "lidrvimg" image is byte for byte the picture the style draws when it
// is run directly through the same camera; the picture is written as a PNG
// to look at.
#include "FakeShaderConstructors.h"
#include "ImagePng.h"
#include "KitTestFixture.h"
#include "RoadScene.h"
#include "TestShaders.h"
#include "dr_drivr.h"
#include "dr_image.h"
#include "ligeom.h"
#include "lidrvjpg.h"
#include "ii_object.h"
#include "liiir.h"
#include "liitface.h"
#include "liselect.h"
#include "si_entry.h"
#include "si_slist.h"
#include "lipoly.h"
#include "lirenhid.h"
#include "lirenwir.h"
#include "lirenadv.h"
#include "liscrbuf.h"
#include "lishpost.h"
#include "limultit.h"
#include "lishslte.h"
#include "rc_api.h"
#include "st_cnstr.h"
#include "liview.h"
#include "livm.h"
#include "sn_api.h"
#include "sh_tone.h"
#include "sn_light.h"
#include "sn_notfy.h"
#include "sn_lprim.h"
#include "sn_orien.h"
#include "sn_rqueu.h"
#include "sn_icon.h"
#include "sn_shidx.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_rmeth.h"
#include "sn_sess.h"
#include "sn_shdes.h"
#include "sn_style.h"
#include "sn_svupd.h"
#include "sn_vars.h"
#include "sn_view.h"
#include "ss_entry.h"
#include "TkTestRunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cstring>
#include <string>
#include <unistd.h>
#include <thread>
#include <vector>

LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShaderDatabase(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryObject(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryIOManager(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryCrypto(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryRLAIO(LtNat32 query, LtData *answer);

void RlSessionManagerStepLog(std::vector<std::string> *log);
// A session material entity over a copy of the kit material.
LI_EXPORT LtEntity RlMaterialEntityCreate(const char *name, LtMaterial material);

namespace
{

constexpr LtNat32 kWidth = 320, kHeight = 240;

LtStatus MakeNothing()
{
    return 0;
}

LtStatus g_styles = 0xFFFFFFFF;
LtStatus MakeStyles()
{
    // The kit may have made them already (0x20000102: already there).
    g_styles = 0;
    for (LtStatus (*make)() : {rls_shader_arguments_dictionary, rls_simple_shaded_interface})
        if (LtStatus status = make(); status != 0x20000102)
            g_styles |= status;
    return g_styles;
}

LtStatus StylesEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 243},
        .initialise = MakeStyles,
        .name = "render styles",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

class SessionViewPicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The default materials and texture space the session manager makes
        // at start are the test prototypes'.
        TestShadersAtStart() = [this] {
            TestShaderDefineDefaults();
            if (atStart_)
                atStart_();
        };
        ASSERT_EQ(LiSystemInitialise(), 0u);
        // The interfaces module goes last: its built-in prototypes are then
        // released at the end as every other module's are (installed
        // earlier, they outlive the database and leak).
        for (LtEntryFunc entry : {LiEntryMemory,
                                  LiEntryShaderDatabase,
                                  TestShaderModuleEntry,
                                  LiEntryCrypto,
                                  LiEntryRLAIO,
                                  LiEntryObject,
                                  LiEntryIOManager,
                                  LiEntryDriver,
                                  LiEntryDriverJPG,
                                  LiEntryPolygons,
                                  LiEntryGeometry,
                                  LiEntryTransforms,
                                  LiEntryView,
                                  LiEntryStandardRenderer,
                                  LiEntryVirtualMachine,
                                  LiEntryShader,
                                  LiEntrySuperLiteShaders,
                                  StylesEntry,
                                  LiEntrySessionManager,
                                  LiEntryInterfaces})
            ASSERT_EQ(LiInstallModule(entry), 0u) << "module";
        for (LtEntryFunc entry : extraModules_)
            ASSERT_EQ(LiInstallModule(entry), 0u) << "extra module";
        // A start that fails names the session manager's step it ended at.
        std::vector<std::string> steps;
        RlSessionManagerStepLog(&steps);
        const LtStatus started = LiSystemStart();
        RlSessionManagerStepLog(nullptr);
        ASSERT_EQ(started & 2, 0u) << std::hex << started << " at " << (steps.empty() ? "" : steps.back());
        ASSERT_EQ(g_styles, 0u) << "the render styles are made";
        driver_ = LiDriverFindFromName("lidrvimg");
        ASSERT_NE(driver_, nullptr);
        for (const RoadMesh &mesh : {RoadBox(), RoadSphere(), RoadFloor()}) {
            LtPrimitive p = RoadPrimitive(mesh);
            ASSERT_NE(p, nullptr) << mesh.name;
            road_.push_back(p);
        }
    }
    void TearDown() override
    {
        if (view_)
            LiEntityDestroy(view_);
        LiPrimitiveListSet(nullptr);
        for (LtPrimitive p : road_)
            LiPrimitiveDestroy(p);
        for (LtImage image : images_)
            LiImageDestroy(image);
        if (g_rlRegistry)
            LiSystemTerminate();
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
            folder_.clear();
        }
    }
    LtImage NewImage()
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
        return image;
    }
    // Points the image driver at an image, as an application does before
    // it asks for a render.
    void Target(LtImage image)
    {
        ASSERT_EQ(LiDriverSet(driver_), 0u);
        const LtData value = RlDataPointer(image);
        ASSERT_EQ(LiDriverSetControl(driver_, kLiControlDriverImage, &value), 0u);
    }
    // A session view of the road through "lidrvimg" with the main method
    // "simple shaded".
    RlSessionViewRecord *RoadView()
    {
        session_ = LiEntityCreateSession("road", nullptr);
        EXPECT_NE(session_, nullptr);
        EXPECT_EQ(LiSessionSet(session_), 0u);
        LtView camera = RoadViewCreate();
        // The view follows the current session, the road's.
        view_ =
            LiEntityCreateSessionView("road view", reinterpret_cast<LtEntity>(1), driver_, nullptr, camera);
        LiViewDestroy(camera);
        RlSessionViewRecord *r = RlSessionViewRecordOf(view_);
        EXPECT_NE(r, nullptr);
        if (!r)
            return nullptr;
        r->width = kWidth;
        r->height = kHeight;
        r->primitives = LiPrimitiveListCreate(LtNat32(road_.size()), road_.data());
        r->primitivesId = 0x80000001u;
        EXPECT_EQ(RlRenderMethodSetId(&r->standard, 0xC0001), 0u);
        EXPECT_NE(r->standard.shader, nullptr) << "the \"simple shaded\" interface";
        return r;
    }
    // The road's session view drawing into a new image set as the driver's
    // target; null when any of them cannot be made.
    RlSessionViewRecord *RoadViewOnImage(LtImage *image)
    {
        RlSessionViewRecord *r = RoadView();
        *image = r ? NewImage() : nullptr;
        EXPECT_NE(*image, nullptr);
        if (!*image)
            return nullptr;
        Target(*image);
        return ::testing::Test::HasFatalFailure() ? nullptr : r;
    }
    // The application opens the session manager over the shader index the
    // kit ships: its classes start.
    static void OpenManager()
    {
        ASSERT_EQ(RlShaderIndexSetFileName(ZURTKIT_SHADER_INDEX), 0u);
        ASSERT_EQ(LiSessionManagerInitialise(0), 0u);
    }
    // Pictures go to the folder TK_TEST_PICTURES names (kept, to look at),
    // else to a folder of the test's own, removed afterwards.
    std::string PicturePath(const char *name)
    {
        const char *dir = std::getenv("TK_TEST_PICTURES");
        if (dir && *dir)
            return std::string(dir) + "/" + name;
        if (folder_.empty()) {
            char pattern[] = "/tmp/sv108-pictures.XXXXXX";
            if (mkdtemp(pattern))
                folder_ = pattern;
        }
        return folder_ + "/" + name;
    }
    std::string folder_;
    // Prototypes a test defines while the kit starts, beside the defaults.
    std::function<void()> atStart_;
    // Modules a test installs beside the kit's.
    std::vector<LtEntryFunc> extraModules_;
    _LtDriver *driver_ = nullptr;
    LtEntity session_ = nullptr, view_ = nullptr;
    std::vector<LtPrimitive> road_;
    std::vector<LtImage> images_;
};

TEST_F(SessionViewPicture, TheRoadThroughTheSessionViewIsThePictureOfItsStyleRunDirectly)
{
    RlSessionViewRecord *r = RoadView();
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->standard.shader, nullptr);
    LtImage viewed = NewImage();
    ASSERT_NE(viewed, nullptr);
    Target(viewed);
    ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u);
    ASSERT_EQ(ImagePngWrite(viewed, PicturePath("sv108_road_simple_shaded.png").c_str()), 0u);
    // The update left the road's camera at the image size, clipped to the
    // scene's bounds in front of the eye.
    double nearDistance = -1, farDistance = -1;
    ASSERT_EQ(LiViewGetClipping(static_cast<LtView>(r->view), &nearDistance, &farDistance), 0u);
    EXPECT_GE(nearDistance, 0.0);
    EXPECT_GT(farDistance, nearDistance);
    LtNat32 w = 0, h = 0;
    double aspect = 0;
    ASSERT_EQ(LiViewGetResolution(static_cast<LtView>(r->view), &w, &h, &aspect), 0u);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    EXPECT_EQ(aspect, 1.0);
    const std::vector<unsigned char> through(viewed->data, viewed->data + size_t{viewed->stride} * kHeight);
    size_t lit = 0;
    for (unsigned char b : through)
        lit += b != 0x33;
    EXPECT_GT(lit, size_t{kWidth} * kHeight) << "the scene covers much of the picture";

    // The same style drawn directly, as the first render of a new kit (the
    // standard renderer's second pass in one kit draws less than its first,
    // so both pictures are first renders): the road's camera at the same
    // size and planes, the road's primitives, the clear and the colour
    // format the session view asks of a driver that takes reals.
    TearDown();
    view_ = nullptr;
    road_.clear();
    images_.clear();
    SetUp();
    LtImage direct = NewImage();
    ASSERT_NE(direct, nullptr);
    Target(direct);
    LtShader style = RlRenderMethodCreateInterface(0xC0001);
    ASSERT_NE(style, nullptr);
    LtView camera = RoadViewCreate();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(LiViewSet(camera), 0u);
    ASSERT_EQ(LiViewSetResolution(camera, kWidth, kHeight, 1.0), 0u);
    ASSERT_EQ(LiViewSetClipping(camera, nearDistance, farDistance), 0u);
    ASSERT_EQ(LiViewEvaluate(camera), 0u);
    LtReference *list = LiPrimitiveListCreate(LtNat32(road_.size()), road_.data());
    ASSERT_EQ(LiPrimitiveListSet(list), 0u);
    const LtData clear = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiControlSet(0x1A000C, &clear), 0u);
    const LtData reals = RlDataNat32(0xC0002, LtTypeEnum), noDither = RlDataNat32(0, LtTypeBoolean);
    ASSERT_EQ(LiControlSet(0xC000F, &reals), 0u);
    ASSERT_EQ(LiControlSet(0x50008, &noDither), 0u);
    ASSERT_EQ(LiRenderStyleExecute(style), 0u);
    ASSERT_EQ(ImagePngWrite(direct, PicturePath("sv108_road_direct.png").c_str()), 0u);
    LiPrimitiveListSet(nullptr);
    LiPrimitiveReferenceDestroy(list, 0);
    LiViewSet(nullptr);
    LiViewDestroy(camera);
    LiShaderDestroy(style);

    size_t differ = 0;
    for (LtNat32 y = 0; y < kHeight; ++y)
        for (LtNat32 x = 0; x < kWidth * 3; ++x)
            differ += through[size_t{y} * direct->stride + x] != direct->data[size_t{y} * direct->stride + x];
    EXPECT_EQ(differ, 0u);
}

// A line method rendered by a view whose driver writes files: the view
// draws offscreen into an image of its own and the picture goes to the
// file the view was given (a JPEG that outside tools read), cleared to the
// image driver's white ground with the dark lines on it, even though the
// view carries the flag of a window's view that draws over what its
// device shows. The hidden-line drawing leaves out the lines the
// wireframe draws behind the box and the sphere.
TEST_F(SessionViewPicture, ALineMethodRenderedToAJpegFileIsItsLinesOnAClearedGround)
{
    extraModules_ = {LiEntryWireframe, LiEntryHiddenLine};
    TearDown();
    view_ = nullptr;
    road_.clear();
    images_.clear();
    ASSERT_NO_FATAL_FAILURE(SetUp());
    constexpr LtNat32 kNoClear = 0x4000000;
    const _LtDriver *jpeg = LiDriverFindFromName("lidrvjpg");
    ASSERT_NE(jpeg, nullptr);
    struct Case
    {
        LtNat32 method;
        const char *name;
    };
    const Case cases[] = {{0xA0001, "sv_lines_wire.jpg"}, {0x190001, "sv_lines_hidden.jpg"}};
    std::vector<double> inks;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RlSessionViewRecord *r = RoadView();
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(RlRenderMethodSetId(&r->standard, c.method), 0u);
        const LtData driver = RlDataPointer(const_cast<_LtDriver *>(jpeg));
        ASSERT_EQ(LiEntitySetVariable(view_, 0xB08017, &driver), 0u);
        const std::string path = PicturePath(c.name);
        FILE *file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const LtData device = RlDataPointer(file);
        ASSERT_EQ(LiEntitySetVariable(view_, 0xB08018, &device), 0u);
        r->viewFlags |= kNoClear;
        const LtStatus rendered = RlSessionViewExecute(r, 0x1);
        const LtData none = RlDataPointer(reinterpret_cast<void *>(uintptr_t{1}));
        LiEntitySetVariable(view_, 0xB08018, &none);
        // The driver keeps no file past the render.
        const LtData noFile = RlDataPointer(nullptr);
        LiDriverSetControl(const_cast<_LtDriver *>(jpeg), RL_JPG_CONTROL_FILE, &noFile);
        std::fclose(file);
        LiEntityDestroy(view_);
        view_ = nullptr;
        LiEntityDestroy(session_);
        session_ = nullptr;
        ASSERT_EQ(rendered & 2, 0u) << std::hex << rendered;

        std::string printed;
        ASSERT_EQ(TkTestRunProgram({"identify", "-format", "%w %h %m", path}, &printed), 0) << printed;
        EXPECT_EQ(printed, std::to_string(kWidth) + " " + std::to_string(kHeight) + " JPEG");
        const std::string ppm = path + ".ppm";
        ASSERT_EQ(TkTestRunProgram({"djpeg", "-pnm", "-outfile", ppm, path}, &printed), 0) << printed;
        std::ifstream in(ppm, std::ios::binary);
        std::string magic;
        int w = 0, h = 0, max = 0;
        in >> magic >> w >> h >> max;
        in.get();
        ASSERT_EQ(magic, "P6");
        ASSERT_EQ(w, int(kWidth));
        ASSERT_EQ(h, int(kHeight));
        std::vector<unsigned char> decoded(size_t{kWidth} * kHeight * 3);
        in.read(reinterpret_cast<char *>(decoded.data()), std::streamsize(decoded.size()));
        ASSERT_TRUE(in.good());
        size_t ground = 0, ink = 0;
        for (size_t i = 0; i < decoded.size(); i += 3) {
            const unsigned char *p = &decoded[i];
            ground += p[0] > 230 && p[1] > 230 && p[2] > 230;
            ink += p[0] < 100 && p[1] < 100 && p[2] < 100;
        }
        const double pixels = double(kWidth) * kHeight;
        EXPECT_GT(ground / pixels, 0.6) << "the ground is not cleared";
        EXPECT_GT(ink / pixels, 0.005) << "no lines";
        EXPECT_LT(ink / pixels, 0.4) << "not a line drawing";
        inks.push_back(ink / pixels);
    }
    ASSERT_EQ(inks.size(), 2u);
    EXPECT_LT(inks[1], inks[0]) << "the hidden lines are drawn";
}

TEST_F(SessionViewPicture, ARenderContinuedAfterAnInterruptionStartsAfterTheResumeRow)
{
    LtImage image = nullptr;
    RlSessionViewRecord *r = RoadViewOnImage(&image);
    ASSERT_NE(r, nullptr);
    // An earlier render of this view was interrupted after row 100 and
    // nothing changed since: a geometry-only update has seen the view and
    // its primitives, and the change bits are spent.
    ASSERT_EQ(RlSessionViewUpdate(r, 0x40000000), 0u);
    RlSessionViewRenderState *s = RlSessionViewRenderStateOf(r);
    ASSERT_NE(s, nullptr);
    s->resumeRow = 100;
    r->recordFlags &= ~0xF0000u;
    ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u);
    ASSERT_EQ(ImagePngWrite(image, PicturePath("sv108_road_resumed.png").c_str()), 0u);
    size_t above = 0, below = 0;
    for (LtNat32 y = 0; y < kHeight; ++y)
        for (LtNat32 x = 0; x < kWidth * 3; ++x)
            (y <= 100 ? above : below) += image->data[size_t{y} * image->stride + x] != 0x33;
    EXPECT_EQ(above, 0u) << "rows up to the resume row are left as they were";
    EXPECT_GT(below, size_t{kWidth} * 3 * 100) << "the rows after it are drawn";
    EXPECT_EQ(s->resumeRow, 0u) << "a finished render forgets the row";
}

} // namespace

namespace
{

// Background shaders of the scene: a sky of one colour, and a "two planes"
// wrapper and "plain" background that paint every empty pixel magenta and
// grey, so a picture shows which of them shades the empty pixels.
LtStatus SkyColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->Cb[0] = 0.2;
    g->Cb[1] = 0.4;
    g->Cb[2] = 0.6;
    return 0;
}

LtStatus WrapperColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->Cb[0] = 1.0;
    g->Cb[1] = 0.0;
    g->Cb[2] = 1.0;
    return 0;
}

LtStatus PlainColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->Cb[0] = g->Cb[1] = g->Cb[2] = 0.5;
    return 0;
}

LtStatus NoReset(void *)
{
    return 0;
}

LtStatus ClearAir(LtShaderPrototype, RlShaderGlobals *, void *)
{
    return 0;
}

class SessionViewScene : public SessionViewPicture
{
protected:
    void SetUp() override
    {
        SessionViewPicture::SetUp();
        const LtFunc reset = reinterpret_cast<LtFunc>(NoReset);
        auto entries = [reset](LtFunc f) { return std::vector<FakeShaderEntry>{{2, f}, {3, f}, {4, reset}}; };
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50007,
                                       .name = "one sky",
                                       .entries = entries(reinterpret_cast<LtFunc>(SkyColour))}),
                  0u);
        // A foreground that leaves every colour as it is.
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50006,
                                       .name = "clear air",
                                       .entries = entries(reinterpret_cast<LtFunc>(ClearAir))}),
                  0u);
    }
    // The wrapper's prototypes: "two planes" and "plain" backgrounds, each
    // only where the kit has none of its own (a later definition of a name
    // would take the kit's place in the look-ups).
    static void DefineWrapper()
    {
        const LtFunc reset = reinterpret_cast<LtFunc>(NoReset);
        auto entries = [reset](LtFunc f) { return std::vector<FakeShaderEntry>{{2, f}, {3, f}, {4, reset}}; };
        LtData none{};
        none.type = LtTypeShader;
        LtData colour{};
        colour.type = LtTypeColour;
        const LtData extrapolation = RlDataNat32(0, LtTypeEnum);
        if (!RlShaderPrototypeFind(0x50007, "two planes")) {
            ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50007,
                                           .name = "two planes",
                                           .arguments = {{"front shader", none},
                                                         {"back shader", none},
                                                         {"front extrapolation", extrapolation},
                                                         {"back extrapolation", extrapolation}},
                                           .entries = entries(reinterpret_cast<LtFunc>(WrapperColour))}),
                      0u);
        }
        if (!RlShaderPrototypeFind(0x50007, "plain")) {
            ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50007,
                                           .name = "plain",
                                           .arguments = {{"colour", colour}},
                                           .entries = entries(reinterpret_cast<LtFunc>(PlainColour))}),
                      0u);
        }
    }
    // The test's own shaders have no entries in the shipped index: they are
    // announced to it, as an application announces its shaders, so that
    // entities can describe them.
    static void Announce(LtShader shader)
    {
        if (shader && !(RlShaderGetIndex(shader) & 0xFFFF)) {
            EXPECT_EQ(RlShaderIndexRegisterPrototype(LiShaderGetShaderPrototype(shader), 1) & 2, 0u);
        }
    }
    // The road view whose session's scene holds a background entity of the
    // one-colour sky.
    RlSessionViewRecord *SkyView()
    {
        RlSessionViewRecord *r = RoadView();
        if (!r || !r->session || !r->session->scene)
            return nullptr;
        LtShader sky = LiShaderCreate(0x50007, "one sky");
        EXPECT_NE(sky, nullptr);
        Announce(sky);
        LtEntity background = sky ? LiEntityCreateBackground("sky", sky) : nullptr;
        if (sky)
            LiShaderDestroy(sky);
        EXPECT_NE(background, nullptr);
        if (!background)
            return nullptr;
        EXPECT_EQ(LiEntitySetEntity(r->session->scene, background, nullptr, 0x20000), 0u);
        LiEntityUpdate(background, 0);
        LtShader air = LiShaderCreate(0x50006, "clear air");
        Announce(air);
        EXPECT_NE(air, nullptr);
        LtEntity foreground = air ? LiEntityCreateForeground("air", air) : nullptr;
        if (air)
            LiShaderDestroy(air);
        EXPECT_NE(foreground, nullptr);
        if (!foreground)
            return nullptr;
        EXPECT_EQ(LiEntitySetEntity(r->session->scene, foreground, nullptr, 0x20000), 0u);
        LiEntityUpdate(foreground, 0);
        return r;
    }
    // The colour of the top left pixel (no primitive covers it).
    static std::vector<int> Corner(LtImage image) { return {image->data[0], image->data[1], image->data[2]}; }
};

TEST_F(SessionViewScene, TheScenesBackgroundShadesTheEmptyPixelsUnlessTheViewRefusesIt)
{
    const struct
    {
        const char *what;
        LtNat32 options;
        std::vector<int> corner;
        bool foreground;
    } cases[] = {
        {"the scene's background and foreground", 0, {51, 102, 153}, true},
        {"option 0x100: no background", 0x100, {0, 0, 0}, true},
        {"option 0x10: no scene looked up", 0x10, {0, 0, 0}, false},
        {"option 0x200: no foreground, the background stays", 0x200, {51, 102, 153}, false},
    };
    // Without a "two planes" prototype the scene's background is used as
    // it is. The entities describe their shaders through the shader index
    // the kit ships.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        view_ = nullptr;
        road_.clear();
        images_.clear();
        SetUp();
        OpenManager();
        RlSessionViewRecord *r = SkyView();
        ASSERT_NE(r, nullptr);
        r->viewFlags |= c.options;
        LtImage image = NewImage();
        ASSERT_NE(image, nullptr);
        Target(image);
        ASSERT_EQ(LiBackgroundGet(), nullptr);
        ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u);
        EXPECT_EQ(Corner(image), c.corner);
        // The road itself is drawn as before: its centre pixel is lit.
        const size_t centre = size_t{kHeight / 2} * image->stride + size_t{kWidth / 2} * 3;
        EXPECT_EQ(image->data[centre], 255);
        EXPECT_EQ(LiBackgroundGet(), nullptr) << "the kit's background is put back";
        RlSessionViewRenderState *s = RlSessionViewRenderStateOf(r);
        ASSERT_NE(s, nullptr);
        LtData air{};
        ASSERT_EQ(RlEntityGetVariable(r->session->scene, 0x800006, &air), 0u);
        ASSERT_NE(air.value.ptr, nullptr);
        EXPECT_EQ(s->foreground, c.foreground ? air.value.ptr : nullptr) << "the foreground the render had";
        EXPECT_EQ(LiForegroundGet(), nullptr) << "the kit's foreground is put back";
        if (c.options == 0) {
            ASSERT_EQ(ImagePngWrite(image, PicturePath("sv108_road_scene_background.png").c_str()), 0u);
        }
    }
}

TEST_F(SessionViewScene, ABackgroundOfAnotherKindIsWrappedInFrontOfAGreyPlainOne)
{
    DefineWrapper();
    OpenManager();
    // The shipped index knows the wrapper (entry 409, the classic library's
    // "two planes"): the scene's background is shown through it, in front
    // of a grey "plain" one, so the sky still fills the empty pixels.
    ASSERT_NE(RlShaderIndexEntryGet(409), nullptr);
    ASSERT_EQ(RlSessionViewUpdateBits() & 0x04, 0u);
    RlSessionViewRecord *r = SkyView();
    ASSERT_NE(r, nullptr);
    LtImage image = NewImage();
    ASSERT_NE(image, nullptr);
    Target(image);
    ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u);
    EXPECT_EQ(Corner(image), (std::vector<int>{51, 102, 153})) << "the sky through the wrapper";
    RlSessionViewRenderState *s = RlSessionViewRenderStateOf(r);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->backgroundWrapper, nullptr);
    ASSERT_NE(s->plainBackground, nullptr);
    LtData d{};
    ASSERT_EQ(LiShaderGetArg(s->backgroundWrapper, "front shader", &d), 0u);
    ASSERT_NE(d.value.ptr, nullptr);
    LtData scenes{};
    ASSERT_EQ(RlEntityGetVariable(r->session->scene, 0x800005, &scenes), 0u);
    EXPECT_EQ(d.value.ptr, scenes.value.ptr) << "the wrapper's front is the scene's background";
    LtData back{};
    ASSERT_EQ(LiShaderGetArg(s->backgroundWrapper, "back shader", &back), 0u);
    EXPECT_EQ(back.value.ptr, s->plainBackground);
    LtData front{}, behind{};
    ASSERT_EQ(LiShaderGetArg(s->backgroundWrapper, "front extrapolation", &front), 0u);
    ASSERT_EQ(LiShaderGetArg(s->backgroundWrapper, "back extrapolation", &behind), 0u);
    EXPECT_EQ(front.value.n32, 2u);
    EXPECT_EQ(behind.value.n32, 2u);
    LtData grey{};
    ASSERT_EQ(LiShaderGetArg(s->plainBackground, "colour", &grey), 0u);
    EXPECT_EQ(grey.value.v[0], 0.5);
    EXPECT_EQ(grey.value.v[2], 0.5);
    // A second render keeps the one wrapper.
    LtShader wrapper = s->backgroundWrapper;
    ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u);
    EXPECT_EQ(s->backgroundWrapper, wrapper);
    EXPECT_EQ(Corner(image), (std::vector<int>{51, 102, 153}));
}

// The default light studio's "Eye" light needs its prototype while the kit
// starts.
LtStatus NoLight(LtShaderPrototype, RlShaderGlobals *, void *)
{
    return 0;
}

class SessionViewLights : public SessionViewPicture
{
protected:
    void SetUp() override
    {
        atStart_ = [] {
            const LtFunc reset = reinterpret_cast<LtFunc>(NoReset), f = reinterpret_cast<LtFunc>(NoLight);
            FakeShaderConstruct(
                {.shaderClass = 0x50008, .name = "eye", .entries = {{2, f}, {3, f}, {4, reset}}});
        };
        SessionViewPicture::SetUp();
        // The default light studio with its "Eye" light starts with the
        // session manager's classes.
        OpenManager();
    }
    static size_t Count(LtShaderReference *ring)
    {
        size_t n = 0;
        for (LtShaderReference *node = ring; node && (n == 0 || node != ring); node = node->next)
            ++n;
        return n;
    }
};

TEST_F(SessionViewLights, AViewWithoutSceneLightsGetsTheDefaultLightsUnlessItRefusesThem)
{
    ASSERT_NE(RlLightDefaultStudio(), nullptr);
    const struct
    {
        const char *what;
        LtNat32 options;
        size_t lights;
    } cases[] = {
        {"the scene's studio (a copy of the default one)", 0, 1},
        {"option 0x20: no scene lights, so the default ones", 0x20, 1},
        {"options 0x420: no scene and no default lights", 0x420, 0},
        {"option 0x10: no scene, the default lights", 0x10, 1},
        {"options 0x410: no scene and no default lights", 0x410, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        view_ = nullptr;
        road_.clear();
        images_.clear();
        SetUp();
        RlSessionViewRecord *r = RoadView();
        ASSERT_NE(r, nullptr);
        r->viewFlags |= c.options;
        LtImage image = NewImage();
        ASSERT_NE(image, nullptr);
        Target(image);
        ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u);
        RlSessionViewRenderState *s = RlSessionViewRenderStateOf(r);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Count(s->lights), c.lights);
        EXPECT_EQ(LiLightListGet(), nullptr) << "the kit's light list is put back";
        // A second update gives back the first one's lights and takes them
        // again (the leak check of the sanitiser build sees the first).
        ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u);
        EXPECT_EQ(Count(s->lights), c.lights);
    }
}

// The post-process module (68) answers the protocol only: with it present
// a render's tone list is set up for the session's radiosity mode.
LtStatus PostProcessEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 68},
        .initialise = MakeNothing,
        .name = "post-process",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

LtStatus NoTone(LtShaderPrototype, RlShaderGlobals *, void *)
{
    return 0;
}

class SessionViewTone : public SessionViewPicture
{
protected:
    void SetUp() override
    {
        atStart_ = [] {
            const LtFunc reset = reinterpret_cast<LtFunc>(NoReset), f = reinterpret_cast<LtFunc>(NoTone);
            for (const char *name : {"scale", "polynomial approximation"})
                FakeShaderConstruct(
                    {.shaderClass = 0x5000C, .name = name, .entries = {{2, f}, {3, f}, {4, reset}}});
        };
        SessionViewPicture::SetUp();
    }
    // A view that has seen one update: nothing changed since and no
    // selector asks for a new tone list.
    RlSessionViewRecord *SettledView()
    {
        RlSessionViewRecord *r = RoadView();
        if (!r)
            return nullptr;
        LtImage image = NewImage();
        Target(image);
        EXPECT_EQ(RlSessionViewExecute(r, 0x1), 0u);
        RlSessionViewRenderState *s = RlSessionViewRenderStateOf(r);
        s->selector = s->lastSelector = 0;
        r->recordFlags &= ~0xF0000u;
        return r;
    }
    // Whether a tone list holds one shader, of the prototype named.
    static bool Holds(RlGenericReference *list, const char *name)
    {
        return list && list->next == list && list->data &&
               LiShaderGetShaderPrototype(static_cast<LtShader>(list->data)) ==
                   LiShaderPrototypeFindFromName(0x5000C, name);
    }
};

TEST_F(SessionViewTone, WithoutThePostProcessModuleARenderHasNoToneList)
{
    RlSessionViewRecord *r = SettledView();
    ASSERT_NE(r, nullptr);
    RlSessionViewRenderState *s = RlSessionViewRenderStateOf(r);
    ASSERT_EQ(LiModuleIsInitialised(68, 0) & 2, 2u);
    r->recordFlags |= 0x10000;
    EXPECT_EQ(RlSessionViewSetupTone(r, 1, true), 0x8000000u);
    EXPECT_EQ(s->tone, nullptr);
    EXPECT_EQ(LiToneListGet(), nullptr);
    EXPECT_EQ(s->toneMode, 0xFFFFFFFFu) << "the mode is forgotten";
}

TEST_F(SessionViewTone, ANewToneListIsMadeOnlyWhenTheModeOrTheSceneChanged)
{
    extraModules_ = {PostProcessEntry};
    TearDown();
    view_ = nullptr;
    road_.clear();
    images_.clear();
    SetUp();
    ASSERT_EQ(LiModuleIsInitialised(68, 0), 0u);
    RlSessionViewRecord *r = SettledView();
    ASSERT_NE(r, nullptr);
    RlSessionViewRenderState *s = RlSessionViewRenderStateOf(r);
    // A changed scene and mode 1, for "simple shaded" which tones nothing
    // (capability 0x20): no tone list.
    r->recordFlags |= 0x10000;
    s->lastSelector = 0x08;
    ASSERT_NE(RlSessionViewMethodCapabilities(r) & 0x30, 0u);
    EXPECT_EQ(RlSessionViewSetupTone(r, 1, true), 0x8000000u);
    EXPECT_EQ(s->tone, nullptr);
    // For a method that tones: a "scale" tone list, set up and current.
    RlRenderMethodSlot *method = s->current;
    s->current = nullptr;
    ASSERT_EQ(RlSessionViewMethodCapabilities(r), 0u);
    ASSERT_EQ(RlSessionViewSetupTone(r, 1, true), 0u);
    ASSERT_NE(s->tone, nullptr);
    EXPECT_TRUE(Holds(s->tone, "scale"));
    EXPECT_EQ(LiToneListGet(), s->tone);
    RlGenericReference *first = s->tone;
    // Nothing changed: the same list is kept and made current again.
    r->recordFlags &= ~0xF0000u;
    s->lastSelector = 0;
    LiToneListSet(nullptr);
    EXPECT_EQ(RlSessionViewSetupTone(r, 1, false), 0x8000000u);
    EXPECT_EQ(s->tone, first);
    EXPECT_EQ(LiToneListGet(), first);
    // Mode 2 after a change: the list is replaced.
    r->recordFlags |= 0x40000;
    s->lastSelector = 0x08;
    ASSERT_EQ(RlSessionViewSetupTone(r, 2, true), 0u);
    EXPECT_TRUE(Holds(s->tone, "polynomial approximation"));
    EXPECT_EQ(LiToneListGet(), s->tone);
    // Mode 0 (no radiosity) after a change: no tone list.
    ASSERT_EQ(RlSessionViewSetupTone(r, 0, true), 0u);
    EXPECT_EQ(s->tone, nullptr);
    EXPECT_EQ(LiToneListGet(), nullptr);
    s->current = method;
    // A render puts the application's tone list back afterwards.
    LtShader own = LiShaderCreate(0x5000C, "scale");
    ASSERT_NE(own, nullptr);
    RlGenericReference *list = LiGenericReferenceCreate(own);
    ASSERT_EQ(LiToneListSet(list), 0u);
    ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u);
    EXPECT_EQ(LiToneListGet(), list);
    LiToneListSet(nullptr);
    LiGenericReferenceDestroy(list, nullptr);
    LiShaderDestroy(own);
}

} // namespace

namespace
{

// A pointer event on a session view, as the application sends it.
LtStatus MouseEvent(LtEntity view, int32_t x, int32_t y, LtNat32 flags)
{
    LtData arguments[3] = {};
    arguments[0].value.n32 = static_cast<LtNat32>(x);
    arguments[1].value.n32 = static_cast<LtNat32>(y);
    arguments[2].value.n32 = flags;
    return LiEntityAction(view, 0xB08002, arguments);
}

size_t Drawn(LtImage image)
{
    size_t drawn = 0;
    for (LtNat32 y = 0; y < kHeight; ++y)
        for (LtNat32 x = 0; x < kWidth * 3; ++x)
            drawn += image->data[size_t{y} * image->stride + x] != 0x33;
    return drawn;
}

// A mouse gesture renders the view when its events ask for it, and gives
// the driver its own interrupt check back afterwards.
TEST_F(SessionViewPicture, AMouseGestureRendersWhenItsEventsAskForIt)
{
    LtImage image = nullptr;
    RlSessionViewRecord *r = RoadViewOnImage(&image);
    ASSERT_NE(r, nullptr);
    LtFunc kept = nullptr;
    ASSERT_EQ(LiDriverGetCallBack(driver_, 0x1A001A, &kept), 0u);
    const LtData orbit = RlDataNat32(1, LtTypeEnum);
    ASSERT_EQ(LiEntitySetVariable(view_, 0xB08019, &orbit), 0u);
    auto send = [this](int32_t x, int32_t y, LtNat32 flags) { return MouseEvent(view_, x, y, flags); };
    // Without 0x10 nothing is drawn; the release with it renders the
    // view's default method.
    EXPECT_EQ(send(100, 100, 3), 0u);
    EXPECT_EQ(send(104, 100, 1), 0u);
    EXPECT_EQ(Drawn(image), 0u);
    EXPECT_EQ(send(104, 100, 0x10), 0u);
    const size_t whole = Drawn(image);
    EXPECT_GT(whole, size_t{kWidth} * kHeight) << "the orbited road";
    LtFunc after = nullptr;
    ASSERT_EQ(LiDriverGetCallBack(driver_, 0x1A001A, &after), 0u);
    EXPECT_EQ(after, kept) << "the driver's own check is back";
    // A held move with 0x10 renders too.
    std::memset(image->data, 0x33, size_t{image->stride} * kHeight);
    EXPECT_EQ(send(104, 100, 3), 0u);
    EXPECT_EQ(send(110, 100, 0x11), 0u);
    EXPECT_GT(Drawn(image), size_t{kWidth} * kHeight);
}

// The picks the application is told of (group 1, number 508): the press
// position and the intersection.
std::vector<std::pair<std::array<int32_t, 2>, void *>> g_picks;

int RecordPicks(void *, LtNat32 kind, LtNat32 number, const char *, LtData *, const LtData *arguments,
                LtNat32 count)
{
    if (kind == 1 && number == 508 && count >= 5)
        g_picks.push_back({{arguments[1].value.i32, arguments[2].value.i32}, arguments[4].value.ptr});
    return 0;
}

// The session view of the road with the geometry selection installed.
class SessionViewPick : public SessionViewPicture
{
protected:
    SessionViewPick() { extraModules_ = {LiEntryGeometrySelection}; }
};

// A click with the predefined pick casts the ray through the clicked pixel
// over the view's primitives: the hit lies on the road's unit sphere
// (within its tessellation), on the eye's side; a target press picks the
// sphere's primitive as the target.
TEST_F(SessionViewPick, AClickOnTheSphereHitsItsNearSideAndChoosesItAsTheTarget)
{
    // The application's handler, before the session takes it.
    LtData handler{};
    handler.type = LtTypeFunc;
    handler.value.func = reinterpret_cast<LtFunc>(RecordPicks);
    ASSERT_EQ(LiControlSet(0x170003, &handler), 0u);
    LtImage image = nullptr;
    RlSessionViewRecord *r = RoadViewOnImage(&image);
    ASSERT_NE(r, nullptr);
    // A render fits the camera to the image.
    ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u);
    LtView camera = static_cast<LtView>(r->view);
    const double centre[3] = {1.2, 1, 0};
    int32_t pixel[2] = {};
    {
        LtView saved = LiViewGet();
        ASSERT_EQ(LiViewSet(camera), 0u);
        ASSERT_EQ(LiViewProjectWorldToImage(centre, pixel), 0u);
        LiViewSet(saved);
    }
    g_picks.clear();
    const LtData pick = RlDataNat32(11, LtTypeEnum);
    ASSERT_EQ(LiEntitySetVariable(view_, 0xB0802C, &pick), 0u);
    auto send = [this](int32_t x, int32_t y, LtNat32 flags) { return MouseEvent(view_, x, y, flags); };
    EXPECT_EQ(send(pixel[0], pixel[1], 3), 0u);
    EXPECT_EQ(send(pixel[0], pixel[1], 0), 0u);
    ASSERT_EQ(g_picks.size(), 1u);
    EXPECT_EQ(g_picks[0].first, (std::array<int32_t, 2>{pixel[0], pixel[1]}));
    EXPECT_NE(g_picks[0].second, nullptr) << "with an intersection";
    LtData point{};
    ASSERT_EQ(LiEntityGetVariable(view_, 0xB00026, &point), 0u);
    const double d[3] = {point.value.v[0] - centre[0], point.value.v[1] - centre[1],
                         point.value.v[2] - centre[2]};
    EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1.0, 5e-3) << "on the sphere";
    double eye[3], target[3], up[3], n[3], right[3], size = 0;
    LtNat32 projection = 0;
    ASSERT_EQ(LiViewGetGeneral(camera, eye, target, up, &projection, &size, n, right), 0u);
    const double e[3] = {eye[0] - centre[0], eye[1] - centre[1], eye[2] - centre[2]};
    EXPECT_GT(d[0] * e[0] + d[1] * e[1] + d[2] * e[2], 0) << "on the side facing the eye";
    EXPECT_EQ(r->mouse.intersection->primitive, road_[1]);
    // A press of a target operation with no target picks one.
    ASSERT_EQ(RlSessionViewSetMouseTarget(&r->mouse, 5, nullptr), 0u);
    const LtData scale = RlDataNat32(14, LtTypeEnum);
    ASSERT_EQ(LiEntitySetVariable(view_, 0xB08019, &scale), 0u);
    send(pixel[0], pixel[1], 3);
    send(pixel[0] + 3, pixel[1], 1);
    EXPECT_EQ(r->mouse.targetPrimitive, road_[1]);
    handler.value.func = nullptr;
    LiControlSet(0x170003, &handler);
}

// The pixel of a world point through the view's camera.
std::array<int32_t, 2> PixelOf(RlSessionViewRecord *r, const double world[3])
{
    int32_t pixel[2] = {-1, -1};
    LtView saved = LiViewGet();
    LiViewSet(static_cast<LtView>(r->view));
    EXPECT_EQ(LiViewProjectWorldToImage(world, pixel), 0u);
    LiViewSet(saved);
    return {pixel[0], pixel[1]};
}

std::vector<LtPrimitive> PrimitivesOf(LtReference *list)
{
    std::vector<LtPrimitive> out;
    if (!list)
        return out;
    LtReference *node = list->next;
    do {
        out.push_back(static_cast<LtPrimitive>(node->object));
        node = node->next;
    } while (node != list->next);
    return out;
}

// A click of the select operation picks the primitive under the press
// pixel and merges it into the session's selection by the selection
// word's mode; a list that changed takes a new geometry change stamp.
TEST_F(SessionViewPick, ASelectClickMergesTheClickedPrimitiveIntoTheSessionsSelectionByMode)
{
    LtImage image = nullptr;
    RlSessionViewRecord *r = RoadViewOnImage(&image);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u);
    const double sphereCentre[3] = {1.2, 1, 0}, boxCentre[3] = {-1.2, 0.5, 0};
    const std::array<int32_t, 2> sphere = PixelOf(r, sphereCentre), box = PixelOf(r, boxCentre);
    const LtPrimitive S = road_[1], B = road_[0];
    const LtData select = RlDataNat32(9, LtTypeEnum);
    ASSERT_EQ(LiEntitySetVariable(view_, 0xB0802C, &select), 0u);
    EXPECT_EQ(RlSessionViewCurrentSelection(r), nullptr) << "none before a select";
    const struct
    {
        const char *what;
        LtNat32 mode;
        std::array<int32_t, 2> at;
        std::vector<LtPrimitive> selected;
        bool changed;
    } cases[] = {
        {"replace with the sphere", 0, sphere, {S}, true},
        {"add the box", 1, box, {S, B}, true},
        {"add the sphere again: nothing changes", 1, sphere, {S, B}, false},
        {"toggle the sphere off", 3, sphere, {B}, true},
        {"remove the box", 2, box, {}, true},
        {"toggle the box on", 3, box, {B}, true},
    };
    LtNat32 stamp = r->session->selectionStamp;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        r->mouse.selection = c.mode;
        EXPECT_EQ(MouseEvent(view_, c.at[0], c.at[1], 3), 0u);
        EXPECT_EQ(MouseEvent(view_, c.at[0], c.at[1], 0), 0u);
        EXPECT_EQ(r->selectionInUse, kRlViewSelectionSession);
        EXPECT_EQ(RlSessionViewCurrentSelection(r), r->session->selection);
        EXPECT_EQ(PrimitivesOf(static_cast<LtReference *>(r->session->selection)), c.selected);
        EXPECT_EQ(r->session->selectionStamp != stamp, c.changed);
        stamp = r->session->selectionStamp;
    }
    EXPECT_EQ(r->ownSelectionList, nullptr);
    // A view with a selection of its own leaves the session's alone.
    r->ownSelection = true;
    r->mouse.selection = 0;
    EXPECT_EQ(MouseEvent(view_, sphere[0], sphere[1], 3), 0u);
    EXPECT_EQ(MouseEvent(view_, sphere[0], sphere[1], 0), 0u);
    EXPECT_EQ(r->selectionInUse, kRlViewSelectionOwn);
    EXPECT_EQ(PrimitivesOf(RlSessionViewCurrentSelection(r)), std::vector<LtPrimitive>{S});
    EXPECT_EQ(PrimitivesOf(static_cast<LtReference *>(r->session->selection)), std::vector<LtPrimitive>{B});
    EXPECT_NE(r->ownSelectionStamp, 0u);
    // A merge mode beyond toggle is refused and changes nothing.
    r->mouse.selection = 4;
    EXPECT_EQ(MouseEvent(view_, box[0], box[1], 3), 0u);
    EXPECT_EQ(MouseEvent(view_, box[0], box[1], 0), 0x20000012u);
    EXPECT_EQ(PrimitivesOf(RlSessionViewCurrentSelection(r)), std::vector<LtPrimitive>{S});
}

// A select dragged with the button held takes the primitives whose every
// part lies inside the drag box; a box around the sphere alone selects
// it alone, and a move of a kind-6 target then moves the selection.
TEST_F(SessionViewPick, ASelectDragTakesThePrimitivesInsideTheBoxAndAKindSixTargetMovesThem)
{
    LtImage image = nullptr;
    RlSessionViewRecord *r = RoadViewOnImage(&image);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u);
    // The sphere's screen box, from the eight corners of its bounds.
    int32_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {corner & 1 ? 2.2 : 0.2, corner & 2 ? 2.0 : 0.0, corner & 4 ? 1.0 : -1.0};
        const std::array<int32_t, 2> q = PixelOf(r, p);
        x0 = std::min(x0, q[0]);
        x1 = std::max(x1, q[0]);
        y0 = std::min(y0, q[1]);
        y1 = std::max(y1, q[1]);
    }
    const LtData select = RlDataNat32(9, LtTypeEnum);
    ASSERT_EQ(LiEntitySetVariable(view_, 0xB08019, &select), 0u);
    r->mouse.selection = 0;
    EXPECT_EQ(MouseEvent(view_, x0 - 4, y0 - 4, 3), 0u);
    EXPECT_EQ(MouseEvent(view_, x1 + 4, y1 + 4, 1), 0u);
    EXPECT_EQ(MouseEvent(view_, x1 + 4, y1 + 4, 0), 0u);
    EXPECT_EQ(PrimitivesOf(RlSessionViewCurrentSelection(r)), std::vector<LtPrimitive>{road_[1]});
    // A box cut through the sphere's middle selects nothing: replacing
    // empties the selection.
    const int32_t xm = (x0 + x1) / 2;
    EXPECT_EQ(MouseEvent(view_, x0 - 4, y0 - 4, 3), 0u);
    EXPECT_EQ(MouseEvent(view_, xm, y1 + 4, 1), 0u);
    EXPECT_EQ(MouseEvent(view_, xm, y1 + 4, 0), 0u);
    EXPECT_EQ(RlSessionViewCurrentSelection(r), nullptr);
    EXPECT_EQ(MouseEvent(view_, x0 - 4, y0 - 4, 3), 0u);
    EXPECT_EQ(MouseEvent(view_, x1 + 4, y1 + 4, 1), 0u);
    EXPECT_EQ(MouseEvent(view_, x1 + 4, y1 + 4, 0), 0u);
    ASSERT_EQ(PrimitivesOf(RlSessionViewCurrentSelection(r)), std::vector<LtPrimitive>{road_[1]});
    // Moving the selection as a kind-6 target along x.
    ASSERT_EQ(RlSessionViewSetMouseTarget(&r->mouse, 6, nullptr), 0u);
    const double origin[3] = {0, 0, 0}, direction[3] = {1, 0, 0};
    ASSERT_EQ(RlSessionViewSetMouseFrame(&r->mouse, origin, direction), 0u);
    const LtData move = RlDataNat32(15, LtTypeEnum);
    ASSERT_EQ(LiEntitySetVariable(view_, 0xB08019, &move), 0u);
    EXPECT_EQ(MouseEvent(view_, 160, 120, 3), 0u);
    EXPECT_EQ(MouseEvent(view_, 170, 120, 1), 0u);
    EXPECT_NE(LiPrimitiveGetTransform(road_[1]), nullptr) << "the selected sphere moved";
    EXPECT_EQ(LiPrimitiveGetTransform(road_[0]), nullptr) << "the box did not";
}

// The renders the queue hands over, with their request and thread.
std::vector<std::pair<LtNat32, std::thread::id>> g_queuedRenders;

LtStatus RecordAndExecute(RlSessionViewRecord *record, LtNat32 request)
{
    g_queuedRenders.push_back({request, std::this_thread::get_id()});
    return RlSessionViewExecute(record, request);
}

// A preview render (the thumbnails' render step) draws its view at once
// on the caller's thread, interrupting and requeuing a running render,
// with the view's own selectors, even while the render queue runs its own
// thread: the picture is there when the call returns. The image handed
// back is the view's device, which the image driver draws into; the
// target the application gave the driver before is left alone.
TEST_F(SessionViewPicture, APreviewRenderDrawsAtOnceOnTheCallersThreadEvenWithTheQueueRunning)
{
    RlSessionViewRecord *r = RoadView();
    ASSERT_NE(r, nullptr);
    LtImage target = NewImage();
    ASSERT_NE(target, nullptr);
    Target(target);
    g_queuedRenders.clear();
    const RlRenderQueueExecuteFunc previous = RlRenderQueueSetExecute(RecordAndExecute);
    ASSERT_EQ(RlRenderQueueAction(0, nullptr), 0u) << "the queue enabled";
    LtImage image = nullptr;
    const LtStatus status = RlPreviewViewRender(view_, &image);
    const std::vector<std::pair<LtNat32, std::thread::id>> renders = g_queuedRenders;
    const size_t drawn = Drawn(target);
    RlRenderQueueTerminate();
    RlRenderQueueSetExecute(previous);
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(renders.size(), 1u) << "rendered before the call returned";
    EXPECT_EQ(renders[0].first & 0x840000u, 0x840000u) << std::hex << renders[0].first;
    EXPECT_EQ(renders[0].first & 0xFFu, r->defaultUpdate & 0xFFu) << "the view's own selectors";
    EXPECT_EQ(renders[0].second, std::this_thread::get_id()) << "on the caller's thread";
    EXPECT_EQ(drawn, 0u) << "the driver's earlier target";
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, kWidth);
    EXPECT_EQ(image->height, kHeight);
    size_t lit = 0;
    for (LtNat32 y = 0; y < kHeight; ++y)
        for (LtNat32 x = 0; x < kWidth * 3; ++x)
            lit += image->data[size_t{y} * image->stride + x] != 0;
    EXPECT_GT(lit, size_t{kWidth} * kHeight) << "the road drawn into the device when the call returned";
    LiImageDestroy(image);
}

// What the services that follow the session view being updated see from
// inside an update: the application's handler runs there.
struct UnderUpdate
{
    int calls = 0;
    double up[3] = {}, d[3] = {}, size = 0;
};
UnderUpdate g_underUpdate;

int RecordUnderUpdate(void *, LtNat32, LtNat32, const char *, LtData *, const LtData *, LtNat32)
{
    // The last call counts: the view's bounds are found during the update.
    if (!RlSessionViewUnderUpdate())
        return 0;
    ++g_underUpdate.calls;
    RlOrientationGetViewVectors(nullptr, g_underUpdate.up, g_underUpdate.d);
    g_underUpdate.size = RlLightPrimitiveGeneratedSize();
    return 0;
}

// Without a view of the current session, orientations take the up and
// direction vectors of the session view being updated, and a light's bulb
// is a fortieth of that view's diagonal; outside an update they fall back
// to (0, 0, 1), (-1, 0, 0) and the default size.
TEST_F(SessionViewLights, OrientationsAndBulbsFollowTheSessionViewUnderUpdate)
{
    LtData handler{};
    handler.type = LtTypeFunc;
    handler.value.func = reinterpret_cast<LtFunc>(RecordUnderUpdate);
    ASSERT_EQ(LiControlSet(0x170003, &handler), 0u);
    RlSessionViewRecord *r = RoadView();
    ASSERT_NE(r, nullptr);
    LtData sessionView{};
    ASSERT_EQ(LiEntityGetVariable(session_, 0xC0800D, &sessionView), 0u);
    ASSERT_EQ(sessionView.value.ptr, nullptr) << "the session has no kit view of its own";
    LtImage image = NewImage();
    ASSERT_NE(image, nullptr);
    Target(image);
    g_underUpdate = {};
    ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u);
    ASSERT_GT(g_underUpdate.calls, 0) << "the handler ran inside the update";
    LtData up{}, d{};
    ASSERT_EQ(LiViewGetParameter(static_cast<LtView>(r->view), 18, &up), 0u);
    ASSERT_EQ(LiViewGetParameter(static_cast<LtView>(r->view), 19, &d), 0u);
    const auto *u = static_cast<const double *>(up.value.ptr), *v = static_cast<const double *>(d.value.ptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(g_underUpdate.up[i], u[i], 1e-12) << i;
        EXPECT_NEAR(g_underUpdate.d[i], v[i], 1e-12) << i;
    }
    EXPECT_GT(std::fabs(v[0] + 1) + std::fabs(v[1]) + std::fabs(v[2]), 0.1) << "not the fallback direction";
    const double *b = r->bounds;
    const double diagonal = std::sqrt((b[1] - b[0]) * (b[1] - b[0]) + (b[3] - b[2]) * (b[3] - b[2]) +
                                      (b[5] - b[4]) * (b[5] - b[4]));
    ASSERT_GT(diagonal, 1.0) << "the road's bounds";
    EXPECT_NEAR(g_underUpdate.size, 0.025 * diagonal, 1e-12);
    // Outside the update.
    double outUp[3], outD[3];
    ASSERT_EQ(RlOrientationGetViewVectors(nullptr, outUp, outD), 0u);
    EXPECT_EQ((std::array<double, 3>{outUp[0], outUp[1], outUp[2]}), (std::array<double, 3>{0, 0, 1}));
    EXPECT_EQ((std::array<double, 3>{outD[0], outD[1], outD[2]}), (std::array<double, 3>{-1, 0, 0}));
    EXPECT_EQ(RlLightPrimitiveGeneratedSize(), 0.025);
    handler.value.func = nullptr;
    LiControlSet(0x170003, &handler);
}

} // namespace

namespace
{

// The real screen-buffer and post-process modules beside the session view:
// a render with a post-process list goes into the view's screen buffer, and
// the list runs over it before the picture reaches the driver.
class SessionViewPostprocess : public SessionViewPicture
{
protected:
    void SetUp() override
    {
        extraModules_ = {LiEntryScreenBuffer, LiEntryPostprocess};
        SessionViewPicture::SetUp();
    }
    // Starts a new kit: the standard renderer's first render in a kit is
    // the one every picture of these tests is.
    void Restart()
    {
        TearDown();
        view_ = nullptr;
        road_.clear();
        images_.clear();
        SetUp();
    }
    // The road's picture through the session view with `list` (none: no
    // list) as the post-process list, as rows of R, G, B bytes.
    std::vector<unsigned char> Render(LtShaderReference *list)
    {
        LtImage image = nullptr;
        RlSessionViewRecord *r = RoadViewOnImage(&image);
        EXPECT_NE(r, nullptr);
        if (!r)
            return {};
        EXPECT_EQ(LiPostprocessListSet(list), 0u);
        const LtData held = RlDataNat32(1, LtTypeBoolean);
        EXPECT_EQ(LiControlSet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &held), 0u);
        EXPECT_EQ(RlSessionViewExecute(r, 0x1), 0u);
        // The list stays the kit's, no buffer stays current and the capture
        // control is as it was.
        EXPECT_EQ(LiPostprocessListGet(), list);
        EXPECT_EQ(LiScreenBufferGet(), nullptr);
        LtData capture{};
        EXPECT_EQ(LiControlGet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &capture), 0u);
        EXPECT_EQ(capture.value.n32, 1u);
        LiPostprocessListSet(nullptr);
        std::vector<unsigned char> rgb(size_t{kWidth} * kHeight * 3);
        for (LtNat32 y = 0; y < kHeight; ++y)
            std::memcpy(rgb.data() + size_t{y} * kWidth * 3, image->data + size_t{y} * image->stride,
                        kWidth * 3);
        return rgb;
    }
    // ImageMagick's normalised convolution of a picture with the kernel.
    std::vector<unsigned char> Convolved(const std::vector<unsigned char> &rgb, const char *kernel)
    {
        const std::string in = PicturePath("sv_post_in.ppm"), out = PicturePath("sv_post_out.ppm");
        {
            std::ofstream f(in, std::ios::binary);
            f << "P6\n" << kWidth << " " << kHeight << "\n255\n";
            f.write(reinterpret_cast<const char *>(rgb.data()), std::streamsize(rgb.size()));
        }
        std::string printed;
        EXPECT_EQ(TkTestRunProgram({"convert", in, "-define", "convolve:scale=!", "-morphology", "Convolve",
                                    kernel, "-depth", "8", out},
                                   &printed),
                  0)
            << printed;
        std::ifstream f(out, std::ios::binary);
        std::string magic;
        int w = 0, h = 0, max = 0;
        f >> magic >> w >> h >> max;
        f.get();
        EXPECT_EQ(magic, "P6");
        EXPECT_EQ(w, int(kWidth));
        EXPECT_EQ(h, int(kHeight));
        std::vector<unsigned char> px(rgb.size());
        f.read(reinterpret_cast<char *>(px.data()), std::streamsize(px.size()));
        return px;
    }
};

TEST_F(SessionViewPostprocess, TheRenderStylesListChangesThePictureAsItsShadersSay)
{
    const std::vector<unsigned char> plain = Render(nullptr);
    ASSERT_FALSE(HasFailure());
    static const double kBinomial[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    struct Case
    {
        const char *shader;
        std::function<void(LtShader)> arguments;
        // The picture the list makes of the plain one, and how far a level
        // may be from it.
        std::function<std::vector<unsigned char>()> expected;
        int tolerance;
        // Only pixels at least this far from the border are compared.
        LtNat32 margin;
        // How many of the levels the list changes at least.
        size_t changes;
    };
    const Case cases[] = {
        // Passed through the screen buffer and shown, the picture is the
        // plain one byte for byte.
        {"none", [](LtShader) {}, [&] { return plain; }, 0, 0, 0},
        // Levels 0.5 .. 2.5 taken to the whole range, by hand: the road's
        // white (1.0) becomes a quarter, its black stays black.
        {"linear scale",
         [](LtShader s) {
             const LtData low = RlDataReal(0.5, LtTypeFloat), high = RlDataReal(2.5, LtTypeFloat);
             ASSERT_EQ(LiShaderSetArg(s, "min intensity", &low), 0u);
             ASSERT_EQ(LiShaderSetArg(s, "max intensity", &high), 0u);
         },
         [&] {
             std::vector<unsigned char> out(plain.size());
             for (size_t i = 0; i < plain.size(); ++i)
                 out[i] = static_cast<unsigned char>(
                     std::lround(255 * std::clamp((plain[i] / 255.0 - 0.5) / 2.0, 0.0, 1.0)));
             return out;
         },
         1, 0, size_t{kWidth} * kHeight},
        // The binomial filter equals ImageMagick's on the plain picture
        // within a level (the render's levels are reals before they are
        // bytes), away from the border; it softens the road's edges.
        {"matrix",
         [](LtShader s) {
             const LtData three = RlDataNat32(3, LtTypeInt32), values = RlDataPointer(kBinomial);
             ASSERT_EQ(LiShaderSetArg(s, "rows", &three), 0u);
             ASSERT_EQ(LiShaderSetArg(s, "columns", &three), 0u);
             ASSERT_EQ(LiShaderSetArg(s, "matrix", &values), 0u);
         },
         [&] { return Convolved(plain, "3x3: 1,2,1 2,4,2 1,2,1"); }, 1, 1, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shader);
        Restart();
        LtShader shader = LiShaderCreate(kLiPostprocessClass, c.shader);
        ASSERT_NE(shader, nullptr);
        c.arguments(shader);
        LtShaderReference *list = LiShaderReferenceCreate(shader);
        ASSERT_NE(list, nullptr);
        const std::vector<unsigned char> post = Render(list);
        LiShaderReferenceDestroy(list, 1);
        ASSERT_EQ(post.size(), plain.size());
        const std::vector<unsigned char> expected = c.expected();
        ASSERT_EQ(expected.size(), plain.size());
        size_t changed = 0, outside = 0;
        for (LtNat32 y = c.margin; y + c.margin < kHeight; ++y)
            for (LtNat32 x = c.margin; x + c.margin < kWidth; ++x)
                for (int k = 0; k < 3; ++k) {
                    const size_t i = (size_t{y} * kWidth + x) * 3 + k;
                    changed += post[i] != plain[i];
                    outside += std::abs(int(post[i]) - int(expected[i])) > c.tolerance;
                }
        EXPECT_EQ(outside, 0u);
        EXPECT_GE(changed, c.changes);
    }
}

// A view that renders with a render style runs the style's own list, not
// the kit's, and the kit has its list back afterwards; a style without a
// list leaves the kit's list to run.
TEST_F(SessionViewPostprocess, AViewRunsItsStylesListAndGivesTheKitItsListBack)
{
    const std::vector<unsigned char> plain = Render(nullptr);
    ASSERT_FALSE(HasFailure());
    // "linear scale" from 0.5 to 2.5, by hand as in the test above.
    std::vector<unsigned char> scaled(plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        scaled[i] = static_cast<unsigned char>(
            std::lround(255 * std::clamp((plain[i] / 255.0 - 0.5) / 2.0, 0.0, 1.0)));
    auto linear = [] {
        LtShader s = LiShaderCreate(kLiPostprocessClass, "linear scale");
        EXPECT_NE(s, nullptr);
        const LtData low = RlDataReal(0.5, LtTypeFloat), high = RlDataReal(2.5, LtTypeFloat);
        EXPECT_EQ(LiShaderSetArg(s, "min intensity", &low), 0u);
        EXPECT_EQ(LiShaderSetArg(s, "max intensity", &high), 0u);
        return LiShaderReferenceCreate(s);
    };
    auto none = [] { return LiShaderReferenceCreate(LiShaderCreate(kLiPostprocessClass, "none")); };
    // Each picture is the scaled one: under a style's list the kit's list
    // is "none", which would leave the picture plain.
    struct Case
    {
        const char *what;
        bool kitList, styleList;
    };
    const Case cases[] = {
        {"the style's list, the kit without one", false, true},
        {"the style's list over the kit's", true, true},
        {"the kit's list under a style without one", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        OpenManager();
        LtImage image = nullptr;
        RlSessionViewRecord *r = RoadViewOnImage(&image);
        ASSERT_NE(r, nullptr);
        LtShader interface = LiInterfaceCreate(0x8C0001, "simple shaded");
        ASSERT_NE(interface, nullptr);
        LtEntity style = LiEntityCreateRenderStyle("style", interface);
        LiShaderDestroy(interface);
        ASSERT_NE(style, nullptr);
        if (c.styleList) {
            LtShaderReference *given = linear();
            const LtData list = RlDataPointer(given);
            ASSERT_EQ(LiEntitySetVariable(style, kRlRenderStylePostprocess, &list), 0u);
            LiShaderReferenceDestroy(given, 1);
        }
        LtData value = RlDataPointer(style);
        value.type = LtTypeGenericPtr;
        ASSERT_EQ(LiEntitySetVariable(view_, 0xB08035, &value), 0u);
        // The kit's list scales when the style has none and shows the
        // picture unchanged under a style's list.
        LtShaderReference *kit = c.kitList ? (c.styleList ? none() : linear()) : nullptr;
        ASSERT_EQ(LiPostprocessListSet(kit), 0u);
        ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u);
        EXPECT_EQ(LiPostprocessListGet(), kit);
        EXPECT_EQ(LiScreenBufferGet(), nullptr);
        LiPostprocessListSet(nullptr);
        if (kit)
            LiShaderReferenceDestroy(kit, 1);
        size_t outside = 0;
        for (LtNat32 y = 0; y < kHeight; ++y)
            for (LtNat32 x = 0; x < kWidth * 3; ++x)
                outside += std::abs(int(image->data[size_t{y} * image->stride + x]) -
                                    int(scaled[size_t{y} * kWidth * 3 + x])) > 1;
        EXPECT_EQ(outside, 0u);
    }
}

TEST_F(SessionViewPostprocess, AResizedViewGetsAScreenBufferOfItsNewSize)
{
    LtImage image = nullptr;
    RlSessionViewRecord *r = RoadViewOnImage(&image);
    ASSERT_NE(r, nullptr);
    LtShader none = LiShaderCreate(kLiPostprocessClass, "none");
    ASSERT_NE(none, nullptr);
    LtShaderReference *list = LiShaderReferenceCreate(none);
    ASSERT_EQ(LiPostprocessListSet(list), 0u);
    ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u);
    RlSessionViewRenderState *s = RlSessionViewRenderStateOf(r);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->screenBuffer, nullptr);
    EXPECT_EQ(s->screenBufferWidth, kWidth);
    r->width = kWidth / 2;
    r->height = kHeight / 2;
    EXPECT_EQ(RlSessionViewExecute(r, 0x1), 0u);
    EXPECT_EQ(s->imageWidth, kWidth / 2);
    EXPECT_EQ(s->screenBufferWidth, kWidth / 2);
    EXPECT_EQ(s->screenBufferHeight, kHeight / 2);
    LiPostprocessListSet(nullptr);
    LiShaderReferenceDestroy(list, 1);
}

TEST_F(SessionViewPostprocess, ARenderWithoutAListMakesNoScreenBuffer)
{
    LtImage image = nullptr;
    RlSessionViewRecord *r = RoadViewOnImage(&image);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(LiPostprocessListGet(), nullptr);
    ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u);
    RlSessionViewRenderState *s = RlSessionViewRenderStateOf(r);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->screenBuffer, nullptr);
    EXPECT_GT(Drawn(image), size_t{kWidth} * kHeight) << "the road is drawn straight to the driver";
}

} // namespace

namespace
{

// Views whose render style is the interactive image renderer's keep one
// IIR object each, current for their renders; one view at a time.
class SessionViewIIR : public SessionViewPicture
{
protected:
    void SetUp() override
    {
        extraModules_ = {LiEntryScreenBuffer, LiEntryAdvancedRenderer, LiEntryIIR};
        SessionViewPicture::SetUp();
    }
    // The road's view with the IIR style as its method.
    RlSessionViewRecord *IIRView(LtEntity *entity)
    {
        LtImage image = nullptr;
        RlSessionViewRecord *r = RoadViewOnImage(&image);
        if (!r)
            return nullptr;
        EXPECT_EQ(RlRenderMethodSetId(&r->standard, 0x720005), 0u);
        EXPECT_NE(r->standard.shader, nullptr) << "the \"IIR\" style";
        LtData capabilities{};
        EXPECT_EQ(LiShaderGetArg(r->standard.shader, "capabilities", &capabilities), 0u);
        EXPECT_NE(capabilities.value.n32 & 0x40, 0u);
        *entity = view_;
        return r;
    }
};

LtStatus CountingCacheFull(LtIIRObject, LtNat32 *, LtNat32 *decision, const LtData *)
{
    *decision = kRlIIRKeepCapturing;
    return 0;
}

TEST_F(SessionViewIIR, EachViewKeepsItsObjectCurrentForItsRendersAndOnlyOneExists)
{
    LtEntity first = nullptr;
    RlSessionViewRecord *r = IIRView(&first);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(RlIIRCacheFullSet(CountingCacheFull), 0u);
    const LtData output = RlDataNat32(1, LtTypeEnum);
    ASSERT_EQ(LiControlSet(0x720005, &output), 0u);
    // The first render regenerates and captures.
    EXPECT_EQ(RlSessionViewExecute(r, 0x1), 0u);
    RlSessionViewRenderState *s = RlSessionViewRenderStateOf(r);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->iir, nullptr) << "made on the first render";
    EXPECT_EQ(LiIIRObjectGet(), s->iir);
    LtIIRObject made = s->iir;
    // The application's cache-full function and output control are back.
    EXPECT_EQ(RlIIRCacheFullGet(), CountingCacheFull);
    LtData v{};
    ASSERT_EQ(LiControlGet(0x720005, &v), 0u);
    EXPECT_EQ(v.value.n32, 1u);
    // A second render keeps the object; the material the session edits
    // becomes the module's material under edit.
    LtMaterial kit = LiMaterialCreate();
    ASSERT_NE(kit, nullptr);
    LtEntity material = RlMaterialEntityCreate("edited", kit);
    LiMaterialDestroy(kit);
    ASSERT_NE(material, nullptr);
    LtData current = RlDataPointer(material);
    current.type = LtTypeGenericPtr;
    ASSERT_EQ(RlSessionSetVariable(session_, 0xC08803, &current), 0u);
    LtData held{};
    ASSERT_EQ(RlEntityGetVariable(material, 0x300001, &held), 0u);
    LiIIRObjectSet(nullptr);
    EXPECT_EQ(RlSessionViewExecute(r, 0x1), 0u) << "a cache rendering of the unchanged road";
    EXPECT_EQ(s->iir, made);
    EXPECT_EQ(LiIIRObjectGet(), made);
    LtData edited{};
    ASSERT_EQ(LiControlGet(0x720007, &edited), 0u);
    EXPECT_NE(held.value.ptr, nullptr);
    EXPECT_EQ(edited.value.ptr, held.value.ptr);
    const LtData none = RlDataPointer(nullptr);
    LiControlSet(0x720007, &none);
    EXPECT_EQ(LiEntityDestroy(material), 0u);

    // A second view takes over: the first view's object goes.
    LtEntity kept = view_;
    view_ = nullptr;
    LtEntity second = nullptr;
    RlSessionViewRecord *other = IIRView(&second);
    ASSERT_NE(other, nullptr);
    RlSessionViewExecute(other, 0x1);
    RlSessionViewRenderState *t = RlSessionViewRenderStateOf(other);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(s->iir, nullptr);
    ASSERT_NE(t->iir, nullptr);
    EXPECT_EQ(LiIIRObjectGet(), t->iir);
    // A view that goes takes its object with it.
    ASSERT_EQ(LiEntityDestroy(second), 0u);
    view_ = kept;
    EXPECT_EQ(LiIIRObjectGet(), nullptr);
    RlIIRCacheFullSet(RlIIRDefaultCacheFull);
}

LtStatus CopyOrange(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->Co[0] = 0.8;
    g->Co[1] = 0.4;
    g->Co[2] = 0.2;
    return 0;
}

// Set, the teal surfaces ask for the render to be interrupted as they
// are shaded.
bool g_tealInterrupts = false;

LtStatus CopyTeal(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    if (g_tealInterrupts)
        RlSessionInterruptSet(1);
    g->Co[0] = 0.1;
    g->Co[1] = 0.6;
    g->Co[2] = 0.5;
    return 0;
}

LtStatus CopyEmitting(LtShaderPrototype, RlShaderGlobals *, void *)
{
    return 0;
}

// Copies of an IIR view, as an export makes one for each picture, render
// from the view's cache: the road's surfaces orange or teal as their
// colour shaders give them.
class SessionViewIIRCopies : public SessionViewIIR
{
protected:
    void SetUp() override
    {
        SessionViewIIR::SetUp();
        if (HasFatalFailure())
            return;
        const LtFunc reset = reinterpret_cast<LtFunc>(NoReset);
        auto entries = [reset](LtFunc f) { return std::vector<FakeShaderEntry>{{2, f}, {3, f}, {4, reset}}; };
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                       .name = "copy orange",
                                       .entries = entries(reinterpret_cast<LtFunc>(CopyOrange))}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                       .name = "copy teal",
                                       .entries = entries(reinterpret_cast<LtFunc>(CopyTeal))}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlReflectanceClass,
                                       .name = "copy emitting",
                                       .entries = entries(reinterpret_cast<LtFunc>(CopyEmitting))}),
                  0u);
        for (const char *colour : {"copy orange", "copy teal"}) {
            LtMaterial m = LiMaterialCreate();
            ASSERT_NE(m, nullptr);
            looks_.push_back(m);
            ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlColourClass, colour), 0u);
            ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, "copy emitting"), 0u);
        }
        for (LtPrimitive p : road_)
            ASSERT_EQ(LiPrimitiveSetMaterial(p, looks_[0]), 0u);
    }
    void TearDown() override
    {
        for (LtEntity copy : copies_)
            if (copy)
                LiEntityDestroy(copy);
        if (view_)
            LiEntityDestroy(view_);
        view_ = nullptr;
        LiPrimitiveListSet(nullptr);
        for (LtPrimitive p : road_)
            LiPrimitiveDestroy(p);
        road_.clear();
        for (LtMaterial m : looks_)
            LiMaterialDestroy(m);
        g_tealInterrupts = false;
        if (g_rlRegistry) {
            RlSessionInterruptSet(0);
            RlIIRCacheFullSet(RlIIRDefaultCacheFull);
        }
        SessionViewIIR::TearDown();
    }
    // A copy of the view, rendered once: its record (null when it cannot
    // be made).
    RlSessionViewRecord *RenderCopy(LtNat32 regenerate = 0)
    {
        LtEntity copy = LiEntityCopy(view_, "export");
        EXPECT_NE(copy, nullptr);
        copies_.push_back(copy);
        RlSessionViewRecord *c = copy ? RlSessionViewRecordOf(copy) : nullptr;
        EXPECT_NE(c, nullptr);
        if (!c)
            return nullptr;
        EXPECT_NE(c->standard.shader, nullptr);
        if (regenerate) {
            const LtData value = RlDataNat32(regenerate, LtTypeEnum);
            EXPECT_EQ(LiShaderSetArg(c->standard.shader, "regenerate cache", &value), 0u);
        }
        EXPECT_EQ(RlSessionViewExecute(c, 0x1), 0u);
        return c;
    }
    // The colours of the object's cache buffer, row by row.
    static std::vector<double> Cache(const RlIIRObject *o)
    {
        std::vector<double> colours(3 * size_t{kWidth} * kHeight);
        EXPECT_EQ(o->width, kWidth);
        EXPECT_EQ(o->height, kHeight);
        for (LtNat32 y = 0; y < kHeight; ++y)
            EXPECT_EQ(LiScreenBufferGetScanRGBFloat(o->cacheBuffer, y, &colours[3 * size_t{kWidth} * y]), 0u);
        return colours;
    }
    // Paints the top left pixel (sky: no surface covers it) of the cache a
    // colour no render gives, so a render that shades it again shows.
    static void Mark(const RlIIRObject *o)
    {
        std::vector<double> row(3 * size_t{kWidth});
        ASSERT_EQ(LiScreenBufferGetScanRGBFloat(o->cacheBuffer, 0, row.data()), 0u);
        row[0] = 0.125, row[1] = 0.5, row[2] = 0.875;
        ASSERT_EQ(LiScreenBufferSetScanRGBFloat(o->cacheBuffer, 0, row.data()), 0u);
    }
    static bool Marked(const std::vector<double> &colours)
    {
        return colours[0] == 0.125 && colours[1] == 0.5 && colours[2] == 0.875;
    }
    std::vector<LtEntity> copies_;
    std::vector<LtMaterial> looks_;
};

// An export's copy of the view borrows the view's object: the first copy,
// of the view's size and camera, renders from the cache with nothing to
// shade again, a later copy after the sphere turned teal shades only the
// sphere again, its picture that of a fresh regeneration of the teal road,
// the view keeps its cache throughout, and its own next render is a cache
// rendering too.
TEST_F(SessionViewIIRCopies, AnExportsCopyRendersFromTheViewsCacheAndShadesOnlyWhatChanged)
{
    LtEntity entity = nullptr;
    RlSessionViewRecord *r = IIRView(&entity);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(RlIIRCacheFullSet(CountingCacheFull), 0u);
    ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u);
    RlSessionViewRenderState *s = RlSessionViewRenderStateOf(r);
    ASSERT_NE(s, nullptr);
    RlIIRObject *made = s->iir;
    ASSERT_NE(made, nullptr);

    // The first copy: the view's object, no other made, and the view as
    // the object recorded it (its clipping too), so nothing is shaded again.
    const std::vector<uint8_t> window(images_[0]->data,
                                      images_[0]->data + size_t{images_[0]->stride} * kHeight);
    Mark(made);
    RlSessionViewRecord *first = RenderCopy();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(s->iir, made) << "the view's cache stays";
    ASSERT_EQ(RlSessionViewRenderStateOf(first)->iir, made);
    EXPECT_TRUE(Marked(Cache(made))) << "the copy of the unchanged view regenerated";
    size_t apart = 0;
    for (size_t i = 3; i < window.size(); ++i)
        apart += images_[0]->data[i] != window[i];
    EXPECT_EQ(apart, 0u) << "the copy's picture is not the view's";
    ASSERT_EQ(LiEntityDestroy(copies_.back()), 0u);
    copies_.back() = nullptr;
    EXPECT_EQ(s->iir, made) << "a copy that goes hands the object back";

    // The sphere turns teal: the next copy shades only the sphere again.
    ASSERT_EQ(LiPrimitiveSetMaterial(road_[1], looks_[1]), 0u);
    Mark(made);
    const std::vector<double> before = Cache(made);
    RlSessionViewRecord *second = RenderCopy();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(s->iir, made);
    const std::vector<double> cached = Cache(made);
    EXPECT_TRUE(Marked(cached)) << "a cache rendering leaves the sky as it was";
    const std::vector<uint8_t> shown(images_[0]->data,
                                     images_[0]->data + size_t{images_[0]->stride} * kHeight);

    // A copy told to regenerate gives the teal road afresh.
    ASSERT_NE(RenderCopy(1), nullptr);
    EXPECT_EQ(s->iir, made);
    const std::vector<double> fresh = Cache(made);
    const std::vector<uint8_t> regenerated(images_[0]->data,
                                           images_[0]->data + size_t{images_[0]->stride} * kHeight);
    size_t changed = 0, wrong = 0, wrongBytes = 0;
    for (size_t i = 3; i < fresh.size(); ++i) {
        changed += std::fabs(fresh[i] - before[i]) > 1e-6;
        wrong += std::fabs(fresh[i] - cached[i]) > 1e-6;
    }
    for (size_t i = 4; i < shown.size(); ++i)
        wrongBytes += shown[i] != regenerated[i];
    EXPECT_GT(changed, 300u) << "the sphere's change shows";
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(wrongBytes, 0u) << "the exported picture is the regenerated one";

    // With the copies gone the view renders with its own object still.
    for (LtEntity &copy : copies_) {
        if (copy) {
            ASSERT_EQ(LiEntityDestroy(copy), 0u);
        }
        copy = nullptr;
    }
    Mark(made);
    EXPECT_EQ(RlSessionViewExecute(r, 0x1), 0u);
    EXPECT_EQ(s->iir, made);
    EXPECT_EQ(LiIIRObjectGet(), made);
    EXPECT_TRUE(Marked(Cache(made))) << "the view regenerated after its copies";
}

// A copy's regeneration that is interrupted leaves the borrowed cache
// half made: the view's object goes with the copy's borrow, and the
// view's next render makes a new one.
TEST_F(SessionViewIIRCopies, AnInterruptedRegenerationOfACopyEndsTheViewsObject)
{
    LtEntity entity = nullptr;
    RlSessionViewRecord *r = IIRView(&entity);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(RlIIRCacheFullSet(CountingCacheFull), 0u);
    ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u);
    RlSessionViewRenderState *s = RlSessionViewRenderStateOf(r);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->iir, nullptr);

    ASSERT_EQ(LiPrimitiveSetMaterial(road_[1], looks_[1]), 0u);
    g_tealInterrupts = true;
    LtEntity copy = LiEntityCopy(view_, "export");
    ASSERT_NE(copy, nullptr);
    copies_.push_back(copy);
    RlSessionViewRecord *c = RlSessionViewRecordOf(copy);
    ASSERT_NE(c, nullptr);
    const LtStatus status = RlSessionViewExecute(c, 0x1);
    g_tealInterrupts = false;
    RlSessionInterruptSet(0);
    EXPECT_NE(status & 0x40, 0u) << std::hex << status;
    EXPECT_EQ(s->iir, nullptr) << "the half-made cache goes";
    EXPECT_EQ(RlSessionViewRenderStateOf(c)->iir, nullptr);
    EXPECT_EQ(LiIIRObjectGet(), nullptr);

    EXPECT_EQ(RlSessionViewExecute(r, 0x1), 0u);
    EXPECT_NE(s->iir, nullptr) << "made again";
    EXPECT_EQ(LiIIRObjectGet(), s->iir);
}

// A window's redisplay that comes while another view renders through a
// screen buffer (an application repainting from a progress report of an
// export) draws the window's picture to the window alone: the render
// keeps its driver, its buffer stays current and nothing of the window's
// picture goes into it.
TEST_F(SessionViewIIRCopies, ARedisplayDuringAnotherRenderKeepsThatRendersDriverAndBuffer)
{
    LtEntity entity = nullptr;
    RlSessionViewRecord *r = IIRView(&entity);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u);
    // The picture the window keeps, which the view owns, a copy of what
    // the render drew.
    ASSERT_EQ(r->image, nullptr);
    r->image = LiImageCreate();
    ASSERT_NE(r->image, nullptr);
    r->image->width = kWidth;
    r->image->height = kHeight;
    ASSERT_EQ(LiImageAllocateData(r->image), 0u);
    std::memcpy(r->image->data, images_[0]->data, size_t{images_[0]->stride} * kHeight);

    // The export's render: its own driver, and a buffer of its own size
    // current, filled with a colour no road picture has.
    _LtDriver *exported = LiDriverFindFromName("lidrvjpg");
    ASSERT_NE(exported, nullptr);
    constexpr LtNat32 kSide = 40;
    LtScreenBuffer buffer = LiScreenBufferCreate();
    ASSERT_NE(buffer, nullptr);
    const LtData side = RlDataNat32(kSide);
    ASSERT_EQ(LiScreenBufferSetControl(buffer, LI_CONTROL_SCREEN_BUFFER_WIDTH, &side), 0u);
    ASSERT_EQ(LiScreenBufferSetControl(buffer, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &side), 0u);
    ASSERT_EQ(LiScreenBufferAllocateData(buffer, LI_SCREEN_BUFFER_COLOUR), 0u);
    std::vector<double> violet(3 * kSide);
    for (LtNat32 x = 0; x < kSide; ++x)
        violet[3 * x] = 0.5, violet[3 * x + 1] = 0.0, violet[3 * x + 2] = 1.0;
    for (LtNat32 y = 0; y < kSide; ++y)
        ASSERT_EQ(LiScreenBufferSetScanRGBFloat(buffer, y, violet.data()), 0u);
    ASSERT_EQ(LiDriverSet(exported), 0u);
    ASSERT_EQ(LiScreenBufferSet(buffer), 0u);

    // What the window's driver answers is its own; the render's state is
    // what counts here.
    RlSessionViewRedisplay(r);
    EXPECT_EQ(LiDriverGet(), exported) << "the render lost its driver";
    EXPECT_EQ(LiScreenBufferGet(), buffer) << "the render lost its buffer";
    size_t touched = 0;
    std::vector<double> row(3 * kSide);
    for (LtNat32 y = 0; y < kSide; ++y) {
        ASSERT_EQ(LiScreenBufferGetScanRGBFloat(buffer, y, row.data()), 0u);
        for (size_t i = 0; i < row.size(); ++i)
            touched += row[i] != violet[i];
    }
    EXPECT_EQ(touched, 0u) << "the window's picture went into the render's buffer";
    ASSERT_EQ(LiScreenBufferSet(nullptr), 0u);
    ASSERT_EQ(LiScreenBufferDestroy(buffer), 0u);
}

} // namespace

namespace
{

// A whole-image post-process shader that records which image entry the
// list's run called: 2 in a preview run, 3 in a full one.
std::vector<LtNat32> g_postEntries;

template <LtNat32 Entry>
LtStatus RecordPostEntry(LtShaderPrototype, RlShaderGlobals *, void *)
{
    g_postEntries.push_back(Entry);
    return RlPostprocessSetStatus(0);
}

LtStatus PreparePostEntry(void *)
{
    return RlPostprocessSetStatus(0);
}

LtStatus EntryRecorder()
{
    RlStDeclaration d{.shaderClass = kLiPostprocessClass, .name = "entry recorder", .version = kRlVersion56};
    const LtNat32 flags[8] = {0, 0, 4, 0x440013, 0, 0, 0, 0};
    std::memcpy(d.defaultFlags, flags, sizeof flags);
    d.evaluate = RecordPostEntry<2>;
    d.evaluateFull = RecordPostEntry<3>;
    d.prepare = PreparePostEntry;
    return RlStConstruct(d);
}

// With the ray tracers beside the post-process module, so the
// anti-aliased photo-realistic style asks for the full post-process run.
class SessionViewPostprocessRuns : public SessionViewPostprocess
{
protected:
    void SetUp() override
    {
        extraModules_ = {LiEntryScreenBuffer,     LiEntryPostprocess,  LiEntryMultiThread,
                         LiEntryAdvancedRenderer, LiEntryRayTraceCore, LiEntryRayTraceShadows,
                         LiEntryRayTraceFull};
        SessionViewPicture::SetUp();
        ASSERT_EQ(EntryRecorder(), 0u);
    }
};

TEST_F(SessionViewPostprocessRuns, AMethodWithCapabilityFourRunsTheFullPassOthersThePreview)
{
    struct Case
    {
        LtNat32 method;
        LtNat32 entry;
    };
    // "simple shaded"; the anti-aliased "photorealistic" (capability 0x4
    // with the full ray tracer present).
    const Case cases[] = {{0xC0001, 2}, {0x200002, 3}};
    bool first = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.method);
        if (!first)
            Restart();
        first = false;
        LtImage image = nullptr;
        RlSessionViewRecord *r = RoadViewOnImage(&image);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(RlRenderMethodSetId(&r->standard, c.method), 0u);
        LtShader recorder = LiShaderCreate(kLiPostprocessClass, "entry recorder");
        ASSERT_NE(recorder, nullptr);
        LtShaderReference *list = LiShaderReferenceCreate(recorder);
        ASSERT_EQ(LiPostprocessListSet(list), 0u);
        g_postEntries.clear();
        EXPECT_EQ(RlSessionViewExecute(r, 0x1), 0u);
        EXPECT_EQ((RlSessionViewMethodCapabilities(r) & 0x4) != 0, c.entry == 3);
        EXPECT_EQ(g_postEntries, std::vector<LtNat32>{c.entry});
        LiPostprocessListSet(nullptr);
        LiShaderReferenceDestroy(list, 1);
    }
}

} // namespace
