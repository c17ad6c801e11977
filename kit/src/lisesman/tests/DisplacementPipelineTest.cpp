// The "add displacement" pipeline shader in the shader database:
// its definition (history, globals, default flags, entries), the order of
// the pipeline steps for each kind of transparency, and its colours for
// ten thousand random points against numpy.
#include "../../licrypto/tests/CryptoTestSupport.h"
#include "../../lisystem/tests/KitTestFixture.h"
#include "FakeMaterials.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "sn_dpipe.h"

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

class DisplacementPipeline : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryShaderDatabase), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        FakePipeline() = FakePipelineScript{};
        ASSERT_EQ(rls_add_displacement_pipeline(), 0u);
        m_prototype = LiShaderPrototypeFindFromName(kPipelineClass, "add displacement");
        ASSERT_NE(m_prototype, nullptr);
        m_pipeline = reinterpret_cast<RlPipelineFunc>(Entry(2));
        ASSERT_NE(m_pipeline, nullptr);
    }
    void TearDown() override
    {
        FakePipeline() = FakePipelineScript{};
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    // The prototype's compiled entry of a code.
    LtFunc Entry(LtNat32 code) const
    {
        LtData entry{};
        EXPECT_EQ(LiShaderPrototypeGetEntryCode(m_prototype, code, 0, &entry), 0u) << code;
        return entry.value.func;
    }
    // What one run leaves of the point: the output colour "Co", the opacity
    // colour "To" and the transparency colour "Ti" points at.
    struct Shaded
    {
        double colour[3], secondColour[3], transparency[3];
    };
    // Runs the pipeline once over shader globals with normal n0 ("N" points
    // at the record's own storage, as in a fresh record) and a transparency
    // colour of 0.5.
    Shaded Shade(const double *n0, const double *second = nullptr)
    {
        RlShaderGlobals g{};
        double transparency[3] = {0.5, 0.5, 0.5};
        g.N = g.storageN;
        g.Ti = transparency;
        for (int i = 0; i < 3; ++i) {
            g.N[i] = n0[i];
            g.To[i] = second ? second[i] : 0.25;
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
    FakePipeline().steps.clear();
    EXPECT_EQ(reinterpret_cast<LtStatus (*)(void *)>(Entry(4))(untouched), 0u);
    EXPECT_EQ(untouched[0], 0.5);
    EXPECT_TRUE(FakePipeline().steps.empty());
    for (LtNat32 none : {5u, 6u, 11u, 13u, 14u, 15u})
        EXPECT_EQ(Entry(none), nullptr) << none;
}

TEST_F(DisplacementPipeline, StepsRunInTheStandardOrderForEachTransparency)
{
    const std::vector<std::string> head = {"begin", "texture space", "material texture space", "displacement",
                                           "initialise transparency"};
    struct Case
    {
        int hasTransparency;
        double coverage;
        std::vector<std::string> tail;
    } cases[] = {
        {0, 1, {"colour", "reflectance", "foreground", "end"}},
        {1, 1, {"transparency", "colour", "reflectance", "foreground", "end"}},
        {1, 0.5, {"transparency", "colour", "reflectance", "foreground", "end"}},
        {1, 0, {"transparency", "foreground", "end"}},
        {1, -0.5, {"transparency", "foreground", "end"}},
    };
    const double n[3] = {0, 0, 1};
    for (const Case &c : cases) {
        FakePipeline().steps.clear();
        FakePipeline().hasTransparency = c.hasTransparency;
        FakePipeline().coverage = c.coverage;
        Shade(n);
        std::vector<std::string> expected = head;
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(FakePipeline().steps, expected) << c.hasTransparency << " " << c.coverage;
    }
    // The end is handed what the begin saved, and its status is the answer.
    EXPECT_EQ(FakePipeline().unmatchedEnds, 0);
    FakePipeline().endStatus = 0x20000012;
    RlShaderGlobals g{};
    g.N = g.storageN;
    EXPECT_EQ(m_pipeline(m_prototype, &g, nullptr), 0x20000012u);
}

TEST_F(DisplacementPipeline, ColoursOfHandWorkedPoints)
{
    const double *L = kRlDisplacementLight;
    const double up[3] = {0, 0, 1};
    FakePipeline().colour[0] = 0.8, FakePipeline().colour[1] = 0.4, FakePipeline().colour[2] = 0.2;

    // A displacement that leaves a unit normal as it was: k = 1, the
    // standard pipeline's colour, and the second colour vector cleared.
    std::copy(up, up + 3, FakePipeline().displaced);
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
    std::copy(tilted, tilted + 3, FakePipeline().displaced);
    Shaded flat = Shade(across);
    const double k = (across[0] * 0.6) * (0.6 * L[0] + 0.8 * L[2]);
    EXPECT_NEAR(flat.colour[0], 0.8 * k, 1e-15);
    EXPECT_NEAR(flat.colour[2], 0.2 * k, 1e-15);

    // Coverage 0.5 halves the colour and the second colour vector before
    // the correction (k = 1 again).
    std::copy(up, up + 3, FakePipeline().displaced);
    FakePipeline().hasTransparency = 1;
    FakePipeline().coverage = 0.5;
    const double second[3] = {0.6, 0.2, 0.1};
    Shaded half = Shade(up, second);
    EXPECT_DOUBLE_EQ(half.colour[0], 0.4);
    EXPECT_DOUBLE_EQ(half.secondColour[0], 0.3);
    EXPECT_DOUBLE_EQ(half.secondColour[2], 0.05);

    // Coverage 0: what the foreground adds is cleared again.
    FakePipeline().coverage = 0;
    FakePipeline().foreground[1] = 0.5;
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
        FakePipelineScript &script = FakePipeline();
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
