// The "add displacement" pipeline shader as the interfaces module
// registers it at start, run over the real shading module's pipeline
// steps: its definition (history, globals, default flags, entries), the
// order of the stages for each kind of transparency, what the steps put
// back, and its colours for ten thousand random points against numpy. The
// stages are the test's own stage functions, loaded into the shader
// globals' stage table as a material's stages are.
#include "ShadingSessionTest.h"

#include "../../../licrypto/tests/CryptoTestSupport.h"
#include "lishader.h"
#include "sh_pipe.h"
#include "sn_dpipe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr LtNat32 kPipelineClass = 0x5000E;

// What the test's stages do: the steps they log, the normal the
// displacement leaves, the colour, the opacity colour and coverage the
// transparency gives, what the foreground adds, and the texture
// coordinates the displacement saw.
struct StageScript
{
    std::vector<std::string> steps;
    bool logSteps = true;
    bool hasTransparency = false;
    double displaced[3] = {0, 0, 1};
    double colour[3] = {};
    double opacity[3] = {};
    double coverage = 1;
    double foreground[3] = {};
    double seenS = -1, seenT = -1;
};

StageScript &Script()
{
    static StageScript script;
    return script;
}

void Log(const char *step)
{
    if (Script().logSteps)
        Script().steps.emplace_back(step);
}

LtStatus TextureSpaceStage(LtShaderPrototype, RlShaderGlobals *, void *)
{
    Log("texture space");
    return 0;
}

// Leaves the scripted normal and changes the derivatives and the facing,
// which the pipeline's end puts back.
LtStatus DisplacementStage(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    Log("displacement");
    Script().seenS = g->s, Script().seenT = g->t;
    std::copy(Script().displaced, Script().displaced + 3, g->N);
    g->dPds[0] = g->dPdt[1] = 7;
    g->ds = g->dt = 9;
    g->facing = 3;
    return 0;
}

LtStatus TransparencyStage(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    Log("transparency");
    g->alpha = Script().coverage;
    std::copy(Script().opacity, Script().opacity + 3, g->To);
    return 0;
}

LtStatus ColourStage(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    Log("colour");
    std::copy(Script().colour, Script().colour + 3, g->Co);
    return 0;
}

LtStatus ReflectanceStage(LtShaderPrototype, RlShaderGlobals *, void *)
{
    Log("reflectance");
    return 0;
}

LtStatus ForegroundStage(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    Log("foreground");
    for (int i = 0; i < 3; ++i)
        g->Co[i] += Script().foreground[i];
    return 0;
}

class DisplacementPipeline : public ShadingSessionTest
{
protected:
    void SetUp() override
    {
        ShadingSessionTest::SetUp();
        Script() = StageScript{};
        m_prototype = LiShaderPrototypeFindFromName(kPipelineClass, "add displacement");
        ASSERT_NE(m_prototype, nullptr) << "registered as the kit starts";
        m_pipeline = reinterpret_cast<RlPipelineFunc>(Entry(2));
        ASSERT_NE(m_pipeline, nullptr);
        RlShadingContextDefaults(&m_context);
        // The material's own texture space runs at shading methods 2 and 3.
        m_context.imageShadingFlags = 2;
        m_material = LiMaterialCreate();
        ASSERT_NE(m_material, nullptr);
        m_space = LiShaderCreate(0x50005, "z plane");
        ASSERT_NE(m_space, nullptr);
        ASSERT_EQ(LiShaderReset(m_space), 0u);
        ASSERT_EQ(LiMaterialSetTextureSpace(m_material, m_space), 0u);
    }
    void TearDown() override
    {
        Script() = StageScript{};
        if (m_material)
            LiMaterialDestroy(m_material);
        if (m_space)
            LiShaderDestroy(m_space);
        ShadingSessionTest::TearDown();
    }
    // The prototype's compiled entry of a code.
    LtFunc Entry(LtNat32 code) const
    {
        LtData entry{};
        EXPECT_EQ(LiShaderPrototypeGetEntryCode(m_prototype, code, 0, &entry), 0u) << code;
        return entry.value.func;
    }
    // Shader globals of a fresh record over the test's context, with the
    // test's stages and the material, at the point (0.25, 0.75, 0).
    void Prepare(RlShaderGlobals &g)
    {
        g = RlShaderGlobals{};
        RlShaderGlobalsDefaults(&m_context, &g);
        g.context = &m_context;
        g.material = m_material;
        g.P[0] = 0.25, g.P[1] = 0.75, g.P[2] = 0;
        g.stageEntry[kRlStageTextureSpace] = reinterpret_cast<LtFunc>(TextureSpaceStage);
        g.stageEntry[kRlStageDisplacement] = reinterpret_cast<LtFunc>(DisplacementStage);
        if (Script().hasTransparency)
            g.stageEntry[kRlStageTransparency] = reinterpret_cast<LtFunc>(TransparencyStage);
        g.stageEntry[kRlStageColour] = reinterpret_cast<LtFunc>(ColourStage);
        g.stageEntry[kRlStageReflectance] = reinterpret_cast<LtFunc>(ReflectanceStage);
        g.stageEntry[kRlStageForeground] = reinterpret_cast<LtFunc>(ForegroundStage);
    }
    // What one run leaves of the point: the output colour "Co", the opacity
    // colour "To" and the transparency colour "Ti" points at.
    struct Shaded
    {
        double colour[3], secondColour[3], transparency[3];
    };
    // Runs the pipeline once with normal n0 ("N" points at the record's own
    // storage, as in a fresh record), an opacity colour of 0.25 on entry, a
    // transparency colour of 0.5, and `opacity` as what the transparency
    // stage gives.
    Shaded Shade(const double *n0, const double *opacity = nullptr)
    {
        RlShaderGlobals g;
        Prepare(g);
        double transparency[3] = {0.5, 0.5, 0.5};
        g.Ti = transparency;
        for (int i = 0; i < 3; ++i) {
            g.N[i] = n0[i];
            g.To[i] = 0.25;
            Script().opacity[i] = opacity ? opacity[i] : 0.25;
        }
        EXPECT_EQ(m_pipeline(m_prototype, &g, nullptr), 0u);
        Shaded s{};
        for (int i = 0; i < 3; ++i) {
            s.colour[i] = g.Co[i];
            s.secondColour[i] = g.To[i];
            s.transparency[i] = g.Ti[i];
        }
        return s;
    }
    LtShaderPrototype m_prototype = nullptr;
    RlPipelineFunc m_pipeline = nullptr;
    RlShadingContext m_context{};
    LtMaterial m_material = nullptr;
    LtShader m_space = nullptr;
};

struct HistoryRecord
{
    uint32_t kind;
    uint32_t id;
    const char *name;
    uint32_t version;
};

TEST_F(DisplacementPipeline, DefinitionHoldsItsHistoryGlobalsFlagsAndEntries)
{
    LtData version{};
    ASSERT_EQ(LiShaderPrototypeEnquire(m_prototype, 0x9B0003, nullptr, &version), 0u);
    EXPECT_EQ(version.value.n32, 0x07040300u);
    LtData names{};
    ASSERT_EQ(LiShaderPrototypeGetArg(m_prototype, "RLD:names", nullptr, &names), 0u);
    void *earliest = nullptr;
    ASSERT_EQ(LiHistoryGetEarliestElement(static_cast<RlCollection *>(names.value.ptr), &earliest), 0u);
    const auto *record = static_cast<const HistoryRecord *>(earliest);
    EXPECT_EQ(record->kind, 0x1120u);
    EXPECT_EQ(record->id, kPipelineClass);
    EXPECT_STREQ(record->name, "add displacement");
    EXPECT_EQ(record->version, 0x07040300u);

    // The globals it reads, and its default flags as a shader's flags.
    LtShader shader = LiShaderCreate(kPipelineClass, "add displacement");
    ASSERT_NE(shader, nullptr);
    for (const char *global : {"Co", "Ti", "To", "N", "alpha"})
        EXPECT_EQ(LiShaderGetGlobalUse(shader, global), 1u) << global;
    for (const char *global : {"Ci", "P", "s"})
        EXPECT_EQ(LiShaderGetGlobalUse(shader, global), 0u) << global;
    std::vector<LtNat32> words;
    for (LtNat32 word = 0; word < 8; ++word) {
        LtNat32 flags = 0;
        ASSERT_EQ(LiShaderGetFlags(shader, word, &flags), 0u) << word;
        words.push_back(flags);
    }
    EXPECT_EQ(words, (std::vector<LtNat32>{3, 3, 4, 0x440023, 0, 0, 0, 0}));
    LiShaderDestroy(shader);

    // Entries 2 and 3 are the pipeline, 4 does nothing, six are none.
    EXPECT_EQ(Entry(3), Entry(2));
    ASSERT_NE(Entry(4), nullptr);
    EXPECT_NE(Entry(4), Entry(2));
    // Entry 4 is the reset, called with the instance data alone.
    double untouched[3] = {0.5, 0.5, 0.5};
    Script().steps.clear();
    EXPECT_EQ(reinterpret_cast<LtStatus (*)(void *)>(Entry(4))(untouched), 0u);
    EXPECT_EQ(untouched[0], 0.5);
    EXPECT_TRUE(Script().steps.empty());
    for (LtNat32 none : {5u, 6u, 11u, 13u, 14u, 15u})
        EXPECT_EQ(Entry(none), nullptr) << none;
}

TEST_F(DisplacementPipeline, StepsRunInTheStandardOrderForEachTransparency)
{
    const std::vector<std::string> head = {"texture space", "displacement"};
    struct Case
    {
        bool hasTransparency;
        double coverage;
        std::vector<std::string> tail;
    } cases[] = {
        {false, 1, {"colour", "reflectance", "foreground"}},
        {true, 1, {"transparency", "colour", "reflectance", "foreground"}},
        {true, 0.5, {"transparency", "colour", "reflectance", "foreground"}},
        {true, 0, {"transparency", "foreground"}},
        {true, -0.5, {"transparency", "foreground"}},
    };
    const double n[3] = {0, 0, 1};
    for (const Case &c : cases) {
        Script().steps.clear();
        Script().hasTransparency = c.hasTransparency;
        Script().coverage = c.coverage;
        Script().seenS = Script().seenT = -1;
        Shade(n);
        std::vector<std::string> expected = head;
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(Script().steps, expected) << c.hasTransparency << " " << c.coverage;
        // The material's own texture space ("z plane": s, t = x, -y) ran
        // before the displacement.
        EXPECT_EQ(Script().seenS, 0.25);
        EXPECT_EQ(Script().seenT, -0.75);
    }
    // The end puts back the derivatives and the facing the begin saved,
    // whatever the stages did with them.
    RlShaderGlobals g;
    Prepare(g);
    g.dPds[0] = 0.5, g.dPdt[1] = 0.25, g.ds = 2, g.dt = 3, g.facing = 1;
    EXPECT_EQ(m_pipeline(m_prototype, &g, nullptr), 0u);
    EXPECT_EQ(g.dPds[0], 0.5);
    EXPECT_EQ(g.dPdt[1], 0.25);
    EXPECT_EQ(g.ds, 2.0);
    EXPECT_EQ(g.dt, 3.0);
    EXPECT_EQ(g.facing, 1u);
    // Without a normal there is nothing to correct: refused, no stage runs.
    Script().steps.clear();
    Prepare(g);
    g.N = nullptr;
    EXPECT_EQ(m_pipeline(m_prototype, &g, nullptr), 0x20000012u);
    EXPECT_TRUE(Script().steps.empty());
}

TEST_F(DisplacementPipeline, ColoursOfHandWorkedPoints)
{
    const double *L = kRlDisplacementLight;
    const double up[3] = {0, 0, 1};
    Script().colour[0] = 0.8, Script().colour[1] = 0.4, Script().colour[2] = 0.2;

    // A displacement that leaves a unit normal as it was: k = 1, the
    // standard pipeline's colour, and the second colour vector cleared.
    std::copy(up, up + 3, Script().displaced);
    Shaded same = Shade(up);
    EXPECT_DOUBLE_EQ(same.colour[0], 0.8);
    EXPECT_DOUBLE_EQ(same.colour[1], 0.4);
    EXPECT_DOUBLE_EQ(same.colour[2], 0.2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(same.secondColour[i], 0.0);
        EXPECT_EQ(same.transparency[i], 0.0);
    }

    // A normal perpendicular to L: no division, k = (N0 . N1)(N1 . L).
    const double across[3] = {L[1], -L[0], 0};
    const double tilted[3] = {0.6, 0, 0.8};
    std::copy(tilted, tilted + 3, Script().displaced);
    Shaded flat = Shade(across);
    const double k = (across[0] * 0.6) * (0.6 * L[0] + 0.8 * L[2]);
    EXPECT_NEAR(flat.colour[0], 0.8 * k, 1e-15);
    EXPECT_NEAR(flat.colour[2], 0.2 * k, 1e-15);

    // Coverage 0.5 halves the colour and the opacity colour the
    // transparency gave before the correction (k = 1 again).
    std::copy(up, up + 3, Script().displaced);
    Script().hasTransparency = true;
    Script().coverage = 0.5;
    const double second[3] = {0.6, 0.2, 0.1};
    Shaded half = Shade(up, second);
    EXPECT_DOUBLE_EQ(half.colour[0], 0.4);
    EXPECT_DOUBLE_EQ(half.secondColour[0], 0.3);
    EXPECT_DOUBLE_EQ(half.secondColour[2], 0.05);

    // Coverage 0: what the foreground adds is cleared again.
    Script().coverage = 0;
    Script().foreground[1] = 0.5;
    Shaded none = Shade(up, second);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(none.colour[i], 0.0);
        EXPECT_EQ(none.secondColour[i], 0.0);
    }
}

void Normalise(double *v)
{
    const double m = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i)
        v[i] /= m;
}

TEST_F(DisplacementPipeline, TenThousandRandomPointsAgreeWithNumpy)
{
    constexpr int kPoints = 10000;
    std::mt19937_64 random(20261219);
    std::uniform_real_distribution<double> unit(-1, 1), part(0, 1), cover(-0.25, 1.25);
    struct Point
    {
        double in[17];
        double out[6];
    };
    std::vector<Point> points(kPoints);
    const double *L = kRlDisplacementLight;
    for (int p = 0; p < kPoints; ++p) {
        double *in = points[size_t(p)].in;
        double n0[3] = {unit(random), unit(random), unit(random) + 1.5};
        Normalise(n0);
        if (p % 100 == 0) {
            // Every hundredth normal lies across the light: N0 x L.
            const double c[3] = {n0[1] * L[2] - n0[2] * L[1], n0[2] * L[0] - n0[0] * L[2],
                                 n0[0] * L[1] - n0[1] * L[0]};
            std::copy(c, c + 3, n0);
            Normalise(n0);
        }
        double n1[3] = {n0[0] + 0.5 * unit(random), n0[1] + 0.5 * unit(random), n0[2] + 0.5 * unit(random)};
        Normalise(n1);
        std::copy(n0, n0 + 3, in);
        std::copy(n1, n1 + 3, in + 3);
        for (int i = 6; i < 15; ++i)
            in[i] = part(random) * (i >= 9 && i < 12 ? 0.25 : 1);
        in[15] = part(random) < 0.5 ? 1 : 0;
        in[16] = cover(random);
    }
    for (Point &point : points) {
        const double *in = point.in;
        StageScript &script = Script();
        script.logSteps = false;
        std::copy(in + 3, in + 6, script.displaced);
        std::copy(in + 6, in + 9, script.colour);
        std::copy(in + 9, in + 12, script.foreground);
        script.hasTransparency = in[15] != 0;
        script.coverage = in[16];
        Shaded s = Shade(in, in + 12);
        std::copy(s.colour, s.colour + 3, point.out);
        std::copy(s.secondColour, s.secondColour + 3, point.out + 3);
    }

    std::string input;
    char value[32];
    for (const Point &point : points) {
        for (double v : point.in) {
            std::snprintf(value, sizeof value, "%.17g ", v);
            input += value;
        }
        input += "\n";
    }
    const std::string answer = RunOracle(std::string("/usr/bin/python3 ") + ZURTKIT_SOURCE_DIR +
                                             "/src/lisesman/tests/displacement_reference.py %s",
                                         Bytes(input.begin(), input.end()));
    std::istringstream lines(answer);
    int compared = 0, perpendicular = 0;
    for (const Point &point : points) {
        double expected[6];
        for (double &e : expected)
            ASSERT_TRUE(lines >> e) << "numpy answered " << compared << " points";
        for (int i = 0; i < 6; ++i)
            ASSERT_NEAR(point.out[i], expected[i], 1e-9 * std::max(1.0, std::fabs(expected[i])))
                << "point " << compared << " value " << i;
        const double d0 = point.in[0] * L[0] + point.in[1] * L[1] + point.in[2] * L[2];
        perpendicular += std::fabs(d0) < 0.00001;
        ++compared;
    }
    EXPECT_EQ(compared, kPoints);
    EXPECT_EQ(perpendicular, kPoints / 100);
}

} // namespace
