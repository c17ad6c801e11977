// The interactive image renderer's secondary rays over the road with the
// ray tracers: the sphere is a mirror. A capturing regeneration keeps, below
// the mirror's node, one child per surface its reflected rays met and one
// for the rays that missed; after a change a cache rendering answers those
// rays from the children (their colour as it was, the hit shaded again
// from its kept inputs, or the background shaded again along the ray) and
// its picture must be the one a fresh regeneration of the changed scene
// gives.
#include "RoadRenderFixture.h"
#include "RlIIRLightGroupIndex.h"
#include "RlIIRSurfaceTree.h"
#include "ii_light.h"
#include "ii_second.h"
#include "IIRTestColours.h"
#include "ii_object.h"
#include "liiir.h"
#include "liscrbuf.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

LI_EXPORT LtStatus LiRayTraceReflected(double *out, const double *origin, const double *direction,
                                       double weight);
LI_EXPORT LtStatus LiRayTraceRefracted(double *out, const double *origin, const double *direction,
                                       double weight);
LI_EXPORT LtStatus LiDiffuseTerm(double *out);
LI_EXPORT LtStatus LiAmbientTerm(double *out);
struct RlReflectanceClass;
LI_EXPORT RlReflectanceClass *LiReflectanceClassFindById(LtNat32 id);
LI_EXPORT LtFunc LiReflectanceClassGetMethod(RlReflectanceClass *rclass, LtNat32 method);
LI_EXPORT LtStatus LiReflectanceClassSetMethod(RlReflectanceClass *rclass, LtNat32 method, LtFunc function);

namespace road_render
{
namespace
{

LtStatus Grey(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->Co[0] = g->Co[1] = g->Co[2] = 0.3;
    return 0;
}

LtStatus Dusk(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->Cb[0] = 0.7;
    g->Cb[1] = 0.3;
    g->Cb[2] = 0.1;
    return 0;
}

// Half its colour, half what the ray mirrored about the normal brings
// back.
LtStatus MirrorShade(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    const double *n = g->N, *i = g->unitI;
    const double d = n[0] * i[0] + n[1] * i[1] + n[2] * i[2];
    const double r[3] = {i[0] - 2 * d * n[0], i[1] - 2 * d * n[1], i[2] - 2 * d * n[2]};
    double seen[3] = {0, 0, 0};
    const double at[3] = {g->Pw[0], g->Pw[1], g->Pw[2]};
    const LtStatus status = LiRayTraceReflected(seen, at, r, 0.5);
    for (int k = 0; k < 3; ++k)
        g->Co[k] = 0.5 * g->Co[k] + 0.5 * seen[k];
    return status & 2;
}

// Lit by the road's lights: its colour times the ambient and diffuse
// terms.
LtStatus Lit(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    double ambient[3] = {0, 0, 0}, diffuse[3] = {0, 0, 0};
    const LtStatus status = LiAmbientTerm(ambient) | LiDiffuseTerm(diffuse);
    for (int k = 0; k < 3; ++k)
        g->Co[k] *= ambient[k] + diffuse[k];
    return status & 2;
}

// Lit, and mirroring the road over it.
LtStatus LitMirror(LtShaderPrototype prototype, RlShaderGlobals *g, void *data)
{
    const LtStatus lit = Lit(prototype, g, data);
    return lit | MirrorShade(prototype, g, data);
}

// The diffuse class's evaluation, counted: the lights were asked for a
// term the cache did not answer.
using Evaluate = LtStatus (*)(RlReflectanceClass *, RlShaderGlobals *, void *, double *);
Evaluate g_diffuse = nullptr;
size_t g_evaluations = 0;
LtStatus CountedDiffuse(RlReflectanceClass *k, RlShaderGlobals *g, void *samples, double *out)
{
    ++g_evaluations;
    return g_diffuse(k, g, samples, out);
}

// Half its colour, half what a ray going on straight through it brings
// back (a refracted ray of index 1).
LtStatus Lens(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    double seen[3] = {0, 0, 0};
    const double at[3] = {g->Pw[0], g->Pw[1], g->Pw[2]}, along[3] = {g->unitI[0], g->unitI[1], g->unitI[2]};
    const LtStatus status = LiRayTraceRefracted(seen, at, along, 0.5);
    for (int k = 0; k < 3; ++k)
        g->Co[k] = 0.5 * g->Co[k] + 0.5 * seen[k];
    return status & 2;
}

// A sky and a colour that count their calls, for the flag cases.
size_t g_skyCalls = 0, g_colourCalls = 0;
LtStatus CountedSky(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    ++g_skyCalls;
    g->Cb[0] = 0.2;
    g->Cb[1] = 0.6;
    g->Cb[2] = 1.0;
    return 0;
}

LtStatus CountedColour(LtShaderPrototype prototype, RlShaderGlobals *g, void *data)
{
    ++g_colourCalls;
    return NormalColour(prototype, g, data);
}

class IIRSecondaryRays : public RoadRender
{
protected:
    void SetUp() override
    {
        extraModules_ = {LiEntryScreenBuffer, LiEntryIIR};
        RoadRender::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(StartRayTracers());
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
        auto entries = [reset](LtFunc f) { return std::vector<FakeShaderEntry>{{2, f}, {3, f}, {4, reset}}; };
        struct Prototype
        {
            LtNat32 shaderClass;
            const char *name;
            LtFunc function;
        };
        for (const Prototype &p :
             {Prototype{kRlColourClass, "normal colour", reinterpret_cast<LtFunc>(NormalColour)},
              {kRlColourClass, "point colour", reinterpret_cast<LtFunc>(PointColour)},
              {kRlColourClass, "grey", reinterpret_cast<LtFunc>(Grey)},
              {kRlReflectanceClass, "mirror", reinterpret_cast<LtFunc>(MirrorShade)},
              {kRlReflectanceClass, "lit", reinterpret_cast<LtFunc>(Lit)},
              {kRlReflectanceClass, "lit mirror", reinterpret_cast<LtFunc>(LitMirror)},
              {kRlBackgroundClass, "dusk", reinterpret_cast<LtFunc>(Dusk)}})
            ASSERT_EQ(FakeShaderConstruct(
                          {.shaderClass = p.shaderClass, .name = p.name, .entries = entries(p.function)}),
                      0u)
                << p.name;
        // 0 and 1 emit their colour; 2 and 3 mirror the road over it; 4
        // to 6 are 0 to 2 lit by the road's lights.
        for (const auto &[colour, reflectance] : {std::pair{"normal colour", "emitting"},
                                                  {"point colour", "emitting"},
                                                  {"grey", "mirror"},
                                                  {"normal colour", "mirror"},
                                                  {"normal colour", "lit"},
                                                  {"point colour", "lit"},
                                                  {"grey", "lit mirror"}}) {
            LtMaterial m = LiMaterialCreate();
            ASSERT_NE(m, nullptr);
            ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlColourClass, colour), 0u);
            ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, reflectance), 0u);
            looks_.push_back(m);
        }
        buffer_ = LiScreenBufferCreate();
        ASSERT_NE(buffer_, nullptr);
        const LtData width = RlDataNat32(kWidth), height = RlDataNat32(kHeight);
        ASSERT_EQ(LiScreenBufferSetControl(buffer_, LI_CONTROL_SCREEN_BUFFER_WIDTH, &width), 0u);
        ASSERT_EQ(LiScreenBufferSetControl(buffer_, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &height), 0u);
        ASSERT_EQ(LiScreenBufferAllocateData(buffer_, LI_SCREEN_BUFFER_COLOUR), 0u);
        object_ = LiIIRObjectCreate();
        ASSERT_NE(object_, nullptr);
        ASSERT_EQ(LiIIRObjectSet(object_), 0u);
        // The passes run one thread, as the IIR passes do.
        const LtData one = RlDataNat32(1, LtTypeInt32);
        ASSERT_EQ(LiControlSet(0x520001, &one), 0u);
    }
    void TearDown() override
    {
        if (g_rlRegistry) {
            LiIIRObjectSet(nullptr);
            if (object_)
                LiIIRObjectDestroy(object_);
            LiScreenBufferSet(nullptr);
            if (buffer_)
                LiScreenBufferDestroy(buffer_);
            for (LtPrimitive p : road_)
                LiPrimitiveSetMaterial(p, material_);
            for (LtMaterial m : looks_)
                LiMaterialDestroy(m);
            LiBackgroundSet(background_);
            if (dusk_)
                LiShaderDestroy(dusk_);
            if (g_diffuse)
                LiReflectanceClassSetMethod(LiReflectanceClassFindById(0), 0,
                                            reinterpret_cast<LtFunc>(g_diffuse));
            g_diffuse = nullptr;
            LiLightGroupListSet(nullptr);
            if (groups_)
                LiLightGroupReferenceDestroy(groups_, 1);
            LiLightListSet(nullptr);
            if (lights_)
                LiShaderReferenceDestroy(lights_, 1);
        }
        RoadRender::TearDown();
    }
    // The road: the box by its normals, the sphere a grey mirror, the
    // floor by its points, under the sky.
    void Dress()
    {
        ASSERT_EQ(LiPrimitiveSetMaterial(road_[0], looks_[0]), 0u);
        ASSERT_EQ(LiPrimitiveSetMaterial(road_[1], looks_[2]), 0u);
        ASSERT_EQ(LiPrimitiveSetMaterial(road_[2], looks_[1]), 0u);
        ASSERT_EQ(LiBackgroundSet(background_), 0u);
        ASSERT_EQ(LiSystemUpdate() & 2, 0u);
    }
    std::vector<double> Run(LtNat32 pass)
    {
        EXPECT_EQ(LiScreenBufferSet(buffer_), 0u);
        RenderWith([&] { EXPECT_EQ(LiExecute(pass), 0u) << std::hex << pass; });
        std::vector<double> colours(3 * size_t{kWidth} * kHeight);
        for (LtNat32 y = 0; y < kHeight; ++y)
            EXPECT_EQ(LiScreenBufferGetScanRGBFloat(buffer_, y, &colours[3 * size_t{kWidth} * y]), 0u);
        LiScreenBufferSet(nullptr);
        return colours;
    }
    // The sphere's top-level node.
    RlIIRSurfaceNode *MirrorNode() const
    {
        for (RlIIRSurfaceNode *n : object_->surfaces->Root().nodes)
            if (n->primitive == road_[1])
                return n;
        return nullptr;
    }
    static size_t Differ(const std::vector<double> &a, const std::vector<double> &b)
    {
        size_t n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += Byte(a[i]) != Byte(b[i]);
        return n;
    }

    // Channels of the mirror's pixels that differ.
    size_t InMirror(const std::vector<double> &a, const std::vector<double> &b) const
    {
        return InNode(MirrorNode(), a, b);
    }
    RlIIRSurfaceNode *NodeOf(LtPrimitive p) const
    {
        for (RlIIRSurfaceNode *n : object_->surfaces->Root().nodes)
            if (n->primitive == p)
                return n;
        return nullptr;
    }
    static size_t InNode(RlIIRSurfaceNode *node, const std::vector<double> &a, const std::vector<double> &b)
    {
        size_t n = 0;
        for (LtNat32 y = 0; node && y < kHeight; ++y)
            for (LtNat32 x = 0; x < kWidth; ++x)
                if (LiScreenBufferRegionContainsPixel(node->primary, LtInt32(x), LtInt32(y)))
                    for (size_t i = 3 * (size_t{kWidth} * y + x), k = 0; k < 3; ++k)
                        n += Byte(a[i + k]) != Byte(b[i + k]);
        return n;
    }

    // Two distant lights, from the left and from the right, an ambient
    // light, and the road in its lit looks; the diffuse class counted.
    void Light()
    {
        for (LtStatus (*make)() : {rls_shader_arguments_dictionary, rls_distant_light, rls_ambient_light}) {
            const LtStatus made = make();
            ASSERT_TRUE(made == 0 || made == 0x20000102) << std::hex << made;
        }
        const double from[2][3] = {{-4, 3, 6}, {4, 5, 3}};
        for (const auto &at : from) {
            LtShader light = LiShaderCreate(0x50008, "distant");
            ASSERT_NE(light, nullptr);
            LtData location{};
            location.type = LtTypePoint;
            std::memcpy(location.value.v, at, sizeof at);
            ASSERT_EQ(LiShaderSetArg(light, "location", &location), 0u);
            lights_ = LiShaderReferenceAppend(lights_, LiShaderReferenceCreate(light));
            light_.push_back(light);
        }
        ambient_ = LiShaderCreate(0x50008, "ambient");
        ASSERT_NE(ambient_, nullptr);
        const LtData third = RlDataReal(0.3, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(ambient_, "intensity", &third), 0u);
        lights_ = LiShaderReferenceAppend(lights_, LiShaderReferenceCreate(ambient_));
        ASSERT_EQ(LiLightListSet(lights_), 0u);
        ASSERT_EQ(LiPrimitiveSetMaterial(road_[0], looks_[4]), 0u);
        ASSERT_EQ(LiPrimitiveSetMaterial(road_[1], looks_[6]), 0u);
        ASSERT_EQ(LiPrimitiveSetMaterial(road_[2], looks_[5]), 0u);
        ASSERT_EQ(LiSystemUpdate() & 2, 0u);
        RlReflectanceClass *diffuse = LiReflectanceClassFindById(0);
        ASSERT_NE(diffuse, nullptr);
        g_diffuse = reinterpret_cast<Evaluate>(LiReflectanceClassGetMethod(diffuse, 0));
        ASSERT_NE(g_diffuse, nullptr);
        ASSERT_EQ(LiReflectanceClassSetMethod(diffuse, 0, reinterpret_cast<LtFunc>(CountedDiffuse)), 0u);
    }

    std::vector<LtMaterial> looks_;
    LtShaderReference *lights_ = nullptr;
    std::vector<LtShader> light_;
    LtShader ambient_ = nullptr;
    LtLightGroupReference *groups_ = nullptr;
    LtScreenBuffer buffer_ = nullptr;
    LtIIRObject object_ = nullptr;
    LtShader dusk_ = nullptr;
};

// Every pixel of the mirror has exactly one reflected child covering it:
// the box or floor its ray met, or the node without primitive of the rays
// that went to the sky; and the reflections show in the picture.
TEST_F(IIRSecondaryRays, ARegenerationKeepsWhatEachReflectedRayMet)
{
    ASSERT_NO_FATAL_FAILURE(Dress());
    const std::vector<double> mirrored = Run(0x720005);
    RlIIRSurfaceNode *mirror = MirrorNode();
    ASSERT_NE(mirror, nullptr);
    ASSERT_TRUE(mirror->children[1]);
    std::set<void *> met;
    for (RlIIRSurfaceNode *child : mirror->children[1]->nodes) {
        met.insert(child->primitive);
        EXPECT_EQ(child->parent, mirror);
        if (child->primitive) {
            EXPECT_EQ(child->rayKind, 1u);
        }
    }
    EXPECT_EQ(met, (std::set<void *>{road_[0], road_[2], nullptr}));
    size_t pixels = 0, once = 0;
    for (LtNat32 y = 0; y < kHeight; ++y)
        for (LtNat32 x = 0; x < kWidth; ++x) {
            if (!LiScreenBufferRegionContainsPixel(mirror->primary, LtInt32(x), LtInt32(y)))
                continue;
            ++pixels;
            size_t covering = 0;
            for (RlIIRSurfaceNode *child : mirror->children[1]->nodes)
                covering += LiScreenBufferRegionContainsPixel(child->primary, LtInt32(x), LtInt32(y));
            once += covering == 1;
        }
    EXPECT_GT(pixels, 200u);
    EXPECT_EQ(once, pixels);
    // Without its reflection the mirror is plain grey halved.
    size_t plain = 0;
    for (size_t i = 0; i < mirrored.size(); ++i)
        plain += Byte(mirrored[i]) == Byte(0.15);
    EXPECT_LT(plain, pixels / 4);
}

// After each change the cache rendering equals a fresh regeneration: a
// surface seen in the mirror changes (its cached hits shaded again), the
// sky changes (the missed rays shaded again through the background), the
// mirror's own look changes (its rays traced again and kept anew); and,
// with the object taking secondary rays from the cache alone, the same
// surface change.
TEST_F(IIRSecondaryRays, ACacheRenderingAfterAChangeIsAFreshRegenerationOfTheChangedScene)
{
    struct Case
    {
        const char *change;
        bool cacheOnly;
        // Fewer channels of the mirror's pixels than the change shows in.
        size_t inMirror;
        std::function<void()> apply;
    };
    const Case cases[] = {
        {"the box takes the point colour", false, 15,
         [this] { ASSERT_EQ(LiPrimitiveSetMaterial(road_[0], looks_[1]), 0u); }},
        {"the floor takes the normal colour", false, 200,
         [this] { ASSERT_EQ(LiPrimitiveSetMaterial(road_[2], looks_[0]), 0u); }},
        {"the sky turns to dusk", false, 400,
         [this] {
             if (!dusk_)
                 dusk_ = LiShaderCreate(kRlBackgroundClass, "dusk");
             ASSERT_NE(dusk_, nullptr);
             ASSERT_EQ(LiBackgroundSet(dusk_), 0u);
         }},
        {"the mirror takes the normal colour", false, 600,
         [this] { ASSERT_EQ(LiPrimitiveSetMaterial(road_[1], looks_[3]), 0u); }},
        {"the box takes the point colour, rays from the cache alone", true, 15,
         [this] { ASSERT_EQ(LiPrimitiveSetMaterial(road_[0], looks_[1]), 0u); }},
    };
    const LtFunc restart = LiCallBackGet(0x5000F);
    const LtFunc ours[2] = {reinterpret_cast<LtFunc>(RlIIRSecondaryDepth),
                            reinterpret_cast<LtFunc>(RlIIRSecondaryCached)};
    // Regenerated through the advanced renderer and through the ray-trace
    // core's own pass.
    for (LtNat32 regeneration : {0x720005u, 0x720006u})
        for (const Case &c : cases) {
            SCOPED_TRACE(c.change);
            SCOPED_TRACE(regeneration);
            const LtData only = RlDataNat32(c.cacheOnly ? 1 : 0, LtTypeBoolean);
            ASSERT_EQ(LiIIRObjectSetControl(object_, 1, &only), 0u);
            ASSERT_NO_FATAL_FAILURE(Dress());
            const std::vector<double> before = Run(regeneration);
            ASSERT_NO_FATAL_FAILURE(c.apply());
            ASSERT_EQ(LiSystemUpdate() & 2, 0u);
            const std::vector<double> cached = Run(0x720004);
            // A second cache rendering of the same scene draws nothing new.
            const std::vector<double> again = Run(0x720004);
            const std::vector<double> fresh = Run(regeneration);
            EXPECT_GT(Differ(fresh, before), 300u) << "the change shows";
            EXPECT_GT(InMirror(fresh, before), c.inMirror) << "the change shows in the mirror";
            EXPECT_EQ(Differ(cached, fresh), 0u);
            EXPECT_EQ(Differ(again, fresh), 0u);
            // The shading services' secondary-ray and light-shading begin
            // functions are theirs again after the passes.
            const LtFunc secondary = LiCallBackGet(0x50008);
            EXPECT_NE(secondary, nullptr);
            EXPECT_NE(secondary, ours[0]);
            EXPECT_NE(secondary, ours[1]);
            EXPECT_EQ(LiCallBackGet(0x5000F), restart);
        }
}

// The colours a cache rendering gives the mirror's reflected hits are kept:
// after a second change elsewhere the unchanged reflections are answered
// from them (were they not written back, the box in the mirror would show
// its first look again).
TEST_F(IIRSecondaryRays, ReshadedReflectionsAreKeptForTheNextCacheRendering)
{
    ASSERT_NO_FATAL_FAILURE(Dress());
    Run(0x720005);
    ASSERT_EQ(LiPrimitiveSetMaterial(road_[0], looks_[1]), 0u);
    ASSERT_EQ(LiSystemUpdate() & 2, 0u);
    Run(0x720004);
    // Now the floor changes: the box's reflections are answered from the
    // colours the last cache rendering gave them.
    ASSERT_EQ(LiPrimitiveSetMaterial(road_[2], looks_[0]), 0u);
    ASSERT_EQ(LiSystemUpdate() & 2, 0u);
    const std::vector<double> cached = Run(0x720004);
    const std::vector<double> fresh = Run(0x720005);
    EXPECT_EQ(Differ(cached, fresh), 0u);
}

// With the object's ray depth at 0 a reflected ray goes no further than the
// mirror: it answers the ambient term and keeps no child; the standard
// renderer's depth is as it was after the pass.
TEST_F(IIRSecondaryRays, AtDepthZeroAReflectedRayAnswersTheAmbientTerm)
{
    ASSERT_NO_FATAL_FAILURE(Dress());
    LtData depth{};
    ASSERT_EQ(LiControlGet(0xC0013, &depth), 0u);
    ASSERT_GT(depth.value.n32, 0u);
    const std::vector<double> deep = Run(0x720005);
    const LtData zero = RlDataNat32(0);
    ASSERT_EQ(LiIIRObjectSetControl(object_, 2, &zero), 0u);
    const std::vector<double> flat = Run(0x720005);
    RlIIRSurfaceNode *mirror = MirrorNode();
    ASSERT_NE(mirror, nullptr);
    EXPECT_FALSE(mirror->children[1] && !mirror->children[1]->nodes.empty());
    EXPECT_GT(Differ(deep, flat), 300u);
    LtData after{};
    ASSERT_EQ(LiControlGet(0xC0013, &after), 0u);
    EXPECT_EQ(after.value.n32, depth.value.n32);
}

// The lights' contributions are kept per surface, pixel and reflectance
// class: a cache rendering that shades the mirror again for a new sky
// takes its diffuse term from the cache and asks the lights for nothing;
// so it does when only the ambient light changed (its colour reaches the
// surfaces through the ambient term alone); after a light moves the kept
// terms are dropped, the lights shade again and the new terms are kept; a
// tone added or changed tones the kept terms again and asks no light.
// Every picture is a fresh regeneration's.
TEST_F(IIRSecondaryRays, KeptLightTermsShadeSurfacesAgainWithoutTheLights)
{
    ASSERT_NO_FATAL_FAILURE(Light());
    g_evaluations = 0;
    const std::vector<double> before = Run(0x720005);
    ASSERT_GT(g_evaluations, 1000u);
    RlIIRSurfaceNode *mirror = MirrorNode();
    ASSERT_NE(mirror, nullptr);
    ASSERT_TRUE(mirror->light);
    EXPECT_GT(mirror->light->Pixels(0), 200u);
    // The tone's scale factors: the luminance times the luminous efficacy,
    // halved and made a third.
    constexpr double kEfficacy = 56.97746962689853;
    const LtData half = RlDataReal(0.5 / kEfficacy, LtTypeFloat),
                 third = RlDataReal(0.3 / kEfficacy, LtTypeFloat);
    LtShader tone = nullptr;
    RlGenericReference *tones = nullptr;
    struct Case
    {
        const char *change;
        bool lightsAsked;
        std::function<void()> apply;
    };
    const Case cases[] = {
        {"the sky turns to dusk", false,
         [this] {
             dusk_ = LiShaderCreate(kRlBackgroundClass, "dusk");
             ASSERT_NE(dusk_, nullptr);
             ASSERT_EQ(LiBackgroundSet(dusk_), 0u);
         }},
        {"the ambient light doubles", false,
         [this] {
             const LtData double_ = RlDataReal(0.6, LtTypeFloat);
             ASSERT_EQ(LiShaderSetArg(ambient_, "intensity", &double_), 0u);
         }},
        {"the right light moves", true,
         [this] {
             LtData location{};
             location.type = LtTypePoint;
             const double at[3] = {1, 6, 2};
             std::memcpy(location.value.v, at, sizeof at);
             ASSERT_EQ(LiShaderSetArg(light_[1], "location", &location), 0u);
         }},
        {"a tone halves the picture's luminance", false,
         [&] {
             const LtStatus made = rls_scale_tone();
             ASSERT_TRUE(made == 0 || made == 0x20000102) << std::hex << made;
             tone = LiShaderCreate(0x5000C, "scale");
             ASSERT_NE(tone, nullptr);
             ASSERT_EQ(LiShaderSetArg(tone, "scale factor", &half), 0u);
             tones = LiGenericReferenceCreate(tone);
             ASSERT_EQ(LiToneListSet(tones), 0u);
         }},
        {"the tone's scale changes", false,
         [&] { ASSERT_EQ(LiShaderSetArg(tone, "scale factor", &third), 0u); }},
    };
    std::vector<double> last = before;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        ASSERT_NO_FATAL_FAILURE(c.apply());
        ASSERT_EQ(LiSystemUpdate() & 2, 0u);
        g_evaluations = 0;
        const std::vector<double> cached = Run(0x720004);
        if (c.lightsAsked)
            EXPECT_GT(g_evaluations, 1000u);
        else
            EXPECT_EQ(g_evaluations, 0u);
        const std::vector<double> fresh = Run(0x720005);
        EXPECT_GT(Differ(fresh, last), 300u) << "the change shows";
        EXPECT_EQ(Differ(cached, fresh), 0u);
        last = fresh;
    }
    LiToneListSet(nullptr);
    if (tones)
        LiGenericReferenceDestroy(tones, nullptr);
    if (tone)
        LiShaderDestroy(tone);
}

// A surface whose reflectance shader is replaced, or changed, has its light
// terms evaluated again under the new one. The box gains a highlight term
// after its diffuse term (phong), a highlight alone (metal), trades a
// highlight for a diffuse and another highlight term, loses its highlight,
// or its highlight's exponent grows (the term kept under the old exponent
// is stale). No new term is taken from what the regeneration kept, nor
// from the terms the cache rendering keeps at the same pixel before it (a
// term never kept there answered black, and the box lost its highlight).
// The picture is a fresh regeneration's, with the lights in no light group
// and in two.
TEST_F(IIRSecondaryRays, AReplacedReflectanceIsShadedWithItsOwnTerms)
{
    ASSERT_NO_FATAL_FAILURE(Light());
    for (LtStatus (*make)() : {rls_phong_reflectance, rls_metal_reflectance}) {
        const LtStatus made = make();
        ASSERT_TRUE(made == 0 || made == 0x20000102) << std::hex << made;
    }
    LtMaterial box = LiMaterialCreate();
    ASSERT_NE(box, nullptr);
    looks_.push_back(box);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(box, kRlColourClass, "normal colour"), 0u);
    ASSERT_EQ(LiPrimitiveSetMaterial(road_[0], box), 0u);
    struct Case
    {
        const char *before, *after;
        // The new reflectance's highlight exponent, when it is set.
        double exponent = 0;
    };
    const Case cases[] = {
        {"lit", "phong"}, {"lit", "metal"}, {"metal", "phong"}, {"phong", "lit"}, {"phong", "phong", 60}};
    for (bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "the lights in two light groups" : "no light group");
        if (grouped) {
            LtLightGroup groups[2] = {};
            for (size_t i = 0; i < 2; ++i) {
                groups[i] = LiLightGroupCreate();
                ASSERT_NE(groups[i], nullptr);
                LtShaderReference *one = LiShaderReferenceAppend(nullptr, LiShaderReferenceCreate(light_[i]));
                ASSERT_EQ(LiLightGroupAddLights(groups[i], one), 0u);
                LiShaderReferenceDestroy(one, 0);
            }
            groups_ = LiLightGroupReferenceListCreate(2, groups);
            ASSERT_NE(groups_, nullptr);
            ASSERT_EQ(LiLightGroupListSet(groups_), 0u);
        }
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.before) + " to " + c.after);
            ASSERT_EQ(LiMaterialSetShaderByPrototype(box, kRlReflectanceClass, c.before), 0u);
            ASSERT_EQ(LiSystemUpdate() & 2, 0u);
            const std::vector<double> before = Run(0x720005);
            if (c.exponent > 0) {
                const LtData exponent = RlDataReal(c.exponent, LtTypeFloat);
                ASSERT_EQ(
                    LiShaderSetArg(LiMaterialGetShader(box, kRlReflectanceClass), "exponent", &exponent), 0u);
            } else {
                ASSERT_EQ(LiMaterialSetShaderByPrototype(box, kRlReflectanceClass, c.after), 0u);
            }
            ASSERT_EQ(LiSystemUpdate() & 2, 0u);
            const std::vector<double> cached = Run(0x720004);
            const std::vector<double> fresh = Run(0x720005);
            EXPECT_GT(InNode(NodeOf(road_[0]), fresh, before), 100u) << "the new look shows on the box";
            EXPECT_EQ(Differ(cached, fresh), 0u);
        }
        if (grouped) {
            LiLightGroupListSet(nullptr);
            LiLightGroupReferenceDestroy(groups_, 1);
            groups_ = nullptr;
        }
    }
}

// With the lights in two light groups (ids 7 and 5000, far apart: the
// slot index searches a sorted table) every group's terms are kept in a
// slot of its own. Group 5000 is switched off for the regeneration, whose
// picture is still the plain render's: its lights are evaluated only to
// keep their terms. Switching it on, a new sky and a new group colour are
// shaded again from the kept terms without asking the lights; a third
// group changes the light groups: the index is rebuilt with a slot for
// it and the lights shade again. With the terms kept in one slot (the
// object's control 3 off) the off group is not raised, and a change of a
// group's settings asks the lights again. Every picture is a fresh
// regeneration's.
TEST_F(IIRSecondaryRays, EachLightGroupKeepsItsTermsInItsOwnSlot)
{
    ASSERT_NO_FATAL_FAILURE(Light());
    for (bool perGroup : {true, false}) {
        SCOPED_TRACE(perGroup ? "terms kept per light group" : "terms kept in one slot");
        const LtData keep = RlDataNat32(perGroup ? 1 : 0, LtTypeBoolean);
        ASSERT_EQ(LiIIRObjectSetControl(object_, 3, &keep), 0u);
        ASSERT_EQ(LiBackgroundSet(background_), 0u);
        LtLightGroup groups[3] = {};
        const LtNat32 ids[3] = {7, 5000, 12};
        for (int i = 0; i < 3; ++i) {
            groups[i] = LiLightGroupCreate();
            ASSERT_NE(groups[i], nullptr);
            ASSERT_EQ(LiLightGroupSetId(groups[i], ids[i]), 0u);
            if (i < 2) {
                LtShaderReference *one =
                    LiShaderReferenceAppend(nullptr, LiShaderReferenceCreate(light_[size_t(i)]));
                ASSERT_EQ(LiLightGroupAddLights(groups[i], one), 0u);
                LiShaderReferenceDestroy(one, 0);
            }
        }
        const LtData off = RlDataReal(0.0, LtTypeFloat), on = RlDataReal(1.0, LtTypeFloat);
        ASSERT_EQ(LiLightGroupSetArg(groups[1], 0, &off), 0u);
        groups_ = LiLightGroupReferenceListCreate(2, groups);
        ASSERT_NE(groups_, nullptr);
        ASSERT_EQ(LiLightGroupListSet(groups_), 0u);
        ASSERT_EQ(LiSystemUpdate() & 2, 0u);
        const std::vector<double> plain = Run(0x200004);
        std::vector<double> last = Run(0x720005);
        EXPECT_EQ(Differ(last, plain), 0u) << "the switched-off group stays out of the picture";
        EXPECT_EQ(RlIIRLightSlotCount(), 3u);
        EXPECT_FALSE(RlIIRLightIndex().Direct());
        RlIIRSurfaceNode *mirror = MirrorNode();
        ASSERT_NE(mirror, nullptr);
        ASSERT_TRUE(mirror->light);
        for (LtNat32 slot : perGroup ? std::vector<LtNat32>{1, 2} : std::vector<LtNat32>{0})
            EXPECT_GT(mirror->light->Pixels(slot), 200u) << slot;
        struct Case
        {
            const char *change;
            // Whether the lights are asked again with the terms kept per
            // group, and with them kept in one slot.
            bool askedPerGroup, askedInOneSlot;
            LtNat32 slots;
            std::function<void()> apply;
        };
        const Case cases[] = {
            {"group 5000 is switched on", false, true, 3,
             [&] { ASSERT_EQ(LiLightGroupSetArg(groups[1], 0, &on), 0u); }},
            {"the sky turns to dusk", false, false, 3,
             [this] {
                 if (!dusk_)
                     dusk_ = LiShaderCreate(kRlBackgroundClass, "dusk");
                 ASSERT_NE(dusk_, nullptr);
                 ASSERT_EQ(LiBackgroundSet(dusk_), 0u);
             }},
            {"group 5000 turns red", false, true, 3,
             [&] {
                 LtData red{};
                 red.type = LtTypeColour;
                 red.value.v[0] = 1;
                 ASSERT_EQ(LiLightGroupSetArg(groups[1], 1, &red), 0u);
             }},
            {"a third group joins", true, true, 4,
             [&] {
                 LtLightGroupReference *all = LiLightGroupReferenceListCreate(3, groups);
                 ASSERT_NE(all, nullptr);
                 ASSERT_EQ(LiLightGroupListSet(all), 0u);
                 LiLightGroupReferenceDestroy(groups_, 0);
                 groups_ = all;
             }},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.change);
            ASSERT_NO_FATAL_FAILURE(c.apply());
            ASSERT_EQ(LiSystemUpdate() & 2, 0u);
            g_evaluations = 0;
            const std::vector<double> cached = Run(0x720004);
            if (perGroup ? c.askedPerGroup : c.askedInOneSlot)
                EXPECT_GT(g_evaluations, 1000u);
            else
                EXPECT_EQ(g_evaluations, 0u);
            EXPECT_EQ(RlIIRLightSlotCount(), c.slots);
            const std::vector<double> fresh = Run(0x720005);
            EXPECT_EQ(Differ(cached, fresh), 0u);
            if (c.slots == 3) {
                EXPECT_GT(Differ(fresh, last), 300u) << "the change shows";
            }
            last = fresh;
        }
        LiLightGroupListSet(nullptr);
        LiLightGroupReferenceDestroy(groups_, 1);
        groups_ = nullptr;
    }
}

// What a shader's flags word 4 says is never taken from the cache: with
// nothing changed, a sky that shades anew (bit 0x80) is shaded again, a
// surface whose colour shades anew is, a mirror whose reflectance shades
// anew asks the lights again, and one whose reflectance reads the
// background (0x40) asks them again when the sky changes; without the
// bits nothing is shaded again. A foreground is lit: a change of the
// ambient light shades the sky behind it again too. A tone that tones
// anew shades every surface and the sky again, with their kept light
// terms. Every picture is a fresh regeneration's.
TEST_F(IIRSecondaryRays, WhatAShadersFlagsSayIsNeverTakenFromTheCache)
{
    ASSERT_NO_FATAL_FAILURE(Light());
    const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
    auto entries = [reset](LtFunc f) { return std::vector<FakeShaderEntry>{{2, f}, {3, f}, {4, reset}}; };
    struct Prototype
    {
        LtNat32 shaderClass;
        const char *name;
        LtFunc function;
        LtNat32 word4;
    };
    for (const Prototype &p :
         {Prototype{kRlBackgroundClass, "counted sky", reinterpret_cast<LtFunc>(CountedSky), 0},
          {kRlBackgroundClass, "counted sky anew", reinterpret_cast<LtFunc>(CountedSky), 0x80},
          {kRlColourClass, "counted colour", reinterpret_cast<LtFunc>(CountedColour), 0},
          {kRlColourClass, "counted colour anew", reinterpret_cast<LtFunc>(CountedColour), 0x80},
          {kRlReflectanceClass, "lit mirror anew", reinterpret_cast<LtFunc>(LitMirror), 0x80},
          {kRlReflectanceClass, "lit mirror reading the sky", reinterpret_cast<LtFunc>(LitMirror), 0x40},
          {0x50006, "haze", reinterpret_cast<LtFunc>(Emitting), 0},
          {0x5000C, "flicker", reinterpret_cast<LtFunc>(Emitting), 0x80}}) {
        FakeShaderDefinition d{.shaderClass = p.shaderClass, .name = p.name, .entries = entries(p.function)};
        d.defaultFlags[4] = p.word4;
        ASSERT_EQ(FakeShaderConstruct(d), 0u) << p.name;
    }
    struct Case
    {
        const char *what;
        const char *sky, *boxColour, *mirror;
        bool skyChanges;
        bool skyShaded, boxShaded, lightsAsked;
        // A foreground, the ambient light changing, a tone.
        bool haze = false, ambientChanges = false, flicker = false;
    };
    const Case cases[] = {
        {"nothing shades anew", "counted sky", "counted colour", "lit mirror", false, false, false, false},
        {"the sky shades anew", "counted sky anew", "counted colour", "lit mirror", false, true, false,
         false},
        {"the box's colour shades anew", "counted sky", "counted colour anew", "lit mirror", false, false,
         true, false},
        {"the mirror's reflectance shades anew", "counted sky", "counted colour", "lit mirror anew", false,
         false, false, true},
        {"a new sky, the mirror not reading it", "counted sky", "counted colour", "lit mirror", true, true,
         false, false},
        {"a new sky, the mirror reading it", "counted sky", "counted colour", "lit mirror reading the sky",
         true, true, false, true},
        {"a new ambient light", "counted sky", "counted colour", "lit mirror", false, false, true, false,
         false, true},
        {"a new ambient light under a lit foreground", "counted sky", "counted colour", "lit mirror", false,
         true, true, false, true, true},
        {"a tone that tones anew", "counted sky", "counted colour", "lit mirror", false, true, true, false,
         false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LtShader sky = LiShaderCreate(kRlBackgroundClass, c.sky);
        ASSERT_NE(sky, nullptr);
        ASSERT_EQ(LiBackgroundSet(sky), 0u);
        LtMaterial box = LiMaterialCreate(), mirror = LiMaterialCreate();
        ASSERT_EQ(LiMaterialSetShaderByPrototype(box, kRlColourClass, c.boxColour), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(box, kRlReflectanceClass, "lit"), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(mirror, kRlColourClass, "grey"), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(mirror, kRlReflectanceClass, c.mirror), 0u);
        ASSERT_EQ(LiPrimitiveSetMaterial(road_[0], box), 0u);
        ASSERT_EQ(LiPrimitiveSetMaterial(road_[1], mirror), 0u);
        ASSERT_EQ(LiSystemUpdate() & 2, 0u);
        LtShader haze = c.haze ? LiShaderCreate(0x50006, "haze") : nullptr;
        ASSERT_EQ(LiForegroundSet(haze), 0u);
        LtShader flicker = c.flicker ? LiShaderCreate(0x5000C, "flicker") : nullptr;
        RlGenericReference *tones = flicker ? LiGenericReferenceCreate(flicker) : nullptr;
        ASSERT_EQ(LiToneListSet(tones), 0u);
        ASSERT_EQ(LiSystemUpdate() & 2, 0u);
        Run(0x720005);
        const LtData third = RlDataReal(0.3, LtTypeFloat), half = RlDataReal(0.5, LtTypeFloat);
        if (c.ambientChanges) {
            ASSERT_EQ(LiShaderSetArg(ambient_, "intensity", &half), 0u);
            ASSERT_EQ(LiSystemUpdate() & 2, 0u);
        }
        if (c.skyChanges) {
            if (!dusk_)
                dusk_ = LiShaderCreate(kRlBackgroundClass, "dusk");
            ASSERT_EQ(LiBackgroundSet(dusk_), 0u);
            ASSERT_EQ(LiSystemUpdate() & 2, 0u);
        }
        g_skyCalls = g_colourCalls = g_evaluations = 0;
        const std::vector<double> cached = Run(0x720004);
        EXPECT_EQ(g_skyCalls > 0, c.skyShaded && !c.skyChanges) << g_skyCalls;
        EXPECT_EQ(g_colourCalls > 0, c.boxShaded) << g_colourCalls;
        EXPECT_EQ(g_evaluations > 0, c.lightsAsked) << g_evaluations;
        const std::vector<double> fresh = Run(0x720005);
        EXPECT_EQ(Differ(cached, fresh), 0u);
        LiPrimitiveSetMaterial(road_[0], looks_[4]);
        LiPrimitiveSetMaterial(road_[1], looks_[6]);
        LiBackgroundSet(background_);
        LiForegroundSet(nullptr);
        LiToneListSet(nullptr);
        if (tones)
            LiGenericReferenceDestroy(tones, nullptr);
        if (flicker)
            LiShaderDestroy(flicker);
        LiShaderSetArg(ambient_, "intensity", &third);
        if (haze)
            LiShaderDestroy(haze);
        LiShaderDestroy(sky);
        LiMaterialDestroy(box);
        LiMaterialDestroy(mirror);
    }
}

// The sphere is a lens: rays go on straight through it as refracted rays
// (the tracer leaves the sphere behind them) to the floor or the sky, kept
// as the sphere's refracted children. After the floor or the sky
// changes the cache rendering equals a fresh regeneration, over both
// regenerating renderers.
TEST_F(IIRSecondaryRays, WhatIsSeenThroughALensIsKeptAndShadedAgain)
{
    const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing), lens = reinterpret_cast<LtFunc>(Lens);
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlReflectanceClass,
                                   .name = "lens",
                                   .entries = {{2, lens}, {3, lens}, {4, reset}}}),
              0u);
    LtMaterial glass = LiMaterialCreate();
    ASSERT_NE(glass, nullptr);
    looks_.push_back(glass);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(glass, kRlColourClass, "grey"), 0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(glass, kRlReflectanceClass, "lens"), 0u);
    struct Case
    {
        const char *change;
        std::function<void()> apply;
    };
    const Case cases[] = {
        {"the floor takes the normal colour",
         [this] { ASSERT_EQ(LiPrimitiveSetMaterial(road_[2], looks_[0]), 0u); }},
        {"the sky turns to dusk",
         [this] {
             if (!dusk_)
                 dusk_ = LiShaderCreate(kRlBackgroundClass, "dusk");
             ASSERT_EQ(LiBackgroundSet(dusk_), 0u);
         }},
    };
    for (LtNat32 regeneration : {0x720005u, 0x720006u})
        for (const Case &c : cases) {
            SCOPED_TRACE(c.change);
            SCOPED_TRACE(regeneration);
            ASSERT_NO_FATAL_FAILURE(Dress());
            ASSERT_EQ(LiPrimitiveSetMaterial(road_[1], glass), 0u);
            ASSERT_EQ(LiSystemUpdate() & 2, 0u);
            const std::vector<double> before = Run(regeneration);
            RlIIRSurfaceNode *sphere = MirrorNode();
            ASSERT_NE(sphere, nullptr);
            ASSERT_TRUE(sphere->children[2]);
            EXPECT_FALSE(sphere->children[2]->nodes.empty());
            EXPECT_FALSE(sphere->children[1]) << "no reflected rays";
            ASSERT_NO_FATAL_FAILURE(c.apply());
            ASSERT_EQ(LiSystemUpdate() & 2, 0u);
            const std::vector<double> cached = Run(0x720004);
            const std::vector<double> fresh = Run(regeneration);
            EXPECT_GT(InMirror(fresh, before), 100u) << "the change shows through the lens";
            EXPECT_EQ(Differ(cached, fresh), 0u);
        }
}

// The sphere is half-transparent glass through the kit's own "plain"
// transparency: its transmitted rays go on behind it as transparency
// continuations, kept as the sphere's see-through children (the floor, the
// box or the sky behind it), and every pixel stays in one top-level node.
// After a change behind the glass, or a new tone (the tracer tones what
// the eye sees through glass), the cache rendering equals a fresh
// regeneration, over both regenerating renderers.
TEST_F(IIRSecondaryRays, WhatIsSeenThroughGlassIsKeptAndShadedAgain)
{
    const LtStatus made = rls_plain_transparency();
    ASSERT_TRUE(made == 0 || made == 0x20000102) << std::hex << made;
    LtMaterial glass = LiMaterialCreate();
    ASSERT_NE(glass, nullptr);
    looks_.push_back(glass);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(glass, kRlColourClass, "grey"), 0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(glass, kRlReflectanceClass, "emitting"), 0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(glass, kRlTransparencyClass, "plain"), 0u);
    LtData half{};
    half.type = LtTypeColour;
    half.value.v[0] = half.value.v[1] = half.value.v[2] = 0.5;
    ASSERT_EQ(LiShaderSetArg(LiMaterialGetShader(glass, kRlTransparencyClass), "colour", &half), 0u);
    const LtStatus toneMade = rls_scale_tone();
    ASSERT_TRUE(toneMade == 0 || toneMade == 0x20000102) << std::hex << toneMade;
    LtShader tone = LiShaderCreate(0x5000C, "scale");
    ASSERT_NE(tone, nullptr);
    const LtData factor = RlDataReal(0.5 / 56.97746962689853, LtTypeFloat);
    ASSERT_EQ(LiShaderSetArg(tone, "scale factor", &factor), 0u);
    RlGenericReference *tones = LiGenericReferenceCreate(tone);
    struct Case
    {
        const char *change;
        // Rendered under the tone from the start.
        bool toned;
        std::function<void()> apply;
    };
    const auto floor = [this] { ASSERT_EQ(LiPrimitiveSetMaterial(road_[2], looks_[0]), 0u); };
    const auto dusk = [this] {
        if (!dusk_)
            dusk_ = LiShaderCreate(kRlBackgroundClass, "dusk");
        ASSERT_EQ(LiBackgroundSet(dusk_), 0u);
    };
    const Case cases[] = {
        {"the floor takes the normal colour", false, floor},
        {"the sky turns to dusk", false, dusk},
        {"a tone halves the luminance", false, [&] { ASSERT_EQ(LiToneListSet(tones), 0u); }},
        {"the floor takes the normal colour under the tone", true, floor},
        {"the sky turns to dusk under the tone", true, dusk},
    };
    for (LtNat32 regeneration : {0x720005u, 0x720006u})
        for (const Case &c : cases) {
            SCOPED_TRACE(c.change);
            SCOPED_TRACE(regeneration);
            ASSERT_NO_FATAL_FAILURE(Dress());
            ASSERT_EQ(LiToneListSet(c.toned ? tones : nullptr), 0u);
            ASSERT_EQ(LiPrimitiveSetMaterial(road_[1], glass), 0u);
            ASSERT_EQ(LiSystemUpdate() & 2, 0u);
            const std::vector<double> before = Run(regeneration);
            RlIIRSurfaceNode *sphere = MirrorNode();
            ASSERT_NE(sphere, nullptr);
            ASSERT_TRUE(sphere->children[3]);
            std::set<void *> behind;
            for (RlIIRSurfaceNode *child : sphere->children[3]->nodes) {
                behind.insert(child->primitive);
                EXPECT_EQ(child->parent, sphere);
            }
            EXPECT_TRUE(behind.count(road_[2])) << "the floor is seen through the glass";
            EXPECT_TRUE(behind.count(nullptr)) << "so is the sky";
            EXPECT_FALSE(sphere->children[1]) << "no reflected rays";
            EXPECT_FALSE(sphere->children[2]) << "no refracted rays";
            // Every pixel is in one top-level node: what the glass lets
            // through is kept below the sphere, not as the floor's own.
            size_t shared = 0;
            for (LtNat32 y = 0; y < kHeight; ++y)
                for (LtNat32 x = 0; x < kWidth; ++x) {
                    size_t covering = 0;
                    for (RlIIRSurfaceNode *n : object_->surfaces->Root().nodes)
                        covering += LiScreenBufferRegionContainsPixel(n->primary, LtInt32(x), LtInt32(y));
                    shared += covering > 1;
                }
            EXPECT_EQ(shared, 0u);
            ASSERT_NO_FATAL_FAILURE(c.apply());
            ASSERT_EQ(LiSystemUpdate() & 2, 0u);
            const std::vector<double> cached = Run(0x720004);
            const std::vector<double> fresh = Run(regeneration);
            EXPECT_GT(InMirror(fresh, before), 100u) << "the change shows through the glass";
            EXPECT_EQ(Differ(cached, fresh), 0u);
        }
    LiToneListSet(nullptr);
    LiGenericReferenceDestroy(tones, nullptr);
    LiShaderDestroy(tone);
}

} // namespace
} // namespace road_render
