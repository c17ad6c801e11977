// Material to texture reduction over the session manager and the stand-ins
// of its neighbours (shader database, primitive model, views, image driver
// and advanced renderer): baked images read back from PNG and measured by
// ImageMagick, the sizes of wrapped textures read from PNG files, the
// average-colour form and an average that cannot be taken, the repeat
// scales of a texture space the render style's hook drives, and every piece
// of rendering state put back, also when the render fails on demand or the
// image driver is missing. The bake of a colour through the kit's own
// advanced renderer, in its own state and through the displacement
// pipeline, is tested over the real modules (tests/sesman/MaterialBakeTest).
#include "FakeDriver.h"
#include "FakeGeometry.h"
#include "FakeImage.h"
#include "FakeImageDrivers.h"
#include "FakeKitModules.h"
#include "FakePrimitiveShading.h"
#include "TestMeshes.h"
#include "FakeRenderStyles.h"
#include "FakeMaterials.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "FakeShading.h"
#include "ViewCount.h"
#include "SessionManagerFixture.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_lower.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

// Asks ImageMagick about a file.
std::string Magick(const std::string &command)
{
    // The callers put the image path into the command themselves, so the input list handed over
    // for the %s is empty.
    return RunOracle(command + " < %s", {});
}

LtData Colour(double r, double g, double b)
{
    LtData v{};
    v.type = LtTypeColour;
    v.value.v[0] = r, v.value.v[1] = g, v.value.v[2] = b;
    return v;
}

// Answers -1 when the argument cannot be read. The tests expect scales and aspects of 1 or more,
// so a missing argument cannot pass for a right one.
double Argument(LtShader shader, const char *name)
{
    LtData v{};
    return LiShaderGetArg(shader, name, &v) == 0 ? v.value.d : -1;
}

// An entity whose variable 66 is a material the test owns.
struct Baked
{
    // Borrowed, not owned: BakedFree deletes this holder alone, and the material goes in the
    // fixture's TearDown through m_materials.
    LtMaterial material;
};

LtStatus BakedGetVariable(LtEntity, void *data, LtNat32 code, LtData *out)
{
    // Just the low twelve bits choose the variable, so a code with higher bits set, such as
    // 0x3042, still names 66 (0x042). Other codes get the non-zero answer 2.
    if ((code & 0xFFF) != 66 || !out)
        return 2;
    out->type = LtTypeGenericPtr;
    // A null material is handed out with status 0 like any other pointer.
    // BadArgumentsChangeNothing relies on that for its entity without a material.
    out->value.ptr = static_cast<Baked *>(data)->material;
    return 0;
}

LtStatus BakedFree(LtEntity, void *data, LtNat32)
{
    delete static_cast<Baked *>(data);
    return 0;
}

// What a render saw, taken by the renderer's hook.
struct Seen
{
    // The values start at zero, which differs from what a finished render is expected to leave. A
    // test that resets the record before a bake therefore notices when the hook did not run or
    // found no square.
    int renders = 0;
    double scale = 0, aspect = 0;
    LtShader pipeline = nullptr;
    std::string pipelineName;
    LtNat32 refresh = 0;
    double eye[3] = {}, fieldOfView = 0;
    LtNat32 width = 0, height = 0;
    double corner[3] = {};
    bool ownState = false;
    // What the render answers.
    LtStatus failRender = 0;
};

// The render hook captures nothing, so it reaches the test through this one static record. It
// outlives a test, which is why SetUp and the loops that bake several times assign a fresh Seen
// first.
Seen &Observed()
{
    static Seen seen;
    return seen;
}

// The kit's current rendering state, compared before and after.
struct RenderState
{
    // Handles are compared by address and numbers exactly, so putting back an equal copy of a view
    // or shader counts as a difference. The defaulted comparison takes in a newly added field by
    // itself, but Current() has to fill it.
    LtGeometryState geometry;
    LtShaderReference *lights;
    LtReference *primitives;
    LtView view;
    LtNat32 width, height;
    double aspect;
    LtShader background;
    _LtDriver *driver;
    void *driverImage;
    void *pipeline;
    LtNat32 refresh;
    double scale;
    bool operator==(const RenderState &) const = default;
};

RenderState Current()
{
    // Zeroing matters when no view is current: width, height and aspect then stay 0 in both
    // snapshots instead of holding stray values that would make the comparison fail.
    RenderState s{};
    s.geometry = LiGeometryStateGet();
    s.lights = LiLightListGet();
    s.primitives = LiPrimitiveListGet();
    s.view = LiViewGet();
    if (s.view)
        LiViewGetResolution(s.view, &s.width, &s.height, &s.aspect);
    s.background = LiBackgroundGet();
    s.driver = LiDriverGet();
    s.driverImage = FakeDriverImage();
    LtData d{};
    // One LtData serves three reads, and each control is taken from a different member of the
    // value: 0x50023 as a pointer, 0x20005 as an integer and 0x20004 as a double.
    LiControlGet(0x50023, &d);
    s.pipeline = d.value.ptr;
    LiControlGet(0x20005, &d);
    s.refresh = d.value.n32;
    LiControlGet(0x20004, &d);
    s.scale = d.value.d;
    return s;
}

class MaterialReduction : public SessionManagerTest
{
protected:
    void BeforeStart() override
    {
        for (LtEntryFunc entry : {FakeShaderEntry, FakeDriverEntry, FakeAdvancedRendererEntry})
            ASSERT_EQ(LiInstallModule(entry), 0u);
    }
    void SetUp() override
    {
        const LtData zero = RlDataReal(0, LtTypeFloat), one = RlDataReal(1, LtTypeFloat),
                     none = RlDataText("");
        // A generic pointer of null is the default of the "image" argument, so a wrapped image
        // names no picture until a test sets "image" or "file name".
        LtData nothing{};
        nothing.type = LtTypeGenericPtr;
        SessionManagerTest::SetUp();
        TestShaderDefineDefaults();
        TestShaderDefine(0x50007, "clouds", 1,
                         {{"scale", LtTypeFloat, one},
                          {"background colour", LtTypeColour, Colour(0, 0, 0)},
                          {"detail", LtTypeInt32, LtData{LtTypeInt32, {}}}});
        TestShaderDefine(0x50008, "distant", 1,
                         {{"location", LtTypePoint, Colour(0, 0, 1)}, {"intensity", LtTypeFloat, one}});
        TestShaderDefine(0x50002, "constant", 1, {});
        TestShaderDefine(0x50004, "bumps", 1, {{"height", LtTypeFloat, zero}});
        TestShaderDefine(0x50001, "wrapped image", 1,
                         {{"image", LtTypeGenericPtr, nothing},
                          {"file name", LtTypeString, none},
                          {"aspect ratio", LtTypeFloat, one},
                          {"scale", LtTypeFloat, one}});
        // Has no arguments and no effect of its own here. The scale test attaches it as the
        // texture space and does the halving in the render style's duringExecute hook.
        TestShaderDefine(0x50005, "halving", 1, {});
        ASSERT_EQ(rls_add_displacement_pipeline(), 0u);
        // The order matters to the state test: entry 0 is the driver it makes current beforehand,
        // and the last entry is the PNG driver it removes with pop_back to stage a missing driver.
        FakeImageDrivers() = {{"other", 0x201, "tif"}, {"lidrvimg", 0x201, "png"}};
        FakeRenderActions().clear();
        FakeRenderStylesReset();
        Observed() = Seen{};
        // Runs in the middle of a bake, the one moment when the temporary square, view and
        // material arguments can be looked at. It records them in Observed() and answers the
        // status the test asked for, 0 unless failRender was set.
        FakeAdvancedRenderHook() = [] {
            Seen &s = Observed();
            ++s.renders;
            auto *image = static_cast<LtImage>(FakeDriverImage());
            s.width = image ? image->width : 0;
            s.height = image ? image->height : 0;
            LtReference *list = LiPrimitiveListGet();
            auto *square = list ? static_cast<LtPrimitive>(list->object) : nullptr;
            const std::vector<void *> corners = square ? TestVertices(square) : std::vector<void *>{};
            // Corner 2 is the one opposite the origin, so its x and y are the square's width and
            // height: (1, 0.5) for a 64x32 texture. Any other number of vertices leaves the corner
            // at zero.
            if (corners.size() == 4)
                std::memcpy(s.corner, TestPosition(square, corners[2]).data(), sizeof s.corner);
            LtMaterial m = square ? LiPrimitiveGetMaterial(square) : nullptr;
            // Read here and not after the bake, because the arguments are expected to be 1 just
            // during the render and to have their old values again afterwards.
            if (m && LiMaterialGetShader(m, 0x50001)) {
                s.scale = Argument(LiMaterialGetShader(m, 0x50001), "scale");
                s.aspect = Argument(LiMaterialGetShader(m, 0x50001), "aspect ratio");
            }
            LtData d{};
            LiControlGet(0x50023, &d);
            s.pipeline = static_cast<LtShader>(d.value.ptr);
            // The name is copied as text, so a test can check it after the bake without touching a
            // pipeline shader that may be gone by then.
            s.pipelineName = s.pipeline ? FakeShaderName(s.pipeline) : "";
            LiControlGet(0x20005, &d);
            s.refresh = d.value.n32;
            double at[3], up[3];
            LtNat32 projection = 0;
            if (LtView v = LiViewGet())
                LiViewGetPinhole(v, s.eye, at, up, &projection, &s.fieldOfView);
            s.ownState = LiGeometryStateGet() != nullptr;
            return s.failRender;
        };
        m_class = LiEntityClassCreate("baked");
        ASSERT_NE(m_class, nullptr);
        LiEntityClassSetCallBack(m_class, RlClassGetVariable, reinterpret_cast<LtFunc>(BakedGetVariable));
        LiEntityClassSetCallBack(m_class, RlClassFree, reinterpret_cast<LtFunc>(BakedFree));
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/bakeXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // The live counts are taken at the end of SetUp, so whatever the set-up itself created
        // belongs to the baseline. TearDown compares against them once the test's own objects are
        // destroyed.
        m_shaders = FakeShadersLive();
        m_states = LiveGeometryStateCount();
    }
    void TearDown() override
    {
        // Entities go before materials because their Baked data points at a material. The other
        // order would leave living entities with dangling pointers.
        for (LtEntity e : m_entities)
            LiEntityDestroy(e);
        for (LtMaterial m : m_materials)
            LiMaterialDestroy(m);
        for (LtImage i : m_images)
            LiImageDestroy(i);
        EXPECT_EQ(FakeShadersLive(), m_shaders);
        EXPECT_EQ(LiveGeometryStateCount(), m_states);
        FakeAdvancedRenderHook() = nullptr;
        FakeImageDrivers().clear();
        FakeDriverImage() = nullptr;
        SessionManagerTest::TearDown();
        FakeRenderStylesReset();
        for (const std::string &f : m_files)
            std::remove(f.c_str());
        // rmdir fails on a folder that is not empty, so a file that was written without being
        // registered through File() shows up as a failure here.
        EXPECT_EQ(rmdir(m_dir.c_str()), 0) << "files left in " << m_dir;
    }
    // An entity holding a new material with a colour shader (and its
    // arguments); both go after the test.
    LtEntity Entity(const char *colourShader,
                    std::initializer_list<std::pair<const char *, LtData>> arguments,
                    LtMaterial *material = nullptr)
    {
        // Registered for TearDown before anything can go wrong, so a failed expectation further
        // down does not leak the material.
        LtMaterial m = LiMaterialCreate();
        m_materials.push_back(m);
        LtShader colour = LiShaderCreate(0x50001, colourShader);
        for (const auto &[name, value] : arguments)
            EXPECT_EQ(LiShaderSetArg(colour, name, &value), 0u) << name;
        LiMaterialSetShader(m, colour);
        // Gives up the local handle only. The shader stays reachable through the material, as
        // later calls of LiMaterialGetShader rely on, and an extra handle kept here would upset
        // the live count in TearDown.
        LiShaderDestroy(colour);
        // The new Baked passes to the entity and is deleted by BakedFree, the class's RlClassFree
        // callback.
        LtEntity e = RlEntityCreate("baked", m_class, new Baked{m});
        m_entities.push_back(e);
        if (material)
            *material = m;
        return e;
    }
    std::string File(const std::string &name)
    {
        // Only registers the path; the caller creates the file. TearDown ignores the result of
        // remove, so a path that was never written does no harm.
        m_files.push_back(m_dir + "/" + name);
        return m_files.back();
    }
    // A texture file of that size.
    std::string Texture(LtNat32 w, LtNat32 h)
    {
        // File() appends one entry for each name, so the current size makes a fresh number:
        // texture0.png for the first file of a test, texture1.png for the next.
        const std::string path = File("texture" + std::to_string(m_files.size()) + ".png");
        LtImage t = FakeImageCreate(w, h, 24);
        EXPECT_EQ(FakeImageWritePng(t, path.c_str()), 0u);
        FakeImageDestroy(t);
        return path;
    }
    // Bakes, keeps the image, writes it as PNG and answers the file.
    std::string Bake(LtEntity e, LtNat32 mode, LtStatus expected, double *u = nullptr, double *v = nullptr)
    {
        // Status and image are judged separately, because a failing render is expected to hand
        // back an image together with its error. An empty path means that no image came back.
        LtImage image = nullptr;
        double us = 0, vs = 0;
        EXPECT_EQ(LiRLAMaterialToLower(e, mode, &image, &us, &vs), expected);
        // Passing u requires passing v as well, since both are written under the one check.
        if (u)
            *u = us, *v = vs;
        if (!image)
            return "";
        // The image is kept until TearDown destroys it, so callers get only the path and must not
        // free anything.
        m_images.push_back(image);
        const std::string path = File("baked" + std::to_string(m_images.size()) + ".png");
        EXPECT_EQ(FakeImageWritePng(image, path.c_str()), 0u);
        return path;
    }
    _LtEntityClass *m_class = nullptr;
    std::string m_dir;
    std::vector<std::string> m_files;
    std::vector<LtEntity> m_entities;
    std::vector<LtMaterial> m_materials;
    std::vector<LtImage> m_images;
    int m_shaders = 0, m_states = 0;
};

TEST_F(MaterialReduction, WrappedTexturesSizeTheImage)
{
    // The expected sizes keep the texture's proportions and bring a longer side below 192 up to
    // 192: 64x32 grows threefold to 192x96 and 100x100 becomes 192x192, while 512x256 and 192x48
    // stay. In the square the longer side measures 1, so 192x48 ends at (1, 0.25).
    struct Case
    {
        LtNat32 w, h;
        const char *size;
        double corner[2];
    } cases[] = {
        {64, 32, "192 96", {1, 0.5}},  {512, 256, "512 256", {1, 0.5}}, {32, 64, "96 192", {0.5, 1}},
        {100, 100, "192 192", {1, 1}}, {192, 48, "192 48", {1, 0.25}},
    };
    for (const Case &c : cases) {
        const std::string texture = Texture(c.w, c.h);
        LtEntity e = Entity("wrapped image", {{"file name", RlDataText(texture.c_str())}});
        const std::string path = Bake(e, 0, 0);
        ASSERT_FALSE(path.empty()) << c.w << "x" << c.h;
        EXPECT_EQ(Magick("identify -format '%w %h' " + path), c.size);
        // The square's far corner and the view follow the texture's shape.
        EXPECT_DOUBLE_EQ(Observed().corner[0], c.corner[0]) << c.size;
        EXPECT_DOUBLE_EQ(Observed().corner[1], c.corner[1]) << c.size;
        // The eye sits over the middle of the square and the field takes 99 percent of its shorter
        // side. A 64x32 texture gives the eye (0.5, 0.25) and a field of 0.495.
        EXPECT_DOUBLE_EQ(Observed().eye[0], c.corner[0] / 2) << c.size;
        EXPECT_DOUBLE_EQ(Observed().eye[1], c.corner[1] / 2) << c.size;
        EXPECT_DOUBLE_EQ(Observed().fieldOfView, 0.99 * std::min(c.corner[0], c.corner[1])) << c.size;
    }
    // A texture given as an image sizes the same way, and the image stays.
    LtImage held = FakeImageCreate(64, 32, 24);
    LtData image{};
    image.type = LtTypeGenericPtr;
    image.value.ptr = held;
    LtEntity e = Entity("wrapped image", {{"image", image}});
    EXPECT_EQ(Magick("identify -format '%w %h' " + Bake(e, 0, 0)), "192 96");
    // The test still owns this image after the bake. It must not also go into m_images, or
    // TearDown would destroy it a second time.
    FakeImageDestroy(held);
}

TEST_F(MaterialReduction, TexturesOverTheLimitAndUnreadableOnesAreHandled)
{
    // Larger than 8192 on a side: refused, nothing rendered, no image.
    const std::string huge = Texture(8200, 2);
    LtEntity e = Entity("wrapped image", {{"file name", RlDataText(huge.c_str())}});
    LtImage image = nullptr;
    double u = 0, v = 0;
    EXPECT_EQ(LiRLAMaterialToLower(e, 0, &image, &u, &v), 0x20000012u);
    EXPECT_EQ(image, nullptr);
    EXPECT_TRUE(FakeRenderActions().empty());
    // The scales started at 0, so this shows that they are set to 1 even when the bake is refused
    // for its size.
    EXPECT_EQ(u, 1.0);
    // A file that is no PNG skips the sizing: the default size.
    const std::string broken = File("broken.png");
    FILE *f = std::fopen(broken.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The bytes begin with the PNG signature, so a look at the first eight bytes alone would
    // accept the file. What follows is no header chunk, and no size can be read from it.
    std::fputs("\x89PNG\r\n\x1a\n truncated", f);
    std::fclose(f);
    LtEntity damaged = Entity("wrapped image", {{"file name", RlDataText(broken.c_str())}});
    EXPECT_EQ(Magick("identify -format '%w %h' " + Bake(damaged, 0, 0)), "128 128");
}

TEST_F(MaterialReduction, TheAverageColourBakesAFlatTwoByTwo)
{
    LtMaterial m = nullptr;
    LtEntity e = Entity("plain", {{"colour", Colour(0.2, 0.4, 0.6)}}, &m);
    double u = 0, v = 0;
    const std::string path = Bake(e, 1, 0, &u, &v);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(Magick("identify -format '%w %h' " + path), "2 2");
    // A deviation of 0 means that the four pixels are equal, so checking the first one below is
    // enough. Its bytes are the colour times 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153.
    EXPECT_EQ(Magick("convert " + path + " -format '%[fx:standard_deviation]' info:"), "0");
    LtImage back = LiImageRead(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->pixels[0], 51);
    EXPECT_EQ(back->pixels[1], 102);
    EXPECT_EQ(back->pixels[2], 153);
    LiImageDestroy(back);
    EXPECT_EQ(u, 1.0);
    EXPECT_EQ(v, 1.0);

    // An average that cannot be taken: its status, no render, no image.
    m->averageStatus = 0x20000022;
    FakeRenderActions().clear();
    // An address that is no image serves as a marker and is only compared. Finding it unchanged
    // shows that this failure leaves the output pointer alone, which a null start could not tell
    // apart from a reset to null.
    LtImage image = reinterpret_cast<LtImage>(&u);
    EXPECT_EQ(LiRLAMaterialToLower(e, 1, &image, &u, &v), 0x20000022u);
    EXPECT_EQ(image, reinterpret_cast<LtImage>(&u));
    EXPECT_TRUE(FakeRenderActions().empty());
    EXPECT_EQ(u, 1.0);
    EXPECT_EQ(v, 1.0);
}

TEST_F(MaterialReduction, BadArgumentsChangeNothing)
{
    LtEntity e = Entity("plain", {});
    LtImage image = nullptr;
    // 7 is a value no bake here produces, so it reveals whether a refused call wrote to the
    // scales.
    double u = 7, v = 7;
    const RenderState before = Current();
    struct Case
    {
        LtEntity entity;
        LtNat32 mode;
        LtImage *image;
        double *u, *v;
    } cases[] = {
        {nullptr, 0, &image, &u, &v}, {e, 2, &image, &u, &v},      {e, 0, nullptr, &u, &v},
        {e, 0, &image, nullptr, &v},  {e, 0, &image, &u, nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LiRLAMaterialToLower(c.entity, c.mode, c.image, c.u, c.v), 0x20000012u);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(u, 7.0);
    EXPECT_TRUE(FakeRenderActions().empty());
    EXPECT_TRUE(Current() == before);
    // An entity without a material in mode 0 renders nothing.
    LtEntity bare = RlEntityCreate("bare", m_class, new Baked{nullptr});
    m_entities.push_back(bare);
    // These arguments are well formed, so the call gets further than the cases above before it is
    // refused: the scales change from 7 to 1, yet nothing is rendered.
    EXPECT_EQ(LiRLAMaterialToLower(bare, 0, &image, &u, &v), 0x20000012u);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(u, 1.0);
    EXPECT_TRUE(FakeRenderActions().empty());
    EXPECT_TRUE(Current() == before);
}

TEST_F(MaterialReduction, ScaleAndAspectAreOneDuringTheRenderAndMultiplyTheScales)
{
    FakeRenderStyle().duringExecute = [] {
        // The texture space maps one unit to half a unit.
        RlShadingGlobals *g = LiShaderGlobalsGet();
        g->texture[0] = g->position[0][0] * 0.5;
        g->texture[1] = g->position[1][1] * 0.5;
    };
    // The halving space alone gives 2 repeats. With flags 1, scale 2 and aspect 1.5 this becomes u
    // = 2 * 2 * 1.5 = 6 and v = 2 * 2 = 4. With flags 0 the scale drops out, leaving 3 and 2, and
    // with flags 2 both results are 1 in spite of the halving.
    struct Case
    {
        LtNat32 flags;
        double scale, aspect, u, v;
    } cases[] = {
        {1, 1, 1, 2, 2}, {3, 1, 1, 2, 2}, {1, 2, 1.5, 6, 4}, {0, 2, 1.5, 2 * 1.5, 2}, {2, 1, 1, 1, 1},
    };
    for (const Case &c : cases) {
        const std::string texture = Texture(16, 16);
        LtMaterial m = nullptr;
        LtEntity e = Entity("wrapped image",
                            {{"file name", RlDataText(texture.c_str())},
                             {"scale", RlDataReal(c.scale, LtTypeFloat)},
                             {"aspect ratio", RlDataReal(c.aspect, LtTypeFloat)}},
                            &m);
        const LtData wrap = RlDataNat32(c.flags);
        // Writes the flags into the data of the shader the material already holds, so they are in
        // place for the bake without attaching the shader again.
        ASSERT_EQ(RlShaderDataSetItem(LiShaderGetData(LiMaterialGetShader(m, 0x50001)), 0, 0, &wrap), 0u);
        LtShader space = LiShaderCreate(0x50005, "halving");
        LiMaterialSetShader(m, space);
        LiShaderDestroy(space);
        // Clears the record of the previous case, whose scale and aspect of 1 would otherwise
        // satisfy the checks even if the hook did not run.
        Observed() = Seen{};
        double u = 0, v = 0;
        ASSERT_FALSE(Bake(e, 0, 0, &u, &v).empty());
        EXPECT_EQ(Observed().scale, 1.0) << c.flags << " " << c.scale;
        EXPECT_EQ(Observed().aspect, 1.0) << c.flags << " " << c.scale;
        EXPECT_EQ(Argument(LiMaterialGetShader(m, 0x50001), "scale"), c.scale);
        EXPECT_EQ(Argument(LiMaterialGetShader(m, 0x50001), "aspect ratio"), c.aspect);
        EXPECT_DOUBLE_EQ(u, c.u) << c.flags << " " << c.scale;
        EXPECT_DOUBLE_EQ(v, c.v) << c.flags << " " << c.scale;
    }
}

TEST_F(MaterialReduction, EveryPieceOfRenderingStateIsPutBackAlsoWhenARenderStepFails)
{
    // A state of the application's own, over the module's default one.
    LtGeometryState previous = LiGeometryStateGet();
    LtGeometryState geometry = LiGeometryStateCreate();
    LiGeometryStateSet(geometry);
    LtView view = LiViewCreate();
    LiViewSetResolution(view, 320, 200, 1.25);
    LiViewSet(view);
    LtShader background = LiShaderCreate(0x50007, "clouds");
    LiBackgroundSet(background);
    LtShader light = LiShaderCreate(0x50008, "distant");
    LtShaderReference *lights = LiShaderReferenceAppend(nullptr, LiShaderReferenceCreate(light));
    LiLightListSet(lights);
    LtReference *primitives = LiPrimitiveReferenceCreate(nullptr);
    LiPrimitiveListSet(primitives);
    ASSERT_EQ(LiDriverSet(&FakeImageDrivers()[0]), 0u);
    // Any address will do as the application's image, since Current() compares it as a pointer.
    int own = 0;
    LtData image{};
    image.type = LtTypeGenericPtr;
    image.value.ptr = &own;
    ASSERT_EQ(LiControlSet(0x1A000E, &image), 0u);
    LtShader pipeline = LiShaderCreate(0x5000E, "add displacement");
    LtData installed{};
    installed.type = LtTypeShader;
    installed.value.ptr = pipeline;
    ASSERT_EQ(LiControlSet(0x50023, &installed), 0u);
    // A scale of the application's: the application-defined unit is
    // current, which the render replaces by metres and puts back.
    LtData scale{};
    scale.type = LtTypeFloat;
    scale.value.d = 2.5;
    ASSERT_EQ(LiControlSet(0x20004, &scale), 0u);
    const RenderState before = Current();
    // The starting values have to differ from those in force during the render, where the refresh
    // is 6. With equal values the comparison could not show that anything was put back.
    ASSERT_EQ(before.refresh, 33u);
    ASSERT_EQ(before.scale, 2.5);

    struct Case
    {
        const char *what;
        LtStatus renderStatus;
        bool driver;
        LtStatus expected;
        bool image;
    } cases[] = {
        {"a render", 0, true, 0, true},
        {"a failing render", 0x20000002, true, 0x20000002, true},
        {"no image driver", 0, false, 0x20000012, false},
    };
    for (const Case &c : cases) {
        LtMaterial m = nullptr;
        LtEntity e = Entity("plain", {}, &m);
        LtShader d = LiShaderCreate(0x50004, "bumps");
        LiMaterialSetShader(m, d);
        LiShaderDestroy(d);
        // The driver is not added again inside the loop, so this case has to stay the last one.
        // TearDown clears the list.
        if (!c.driver)
            FakeImageDrivers().pop_back();
        Observed() = Seen{};
        // Set after the reset above, which would wipe it, and before the bake, whose hook answers
        // with it.
        Observed().failRender = c.renderStatus;
        double u = 0, v = 0;
        const std::string baked = Bake(e, 0, c.expected, &u, &v);
        EXPECT_EQ(!baked.empty(), c.image) << c.what;
        EXPECT_TRUE(Current() == before) << c.what;
        EXPECT_EQ(u, 1.0) << c.what;
        EXPECT_EQ(v, 1.0) << c.what;
        if (c.driver) {
            EXPECT_EQ(Observed().pipelineName, "add displacement") << c.what;
            EXPECT_EQ(Observed().refresh, 6u) << c.what;
        }
    }
    // Each object is taken out of the current state before it is destroyed, so the session is not
    // left pointing at freed memory. This has to be finished when the test ends, because TearDown
    // counts the live shaders and geometry states.
    LiViewSet(nullptr);
    LiViewDestroy(view);
    // A state is counted while current: the default one goes back first.
    LiGeometryStateSet(previous);
    LiGeometryStateDestroy(geometry);
    LiBackgroundSet(nullptr);
    LiShaderDestroy(background);
    LiLightListSet(nullptr);
    // The light shader has no destroy call of its own in this test; releasing it is left to this
    // call with its second argument of 1.
    LiShaderReferenceDestroy(lights, 1);
    LiPrimitiveListSet(nullptr);
    LiPrimitiveReferenceDestroy(primitives, 0);
    LtData cleared{};
    cleared.type = LtTypeShader;
    LiControlSet(0x50023, &cleared);
    LiShaderDestroy(pipeline);
}

} // namespace
