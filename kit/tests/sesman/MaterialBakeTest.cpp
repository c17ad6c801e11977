// Material to texture reduction over the kit's own advanced renderer: what
// the render sees is read when its "Full" pass reports its beginning (its
// own geometry state, the forced refresh mode, the pinhole over the
// square's centre, the displacement pipeline installed for it), the baked
// image is written as PNG and read back, and the pipeline control is the
// caller's again afterwards.
#include "ImagePng.h"
#include "RoadRenderFixture.h"
#include "sn_dpipe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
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
};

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

LtData Black()
{
    LtData v{};
    v.type = LtTypeColour;
    return v;
}

class MaterialBake : public RoadRender
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RoadRender::SetUp());
        // The reduction's scene: the standard set's "constant" reflectance
        // and "distant" light, a "clouds" background, and the displacement
        // pipeline it installs for a displaced material.
        for (LtStatus (*make)() : {rls_shader_arguments_dictionary, rls_constant_reflectance,
                                   rls_distant_light, rls_add_displacement_pipeline}) {
            const LtStatus made = make();
            ASSERT_TRUE(made == 0 || made == 0x20000102) << std::hex << made;
        }
        const LtData one = RlDataReal(1, LtTypeFloat);
        const LtFunc sky = reinterpret_cast<LtFunc>(Sky), reset = reinterpret_cast<LtFunc>(ResetNothing);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlBackgroundClass,
                                       .name = "clouds",
                                       .arguments = {{"scale", one},
                                                     {"background colour", Black()},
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
        ASSERT_EQ(LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(Observe)), 0u);
        class_ = LiEntityClassCreate("baked");
        ASSERT_NE(class_, nullptr);
        ASSERT_EQ(
            LiEntityClassSetCallBack(class_, RlClassGetVariable, reinterpret_cast<LtFunc>(BakedMaterial)),
            0u);
        char pattern[] = "/tmp/bakeXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        Observed() = Seen{};
    }
    void TearDown() override
    {
        for (LtEntity e : entities_)
            LiEntityDestroy(e);
        for (LtMaterial m : materials_)
            LiMaterialDestroy(m);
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
    // Bakes, writes the image as PNG, and answers the file.
    std::string Bake(LtEntity e, double *u = nullptr, double *v = nullptr)
    {
        LtImage image = nullptr;
        double us = 0, vs = 0;
        EXPECT_EQ(LiRLAMaterialToLower(e, 0, &image, &us, &vs), 0u);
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
