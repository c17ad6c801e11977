// Material to texture reduction over the kit's own advanced renderer: what
// the render sees is read when its "Full" pass reports its beginning (its
// own geometry state, the forced refresh mode, the pinhole over the
// square's centre, the displacement pipeline installed for it), the baked
// image is written as PNG and read back, and the pipeline control is the
// caller's again afterwards.
#include "ImagePng.h"
#include "KitRenderState.h"
#include "RoadRenderFixture.h"
#include "TestMeshes.h"
#include "sn_dpipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

using namespace road_render;

// What the render saw when its pass began.
struct Seen
{
    int renders = 0;
    LtGeometryState geometry = nullptr;
    void *pipeline = nullptr;
    std::string pipelineName;
    LtNat32 refresh = 0;
    double eye[3] = {}, fieldOfView = 0;
    // The image rendered into, the square's far corner, and the wrapped
    // texture's scale and aspect while the render runs.
    LtNat32 width = 0, height = 0;
    double corner[3] = {};
    double scale = 0, aspect = 0;
};

// Whether the render is interrupted: the driver's interrupt check.
bool &Interrupting()
{
    static bool interrupting = false;
    return interrupting;
}

int InterruptCheck()
{
    return Interrupting() ? 1 : 0;
}

double Argument(LtShader shader, const char *name)
{
    LtData v{};
    return LiShaderGetArg(shader, name, &v) == 0 ? v.value.d : -1;
}

Seen &Observed()
{
    static Seen seen;
    return seen;
}

const char *NameOf(LtShader shader)
{
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    return shader && LiShaderEnquire(shader, &shaderClass, &name, &count, &names) == 0 ? name : nullptr;
}

LtStatus Observe(LtNat32 code, const LtData *data)
{
    const LtNat32 begin = RlRenderProgressCode(kRlAdvancedModule, 0, kRlRenderProgressBegin);
    if ((code & 0xFFFF00FFu) != begin || !RlAdvancedContextGet() ||
        RlAdvancedContextGet()->passCode != kRlAdvancedFull)
        return RecordPass(code, data);
    Seen &s = Observed();
    ++s.renders;
    s.geometry = LiGeometryStateGet();
    LtData d{};
    LiControlGet(0x50023, &d);
    s.pipeline = d.value.ptr;
    const char *name = NameOf(static_cast<LtShader>(d.value.ptr));
    s.pipelineName = name ? name : "";
    LiControlGet(0x20005, &d);
    s.refresh = d.value.n32;
    double at[3], up[3];
    LtNat32 projection = 0;
    if (LtView v = LiViewGet())
        LiViewGetPinhole(v, s.eye, at, up, &projection, &s.fieldOfView);
    if (LiControlGet(0x1A000E, &d) == 0 && d.value.ptr) {
        s.width = static_cast<LtImage>(d.value.ptr)->width;
        s.height = static_cast<LtImage>(d.value.ptr)->height;
    }
    LtReference *list = LiPrimitiveListGet();
    auto *square = list ? static_cast<LtPrimitive>(list->object) : nullptr;
    const std::vector<void *> corners = square ? TestVertices(square) : std::vector<void *>{};
    if (corners.size() == 4)
        std::memcpy(s.corner, TestPosition(square, corners[2]).data(), sizeof s.corner);
    LtMaterial m = square ? LiPrimitiveGetMaterial(square) : nullptr;
    if (LtShader colour = m ? LiMaterialGetShader(m, kRlColourClass) : nullptr) {
        s.scale = Argument(colour, "scale");
        s.aspect = Argument(colour, "aspect ratio");
    }
    return RecordPass(code, data);
}

// An entity whose variable 66 is the test's material.
LtStatus BakedMaterial(LtEntity, void *data, LtNat32 code, LtData *out)
{
    if ((code & 0xFFF) != 66 || !out)
        return 2;
    out->type = LtTypeGenericPtr;
    out->value.ptr = data;
    return 0;
}

// The texture space that maps one unit to half a unit.
LtStatus Halving(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->s *= 0.5;
    g->t *= 0.5;
    return 0;
}

// A colour whose preparation fails: its material has no average.
LtStatus FailingReset(void *)
{
    return 0x20000022;
}

LtData Colour(double r, double g, double b)
{
    LtData v{};
    v.type = LtTypeColour;
    v.value.v[0] = r, v.value.v[1] = g, v.value.v[2] = b;
    return v;
}

class MaterialBake : public RoadRender
{
protected:
    void SetUp() override
    {
        // The standard set's "plain" colour, which the average's bake
        // renders, stands for itself.
        testDefaults_ = false;
        ASSERT_NO_FATAL_FAILURE(RoadRender::SetUp());
        // The reduction's scene: the standard set's "constant" reflectance
        // and "distant" light, a "clouds" background, and the displacement
        // pipeline it installs for a displaced material; the colours it
        // bakes ("plain", "wrapped image") and the displacements it tells
        // apart ("bumps" and "none").
        for (LtStatus (*make)() :
             {rls_shader_arguments_dictionary, rls_plain_colour, rls_wrapped_image_colour,
              rls_constant_reflectance, rls_distant_light, rls_add_displacement_pipeline}) {
            const LtStatus made = make();
            ASSERT_TRUE(made == 0 || made == 0x20000102) << std::hex << made;
        }
        const LtData one = RlDataReal(1, LtTypeFloat);
        const LtFunc sky = reinterpret_cast<LtFunc>(Sky), reset = reinterpret_cast<LtFunc>(ResetNothing);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlBackgroundClass,
                                       .name = "clouds",
                                       .arguments = {{"scale", one},
                                                     {"background colour", Colour(0, 0, 0)},
                                                     {"detail", RlDataNat32(0, LtTypeInt32)}},
                                       .entries = {{2, sky}, {3, sky}, {4, reset}}}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlDisplacementClass,
                                       .name = "bumps",
                                       .arguments = {{"height", RlDataReal(0, LtTypeFloat)}},
                                       .entries = {{2, reinterpret_cast<LtFunc>(Emitting)},
                                                   {3, reinterpret_cast<LtFunc>(Emitting)},
                                                   {4, reset}}}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlDisplacementClass,
                                       .name = "none",
                                       .entries = {{2, reinterpret_cast<LtFunc>(Emitting)},
                                                   {3, reinterpret_cast<LtFunc>(Emitting)},
                                                   {4, reset}}}),
                  0u);
        const LtFunc halving = reinterpret_cast<LtFunc>(Halving);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlTextureSpaceClass,
                                       .name = "halving",
                                       .entries = {{2, halving}, {3, halving}, {4, reset}},
                                       .globals = {"s", "t"}}),
                  0u);
        const LtFunc orange = reinterpret_cast<LtFunc>(Orange);
        ASSERT_EQ(FakeShaderConstruct(
                      {.shaderClass = kRlColourClass,
                       .name = "failing",
                       .entries = {{2, orange}, {3, orange}, {4, reinterpret_cast<LtFunc>(FailingReset)}}}),
                  0u);
        ASSERT_EQ(LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(Observe)), 0u);
        Interrupting() = false;
        ASSERT_EQ(LiCallBackSet(0x1A001A, reinterpret_cast<LtFunc>(InterruptCheck)), 0u);
        class_ = LiEntityClassCreate("baked");
        ASSERT_NE(class_, nullptr);
        ASSERT_EQ(
            LiEntityClassSetCallBack(class_, RlClassGetVariable, reinterpret_cast<LtFunc>(BakedMaterial)),
            0u);
        char pattern[] = "/tmp/bakeXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        Observed() = Seen{};
        Passes().clear();
    }
    void TearDown() override
    {
        for (LtEntity e : entities_)
            LiEntityDestroy(e);
        for (LtMaterial m : materials_)
            LiMaterialDestroy(m);
        for (LtImage i : textures_)
            LiImageDestroy(i);
        Interrupting() = false;
        RoadRender::TearDown();
        for (const std::string &f : files_)
            std::remove(f.c_str());
        if (!dir_.empty()) {
            EXPECT_EQ(rmdir(dir_.c_str()), 0) << "files left in " << dir_;
        }
    }
    // An entity holding a new material with a colour shader and its
    // arguments; both go after the test.
    LtEntity Entity(const char *colourShader,
                    std::initializer_list<std::pair<const char *, LtData>> arguments,
                    LtMaterial *material = nullptr)
    {
        LtMaterial m = LiMaterialCreate();
        materials_.push_back(m);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, kRlColourClass, colourShader), 0u);
        LtShader colour = LiMaterialGetShader(m, kRlColourClass);
        for (const auto &[name, value] : arguments)
            EXPECT_EQ(LiShaderSetArg(colour, name, &value), 0u) << name;
        LtEntity e = RlEntityCreate("baked", class_, m);
        entities_.push_back(e);
        if (material)
            *material = m;
        return e;
    }
    std::string File(const std::string &name)
    {
        files_.push_back(dir_ + "/" + name);
        return files_.back();
    }
    // A new image of that size, gone after the test.
    LtImage Picture(LtNat32 w, LtNat32 h)
    {
        LtImage t = LiImageCreate();
        textures_.push_back(t);
        t->width = w;
        t->height = h;
        EXPECT_EQ(LiImageAllocateData(t), 0u);
        std::memset(t->data, 0x80, size_t{t->stride} * h);
        return t;
    }
    // A JPEG texture file of that size, written by the kit's JPEG driver.
    std::string Texture(LtNat32 w, LtNat32 h)
    {
        const std::string path = File("texture" + std::to_string(files_.size()) + ".jpg");
        void *bytes = nullptr;
        LtNat32 length = 0;
        EXPECT_EQ(LiDriverJPGCompress(Picture(w, h), &bytes, &length), 0u);
        std::ofstream(path, std::ios::binary).write(static_cast<const char *>(bytes), length);
        LiDeallocate(bytes);
        return path;
    }
    // Bakes, writes the image as PNG, and answers the file.
    std::string Bake(LtEntity e, double *u = nullptr, double *v = nullptr, LtNat32 mode = 0,
                     LtStatus expected = 0)
    {
        LtImage image = nullptr;
        double us = 0, vs = 0;
        EXPECT_EQ(LiRLAMaterialToLower(e, mode, &image, &us, &vs), expected);
        if (u)
            *u = us, *v = vs;
        if (!image)
            return "";
        images_.push_back(image);
        files_.push_back(dir_ + "/baked" + std::to_string(images_.size()) + ".png");
        EXPECT_EQ(ImagePngWrite(image, files_.back().c_str()), 0u);
        return files_.back();
    }

    _LtEntityClass *class_ = nullptr;
    std::string dir_;
    std::vector<std::string> files_;
    std::vector<LtEntity> entities_;
    std::vector<LtMaterial> materials_;
    std::vector<LtImage> textures_;
};

} // namespace

TEST_F(MaterialBake, TheColourBakesThroughTheFullPassIntoEveryPixelInAStateOfItsOwn)
{
    // The road's material: the unit square fills the view, so only its
    // colour shader's orange shows.
    LtEntity e = RlEntityCreate("baked", class_, material_);
    ASSERT_NE(e, nullptr);
    entities_.push_back(e);
    const LtGeometryState caller = LiGeometryStateGet();
    LtData pipeline{};
    ASSERT_EQ(LiControlGet(0x50023, &pipeline), 0u);
    double u = 0, v = 0;
    const std::string path = Bake(e, &u, &v);
    ASSERT_FALSE(path.empty());
    LtImage back = ImagePngRead(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 128u);
    EXPECT_EQ(back->height, 128u);
    size_t other = 0;
    for (LtNat32 y = 0; y < back->height; ++y)
        for (LtNat32 x = 0; x < back->width; ++x)
            other += std::memcmp(back->data + size_t{y} * back->stride + 3 * size_t{x}, kOrangeBytes, 3) != 0;
    EXPECT_EQ(other, 0u);
    LiImageDestroy(back);
    EXPECT_EQ(u, 1.0);
    EXPECT_EQ(v, 1.0);
    EXPECT_EQ(Passes(), std::vector<LtNat32>{kRlAdvancedFull});
    // The render ran in its own geometry state, with the forced refresh
    // mode, a pinhole view over the square's centre and the caller's
    // pipeline (the material has no displacement).
    EXPECT_EQ(Observed().renders, 1);
    EXPECT_NE(Observed().geometry, nullptr);
    EXPECT_NE(Observed().geometry, caller);
    EXPECT_EQ(Observed().refresh, 6u);
    EXPECT_EQ(Observed().eye[0], 0.5);
    EXPECT_EQ(Observed().eye[2], 1.0);
    EXPECT_DOUBLE_EQ(Observed().fieldOfView, 0.99);
    EXPECT_EQ(Observed().pipeline, pipeline.value.ptr);
    // The kit's geometry state, view, primitives, background and driver
    // are the test's again.
    EXPECT_EQ(LiGeometryStateGet(), caller);
    EXPECT_EQ(LiViewGet(), camera_);
    EXPECT_EQ(LiPrimitiveListGet(), list_);
    EXPECT_EQ(LiBackgroundGet(), background_);
    EXPECT_EQ(LiDriverGet(), driver_);
}

TEST_F(MaterialBake, ADisplacementRendersThroughTheDisplacementPipeline)
{
    struct Case
    {
        const char *displacement;
        const char *pipeline;
    } cases[] = {{"bumps", "add displacement"}, {"none", nullptr}};
    LtData caller{};
    ASSERT_EQ(LiControlGet(0x50023, &caller), 0u);
    for (const Case &c : cases) {
        LtMaterial m = nullptr;
        LtEntity e = Entity("orange", {}, &m);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlDisplacementClass, c.displacement), 0u);
        Observed() = Seen{};
        EXPECT_FALSE(Bake(e).empty());
        EXPECT_EQ(Observed().renders, 1) << c.displacement;
        // Without a displacement the caller's pipeline renders.
        if (c.pipeline) {
            EXPECT_EQ(Observed().pipelineName, c.pipeline) << c.displacement;
        } else {
            EXPECT_EQ(Observed().pipeline, caller.value.ptr) << c.displacement;
        }
        LtData now{};
        ASSERT_EQ(LiControlGet(0x50023, &now), 0u);
        EXPECT_EQ(now.value.ptr, caller.value.ptr) << c.displacement;
    }
}

namespace
{

// The kit's current rendering state, compared before and after.
using RenderState = KitRenderState;

// The driver module's current image (its control 0x1A000E).
void *CurrentDriverImage()
{
    LtData d{};
    LiControlGet(0x1A000E, &d);
    return d.value.ptr;
}

RenderState Current()
{
    return CurrentKitRenderState(CurrentDriverImage());
}

} // namespace

TEST_F(MaterialBake, WrappedTexturesSizeTheImage)
{
    struct Case
    {
        LtNat32 w, h, width, height;
        double corner[2];
    } cases[] = {
        {64, 32, 192, 96, {1, 0.5}},  {512, 256, 512, 256, {1, 0.5}}, {32, 64, 96, 192, {0.5, 1}},
        {100, 100, 192, 192, {1, 1}}, {192, 48, 192, 48, {1, 0.25}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::string texture = Texture(c.w, c.h);
        LtEntity e = Entity("wrapped image", {{"file name", RlDataText(texture.c_str())}});
        Observed() = Seen{};
        const std::string path = Bake(e);
        ASSERT_FALSE(path.empty());
        LtImage back = ImagePngRead(path.c_str());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->width, c.width);
        EXPECT_EQ(back->height, c.height);
        LiImageDestroy(back);
        // The square's far corner and the view follow the texture's shape.
        EXPECT_EQ(Observed().renders, 1);
        EXPECT_EQ(Observed().width, c.width);
        EXPECT_EQ(Observed().height, c.height);
        EXPECT_DOUBLE_EQ(Observed().corner[0], c.corner[0]);
        EXPECT_DOUBLE_EQ(Observed().corner[1], c.corner[1]);
        EXPECT_DOUBLE_EQ(Observed().eye[0], c.corner[0] / 2);
        EXPECT_DOUBLE_EQ(Observed().eye[1], c.corner[1] / 2);
        EXPECT_DOUBLE_EQ(Observed().fieldOfView, 0.99 * std::min(c.corner[0], c.corner[1]));
    }
    // A texture given as an image sizes the same way, and the image stays.
    LtImage held = Picture(64, 32);
    LtEntity e = Entity("wrapped image", {{"image", RlDataPointer(held)}});
    LtImage back = ImagePngRead(Bake(e).c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 192u);
    EXPECT_EQ(back->height, 96u);
    LiImageDestroy(back);
    EXPECT_EQ(held->width, 64u);
}

TEST_F(MaterialBake, TexturesOverTheLimitAndUnreadableOnesAreHandled)
{
    // Larger than 8192 on a side: refused, nothing rendered, no image.
    const std::string huge = Texture(8200, 2);
    LtEntity e = Entity("wrapped image", {{"file name", RlDataText(huge.c_str())}});
    LtImage image = nullptr;
    double u = 0, v = 0;
    EXPECT_EQ(LiRLAMaterialToLower(e, 0, &image, &u, &v), 0x20000012u);
    EXPECT_EQ(image, nullptr);
    EXPECT_TRUE(Passes().empty());
    EXPECT_EQ(Observed().renders, 0);
    EXPECT_EQ(u, 1.0);
    // A file that no driver reads skips the sizing: the default size.
    const std::string broken = File("broken.jpg");
    std::ofstream(broken, std::ios::binary) << "\xFF\xD8\xFF\xE0 truncated";
    LtEntity damaged = Entity("wrapped image", {{"file name", RlDataText(broken.c_str())}});
    LtImage back = ImagePngRead(Bake(damaged).c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 128u);
    EXPECT_EQ(back->height, 128u);
    LiImageDestroy(back);
}

TEST_F(MaterialBake, TheAverageColourBakesAFlatTwoByTwo)
{
    LtEntity e = Entity("plain", {{"colour", Colour(0.2, 0.4, 0.6)}});
    double u = 0, v = 0;
    const std::string path = Bake(e, &u, &v, 1);
    ASSERT_FALSE(path.empty());
    LtImage back = ImagePngRead(path.c_str());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->width, 2u);
    ASSERT_EQ(back->height, 2u);
    for (LtNat32 y = 0; y < 2; ++y)
        for (LtNat32 x = 0; x < 2; ++x) {
            const unsigned char *p = back->data + size_t{y} * back->stride + 3 * size_t{x};
            EXPECT_EQ(std::vector<int>(p, p + 3), (std::vector<int>{51, 102, 153})) << x << " " << y;
        }
    LiImageDestroy(back);
    EXPECT_EQ(u, 1.0);
    EXPECT_EQ(v, 1.0);
    // An average that cannot be taken: its status, no render, no image.
    LtEntity failing = Entity("failing", {});
    Passes().clear();
    LtImage image = reinterpret_cast<LtImage>(&u);
    EXPECT_EQ(LiRLAMaterialToLower(failing, 1, &image, &u, &v), 0x20000022u);
    EXPECT_EQ(image, reinterpret_cast<LtImage>(&u));
    EXPECT_TRUE(Passes().empty());
    EXPECT_EQ(u, 1.0);
    EXPECT_EQ(v, 1.0);
}

TEST_F(MaterialBake, BadArgumentsChangeNothing)
{
    LtEntity e = Entity("plain", {});
    LtImage image = nullptr;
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
    EXPECT_TRUE(Passes().empty());
    EXPECT_TRUE(Current() == before);
    // An entity without a material in mode 0 renders nothing.
    LtEntity bare = RlEntityCreate("bare", class_, nullptr);
    entities_.push_back(bare);
    EXPECT_EQ(LiRLAMaterialToLower(bare, 0, &image, &u, &v), 0x20000012u);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(u, 1.0);
    EXPECT_TRUE(Passes().empty());
    EXPECT_TRUE(Current() == before);
}

TEST_F(MaterialBake, ScaleAndAspectAreOneDuringTheRenderAndMultiplyTheScales)
{
    struct Case
    {
        LtNat32 flags;
        double scale, aspect, u, v;
    } cases[] = {
        {1, 1, 1, 2, 2}, {3, 1, 1, 2, 2}, {1, 2, 1.5, 6, 4}, {0, 2, 1.5, 2 * 1.5, 2}, {2, 1, 1, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " " + std::to_string(c.scale));
        const std::string texture = Texture(16, 16);
        LtMaterial m = nullptr;
        LtEntity e = Entity("wrapped image",
                            {{"file name", RlDataText(texture.c_str())},
                             {"scale", RlDataReal(c.scale, LtTypeFloat)},
                             {"aspect ratio", RlDataReal(c.aspect, LtTypeFloat)}},
                            &m);
        const LtData wrap = RlDataNat32(c.flags);
        ASSERT_EQ(RlShaderDataSetItem(LiShaderGetData(LiMaterialGetShader(m, kRlColourClass)), 0, 0, &wrap),
                  0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlTextureSpaceClass, "halving"), 0u);
        Observed() = Seen{};
        double u = 0, v = 0;
        ASSERT_FALSE(Bake(e, &u, &v).empty());
        EXPECT_EQ(Observed().scale, 1.0);
        EXPECT_EQ(Observed().aspect, 1.0);
        EXPECT_EQ(Argument(LiMaterialGetShader(m, kRlColourClass), "scale"), c.scale);
        EXPECT_EQ(Argument(LiMaterialGetShader(m, kRlColourClass), "aspect ratio"), c.aspect);
        EXPECT_DOUBLE_EQ(u, c.u);
        EXPECT_DOUBLE_EQ(v, c.v);
    }
}

TEST_F(MaterialBake, EveryPieceOfRenderingStateIsPutBackAlsoWhenARenderStepFails)
{
    // A state of the application's own over the road's: its geometry
    // state, a view of another size, a "clouds" background, a light, a
    // list of the road's box alone, the displacement pipeline installed, and a scale of the application's
    // unit, which the render replaces by metres and puts back.
    LtGeometryState geometry = LiGeometryStateCreate();
    ASSERT_EQ(LiGeometryStateSet(geometry), 0u);
    LtView view = LiViewCreate();
    ASSERT_EQ(LiViewSetResolution(view, 320, 200, 1.25), 0u);
    ASSERT_EQ(LiViewSet(view), 0u);
    LtShader background = LiShaderCreate(kRlBackgroundClass, "clouds");
    ASSERT_EQ(LiBackgroundSet(background), 0u);
    LtShader light = LiShaderCreate(0x50008, "distant");
    LtShaderReference *lights = LiShaderReferenceAppend(nullptr, LiShaderReferenceCreate(light));
    ASSERT_EQ(LiLightListSet(lights), 0u);
    LtReference *primitives = LiPrimitiveListCreate(1, road_.data());
    ASSERT_EQ(LiPrimitiveListSet(primitives), 0u);
    const LtData picture = RlDataPointer(Picture(4, 4));
    LtShader pipeline = LiShaderCreate(0x5000E, "add displacement");
    ASSERT_NE(pipeline, nullptr);
    LtData installed = RlDataPointer(pipeline);
    installed.type = LtTypeShader;
    ASSERT_EQ(LiControlSet(0x50023, &installed), 0u);
    const LtData scale = RlDataReal(2.5, LtTypeFloat);
    ASSERT_EQ(LiControlSet(0x20004, &scale), 0u);
    ASSERT_EQ(Current().refresh, 33u);
    ASSERT_EQ(Current().scale, 2.5);

    struct Case
    {
        const char *what;
        bool interrupt;
        LtStatus expected;
    } cases[] = {
        {"a render", false, 0},
        {"an interrupted render", true, 0x40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LtMaterial m = nullptr;
        LtEntity e = Entity("orange", {}, &m);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlDisplacementClass, "bumps"), 0u);
        // The application draws through the image driver into a picture
        // of its own.
        ASSERT_EQ(LiControlSet(0x1A000E, &picture), 0u);
        const RenderState before = Current();
        ASSERT_EQ(before.driverImage, picture.value.ptr);
        Interrupting() = c.interrupt;
        Observed() = Seen{};
        LtImage image = nullptr;
        double u = 0, v = 0;
        EXPECT_EQ(LiRLAMaterialToLower(e, 0, &image, &u, &v), c.expected);
        Interrupting() = false;
        // A render that ran hands its image back, interrupted or not.
        EXPECT_NE(image, nullptr);
        if (image)
            images_.push_back(image);
        EXPECT_TRUE(Current() == before);
        EXPECT_EQ(u, 1.0);
        EXPECT_EQ(v, 1.0);
        EXPECT_EQ(Observed().renders, 1);
        EXPECT_EQ(Observed().pipelineName, "add displacement");
        EXPECT_EQ(Observed().refresh, 6u);
    }
    LiViewSet(camera_);
    LiViewDestroy(view);
    LiGeometryStateSet(nullptr);
    LiGeometryStateDestroy(geometry);
    LiBackgroundSet(background_);
    LiShaderDestroy(background);
    LiLightListSet(nullptr);
    LiShaderReferenceDestroy(lights, 1);
    LiPrimitiveListSet(list_);
    LiPrimitiveReferenceDestroy(primitives, 0);
    LtData cleared{};
    cleared.type = LtTypeShader;
    LiControlSet(0x50023, &cleared);
    LiShaderDestroy(pipeline);
}
