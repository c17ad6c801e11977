// The shaders a material is made of besides its reflectance, as the
// standard set builds them: "plain" colour, the "plain coverage" and
// "none" transparencies, the "none" displacement and the "z plane" and
// "auto axis" texture spaces. Each is made, reset and evaluated through the
// shader database as the shading state runs it; the kit's default material
// is made of them.
#include "SuperLiteFixture.h"
#include "st_cnstr.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

void ExpectVector(const double *v, double x, double y, double z)
{
    EXPECT_EQ(v[0], x);
    EXPECT_EQ(v[1], y);
    EXPECT_EQ(v[2], z);
}

class MaterialShadersTest : public SuperLiteTest
{
protected:
    // Resets the shader and runs its evaluate entry on the current globals.
    void Evaluate(LtShader s)
    {
        ASSERT_EQ(LiShaderReset(s), 0u);
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        ASSERT_NE(pair, nullptr);
        ASSERT_NE(pair[0], nullptr);
        EXPECT_EQ(pair[0], pair[1]);
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(pair[0]);
        ASSERT_EQ(evaluate(LiShaderGetShaderPrototype(s), Globals(), RlShaderGetDataFast(s)), 0u);
    }
    static RlShaderGlobals *Globals()
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->N = g->storageN;
        g->P = g->storageP;
        g->Pw = g->storagePw;
        g->dPds = g->storageDPds;
        g->dPdt = g->storageDPdt;
        return g;
    }
    static LtNat32 FlagSet(LtShader s, LtNat32 set)
    {
        LtData v{};
        RlShaderDataGetItem(LiShaderGetData(s), 0, set, &v);
        return v.value.n32;
    }
    static void SetReal(LtShader s, const char *name, double value)
    {
        const LtData v = RlDataReal(value, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &v), 0u) << name;
    }
};

} // namespace

TEST_F(MaterialShadersTest, PlainColourWritesItsColour)
{
    LtShader plain = Made(0x50001, "plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(FlagSet(plain, 7), 0u);
    const struct
    {
        double colour[3];
    } cases[] = {{{1, 1, 1}}, {{0.2, 0.5, 0}}, {{0, 0, 0}}};
    for (const auto &c : cases) {
        LtData v{};
        v.type = LtTypeColour;
        std::memcpy(v.value.v, c.colour, sizeof c.colour);
        if (c.colour[0] != 1) {
            ASSERT_EQ(LiShaderSetArg(plain, "colour", &v), 0u);
        }
        RlShaderGlobals *g = Globals();
        g->Co[0] = g->Co[1] = g->Co[2] = 0.7;
        Evaluate(plain);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(g->Co[i], c.colour[i]) << i;
        EXPECT_EQ(FlagSet(plain, 7), 0x20u);
    }
    // A colour beyond the limits is refused.
    LtData negative{};
    negative.type = LtTypeColour;
    negative.value.v[0] = -0.5;
    EXPECT_NE(LiShaderSetArg(plain, "colour", &negative), 0u);
}

TEST_F(MaterialShadersTest, TransparenciesAndDisplacement)
{
    LtShader coverage = Made(0x50003, "plain coverage");
    ASSERT_NE(coverage, nullptr);
    // The GPU mask is set at creation, the see-through mark by the flags.
    EXPECT_EQ(FlagSet(coverage, 7), 0x40u);
    EXPECT_EQ(FlagSet(coverage, 1), 1u);
    for (double c : {1.0, 0.0, 0.25}) {
        if (c != 1.0) {
            SetReal(coverage, "coverage", c);
        }
        RlShaderGlobals *g = Globals();
        g->alpha = 0.5;
        Evaluate(coverage);
        EXPECT_EQ(g->alpha, c);
    }
    const LtData tooMuch = RlDataReal(1.5, LtTypeFloat);
    EXPECT_NE(LiShaderSetArg(coverage, "coverage", &tooMuch), 0u);

    // The "none" shaders leave every global exactly as it was.
    for (LtNat32 shaderClass : {0x50003u, 0x50004u}) {
        LtShader none = Made(shaderClass, "none");
        ASSERT_NE(none, nullptr) << shaderClass;
        EXPECT_EQ(FlagSet(none, 1), 0u);
        RlShaderGlobals *g = Globals();
        g->alpha = 0.3;
        g->To[0] = 0.1, g->To[1] = 0.2, g->To[2] = 0.4;
        g->s = 7;
        std::vector<unsigned char> before(sizeof *g);
        std::memcpy(before.data(), g, sizeof *g);
        Evaluate(none);
        EXPECT_EQ(std::memcmp(before.data(), g, sizeof *g), 0) << shaderClass;
    }
}

TEST_F(MaterialShadersTest, ZPlaneMapsXAndMinusY)
{
    LtShader z = Made(0x50005, "z plane");
    ASSERT_NE(z, nullptr);
    const struct
    {
        double scale, s, t, d;
    } cases[] = {{1, 3, -4, 1}, {2, 1.5, -2, 2}, {0, 3, -4, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scale);
        SetReal(z, "scale", c.scale);
        RlShaderGlobals *g = Globals();
        g->P[0] = 3, g->P[1] = 4, g->P[2] = 5;
        Evaluate(z);
        EXPECT_EQ(g->s, c.s);
        EXPECT_EQ(g->t, c.t);
        EXPECT_EQ(g->ds, c.d);
        EXPECT_EQ(g->dt, c.d);
        ExpectVector(g->dPds, 1, 0, 0);
        ExpectVector(g->dPdt, 0, -1, 0);
    }
}

TEST_F(MaterialShadersTest, AutoAxisFacesTheNormal)
{
    LtShader a = Made(0x50005, "auto axis");
    ASSERT_NE(a, nullptr);
    // World derivative directions: the shading state leaves them as they are.
    EXPECT_EQ(FlagSet(a, 5), 1u);
    const struct
    {
        double n[3];
        double s, t;
        double dPds[3], dPdt[3];
    } cases[] = {
        // A tie of x and y goes to Y; Z wins every tie it is in.
        {{0.6, 0.6, 0.5}, -1, -3, {-1, 0, 0}, {0, 0, -1}},
        {{0.5, 0.6, 0.6}, 1, -2, {1, 0, 0}, {0, -1, 0}},
        {{0.7, 0.1, 0.7}, 1, -2, {1, 0, 0}, {0, -1, 0}},
        // X only when strictly largest; its far side turns s round.
        {{-0.9, 0.1, 0.1}, -2, -3, {0, -1, 0}, {0, 0, -1}},
        {{0.9, 0.1, 0.1}, 2, -3, {0, 1, 0}, {0, 0, -1}},
        {{0, -1, 0}, 1, -3, {1, 0, 0}, {0, 0, -1}},
        // The far side of Z turns t round.
        {{0, 0, -1}, 1, 2, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 1}, 1, -2, {1, 0, 0}, {0, -1, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.n[0] << " " << c.n[1] << " " << c.n[2]);
        RlShaderGlobals *g = Globals();
        std::memcpy(g->N, c.n, sizeof c.n);
        g->Pw[0] = 1, g->Pw[1] = 2, g->Pw[2] = 3;
        // P is not read: the projection is of the world point.
        g->P[0] = g->P[1] = g->P[2] = 100;
        Evaluate(a);
        EXPECT_EQ(g->s, c.s);
        EXPECT_EQ(g->t, c.t);
        ExpectVector(g->dPds, c.dPds[0], c.dPds[1], c.dPds[2]);
        ExpectVector(g->dPdt, c.dPdt[0], c.dPdt[1], c.dPdt[2]);
        EXPECT_EQ(g->ds, 1.0);
    }
    // The current scale is the 7.1 one; a value set under it divides.
    SetReal(a, "scale", 4);
    RlShaderGlobals *g = Globals();
    g->N[0] = 0, g->N[1] = 0, g->N[2] = 1;
    g->Pw[0] = 1, g->Pw[1] = 2, g->Pw[2] = 3;
    Evaluate(a);
    EXPECT_EQ(g->s, 0.25);
    EXPECT_EQ(g->ds, 4.0);
}

// The default material is made of the set's shaders: a new material's
// colour, transparency and displacement are "plain" and "none", which
// colour the surface white and leave it opaque and in place.
TEST_F(MaterialShadersTest, DefaultMaterialIsMadeOfTheSet)
{
    LtMaterial material = LiMaterialCreate();
    ASSERT_NE(material, nullptr);
    const struct
    {
        LtNat32 shaderClass;
        const char *name;
    } parts[] = {{0x50001, "plain"}, {0x50002, "matte"}, {0x50003, "none"}, {0x50004, "none"}};
    for (const auto &p : parts) {
        LtShader s = LiMaterialGetShader(material, p.shaderClass);
        ASSERT_NE(s, nullptr) << p.name;
        EXPECT_EQ(LiShaderGetShaderPrototype(s), LiShaderPrototypeFindFromName(p.shaderClass, p.name))
            << p.name;
    }
    RlShaderGlobals *g = Globals();
    g->Co[0] = g->Co[1] = g->Co[2] = 0;
    Evaluate(LiMaterialGetShader(material, 0x50001));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g->Co[i], 1.0) << i;
    EXPECT_EQ(LiMaterialDestroy(material), 0u);
}
