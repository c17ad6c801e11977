// The "decal" reflectance and the "decal" colour over the real shader
// database and shading module. Their argument shaders are probes of each
// class, declared through the standard set's constructor, that record
// which ran, in which texture coordinates and under which pixel-polygon
// flag: colours set "Co" to their value, reflectances scale it,
// transparencies set "alpha" and "To", texture spaces shift (s, t).
#include "ClassicTraceFixture.h"
#include "cl_decal.h"

#include <map>
#include <optional>
#include <string>

namespace
{

struct ProbeRun
{
    int id;
    double s;
    LtNat32 pixelPolygon;
};

// The probes are plain functions with no access to the fixture, so they share this static list.
// Inside DecalTest it must be written ::Runs(), because the fixture has a member of the same name.
std::vector<ProbeRun> &Runs()
{
    static std::vector<ProbeRun> runs;
    return runs;
}

// Positions of the probe's uniform values, in the order of the argument array in ProbeConstruct.
// Reordering one without the other makes the probes read the wrong value. The last exists only for
// reflectance probes.
enum : LtNat32
{
    kId,
    kValue,
    kTransmission,
    kKt,
};

template <LtNat32 Class>
LtStatus Probe(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    LtData flag{};
    LiControlGet(0x50013, &flag);
    // Recorded before the switch, since the texture space branch changes g->s.
    Runs().push_back({static_cast<int>(RlStReal(data, kId)), g->s, flag.value.n32});
    const double v = RlStReal(data, kValue);
    switch (Class) {
    case 0x50001:
        g->Co[0] = g->Co[1] = g->Co[2] = v;
        break;
    // Scales whatever "Co" holds, so the result depends on a colour having run first: 0.8 from the
    // decal colour and a value of 0.25 give 0.2.
    case 0x50002:
        for (double &c : g->Co)
            c *= v;
        break;
    case 0x50003:
        g->alpha = v;
        g->To[0] = g->To[1] = g->To[2] = RlStReal(data, kTransmission);
        break;
    // Texture spaces, class 0x50005, land here. Only s and t move; ds, dt and the derivatives stay
    // as they were.
    default:
        g->s += v;
        g->t += v;
        break;
    }
    return 0;
}

template <LtNat32 Class>
LtStatus ProbeConstruct()
{
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own, .id = 23, .name = "id", .fallback = RlDataReal(0, LtTypeFloat)},
        {.kind = RlStKind::Own, .id = 24, .name = "value", .fallback = RlDataReal(0, LtTypeFloat)},
        {.kind = RlStKind::Own, .id = 25, .name = "transmission", .fallback = RlDataReal(0, LtTypeFloat)},
        {.kind = RlStKind::Own,
         .id = 13,
         .name = "reflectance kt",
         .fallback = RlDataReal(0, LtTypeFloat),
         .flags = 0x5,
         .version = kRlVersion56},
    };
    // The four classes share the name "probe" and are told apart by class alone. The span hides
    // the fourth argument, "reflectance kt", from every class but 0x50002.
    return RlStConstruct({
        .shaderClass = Class,
        .name = "probe",
        .version = kRlVersion56,
        .arguments = std::span<const RlStArgument>(arguments, Class == 0x50002 ? 4 : 3),
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = Probe<Class>,
        .prepare = RlStNothing,
    });
}

// Probe ids.
enum
{
    // Ids travel through a real-valued shader argument and are cast back to int in the record;
    // small whole numbers survive that exactly.
    kBaseColour = 1,
    kDecalColour,
    kBaseReflectance,
    kDecalReflectance,
    kSelector,
    kSpace,
    kDecalTransparency,
    kBaseTransparency,
    kInnerBase = 11,
};

class DecalTest : public ClassicTraceTest
{
protected:
    // Adds the two decals, one a reflectance and one a colour under the same name, and the four
    // probes to the standard set's constructors.
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"decal", rls_decal_reflectance});
        runs.push_back({"decal", rls_decal_colour});
        runs.push_back({"probe", ProbeConstruct<0x50001>});
        runs.push_back({"probe", ProbeConstruct<0x50002>});
        runs.push_back({"probe", ProbeConstruct<0x50003>});
        runs.push_back({"probe", ProbeConstruct<0x50005>});
        return runs;
    }
    void SetUp() override
    {
        // Must come first: it fetches the shader globals that the lines below fill in.
        ClassicTraceTest::SetUp();
        ::Runs().clear();
        // The vectors are pointers and have to be aimed at their storage before the loop writes
        // through them.
        g->P = g->storageP;
        g->dPds = g->storageDPds;
        g->dPdt = g->storageDPdt;
        // ExpectEntryState compares against these same literals, so change them together.
        g->s = 0.25, g->t = 0.5, g->ds = 0.01, g->dt = 0.02;
        for (int i = 0; i < 3; ++i) {
            g->P[i] = 0.1 * (i + 1);
            // Gives dPds (0, 1, 2) and dPdt (2, 1, 0), so swapping the two or mixing up components
            // shows. The normal becomes (0, 0, 1).
            g->dPds[i] = i;
            g->dPdt[i] = 2 - i;
            g->N[i] = i == 2;
            g->To[i] = 0;
        }
        g->alpha = 1;
        g->inside_shadow = 0;
    }
    // What value means depends on the class: the colour, the factor, the opacity or the shift.
    // Transmission has an effect only on transparency probes.
    LtShader ProbeOf(LtNat32 shaderClass, int id, double value, double transmission = 0, double kt = 0)
    {
        LtShader s = Made(shaderClass, "probe");
        EXPECT_NE(s, nullptr);
        if (!s)
            return nullptr;
        SetReal(s, "id", id);
        SetReal(s, "value", value);
        SetReal(s, "transmission", transmission);
        // The other classes do not declare this argument, so it is set for reflectances alone.
        if (shaderClass == 0x50002)
            SetReal(s, "reflectance kt", kt);
        return s;
    }
    static void SetReal(LtShader s, const char *name, double v)
    {
        const LtData d = RlDataReal(v, LtTypeFloat);
        EXPECT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    static void SetShader(LtShader s, const char *name, LtShader value)
    {
        LtData d{};
        d.type = LtTypeShader;
        d.value.ptr = value;
        EXPECT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    static void SetWord(LtShader s, const char *name, LtNat32 v, LtNat32 type)
    {
        const LtData d = RlDataNat32(v, type);
        EXPECT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    // A decal reflectance with plain colours 0.2 (base) and 0.8 (decal),
    // reflectances halving (base, kt 0.1) and quartering (decal, kt 0.3),
    // and a selector of the cover given (none: no selector).
    LtShader Decal(std::optional<double> cover, bool space = false)
    {
        LtShader d = Made(0x50002, "decal");
        EXPECT_NE(d, nullptr);
        if (!d)
            return nullptr;
        SetShader(d, "base colour", ProbeOf(0x50001, kBaseColour, 0.2));
        SetShader(d, "decal colour", ProbeOf(0x50001, kDecalColour, 0.8));
        SetShader(d, "base reflectance", ProbeOf(0x50002, kBaseReflectance, 0.5, 0, 0.1));
        SetShader(d, "decal reflectance", ProbeOf(0x50002, kDecalReflectance, 0.25, 0, 0.3));
        // Leaving the selector unset is not the same as a cover of 0: without one the decal's
        // shaders run, with 0 the base's do.
        if (cover)
            SetShader(d, "selector", ProbeOf(0x50003, kSelector, *cover));
        // A shift of 10 turns s from 0.25 into 10.25, which tells at a glance which coordinates a
        // probe saw.
        if (space)
            SetShader(d, "decal texture space", ProbeOf(0x50005, kSpace, 10));
        return d;
    }
    // Forgets earlier records so that Ids and RunOf speak of this run alone. The reset belongs
    // between setting the arguments and executing.
    void Run(LtShader s)
    {
        ::Runs().clear();
        ASSERT_EQ(LiShaderReset(s), 0u);
        ASSERT_EQ(LiShaderExecute(s), 0u);
    }
    static std::vector<int> Ids()
    {
        std::vector<int> ids;
        for (const ProbeRun &r : ::Runs())
            ids.push_back(r.id);
        return ids;
    }
    // Gives the first record with this id, or null when no such probe ran. Tests use the null to
    // show that a shader was skipped.
    static const ProbeRun *RunOf(int id)
    {
        for (const ProbeRun &r : ::Runs())
            if (r.id == id)
                return &r;
        return nullptr;
    }
    // What an outermost evaluation must leave as it found.
    void ExpectEntryState()
    {
        EXPECT_EQ(g->s, 0.25);
        EXPECT_EQ(g->t, 0.5);
        EXPECT_EQ(g->ds, 0.01);
        EXPECT_EQ(g->dt, 0.02);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(g->dPds[i], i);
            EXPECT_EQ(g->dPdt[i], 2 - i);
        }
        LtData flag{};
        ASSERT_EQ(LiControlGet(0x50013, &flag), 0u);
        EXPECT_EQ(flag.value.n32, 1u);
        EXPECT_EQ(RlClDecalNestingGet()->depth, 0u);
    }
};

} // namespace

TEST_F(DecalTest, TheSelectorDecidesWhichShadersRunAndHowTheyBlend)
{
    for (const ConstructorRun &run : ConstructorRuns())
        EXPECT_EQ(run.status, 0u) << run.name;
    struct Case
    {
        const char *name;
        std::optional<double> cover;
        std::vector<int> ran;
        double Co, globKt;
    };
    // Cover 0.5: colour 0.2 + 0.5 (0.8 - 0.2) = 0.5, reflected as
    // 0.25 + 0.5 (0.125 - 0.25).
    const Case cases[] = {
        {"no selector", std::nullopt, {kDecalColour, kDecalReflectance}, 0.2, 0.1},
        {"cover 0", 0.0, {kSelector, kBaseColour, kBaseReflectance}, 0.1, 0.1},
        {"cover 0.5",
         0.5,
         {kSelector, kDecalColour, kBaseColour, kDecalReflectance, kBaseReflectance},
         0.1875,
         0.2},
        {"cover 1", 1.0, {kSelector, kDecalColour, kDecalReflectance}, 0.2, 0.3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LtShader d = Decal(c.cover);
        ASSERT_NE(d, nullptr);
        // Neither 0 nor 1, so that the opaque result checked below has to be written by the decal
        // and cannot be left over.
        g->To[0] = g->To[1] = g->To[2] = 0.5;
        g->alpha = 0.5;
        Run(d);
        // The order counts too: the selector comes first, both colours precede both reflectances,
        // and in a blend the decal's shader runs before the base's.
        EXPECT_EQ(Ids(), c.ran);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(g->Co[i], c.Co, 1e-15);
        EXPECT_NEAR(g->glob_kt, c.globKt, 1e-15);
        // A cover without a decal transparency is opaque.
        if (c.cover && *c.cover > 0) {
            EXPECT_EQ(g->To[0], 0);
            EXPECT_EQ(g->alpha, 1);
        }
        ExpectEntryState();
    }
}

TEST_F(DecalTest, TheDecalSpaceMovesTheDecalsCoordinatesAndClearsThePixelPolygonFlag)
{
    // An s of -1 marks the side that takes no part. For the base that is checked as not having
    // run; for the decal the checks are left out.
    struct Case
    {
        double cover;
        double decalS, baseS;
        LtNat32 baseFlag;
    };
    // No cover: the base shaders run in the base coordinates and see the
    // flag the decal space cleared; a cover sets it back for them.
    const Case cases[] = {{0, -1, 0.25, 0}, {0.5, 10.25, 0.25, 1}, {1, 10.25, -1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cover);
        LtShader d = Decal(c.cover, true);
        ASSERT_NE(d, nullptr);
        Run(d);
        ASSERT_NE(RunOf(kSpace), nullptr);
        // The texture space is evaluated in the object's coordinates, and the selector after it
        // already sees the shifted ones with the flag cleared.
        EXPECT_EQ(RunOf(kSpace)->s, 0.25);
        EXPECT_EQ(RunOf(kSelector)->s, 10.25);
        EXPECT_EQ(RunOf(kSelector)->pixelPolygon, 0u);
        if (c.decalS >= 0) {
            ASSERT_NE(RunOf(kDecalColour), nullptr);
            EXPECT_EQ(RunOf(kDecalColour)->s, c.decalS);
            EXPECT_EQ(RunOf(kDecalReflectance)->s, c.decalS);
        }
        if (c.baseS >= 0) {
            ASSERT_NE(RunOf(kBaseColour), nullptr);
            EXPECT_EQ(RunOf(kBaseColour)->s, c.baseS);
            EXPECT_EQ(RunOf(kBaseColour)->pixelPolygon, c.baseFlag);
            EXPECT_EQ(RunOf(kBaseReflectance)->s, c.baseS);
        } else {
            EXPECT_EQ(RunOf(kBaseColour), nullptr);
        }
        // The flag must be 1 again even after cover 0, where the base shaders still saw 0.
        ExpectEntryState();
    }
}

TEST_F(DecalTest, TransparencyModesCombineTheDecalsTransmissionWithTheOneBelow)
{
    struct Case
    {
        LtNat32 mode;
        double To, alpha;
        bool decalColourRan;
        double Co;
    };
    // Below: T = 0.6 at opacity 0.4; the decal's cover 0.25 with To 1 and
    // alpha 0. Mode 1 blends: To = 0.25 + 0.75 T, alpha 0.75 x 0.4, the
    // weight 0.25 x 0.3. Mode 2 filters: To = T, weight 0, the base alone.
    const double T = 0.6;
    // In numbers, mode 1 gives To = 0.25 + 0.45 = 0.7 and alpha 0.3. Its "Co" entry is not used,
    // as that colour is worked out in the loop. Mode 2 leaves 0.6 and 0.4 as they were below, and
    // the base alone gives 0.2 x 0.5 = 0.1.
    const Case cases[] = {
        {1, 0.25 + 0.75 * T, 0.3, true, 0.0},
        {2, T, 0.4, false, 0.1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        LtShader d = Decal(0.25);
        ASSERT_NE(d, nullptr);
        // For a transparency probe the first number is the opacity and the second the
        // transmission.
        SetShader(d, "base transparency", ProbeOf(0x50003, kBaseTransparency, 0.4, T));
        SetShader(d, "decal transparency", ProbeOf(0x50003, kDecalTransparency, 0, 1));
        SetWord(d, "transparency mode", c.mode, LtTypeEnum);
        Run(d);
        EXPECT_NEAR(g->To[0], c.To, 1e-15);
        EXPECT_NEAR(g->alpha, c.alpha, 1e-15);
        // With a weight of 0 the decal colour is not evaluated at all, instead of being evaluated
        // and multiplied away.
        EXPECT_EQ(RunOf(kDecalColour) != nullptr, c.decalColourRan);
        if (c.mode == 1) {
            // Colour 0.2 + 0.075 (0.8 - 0.2), reflected between 0.5 and 0.25.
            const double w = 0.075, colour = 0.2 + w * 0.6;
            EXPECT_NEAR(g->Co[0], colour * 0.5 + w * (colour * 0.25 - colour * 0.5), 1e-15);
        } else {
            EXPECT_NEAR(g->Co[0], c.Co, 1e-15);
        }
        ExpectEntryState();
    }
}

TEST_F(DecalTest, ANestedDecalsBaseSeesTheObjectsCoordinatesWhenItKeepsThem)
{
    for (LtNat32 keep : {0u, 1u}) {
        SCOPED_TRACE(keep);
        // The outer decal covers all in its own space (s + 10); the inner
        // one, its decal reflectance, covers nothing, so its base shades.
        LtShader outer = Decal(1.0, true);
        // Has no texture space of its own, so without the keep flag its base simply stays in the
        // coordinates the outer decal set up.
        LtShader inner = Made(0x50002, "decal");
        ASSERT_NE(inner, nullptr);
        SetShader(inner, "base colour", ProbeOf(0x50001, kInnerBase, 0.4));
        SetShader(inner, "selector", ProbeOf(0x50003, kSelector, 0));
        SetWord(inner, "keep base texture space", keep, LtTypeBoolean);
        // Replaces the reflectance probe that Decal put there, so the inner decal runs inside the
        // outer one's evaluation.
        SetShader(outer, "decal reflectance", inner);
        Run(outer);
        const ProbeRun *base = RunOf(kInnerBase);
        ASSERT_NE(base, nullptr);
        // Keeping the base space brings back the object's 0.25 although the outer shift is still
        // in force; otherwise the base sees 0.25 + 10.
        EXPECT_EQ(base->s, keep ? 0.25 : 10.25);
        ExpectEntryState();
    }
}

TEST_F(DecalTest, ShadowRaysSkipReflectancesThatDoNotShadeThem)
{
    LtShader d = Decal(0.5);
    ASSERT_NE(d, nullptr);
    g->inside_shadow = 1;
    Run(d);
    // Same cover as the 0.5 case of the first test, but neither reflectance probe runs, so the
    // colour is not scaled down to 0.1875.
    EXPECT_EQ(Ids(), std::vector<int>({kSelector, kDecalColour, kBaseColour}));
    // The unshaded blend of 0.2 and 0.8.
    EXPECT_NEAR(g->Co[0], 0.5, 1e-15);
    ExpectEntryState();
}

TEST_F(DecalTest, APreparationInsideAnEvaluationNeverTakesTheDepthBelowZero)
{
    // The inner decal is prepared while the outer one is active (a lazy
    // reset): the depth is set to 0 under the outer evaluation.
    LtShader outer = Decal(1.0);
    LtShader inner = Decal(std::nullopt);
    SetShader(outer, "decal reflectance", inner);
    ASSERT_EQ(LiShaderReset(outer), 0u);
    // Done by hand after the reset, so the evaluation below starts from the depth that such a
    // preparation leaves.
    RlClDecalNestingGet()->depth = 0;
    ASSERT_EQ(LiShaderExecute(outer), 0u);
    EXPECT_EQ(RlClDecalNestingGet()->depth, 0u);
    // Stands for an evaluation in progress. Resetting the inner decal must bring the depth to 0,
    // and executing it afterwards must leave it there.
    RlClDecalNestingGet()->depth = 1;
    ASSERT_EQ(LiShaderReset(inner), 0u);
    EXPECT_EQ(RlClDecalNestingGet()->depth, 0u);
    ASSERT_EQ(LiShaderExecute(inner), 0u);
    EXPECT_EQ(RlClDecalNestingGet()->depth, 0u);
}

TEST_F(DecalTest, TheDecalColourMixesByTheDecalsOpacityAndTransmission)
{
    struct Case
    {
        const char *name;
        std::optional<std::pair<double, double>> transparency;
        double Co;
        bool decalRan, baseRan;
    };
    // The pair is the decal's opacity and transmission. The two shares need not add up to 1: with
    // alpha 1 and To 0.5 the decal counts in full on top of half the base, 0.1 + 0.8 = 0.9. With
    // alpha 0.25 and To 0 the sum is 0.15 + 0.2 = 0.35. A side without a share does not run.
    const Case cases[] = {
        {"alpha 0", std::pair{0.0, 0.0}, 0.2, false, true},
        {"alpha 1, To 0", std::pair{1.0, 0.0}, 0.8, true, false},
        {"alpha 1, To 0.5", std::pair{1.0, 0.5}, 0.5 * 0.2 + 0.8, true, true},
        {"alpha 0.25, To 0", std::pair{0.25, 0.0}, 0.75 * 0.2 + 0.25 * 0.8, true, true},
        {"no transparency", std::nullopt, 0.8, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LtShader d = Made(0x50001, "decal");
        ASSERT_NE(d, nullptr);
        SetShader(d, "base colour", ProbeOf(0x50001, kBaseColour, 0.2));
        SetShader(d, "decal colour", ProbeOf(0x50001, kDecalColour, 0.8));
        SetShader(d, "decal texture space", ProbeOf(0x50005, kSpace, 10));
        if (c.transparency)
            SetShader(d, "decal transparency",
                      ProbeOf(0x50003, kDecalTransparency, c.transparency->first, c.transparency->second));
        // The decal transparency probe writes both alpha and To, so finding 0.3 and 0.7 afterwards
        // shows that the decal colour put them back.
        g->To[0] = g->To[1] = g->To[2] = 0.3;
        g->alpha = 0.7;
        Run(d);
        EXPECT_NEAR(g->Co[0], c.Co, 1e-15);
        EXPECT_EQ(RunOf(kDecalColour) != nullptr, c.decalRan);
        EXPECT_EQ(RunOf(kBaseColour) != nullptr, c.baseRan);
        if (c.decalRan) {
            EXPECT_EQ(RunOf(kDecalColour)->s, 10.25);
        }
        if (c.baseRan) {
            EXPECT_EQ(RunOf(kBaseColour)->s, 0.25);
            EXPECT_EQ(RunOf(kBaseColour)->pixelPolygon, 1u);
        }
        // Only "Co" changes.
        EXPECT_EQ(g->To[0], 0.3);
        EXPECT_EQ(g->alpha, 0.7);
        ExpectEntryState();
        // The decal colour has a nesting marker of its own beside the depth, and it too must be
        // cleared when the outermost evaluation ends.
        EXPECT_EQ(RlClDecalNestingGet()->colourActive, 0u);
    }
}

TEST_F(DecalTest, ANestedDecalColoursBaseRunsInTheOutermostCoordinates)
{
    LtShader inner = Made(0x50001, "decal");
    ASSERT_NE(inner, nullptr);
    SetShader(inner, "base colour", ProbeOf(0x50001, kInnerBase, 0.4));
    // With opacity 0 the inner decal lets its base through, so that base is what supplies the
    // final 0.4.
    SetShader(inner, "decal transparency", ProbeOf(0x50003, kDecalTransparency, 0, 0));
    LtShader outer = Made(0x50001, "decal");
    ASSERT_NE(outer, nullptr);
    SetShader(outer, "decal texture space", ProbeOf(0x50005, kSpace, 10));
    // Opacity 1 and transmission 0 leave only the outer's decal colour, the inner decal. The
    // selector's id is borrowed to keep this probe apart from the inner transparency.
    SetShader(outer, "decal transparency", ProbeOf(0x50003, kSelector, 1, 0));
    SetShader(outer, "decal colour", inner);
    Run(outer);
    ASSERT_NE(RunOf(kInnerBase), nullptr);
    // The outer shift to 10.25 does not reach the inner base, and no argument has to ask for that,
    // unlike the "keep base texture space" of the decal reflectance.
    EXPECT_EQ(RunOf(kInnerBase)->s, 0.25);
    EXPECT_NEAR(g->Co[0], 0.4, 1e-15);
    ExpectEntryState();
}
