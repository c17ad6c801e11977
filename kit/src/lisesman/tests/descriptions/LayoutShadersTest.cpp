// The session's texture-layout shaders over the real shader database,
// shading module, transforms module and standard shader set: "st layout"
// and "uv layout" move, turn, scale and mirror texture coordinates with
// their derivatives, "concatenate" runs a texture space and a layout after
// it (the session's "auto axis" when it has no space of its own) and
// refuses a space that holds itself.
#include "ShadingSessionTest.h"

#include "lishader.h"
#include "lixform.h"
#include "sn_stlay.h"
#include "sn_texsp.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{

constexpr LtNat32 kSpace = 0x50005;

class LayoutShaders : public ShadingSessionTest
{
protected:
    void SetUp() override
    {
        ShadingSessionTest::SetUp();
        // What the manager's opening registers (its own test checks that
        // it does).
        ASSERT_EQ(RlUvLayoutShaderRegister(), 0u);
        ASSERT_EQ(RlStLayoutShaderRegister(), 0u);
        ASSERT_EQ(RlConcatenateShaderRegister(), 0u);
    }
    void TearDown() override
    {
        for (LtShader s : m_made)
            LiShaderDestroy(s);
        m_made.clear();
        ShadingSessionTest::TearDown();
    }
    LtShader Make(const char *name)
    {
        LtShader s = LiShaderCreate(kSpace, name);
        EXPECT_NE(s, nullptr) << name;
        if (s)
            m_made.push_back(s);
        return s;
    }
    static void SetReal(LtShader s, const char *name, double value)
    {
        const LtData v = RlDataReal(value, LtTypeFloat);
        EXPECT_EQ(LiShaderSetArg(s, name, &v), 0u) << name;
    }
    static void SetWord(LtShader s, const char *name, LtNat32 value, LtNat32 type)
    {
        const LtData v = RlDataNat32(value, type);
        EXPECT_EQ(LiShaderSetArg(s, name, &v), 0u) << name;
    }
    static LtStatus SetShader(LtShader s, const char *name, LtShader value)
    {
        LtData v = RlDataPointer(value);
        v.type = LtTypeShader;
        return LiShaderSetArg(s, name, &v);
    }
    // Globals of one point: texture coordinates with unit derivative
    // directions and their lengths, surface parameters and their
    // derivatives.
    struct Point
    {
        double s = 0, t = 0, dPds[3] = {1, 0, 0}, dPdt[3] = {0, 1, 0}, ds = 1, dt = 1;
        double u = 0, v = 0, dPdu[3] = {1, 0, 0}, dPdv[3] = {0, 1, 0}, du = 1, dv = 1;
    };
    static void Load(RlShaderGlobals &g, const Point &p)
    {
        g.s = p.s, g.t = p.t, g.ds = p.ds, g.dt = p.dt, g.u = p.u, g.v = p.v, g.du = p.du, g.dv = p.dv;
        g.dPds = g.storageDPds, g.dPdt = g.storageDPdt;
        for (int i = 0; i < 3; ++i)
            g.dPds[i] = p.dPds[i], g.dPdt[i] = p.dPdt[i];
        m_dPdu[0] = p.dPdu[0], m_dPdu[1] = p.dPdu[1], m_dPdu[2] = p.dPdu[2];
        m_dPdv[0] = p.dPdv[0], m_dPdv[1] = p.dPdv[1], m_dPdv[2] = p.dPdv[2];
        g.dPdu = m_dPdu, g.dPdv = m_dPdv;
    }
    // Runs a prepared shader's evaluate entry 2 or 3 on the point, in g
    // (whose derivative directions point at its own storage).
    static void Evaluate(LtShader s, const Point &p, RlShaderGlobals &g, int entry = 2)
    {
        g = RlShaderGlobals{};
        Load(g, p);
        auto f = reinterpret_cast<RlStageFunc>(RlShaderGetEvaluationPair(s)[entry - 2]);
        EXPECT_NE(f, nullptr);
        if (f)
            f(RlShaderGetShaderPrototypeFast(s), &g, RlShaderGetDataFast(s));
    }
    static LtTransform Transform2D(LtShader s)
    {
        LtData d{};
        int found = 0;
        EXPECT_EQ(LiShaderGetPredefinedArg(s, "texture transformation 2d", &d, &found), 0u);
        EXPECT_TRUE(found);
        return static_cast<LtTransform>(d.value.ptr);
    }
    static LtNat32 FlagSet(LtShader s, LtNat32 set)
    {
        LtData v{};
        RlShaderDataGetItem(RlShaderGetDataFast(s), 0, set, &v);
        return v.value.n32;
    }
    static inline double m_dPdu[3], m_dPdv[3];
    std::vector<LtShader> m_made;
};

constexpr double kExact = 1e-12;

void ExpectVector(const double *got, std::initializer_list<double> want)
{
    int i = 0;
    for (double w : want)
        EXPECT_NEAR(got[i++], w, kExact) << "component " << i - 1;
}

} // namespace

TEST_F(LayoutShaders, ASecondRegistrationKeepsThePrototypeThereIs)
{
    for (const char *name : {"st layout", "uv layout", "concatenate"}) {
        SCOPED_TRACE(name);
        LtShaderPrototype first = LiShaderPrototypeFindFromName(kSpace, name);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(RlStLayoutShaderRegister() | RlUvLayoutShaderRegister() | RlConcatenateShaderRegister(),
                  0u);
        // Taken out of the look-ups, no second one shows.
        ASSERT_EQ(LiShaderPrototypeUnregister(first), 0u);
        EXPECT_EQ(LiShaderPrototypeFindFromName(kSpace, name), nullptr);
        ASSERT_EQ(LiShaderPrototypeRegister(first), 0u);
    }
}

// Each case sets arguments on a fresh "st layout", prepares it and moves
// one point.
TEST_F(LayoutShaders, StLayoutMovesTurnsScalesAndMirrors)
{
    struct Argument
    {
        const char *name;
        double value;
    };
    const struct
    {
        const char *what;
        std::vector<Argument> arguments;
        double s, t;
        double wantS, wantT;
        std::vector<double> dPds, dPdt;
        double ds, dt;
    } cases[] = {
        {"defaults move t by +1", {}, 0.3, 0.4, 0.3, 1.4, {1, 0, 0}, {0, 1, 0}, 1, 1},
        {"decal mode 1 is the identity", {{"decal mode", 1}}, 0.3, 0.4, 0.3, 0.4, {1, 0, 0}, {0, 1, 0}, 1, 1},
        {"offset centre adds 0.5",
         {{"decal mode", 1}, {"offset centre", 1}},
         0.3,
         0.4,
         0.8,
         0.9,
         {1, 0, 0},
         {0, 1, 0},
         1,
         1},
        {"rotation 90 maps (1, 0) to (0, -1)",
         {{"decal mode", 1}, {"rotation", 90}},
         1,
         0,
         0,
         -1,
         {0, 1, 0},
         {-1, 0, 0},
         1,
         1},
        {"rotation 90 maps (0, 1) to (1, 0)",
         {{"decal mode", 1}, {"rotation", 90}},
         0,
         1,
         1,
         0,
         {0, 1, 0},
         {-1, 0, 0},
         1,
         1},
        {"s scale 2 halves s and doubles ds",
         {{"decal mode", 1}, {"s scale", 2}},
         0.6,
         0.4,
         0.3,
         0.4,
         {1, 0, 0},
         {0, 1, 0},
         2,
         1},
        {"s scale 0 counts as a reciprocal of -10000",
         {{"decal mode", 1}, {"s scale", 0}},
         0.5,
         0.4,
         -5000,
         0.4,
         {-1, 0, 0},
         {0, 1, 0},
         1e-4,
         1},
        {"a tiny positive scale counts as +10000",
         {{"decal mode", 1}, {"t scale", 1e-5}},
         0.5,
         0.5,
         0.5,
         5000,
         {1, 0, 0},
         {0, 1, 0},
         1,
         1e-4},
        {"s reflect mirrors s and its direction",
         {{"decal mode", 1}, {"s reflect", 1}},
         0.3,
         0.4,
         0.7,
         0.4,
         {-1, 0, 0},
         {0, 1, 0},
         1,
         1},
        {"t reflect after the default shift",
         {{"t reflect", 1}},
         0.3,
         0.4,
         0.3,
         -0.4,
         {1, 0, 0},
         {0, -1, 0},
         1,
         1},
        {"decal mode 2 takes the origin, the offsets move it",
         {{"decal mode", 2}, {"s origin", 0.5}, {"t origin", 0.25}, {"s offset", 0.25}, {"t offset", 0.25}},
         1,
         1,
         0.25,
         0.5,
         {1, 0, 0},
         {0, 1, 0},
         1,
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LtShader s = Make("st layout");
        ASSERT_NE(s, nullptr);
        for (const Argument &a : c.arguments) {
            const std::string name = a.name;
            if (name == "decal mode")
                SetWord(s, a.name, static_cast<LtNat32>(a.value), LtTypeEnum);
            else if (name.find("reflect") != std::string::npos || name == "offset centre")
                SetWord(s, a.name, static_cast<LtNat32>(a.value), LtTypeBoolean);
            else
                SetReal(s, a.name, a.value);
        }
        ASSERT_EQ(LiShaderReset(s), 0u);
        Point p;
        p.s = c.s, p.t = c.t;
        RlShaderGlobals g;
        Evaluate(s, p, g);
        EXPECT_NEAR(g.s, c.wantS, kExact);
        EXPECT_NEAR(g.t, c.wantT, kExact);
        ExpectVector(g.dPds, {c.dPds[0], c.dPds[1], c.dPds[2]});
        ExpectVector(g.dPdt, {c.dPdt[0], c.dPdt[1], c.dPdt[2]});
        EXPECT_NEAR(g.ds, c.ds, kExact);
        EXPECT_NEAR(g.dt, c.dt, kExact);
    }
}

TEST_F(LayoutShaders, StLayoutKeepsTheInverseOfItsMappingForTheOpenGLRenderer)
{
    LtShader s = Make("st layout");
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(FlagSet(s, 5), 5u);
    // The defaults translate by (0, 1): the transform maps back.
    LtTransform held = Transform2D(s);
    ASSERT_NE(held, nullptr);
    const LtFloat in[3] = {0.25, 0.5, 0};
    LtFloat out[3] = {};
    ASSERT_EQ(LiTransformPoint(out, in, held), 0u);
    ExpectVector(out, {0.25, -0.5, 0});

    // Turned, scaled and mirrored: the held transform undoes what evaluate
    // does to every point.
    SetWord(s, "decal mode", 1, LtTypeEnum);
    SetReal(s, "rotation", 30);
    SetReal(s, "s scale", 2);
    SetReal(s, "t scale", 0.5);
    SetWord(s, "s reflect", 1, LtTypeBoolean);
    ASSERT_EQ(LiShaderReset(s), 0u);
    held = Transform2D(s);
    ASSERT_NE(held, nullptr);
    for (const auto &[x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.3, -2.5}}) {
        Point p;
        p.s = x, p.t = y;
        RlShaderGlobals g;
        Evaluate(s, p, g);
        const LtFloat laid[3] = {g.s, g.t, 0};
        ASSERT_EQ(LiTransformPoint(out, laid, held), 0u);
        EXPECT_NEAR(out[0], x, 1e-9);
        EXPECT_NEAR(out[1], y, 1e-9);
    }
    // A copy starts without the original's transform, and each goes with
    // its own shader (LSan checks that none leaks).
    LtShader copy = LiShaderCopy(s);
    ASSERT_NE(copy, nullptr);
    m_made.push_back(copy);
    EXPECT_EQ(Transform2D(copy), nullptr);
    ASSERT_EQ(LiShaderReset(copy), 0u);
    EXPECT_NE(Transform2D(copy), nullptr);
    EXPECT_NE(Transform2D(copy), Transform2D(s));
}

TEST_F(LayoutShaders, UvLayoutRunsTAgainstVUnlessReflected)
{
    LtShader s = Make("uv layout");
    ASSERT_EQ(LiShaderReset(s), 0u);
    Point p;
    p.u = 0.25, p.v = 0.25;
    p.s = 7, p.t = 8;
    p.dPds[2] = 5;
    p.ds = 3;
    RlShaderGlobals g;
    Evaluate(s, p, g);
    EXPECT_NEAR(g.s, 0.25, kExact);
    EXPECT_NEAR(g.t, 0.75, kExact);
    // Outside the full ray tracer the derivatives stay as they were.
    ExpectVector(g.dPds, {1, 0, 5});
    EXPECT_EQ(g.ds, 3);
    // Under it they come from the surface's: t against v.
    p.du = 2, p.dv = 0.5;
    p.dPdu[0] = 0, p.dPdu[1] = 0, p.dPdu[2] = 1;
    Evaluate(s, p, g, 3);
    EXPECT_NEAR(g.t, 0.75, kExact);
    ExpectVector(g.dPds, {0, 0, 1});
    ExpectVector(g.dPdt, {0, -1, 0});
    EXPECT_NEAR(g.ds, 2, kExact);
    EXPECT_NEAR(g.dt, 0.5, kExact);

    SetWord(s, "v reflect", 1, LtTypeBoolean);
    SetReal(s, "u scale", 2);
    ASSERT_EQ(LiShaderReset(s), 0u);
    Evaluate(s, p, g, 3);
    EXPECT_NEAR(g.s, 0.125, kExact);
    EXPECT_NEAR(g.t, 0.25, kExact);
    ExpectVector(g.dPdt, {0, 1, 0});
    EXPECT_NEAR(g.ds, 1, kExact);
    // The flag sets are the prototype's: the surface's derivatives are in
    // world space already.
    EXPECT_EQ(FlagSet(s, 5), 1u);
}

// Runs a shader through the shading module on its current globals, as a
// renderer does.
class ConcatenateShader : public LayoutShaders
{
protected:
    void SetUp() override
    {
        LayoutShaders::SetUp();
        RlShadingContext *c = RlShadingContextGet();
        ASSERT_NE(c, nullptr);
        g = c->shaderGlobals;
        ASSERT_NE(g, nullptr);
        g->N = g->storageN, g->Pw = g->storagePw, g->P = g->storageP;
    }
    void At(double x, double y, double z, double nx, double ny, double nz)
    {
        g->Pw[0] = g->P[0] = x, g->Pw[1] = g->P[1] = y, g->Pw[2] = g->P[2] = z;
        g->N[0] = nx, g->N[1] = ny, g->N[2] = nz;
        g->s = 123, g->t = 456;
    }
    RlShaderGlobals *g = nullptr;
};

TEST_F(ConcatenateShader, AloneItRunsTheSessionsAutoAxis)
{
    LtShader c = Make("concatenate");
    ASSERT_EQ(LiShaderReset(c), 0u);
    At(1, 2, 3, 0, 0, -1);
    ASSERT_EQ(LiShaderExecute(c), 0u);
    EXPECT_NEAR(g->s, 1, kExact);
    EXPECT_NEAR(g->t, 2, kExact);
    // The same as the session's own shader at that point.
    At(1, 2, 3, 0.6, 0.6, 0.5);
    ASSERT_EQ(LiShaderExecute(c), 0u);
    const double s = g->s, t = g->t;
    ASSERT_NE(RlTextureSpaceDefaultShader(), nullptr);
    At(1, 2, 3, 0.6, 0.6, 0.5);
    ASSERT_EQ(LiShaderExecute(RlTextureSpaceDefaultShader()), 0u);
    EXPECT_EQ(g->s, s);
    EXPECT_EQ(g->t, t);
}

TEST_F(ConcatenateShader, TheLayoutRunsOnWhatTheSpaceLeft)
{
    LtShader c = Make("concatenate"), plane = Make("z plane"), layout = Make("st layout");
    SetReal(plane, "scale", 2);
    SetWord(layout, "decal mode", 1, LtTypeEnum);
    SetReal(layout, "s scale", 0.5);
    ASSERT_EQ(SetShader(c, "3D to 2D", plane), 0u);
    // Without a layout the space alone: (3, 4) over 2.
    ASSERT_EQ(LiShaderReset(c), 0u);
    At(3, 4, 5, 0, 0, 1);
    ASSERT_EQ(LiShaderExecute(c), 0u);
    EXPECT_NEAR(g->s, 1.5, kExact);
    EXPECT_NEAR(g->t, -2, kExact);
    ASSERT_EQ(SetShader(c, "2D to 2D", layout), 0u);
    ASSERT_EQ(LiShaderReset(c), 0u);
    At(3, 4, 5, 0, 0, 1);
    ASSERT_EQ(LiShaderExecute(c), 0u);
    EXPECT_NEAR(g->s, 3, kExact);
    EXPECT_NEAR(g->t, -2, kExact);
    EXPECT_NEAR(g->ds, 1, kExact);
    EXPECT_NEAR(g->dt, 2, kExact);
    SetShader(c, "3D to 2D", nullptr);
    SetShader(c, "2D to 2D", nullptr);
}

// A concatenate that holds itself, as its own space or its layout or
// through another concatenate, is refused at prepare and leaves the point
// as it was.
TEST_F(ConcatenateShader, OneThatHoldsItselfIsRefusedAndEvaluatesNothing)
{
    const struct
    {
        const char *what;
        int depth;
        const char *argument;
    } cases[] = {
        {"its own 3D to 2D", 1, "3D to 2D"},
        {"its own 2D to 2D", 1, "2D to 2D"},
        {"through a second concatenate", 2, "3D to 2D"},
        {"through two more", 3, "2D to 2D"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<LtShader> chain;
        for (int i = 0; i < k.depth; ++i)
            chain.push_back(Make("concatenate"));
        for (int i = 0; i < k.depth; ++i)
            ASSERT_EQ(SetShader(chain[i], k.argument, chain[(i + 1) % k.depth]), 0u);
        EXPECT_EQ(LiShaderReset(chain[0]), 0x20000012u);
        At(1, 2, 3, 0, 0, 1);
        EXPECT_EQ(LiShaderExecute(chain[0]), 0u);
        EXPECT_EQ(g->s, 123);
        EXPECT_EQ(g->t, 456);
        for (LtShader s : chain)
            SetShader(s, k.argument, nullptr);
    }
}

// A cycle made after a good prepare stops the evaluation too.
TEST_F(ConcatenateShader, ACycleMadeAfterAGoodPrepareIsRefusedAtTheNextPrepare)
{
    LtShader outer = Make("concatenate"), inner = Make("concatenate");
    ASSERT_EQ(SetShader(outer, "3D to 2D", inner), 0u);
    ASSERT_EQ(LiShaderReset(outer), 0u);
    ASSERT_EQ(SetShader(inner, "2D to 2D", outer), 0u);
    EXPECT_EQ(LiShaderReset(outer), 0x20000012u);
    At(1, 2, 3, 0, 0, 1);
    EXPECT_EQ(LiShaderExecute(outer), 0u);
    EXPECT_EQ(g->s, 123);
    EXPECT_EQ(g->t, 456);
    SetShader(outer, "3D to 2D", nullptr);
    SetShader(inner, "2D to 2D", nullptr);
}
