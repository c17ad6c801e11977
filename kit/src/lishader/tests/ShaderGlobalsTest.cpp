// The shader globals: the table of names, push and pop, the neutral reset,
// the render threads' own records, and the point-in-ring test in texture
// space against shapely's containment.
#include "ShadingFixture.h"
#include "ShadeContextProbe.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <unistd.h>

TEST_F(ShadingTest, GlobalOffsetsAndAddressesAgree)
{
    const struct
    {
        const char *name;
        size_t place;
    } cases[] = {{"Ci", offsetof(RlShaderGlobals, Ci)},
                 {"alpha", offsetof(RlShaderGlobals, alpha)},
                 {"Pm", offsetof(RlShaderGlobals, Pm)},
                 {"sample_type", offsetof(RlShaderGlobals, sample_type)},
                 {"unitI", offsetof(RlShaderGlobals, unitI)},
                 {"nothing", 0},
                 {"ci", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LiShaderFindGlobalOffset(c.name), c.place);
        EXPECT_EQ(LiShaderFindGlobalAddress(c.name), reinterpret_cast<char *>(globals) + c.place);
    }
    *static_cast<double *>(LiShaderFindGlobalAddress("alpha")) = 0.375;
    EXPECT_EQ(globals->alpha, 0.375);
    EXPECT_EQ(RlShaderGlobalCount(), 53u);
    // The texture marks are on the six texture-space globals only.
    std::vector<std::string> marked;
    for (LtNat32 i = 0; i < context->shaderGlobalCount; ++i)
        if (context->shaderGlobalNames[i].textureMark)
            marked.push_back(context->shaderGlobalNames[i].name);
    EXPECT_EQ(marked, (std::vector<std::string>{"dPds", "dPdt", "ds", "dt", "s", "t"}));
    EXPECT_EQ(context->shaderGlobalsLayout[1], 21);
    EXPECT_EQ(context->shaderGlobalsLayout[2], 22);
    // The pointer-valued globals point into the record.
    EXPECT_EQ(globals->Ci, globals->storageCi);
    EXPECT_EQ(globals->P, globals->Pw);
}

TEST_F(ShadingTest, PushAndPopRestoreInReverseOrder)
{
    globals->alpha = 0.25;
    ASSERT_EQ(LiShaderPushEnvironment(), 0u);
    globals->alpha = 0.5;
    globals->Co[1] = 7;
    ASSERT_EQ(LiShaderPushEnvironment(), 0u);
    globals->alpha = 0.75;
    ASSERT_EQ(LiShaderPopEnvironment(), 0u);
    EXPECT_EQ(globals->alpha, 0.5);
    EXPECT_EQ(globals->Co[1], 7.0);
    ASSERT_EQ(LiShaderPopEnvironment(), 0u);
    EXPECT_EQ(globals->alpha, 0.25);
    EXPECT_EQ(globals->saved, nullptr);
    globals->alpha = 0.125;
    EXPECT_EQ(LiShaderPopEnvironment(), 0x20000012u);
    EXPECT_EQ(globals->alpha, 0.125);
}

TEST_F(ShadingTest, TheNeutralResetLeavesDsAndDt)
{
    globals->alpha = 0;
    globals->Co[0] = 3;
    globals->s = 0.5;
    globals->ds = 4;
    globals->prim = globals;
    globals->dPds = nullptr;
    ASSERT_EQ(LiShaderGlobalsReset(), 0u);
    EXPECT_EQ(globals->alpha, 1.0);
    EXPECT_EQ(globals->du, 1.0);
    EXPECT_EQ(globals->Co[0], 0.0);
    EXPECT_EQ(globals->s, 0.0);
    EXPECT_EQ(globals->prim, nullptr);
    EXPECT_EQ(globals->ds, 4.0);
    ASSERT_EQ(globals->dPds, globals->storageDPds);
    EXPECT_EQ(globals->dPds[0], 1.0);
    EXPECT_EQ(globals->dPdt[1], 1.0);
    EXPECT_EQ(globals->dPdu, context->defaultDerivativeU);
}

TEST_F(ShadingTest, AddingAGlobalIsRefused)
{
    RecordDiagnostics();
    EXPECT_EQ(LiShaderAddGlobal("mine"), 1u);
    auto found = RecordedWith(101);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].status, 1u);
    EXPECT_EQ(found[0].module, 5u);
    EXPECT_EQ(LiShaderFindGlobalOffset("mine"), 0u);
}

TEST_F(ShadingTest, RenderThreadsHaveTheirOwnGlobals)
{
    globals->alpha = 0.25;
    ASSERT_EQ(LiThreadBegin(), 0u);
    struct Seen
    {
        LtStatus copy = 1;
        RlShaderGlobals *globals = nullptr;
        double alpha = 0, red = 0, popped = 0;
        bool ownStorage = false;
    } seen[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            Seen &s = seen[t];
            s.copy = LiContextCopy();
            s.globals = LiShaderGetGlobals();
            if (s.globals) {
                s.alpha = s.globals->alpha;
                s.red = s.globals->Co[0];
                s.ownStorage =
                    s.globals->N == s.globals->storageN && s.globals->context == RlShadingContextGet();
                LiShaderPushEnvironment();
                s.globals->alpha = t;
                LiShaderPopEnvironment();
                s.popped = s.globals->alpha;
            }
            LiContextDestroy();
        });
    for (std::thread &t : threads)
        t.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    for (const Seen &s : seen) {
        EXPECT_EQ(s.copy, 0u);
        EXPECT_NE(s.globals, globals);
        EXPECT_EQ(s.alpha, 0.25);
        EXPECT_EQ(s.red, 1.0);
        EXPECT_TRUE(s.ownStorage);
        EXPECT_EQ(s.popped, 0.25);
    }
    EXPECT_EQ(globals->alpha, 0.25);
    EXPECT_EQ(LiShaderGetGlobals(), globals);
}

namespace
{

// A ring of test shade contexts over (s, t) pairs, member i carrying the
// probe's vertex i.
struct TestRing
{
    ProbeVertices &probe;
    std::vector<_LtShadeContext> contexts;
    std::vector<LtShadeContextReference> references;
    TestRing(ProbeVertices &vertices, const std::vector<std::pair<double, double>> &st)
        : probe(vertices), contexts(st.size()), references(st.size())
    {
        for (size_t i = 0; i < st.size(); ++i) {
            contexts[i] = ClearedShadeContext();
            probe.Carry(contexts[i], i);
            LiShadeContextSetS(&contexts[i], st[i].first);
            LiShadeContextSetT(&contexts[i], st[i].second);
            const double ng[3] = {0, 0, static_cast<double>(i + 1)};
            LiShadeContextSetNg(&contexts[i], ng);
            references[i] = {&references[(i + 1) % st.size()], &contexts[i]};
        }
    }
    LtShadeContextReference *Ring() { return &references[0]; }
    // The shade context of a point, as fractions of the ring's extents.
    _LtShadeContext At(double s, double t)
    {
        double smin = 0, smax = 0, tmin = 0, tmax = 0;
        for (size_t i = 0; i < contexts.size(); ++i) {
            double cs = 0, ct = 0;
            LiShadeContextGetS(&contexts[i], &cs);
            LiShadeContextGetT(&contexts[i], &ct);
            smin = i ? std::min(smin, cs) : cs;
            smax = i ? std::max(smax, cs) : cs;
            tmin = i ? std::min(tmin, ct) : ct;
            tmax = i ? std::max(tmax, ct) : ct;
        }
        return ProbePoint(probe, (s - smin) / (smax - smin), (t - tmin) / (tmax - tmin), true);
    }
};

// Points this close to a ring's edge are left out of the comparison: which
// side they fall on is a matter of rounding.
constexpr double kEdgeMargin = 1e-9;

} // namespace

TEST_F(GeometryShadingTest, PointInTexturePolygonAgreesWithShapely)
{
    char folder[] = "/tmp/ringtestXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string in = std::string(folder) + "/cases.txt", out = std::string(folder) + "/answers.txt";
    std::mt19937_64 random(95);
    std::uniform_real_distribution<double> unit(0, 1);
    struct Case
    {
        std::vector<std::pair<double, double>> ring;
        double s, t;
    };
    std::vector<Case> cases;
    constexpr int kRings = 200, kPointsPerRing = 50;
    for (int r = 0; r < kRings; ++r) {
        // A star-shaped ring around a centre is simple: vertices at sorted
        // distinct angles, random radii; every other ring runs clockwise.
        int n = 3 + static_cast<int>(unit(random) * 12);
        double cs = 0.3 + 0.4 * unit(random), ct = 0.3 + 0.4 * unit(random);
        std::vector<double> angles(n);
        for (int i = 0; i < n; ++i)
            angles[i] = (i + 0.1 + 0.8 * unit(random)) * 2 * M_PI / n;
        std::vector<std::pair<double, double>> ring;
        for (double a : angles) {
            double radius = 0.05 + 0.25 * unit(random);
            ring.push_back({cs + radius * std::cos(a), ct + radius * std::sin(a)});
        }
        if (r % 2)
            std::reverse(ring.begin(), ring.end());
        for (int p = 0; p < kPointsPerRing; ++p)
            cases.push_back({ring, cs - 0.35 + 0.7 * unit(random), ct - 0.35 + 0.7 * unit(random)});
    }
    {
        std::ofstream file(in);
        file.precision(17);
        for (const Case &c : cases) {
            file << c.ring.size();
            for (auto [s, t] : c.ring)
                file << ' ' << s << ' ' << t;
            file << ' ' << c.s << ' ' << c.t << '\n';
        }
    }
    std::string command =
        "/usr/bin/python3 " ZURTKIT_SOURCE_DIR "/src/lishader/tests/ring_contains.py < " + in + " > " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream answers(out);
    ProbeVertices probe;
    size_t compared = 0, inside = 0, mismatched = 0;
    for (const Case &c : cases) {
        int contains = 0;
        double distance = 0;
        ASSERT_TRUE(answers >> contains >> distance);
        if (distance < kEdgeMargin)
            continue;
        TestRing ring(probe, c.ring);
        _LtShadeContext point = ring.At(c.s, c.t);
        LtNat32 answer = LiShadeContextPointInTexturePolygon(&point, ring.Ring());
        if (answer != static_cast<LtNat32>(contains) && ++mismatched <= 5)
            ADD_FAILURE() << "point (" << c.s << ", " << c.t << ") shapely " << contains << " here "
                          << answer;
        ++compared;
        inside += contains;
        // Inside, the vertex is interpolated and the normal is the first
        // member's; outside, the shade context is left alone.
        EXPECT_EQ(ProbeVertices::Interpolated(point), answer != 0);
        EXPECT_EQ(NgOf(&point)[2], answer ? 1.0 : 0.0);
    }
    EXPECT_EQ(mismatched, 0u);
    // The cases hold both answers in number.
    EXPECT_GT(compared, 9000u);
    EXPECT_GT(inside, 1000u);
    EXPECT_LT(inside, compared - 1000);
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
}

TEST_F(GeometryShadingTest, RingWeightsFollowTheNearestEdges)
{
    // The unit square in (s, t), in ring order (0, 0), (1, 0), (1, 1), (0, 1):
    // the scan line runs along s at the point's t.
    ProbeVertices probe;
    TestRing square(probe, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const struct
    {
        double s, t;
        LtNat32 inside;
        std::vector<size_t> members;
        std::vector<double> weights;
    } cases[] = {
        // Between the edges at s = 0 (members 3, 0) and s = 1 (1, 2).
        {0.25, 0.5, 1, {3, 0, 1, 2}, {0.375, 0.375, 0.125, 0.125}},
        // Nearer t = 0, the members at t = 0 (0 and 1) weigh more.
        {0.5, 0.25, 1, {3, 0, 1, 2}, {0.125, 0.375, 0.375, 0.125}},
        // On the edge t = 0, which lies along the scan line: the side edges
        // cross it at their ends and the point counts inside.
        {0.5, 0, 1, {3, 0, 1, 2}, {0, 0.5, 0.5, 0}},
        // On the edge s = 0: that crossing is at the point's own
        // coordinate and counts as below.
        {0, 0.5, 1, {3, 0, 1, 2}, {0.5, 0.5, 0, 0}},
        {1.5, 0.5, 0, {}, {}},
        {0.5, 1.5, 0, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << ", " << c.t);
        _LtShadeContext point = square.At(c.s, c.t);
        EXPECT_EQ(LiShadeContextPointInTexturePolygon(&point, square.Ring()), c.inside);
        ProbeVertices::Expect(point, c.members, c.weights);
    }
    EXPECT_EQ(LiShadeContextPointInTexturePolygon(nullptr, square.Ring()), 0u);
    _LtShadeContext point = square.At(0.5, 0.5);
    EXPECT_EQ(LiShadeContextPointInTexturePolygon(&point, nullptr), 0u);
}

TEST_F(ShadingTest, AMissingSideTakesTheFirstMemberTwice)
{
    // Both crossings of this ring lie above the point: outside, and no
    // lower edge.
    const double ring[][2] = {{0, 1}, {1, 2}, {1, 3}, {0, 4}};
    RlRingSpan span;
    RlRingPointSpan(ring, 4, 0.5, 0, &span);
    EXPECT_EQ(span.inside, 0);
    ASSERT_EQ(span.foundAbove, 1);
    ASSERT_EQ(span.foundBelow, 0);
    EXPECT_EQ(span.aboveAt, 1.5);
    // The lower side is member 0 twice with (1, 0) and span weight 0; the
    // upper side takes the whole span.
    LtNat32 members[4];
    double weights[4];
    RlRingPointWeights(&span, 0, members, weights);
    const LtNat32 expectedMembers[4] = {0, 0, 0, 1};
    const double expectedWeights[4] = {0, 0, 0.5, 0.5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(members[i], expectedMembers[i]) << i;
        EXPECT_DOUBLE_EQ(weights[i], expectedWeights[i]) << i;
    }
    // Crossings at or beyond 1e20 count without interpolation.
    const double far[][2] = {{0, 1e20}, {1, 1e20}, {1, -1}, {0, -1}};
    RlRingPointSpan(far, 4, 0.5, 0, &span);
    EXPECT_EQ(span.aboveAt, 1e20);
    EXPECT_EQ(span.belowAt, -1.0);
    EXPECT_EQ(span.inside, 1);
}
