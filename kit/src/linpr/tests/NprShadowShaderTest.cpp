// The two "shadow" shaders at single shading points: which lights take
// part, how they are weighed, and the blend and clamp of the reflectance.
#include "NprSketchFixture.h"
#include "sh_light.h"
#include "sh_pipe.h"
#include "st_kit.h"

#include <cmath>

class NprShadowTest : public NprSketchTest
{
protected:
    void TearDown() override
    {
        for (LtShaderReference *ring : rings_)
            LiShaderReferenceDestroy(ring, 0);
        NprSketchTest::TearDown();
    }
    static LtData Triple(LtNat32 type, double x, double y, double z)
    {
        LtData d{};
        d.type = type;
        d.value.v[0] = x;
        d.value.v[1] = y;
        d.value.v[2] = z;
        return d;
    }
    // A prepared light of the kind at the location, aimed at `to`.
    LtShader Light(const char *name, double intensity, std::array<double, 3> location,
                   std::array<double, 3> to = {0, 0, 0}, bool shadows = true)
    {
        LtShader s = Shader(name, 0x50008);
        if (!s)
            return nullptr;
        const LtData i = RlDataReal(intensity, LtTypeFloat), on = RlDataNat32(shadows, LtTypeBoolean),
                     l = Triple(LtTypePoint, location[0], location[1], location[2]),
                     t = Triple(LtTypePoint, to[0], to[1], to[2]);
        LiShaderSetArg(s, "intensity", &i);
        LiShaderSetArg(s, "shadows", &on);
        LiShaderSetArg(s, "location", &l);
        LiShaderSetArg(s, "to", &t);
        EXPECT_EQ(LiShaderReset(s), 0u) << name;
        if (LtGenericLight record = LiLightAliasGetLight(s))
            LiLightGenericLightInitialise(record);
        return s;
    }
    LtShaderReference *List(std::vector<LtShader> lights)
    {
        LtShaderReference *ring = LiShaderListCreate(LtNat32(lights.size()), lights.data());
        rings_.push_back(ring);
        return ring;
    }
    struct Shaded
    {
        Rgb colour;
        double alpha;
    };
    // Prepares the shader and shades the point P with normal N over the
    // incoming colour.
    static Shaded Shade(LtShader s, std::array<double, 3> P, std::array<double, 3> N,
                        Rgb incoming = {0.2, 0.6, 1})
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        EXPECT_NE(g, nullptr);
        if (!g)
            return {};
        EXPECT_EQ(LiShaderExecuteEntry(s, 4, nullptr), 0u);
        g->prim = nullptr;
        g->poly = nullptr;
        g->Pw = g->storagePw;
        g->N = g->storageN;
        for (int k = 0; k < 3; ++k) {
            g->Pw[k] = P[k];
            g->N[k] = N[k];
            g->Co[k] = incoming[k];
        }
        g->alpha = -1;
        LiShaderExecuteEntry(s, 2, nullptr);
        return {{g->Co[0], g->Co[1], g->Co[2]}, g->alpha};
    }
    std::vector<LtShaderReference *> rings_;
};

TEST_F(NprShadowTest, LightsAreWeighedByIntensity)
{
    const std::array<double, 3> P{0, 0, 0}, up{0, 0, 1};
    // The strong light lies below the floor (the point's back faces it),
    // so it does not reach the point; the weak one above does.
    LtShader strong = Light("point", 3, {0, 0, -5}), weak = Light("point", 1, {0, 0, 5});
    LtShader ambient = Light("ambient", 10, {0, 0, 5}), eye = Light("eye", 10, {0, 0, 5});
    LtShader off = Light("point", 5, {0, 0, 5}, {0, 0, 0}, false);
    struct Case
    {
        const char *what;
        std::vector<LtShader> lights;
        double alpha;
    } cases[] = {
        {"3 blocked, 1 lit", {strong, weak}, 0.75},
        {"ambient and eye never count", {strong, weak, ambient, eye}, 0.75},
        {"a light without shadows is left out", {strong, weak, off}, 0.75},
        {"no lights: fully lit", {}, 0.0},
        {"only lit", {weak}, 0.0},
        {"only blocked", {strong}, 1.0},
    };
    for (const Case &k : cases) {
        LtShader reflectance = Shader("shadow", 0x50002);
        SetPointer(reflectance, "light list", k.lights.empty() ? nullptr : List(k.lights));
        SetColour(reflectance, "shadow colour", {0.5, 0.0, 0.0});
        const Shaded r = Shade(reflectance, P, up);
        EXPECT_NEAR(r.alpha, k.alpha, 1e-12) << k.what;
        const double L = 1 - k.alpha;
        EXPECT_NEAR(r.colour[0], (1 - L) * 0.5 + L * 0.2, 1e-12) << k.what;
        EXPECT_NEAR(r.colour[2], L * 1.0, 1e-12) << k.what;
    }
    // The transparency counts ambient and eye lights that cast shadows too,
    // and has no blend: only the weights of lights reaching the point.
    LtShader transparency = Shader("shadow", 0x50003);
    SetPointer(transparency, "light list", List({strong, weak}));
    EXPECT_NEAR(Shade(transparency, P, up).alpha, 0.75, 1e-12);
}

TEST_F(NprShadowTest, BlendClampAndUpwardLights)
{
    // A distant light from above at the angle whose cosine with the normal
    // is c: "shadow blend" 0.1 turns the point dark below c = 0 and fully
    // lit from c = 0.1 on.
    struct Case
    {
        const char *what;
        double cosine, blend, clamp;
        double L;
    } cases[] = {
        {"grazing from below", -0.2, 0.1, 0.0, 0.0},
        {"cosine 0.1 fully lit", 0.1, 0.1, 0.0, 1.0},
        {"cosine 0.5 fully lit", 0.5, 0.1, 0.0, 1.0},
        // Between, the smooth step: 3t^2 - 2t^3 at t = 0.5.
        {"half way", 0.05, 0.1, 0.0, 0.5},
        {"clamp 0.5 keeps 0.5", 0.05, 0.1, 0.5, 0.5},
        {"clamp 0.6 drops 0.5", 0.05, 0.1, 0.6, 0.0},
    };
    for (const Case &k : cases) {
        const double s = std::sqrt(1 - k.cosine * k.cosine);
        LtShader sun = Light("distant", 1, {s * 10, 0, k.cosine * 10}, {0, 0, 0});
        LtShader reflectance = Shader("shadow", 0x50002);
        SetPointer(reflectance, "light list", List({sun}));
        SetReal(reflectance, "shadow blend", k.blend);
        SetReal(reflectance, "shadow clamp", k.clamp);
        const Shaded r = Shade(reflectance, {0, 0, 0}, {0, 0, 1});
        EXPECT_NEAR(r.alpha, 1 - k.L, 1e-9) << k.what;
    }
    // "use normal": a spot light shining upward (from below the floor the
    // normal describes) is left out; the other stays.
    LtShader upward = Light("spot", 3, {0, 0, -5}, {0, 0, 5}), down = Light("spot", 1, {0, 0, 5}, {0, 0, 0});
    for (bool useNormal : {true, false}) {
        LtShader reflectance = Shader("shadow", 0x50002);
        SetPointer(reflectance, "light list", List({upward, down}));
        SetFlag(reflectance, "use normal", useNormal);
        SetColour(reflectance, "normal", {0, 0, 1}, LtTypeVector);
        // Left out, the upward light weighs nothing: the point is lit.
        EXPECT_NEAR(Shade(reflectance, {0, 0, 0}, {0, 0, 1}).alpha, useNormal ? 0.0 : 0.75, 1e-9)
            << useNormal;
    }
}
