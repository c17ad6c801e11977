// Light media and ray clipping: 10^4 random rays per solid against a numpy
// oracle, the in-scattered light of an omni light through an absorbing
// medium against scipy's quad, the sample counts the qualities give, the
// cases that add nothing, the jitter table drawn without disturbing the
// kit's shared random sequence, and refused input.
#include "ShadingFixture.h"
#include "PythonOracle.h"
#include "TestLights.h"
#include "si_rint.h"

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Absolute for range ends up to magnitude 1 and relative beyond that: an end at 50 may differ from
// the oracle by 5e-8, one at 0.01 by 1e-9.
constexpr double kClipTolerance = 1e-9;

// Takes one question per line, each starting with a keyword such as box or omni, and is expected
// to answer one line per question in the same order. The callers compare the line counts before
// they index the answers.
std::vector<std::string> Oracle(const std::string &input)
{
    return RunPythonOracle("medium_oracle.py", input);
}

// Scales in place. A zero vector would turn into NaN, so this is only for vectors known to have
// length, here the random ones.
void Unit(double *v)
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i)
        v[i] /= l;
}

// Writes a space in front of each number, so results can be appended straight to a keyword or to
// each other without a separator.
std::string Words(std::initializer_list<const double *> vectors, std::initializer_list<double> scalars)
{
    std::ostringstream s;
    // Seventeen significant digits bring a double back exactly when it is read, so the oracle
    // works on the same numbers as the code under test.
    s.precision(17);
    for (const double *v : vectors)
        s << ' ' << v[0] << ' ' << v[1] << ' ' << v[2];
    for (double x : scalars)
        s << ' ' << x;
    return s.str();
}

// The light that one test point light gives, with its distance, counting
// the points it was asked about.
int g_evaluations = 0;
// One record serves all calls: it is made on the first one, overwritten by each later one and
// freed in TearDown. What a call hands out therefore holds only until the next call.
LtLightSample g_sample = nullptr;
// Gives the light's colour without falloff and leaves the distance to the caller. For a light at
// (0, 1, 4) and the point (0, 0, 1) the offset is (0, 1, 3), so distance[0] is the square root of
// 10 and distance[1] is 10.
LtStatus CountingIlluminate(LtGenericLight l, LtNat32, double, double, const double *point, const double *,
                            LtLightSample *ring)
{
    ++g_evaluations;
    *ring = nullptr;
    const auto *light = static_cast<const TestPointLight *>(l->instanceData);
    if (!g_sample)
        g_sample = LiLightSampleCreate();
    double d[3], length = 0;
    for (int i = 0; i < 3; ++i) {
        d[i] = light->position[i] - point[i];
        length += d[i] * d[i];
    }
    length = std::sqrt(length);
    for (int i = 0; i < 3; ++i) {
        // At the light's own position the length is 0; the direction is then zero instead of a
        // division by zero.
        g_sample->direction[i] = length > 0 ? d[i] / length : 0;
        g_sample->colour[i] = light->colour[i];
    }
    g_sample->distance[0] = length;
    g_sample->distance[1] = length * length;
    g_sample->diffuse = 1;
    g_sample->visible = g_sample;
    *ring = g_sample;
    return 0;
}

// Each test starts with a default medium and no light. Tests that need a light call MakeLight,
// which fills record; the clip tests never do, so record can still be null at the end.
class LightMediumTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        ASSERT_EQ(TestLightsConstruct(), 0u);
        // The counter is a global and would otherwise carry the previous test's count into this
        // one.
        g_evaluations = 0;
        // A saturation no test segment comes near: the cut-off never ends
        // a refinement early.
        context->autoSaturation = 0;
        for (double &v : context->saturationColour2)
            v = 1e9;
        medium = LiLightMediumCreate();
        ASSERT_NE(medium, nullptr);
    }
    // The ray data goes before the medium it was made over, and the light goes last of the three.
    void TearDown() override
    {
        if (record)
            LiLightGenericRayDataDestroy(record);
        LiLightMediumDestroy(medium);
        if (g_sample)
            LiLightSampleDestroy(g_sample);
        // Without this the next test's first illuminate call would find a pointer to the freed
        // sample and write through it instead of making a new one.
        g_sample = nullptr;
        if (record)
            LiLightGenericLightDestroy(record);
        ShadingTest::TearDown();
    }
    // A light with ray data over the medium.
    void MakeLight(const TestPointLight &l)
    {
        // The shader is made on the address of the member, not of the argument, so the data lives
        // as long as the fixture. Tests that later assign to light move or recolour the same light
        // without making a new one.
        light = l;
        shader = TestPointLightMake(&light, &record);
        ASSERT_NE(shader, nullptr);
        made.push_back(shader);
        // Slot 19 is the illuminate method asked for single points; with the counting one in
        // place, g_evaluations tells how many points an integration sampled.
        record->methods[19] = reinterpret_cast<LtFunc>(CountingIlluminate);
        // The expected values are for unshadowed light, so the light's own shadows are off.
        record->castsShadows = 0;
        ASSERT_EQ(LiLightGenericRayDataCreate(record, medium, 0, 0, 0), 0u);
    }

    TestPointLight light{};
    LtShader shader = nullptr;
    LtGenericLight record = nullptr;
    LtLightMedium medium = nullptr;
};

// Each ray is put to four solids in the fixed order box, sphere, cone, cylinder, and each clip
// adds one entry to answers and one line to input. The two must stay in step: entry i belongs to
// line i, and i % 4 names the solid.
TEST_F(LightMediumTest, ClipsOfRandomRaysEqualTheOracle)
{
    // The fixed seed gives the same rays on each run. Adding, removing or reordering a draw
    // changes all the rays after it.
    std::mt19937_64 random(20270101);
    std::uniform_real_distribution<double> unit(-1, 1), positive(0.2, 3);
    auto vec = [&](double *v, double scale) {
        for (int i = 0; i < 3; ++i)
            v[i] = unit(random) * scale;
    };
    std::string input;
    struct Answer
    {
        LtInt32 hit;
        double tmin, tmax;
    };
    std::vector<Answer> answers;
    constexpr int kRays = 10000;
    for (int n = 0; n < kRays; ++n) {
        double o[3], d[3];
        vec(o, 4);
        vec(d, 1);
        Unit(d);
        // The range starts between -2 and 2 and is 0.6 to 9 long, so it is never empty, and about
        // half the ranges begin behind the ray's origin.
        const double t0 = unit(random) * 2, t1 = t0 + positive(random) * 3;
        // Box: sometimes axis-parallel rays, to reach the slab cases.
        {
            double b[6];
            // The bounds are stored as minimum and maximum per axis. Each side is between 1.2 and
            // 4 long, so no box is flat or inside out.
            for (int a = 0; a < 3; ++a) {
                b[2 * a] = unit(random) * 2 - 1;
                b[2 * a + 1] = b[2 * a] + 1 + positive(random);
            }
            // A copy, because the sphere, cone and cylinder below still need the unit direction.
            // With a component cleared the copy is no longer of unit length, which does no harm as
            // the oracle is given the same vector.
            double bd[3] = {d[0], d[1], d[2]};
            // Every fifth ray loses one component, and since 5 and 3 share no factor the axis
            // changes in turn: n = 0 clears x, n = 5 clears z, n = 10 clears y.
            if (n % 5 == 0)
                bd[n % 3] = 0;
            double lo = t0, hi = t1;
            // Neither 0 nor 1, so a clip that forgot to write its answer could not match the
            // oracle.
            LtInt32 hit = 9;
            ASSERT_EQ(LiRayClipToBounds(b, o, bd, &lo, &hi, &hit), 0u);
            answers.push_back({hit, lo, hi});
            std::ostringstream s;
            s.precision(17);
            s << "box";
            for (double x : b)
                s << ' ' << x;
            // The oracle is given t0 and t1, not lo and hi, which the clip may have narrowed by
            // now.
            input += s.str() + Words({o, bd}, {t0, t1}) + "\n";
        }
        {
            double c[3];
            vec(c, 2);
            const double r = positive(random);
            double lo = t0, hi = t1;
            LtInt32 hit = 9;
            ASSERT_EQ(LiRayClipToSphere(c, r, o, d, &lo, &hi, &hit), 0u);
            answers.push_back({hit, lo, hi});
            std::ostringstream s;
            s.precision(17);
            s << "sphere" << Words({c}, {r}) << Words({o, d}, {t0, t1}) << "\n";
            input += s.str();
        }
        {
            double apex[3], axis[3];
            vec(apex, 2);
            vec(axis, 1);
            Unit(axis);
            // Maps the draw to a cosine between 0.3 and 0.99, that is half angles from about 73
            // down to about 8 degrees.
            const double cosine = 0.3 + 0.69 * (unit(random) + 1) / 2;
            double lo = t0, hi = t1;
            LtInt32 hit = 9;
            ASSERT_EQ(LiRayClipToCone(apex, axis, cosine, o, d, &lo, &hi, &hit), 0u);
            answers.push_back({hit, lo, hi});
            input += "cone" + Words({apex, axis}, {cosine}) + Words({o, d}, {t0, t1}) + "\n";
        }
        {
            double p[3], axis[3];
            vec(p, 2);
            vec(axis, 1);
            Unit(axis);
            const double r = positive(random);
            double lo = t0, hi = t1;
            LtInt32 hit = 9;
            ASSERT_EQ(RlRayClipToCylinder(p, axis, r, o, d, &lo, &hi, &hit), 0u);
            answers.push_back({hit, lo, hi});
            input += "cylinder" + Words({p, axis}, {r}) + Words({o, d}, {t0, t1}) + "\n";
        }
    }
    const std::vector<std::string> oracle = Oracle(input);
    // Must stop the test on a difference, since the loop below indexes oracle by the position in
    // answers.
    ASSERT_EQ(oracle.size(), answers.size());
    int hits[4] = {0, 0, 0, 0}, mismatches = 0;
    // The questions are split into lines again only so that a failure can print the one it belongs
    // to.
    std::istringstream lines(input);
    for (size_t i = 0; i < answers.size(); ++i) {
        std::string line;
        std::getline(lines, line);
        std::istringstream words(oracle[i]);
        // An empty oracle line leaves the -1 in place, which equals neither a hit nor a miss and
        // so counts as a mismatch.
        double hit = -1, lo = 0, hi = 0;
        words >> hit >> lo >> hi;
        const Answer &a = answers[i];
        hits[i % 4] += a.hit;
        // The ends are compared for misses too, because the range a miss leaves behind is part of
        // the result.
        const bool same = a.hit == static_cast<LtInt32>(hit) &&
                          std::fabs(a.tmin - lo) <= kClipTolerance * std::max(1.0, std::fabs(lo)) &&
                          std::fabs(a.tmax - hi) <= kClipTolerance * std::max(1.0, std::fabs(hi));
        // Prints the first five mismatches but counts them all, so a broad failure doesn't flood
        // the log with up to 40000 entries.
        if (!same && ++mismatches <= 5)
            ADD_FAILURE() << line << "\n got " << a.hit << ' ' << a.tmin << ' ' << a.tmax << "\n want "
                          << oracle[i];
    }
    EXPECT_EQ(mismatches, 0);
    // Both hits and misses of every solid were drawn.
    for (int k = 0; k < 4; ++k) {
        // Between 500 and 9500 of the 10000 rays must hit each solid; otherwise the draw would
        // hardly test one of the two outcomes.
        EXPECT_GT(hits[k], kRays / 20) << k;
        EXPECT_LT(hits[k], kRays - kRays / 20) << k;
    }
}

TEST_F(LightMediumTest, ClipEdgeCases)
{
    const double box[6] = {-1, 1, -1, 1, -1, 1};
    const double alongX[3] = {1, 0, 0};
    // From x = -5 along +x the ray enters the box at t = 4 and leaves it at t = 6. A range of 0 to
    // 100 is thus cut to 4 to 6, one of 0 to 3 ends too early and stays as it was, and 4.5 to 5.5
    // already lies within.
    const struct
    {
        const char *what;
        double origin[3];
        double tmin, tmax;
        LtInt32 hit;
        double wantMin, wantMax;
    } slabs[] = {
        // A miss leaves the range as the slabs before it left it.
        {"parallel outside a y slab misses after the x slabs", {-5, 2, 0}, 0, 100, 0, 4, 6},
        {"moving away from the x slabs misses at once", {2, 2, 0}, 0, 100, 0, 0, 100},
        {"parallel inside the slabs clips x only", {-5, 0.5, 0.5}, 0, 100, 1, 4, 6},
        {"range ending before the box misses", {-5, 0, 0}, 0, 3, 0, 0, 3},
        {"range inside the box is kept", {-5, 0, 0}, 4.5, 5.5, 1, 4.5, 5.5},
    };
    for (const auto &c : slabs) {
        SCOPED_TRACE(c.what);
        double lo = c.tmin, hi = c.tmax;
        LtInt32 hit = 9;
        EXPECT_EQ(LiRayClipToBounds(box, c.origin, alongX, &lo, &hi, &hit), 0u);
        EXPECT_EQ(hit, c.hit);
        EXPECT_DOUBLE_EQ(lo, c.wantMin);
        EXPECT_DOUBLE_EQ(hi, c.wantMax);
    }
    // A ray starting inside a sphere keeps its tmin and stops at the exit.
    const double centre[3] = {0, 0, 0}, inside[3] = {0.5, 0, 0};
    // From x = 0.5 the sphere of radius 2 is crossed at t = -2.5 and t = 1.5. The first lies
    // before tmin and changes nothing; the second cuts tmax from 10 to 1.5.
    double lo = -0.25, hi = 10;
    LtInt32 hit = 0;
    EXPECT_EQ(LiRayClipToSphere(centre, 2, inside, alongX, &lo, &hi, &hit), 0u);
    EXPECT_EQ(hit, 1);
    EXPECT_DOUBLE_EQ(lo, -0.25);
    EXPECT_DOUBLE_EQ(hi, 1.5);
    // From the apex of a cone along its axis: a hit over the whole range;
    // from behind the apex plane moving away: a miss.
    const double apex[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, up[3] = {0, 0, 1}, down[3] = {0, 0, -1},
                 below[3] = {0, 0, -1};
    // The range is both input and output, so it is set again before each clip. The flag starts at
    // the opposite of the expected answer, here 0 and below 1, to show that the call wrote it.
    lo = 0, hi = 5, hit = 0;
    EXPECT_EQ(LiRayClipToCone(apex, axis, 0.9, apex, up, &lo, &hi, &hit), 0u);
    EXPECT_EQ(hit, 1);
    EXPECT_DOUBLE_EQ(hi, 5);
    lo = 0, hi = 5, hit = 1;
    EXPECT_EQ(LiRayClipToCone(apex, axis, 0.9, below, down, &lo, &hi, &hit), 0u);
    EXPECT_EQ(hit, 0);
    // Non-finite input is refused with no hit and the range untouched.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
    const double badOrigin[3] = {nan, 0, 0}, badDirection[3] = {inf, 0, 0};
    for (const double *o : {badOrigin, inside}) {
        // The first round pairs the NaN origin with a good direction, the second a good origin
        // with the infinite direction, so each bad value is refused on its own account.
        const double *d = o == inside ? badDirection : alongX;
        lo = 0, hi = 1, hit = 7;
        EXPECT_EQ(LiRayClipToBounds(box, o, d, &lo, &hi, &hit), 0x40000012u);
        EXPECT_EQ(hit, 0);
        // Only the flag is set again between the calls. The range is set once per round and
        // checked after the fourth call, which shows that none of the four wrote to it.
        hit = 7;
        EXPECT_EQ(LiRayClipToSphere(centre, 1, o, d, &lo, &hi, &hit), 0x40000012u);
        EXPECT_EQ(hit, 0);
        hit = 7;
        EXPECT_EQ(LiRayClipToCone(apex, axis, 0.5, o, d, &lo, &hi, &hit), 0x40000012u);
        EXPECT_EQ(hit, 0);
        hit = 7;
        EXPECT_EQ(RlRayClipToCylinder(apex, axis, 1, o, d, &lo, &hi, &hit), 0x40000012u);
        EXPECT_EQ(hit, 0);
        EXPECT_EQ(lo, 0);
        EXPECT_EQ(hi, 1);
    }
    // Here the ray is good and the NaN is in the range itself.
    lo = nan, hi = 1, hit = 7;
    EXPECT_EQ(LiRayClipToSphere(centre, 1, inside, alongX, &lo, &hi, &hit), 0x40000012u);
    EXPECT_EQ(hit, 0);
}

TEST_F(LightMediumTest, OmniLightThroughAnAbsorbingMediumEqualsQuad)
{
    const struct
    {
        const char *what;
        double position[3], colour[3], mediumColour[3], density, extinction;
        double origin[3], direction[3], t0, t1;
    } cases[] = {
        {"light beside the ray",
         {0, 1, 4},
         {1, 0.5, 0.25},
         {1, 1, 1},
         0.1,
         0.05,
         {0, 0, 0},
         {0, 0, 1},
         0,
         10},
        {"light near the ray, tinted medium",
         {0.3, 0.2, 2},
         {0.9, 0.9, 0.9},
         {0.2, 0.6, 1},
         0.5,
         0.2,
         {-1, 0, 0},
         {0.6, 0, 0.8},
         0.5,
         6},
        {"light behind the origin",
         {0, -2, -3},
         {0.4, 1, 0.7},
         {1, 0.5, 0.5},
         0.05,
         0.02,
         {0, 0, 0},
         {0, 0.6, 0.8},
         0,
         20},
    };
    std::string input;
    std::vector<std::array<double, 3>> got;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The old ray data must go before the next case: it took the medium's extinction when it
        // was made and would carry that value on. On the first pass there is no light yet and
        // record is null.
        LiLightGenericRayDataDestroy(record);
        for (int i = 0; i < 3; ++i)
            medium->colour[i] = c.mediumColour[i];
        medium->density = c.density;
        medium->extinction = c.extinction;
        medium->castShadows = 0;
        if (!record) {
            MakeLight(
                {{c.position[0], c.position[1], c.position[2]}, {c.colour[0], c.colour[1], c.colour[2]}});
        } else {
            // Writes into the member the light reads its data from, so the existing record shines
            // from the new place in the new colour; only the ray data has to be made again.
            light = {{c.position[0], c.position[1], c.position[2]}, {c.colour[0], c.colour[1], c.colour[2]}};
            ASSERT_EQ(LiLightGenericRayDataCreate(record, medium, 0, 0, 0), 0u);
        }
        double colour[3] = {0, 0, 0};
        ASSERT_EQ(LiLightOmniIlluminateRay(record, c.position, c.origin, c.direction, c.t0, c.t1, medium, 1,
                                           10, 1e-4, colour),
                  0u);
        got.push_back({colour[0], colour[1], colour[2]});
        // The oracle gets the medium's colour already multiplied by its density: (0.2, 0.6, 1) at
        // 0.5 is sent as (0.1, 0.3, 0.5).
        double scatter[3];
        for (int i = 0; i < 3; ++i)
            scatter[i] = c.mediumColour[i] * c.density;
        input += "omni" + Words({c.position, c.colour, scatter}, {c.extinction}) +
                 Words({c.origin, c.direction}, {c.t0, c.t1}) + "\n";
    }
    const std::vector<std::string> oracle = Oracle(input);
    ASSERT_EQ(oracle.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) {
        std::istringstream words(oracle[i]);
        for (int c = 0; c < 3; ++c) {
            double want = 0;
            words >> want;
            // The tolerance is a fraction of want and would shrink to nothing at 0. The check also
            // catches an oracle line with too few numbers, which leaves a 0 here.
            ASSERT_GT(want, 0);
            EXPECT_NEAR(got[i][c], want, 1e-3 * want) << cases[i].what << " channel " << c;
        }
    }
}

// A density that grows along z, per channel: base + slope z.
struct LinearDensity
{
    double base[3], slope[3];
};
// The point's x and y play no part. In the first case below, z = 4 gives 0.2 + 0.1 * 4 = 0.6 in
// the first channel, while the third has slope 0 and stays at 1.
LtStatus LinearDensityAt(void *data, const double *point, double *colour)
{
    const auto *d = static_cast<const LinearDensity *>(data);
    for (int i = 0; i < 3; ++i)
        colour[i] = d->base[i] + d->slope[i] * point[2];
    return 0;
}

// Through an inhomogeneous medium the in-scattered light is the scalar
// density times the integral of the light's attenuated colour times the
// density function along the segment, as scipy's quad gives it.
TEST_F(LightMediumTest, OmniLightThroughAnInhomogeneousMediumEqualsQuad)
{
    // The falling densities stay positive to the end of their segment, as the check on want needs:
    // at t = 6, z is 0.8 * 6 = 4.8, which leaves 1 - 0.48 = 0.52 and 2 - 1.44 = 0.56.
    const struct
    {
        const char *what;
        double position[3], colour[3], density, extinction;
        double origin[3], direction[3], t0, t1;
        LinearDensity field;
    } cases[] = {
        {"density growing along the ray",
         {0, 1, 4},
         {1, 0.5, 0.25},
         0.1,
         0.05,
         {0, 0, 0},
         {0, 0, 1},
         0,
         10,
         {{0.2, 0.5, 1}, {0.1, 0.05, 0}}},
        {"density falling across the ray",
         {0.3, 0.2, 2},
         {0.9, 0.9, 0.9},
         0.5,
         0.2,
         {-1, 0, 0},
         {0.6, 0, 0.8},
         0.5,
         6,
         {{1, 2, 0.5}, {-0.1, -0.3, 0.05}}},
    };
    std::string input;
    std::vector<std::array<double, 3>> got;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LiLightGenericRayDataDestroy(record);
        // White, so that the channels differ only through the light and the density function; the
        // oracle's line for this test carries no medium colour.
        medium->colour[0] = medium->colour[1] = medium->colour[2] = 1;
        medium->density = c.density;
        medium->extinction = c.extinction;
        medium->castShadows = 0;
        medium->densityFunction = reinterpret_cast<LtFunc>(LinearDensityAt);
        // The medium's data pointer isn't const, hence the cast; LinearDensityAt only reads
        // through it. It points into cases, which outlives the calls made here.
        medium->densityData = const_cast<LinearDensity *>(&c.field);
        if (!record) {
            MakeLight(
                {{c.position[0], c.position[1], c.position[2]}, {c.colour[0], c.colour[1], c.colour[2]}});
        } else {
            light = {{c.position[0], c.position[1], c.position[2]}, {c.colour[0], c.colour[1], c.colour[2]}};
            ASSERT_EQ(LiLightGenericRayDataCreate(record, medium, 0, 0, 0), 0u);
        }
        double colour[3] = {0, 0, 0};
        ASSERT_EQ(LiLightOmniIlluminateRay(record, c.position, c.origin, c.direction, c.t0, c.t1, medium, 1,
                                           10, 1e-4, colour),
                  0u);
        got.push_back({colour[0], colour[1], colour[2]});
        input += "omnidensity" + Words({c.position, c.colour}, {c.density, c.extinction}) +
                 Words({c.origin, c.direction}, {c.t0, c.t1}) + Words({c.field.base, c.field.slope}, {}) +
                 "\n";
    }
    // The medium lives until TearDown but the field it points to ends with this test, so both
    // pointers are cleared.
    medium->densityFunction = nullptr;
    medium->densityData = nullptr;
    const std::vector<std::string> oracle = Oracle(input);
    ASSERT_EQ(oracle.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) {
        std::istringstream words(oracle[i]);
        for (int c = 0; c < 3; ++c) {
            double want = 0;
            words >> want;
            ASSERT_GT(want, 0);
            EXPECT_NEAR(got[i][c], want, 1e-3 * want) << cases[i].what << " channel " << c;
        }
    }
}

TEST_F(LightMediumTest, QualitiesGiveTheSampleCountsAndAreCapped)
{
    MakeLight({{0, 1, 5}, {1, 1, 1}});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Where fewest and most are equal the count must be exact, as in q1 = 0.1 giving 15 points.
    // The two unbounded requests only have to end somewhere between 5 and the cap.
    const struct
    {
        const char *what;
        double q1, q2, threshold;
        int fewest, most;
    } cases[] = {
        {"q1 = 0 still takes 5", 0, 0, 1e9, 5, 5},
        {"negative qualities take 5", -3, -3, 1e9, 5, 5},
        {"NaN qualities take 5", nan, nan, 1e9, 5, 5},
        {"q1 = 0.1 takes 15", 0.1, 0, 1e9, 15, 15},
        {"q1 = 0.06 takes 9, no refinement below 10", 0.06, 0, 1e9, 5, 5},
        {"huge qualities stop at the cap", 1e300, 1e300, 0, 5, static_cast<int>(kRlMediumSampleCap)},
        {"infinite budget stops at the cap", 0, HUGE_VAL, 0, 5, static_cast<int>(kRlMediumSampleCap)},
    };
    const double origin[3] = {0, 0, 0}, direction[3] = {0, 0, 1};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one light and one global counter, so each starts counting from zero.
        g_evaluations = 0;
        double colour[3] = {0, 0, 0};
        ASSERT_EQ(LiLightDistantIlluminateRay(record, nullptr, origin, direction, 0, 10, medium, c.q1, c.q2,
                                              c.threshold, colour),
                  0u);
        EXPECT_GE(g_evaluations, c.fewest);
        EXPECT_LE(g_evaluations, c.most);
        // Even with no usable quality, or when stopped by the cap, the integration still has to
        // bring light.
        EXPECT_GT(colour[0], 0);
    }
}

TEST_F(LightMediumTest, WhatAddsTheLightPlainlyAndWhatAddsNothing)
{
    MakeLight({{0, 1, 5}, {0.8, 0.4, 0.2}});
    const double origin[3] = {0, 0, 0}, direction[3] = {0, 0, 1};
    // No extinction and no scatter function: the light unattenuated over
    // the segment's length, times the scattering colour.
    medium->extinction = 0;
    double colour[3] = {0, 0, 0};
    ASSERT_EQ(
        LiLightDistantIlluminateRay(record, nullptr, origin, direction, 0, 10, medium, 0.5, 1, 1e-4, colour),
        0u);
    // With the default density 0.1 and a segment of length 10 the factor is 1, so the result is
    // the light's own colour: 0.1 * 0.8 * 10 = 0.8.
    const double plain[3] = {0.8, 0.4, 0.2};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(colour[i], 0.1 * plain[i] * 10, 1e-5) << i;

    // A spot cone the ray misses adds nothing, evaluates nothing and
    // answers the clip's 0.
    const double apex[3] = {0, 5, 5}, away[3] = {0, 1, 0};
    // The ray runs at y = 0, behind the apex at y = 5 of a cone opening towards +y. A count still
    // at 0 shows that the clip is made before the light is asked at all.
    g_evaluations = 0;
    // Three different values, none of them 0 or 1, so that clearing or overwriting a channel would
    // show.
    double unchanged[3] = {0.25, 0.5, 0.75};
    EXPECT_EQ(LiLightSpotIlluminateRay(record, apex, away, 0.9, origin, direction, 0, 10, medium, 1, 1, 1e-4,
                                       unchanged),
              0u);
    EXPECT_EQ(g_evaluations, 0);
    EXPECT_EQ(unchanged[0], 0.25);
    EXPECT_EQ(unchanged[1], 0.5);
    EXPECT_EQ(unchanged[2], 0.75);
    // A spot cone the ray crosses adds light.
    const double towards[3] = {0, -1, 0};
    double lit[3] = {0, 0, 0};
    EXPECT_EQ(LiLightSpotIlluminateRay(record, apex, towards, 0.9, origin, direction, 0, 10, medium, 1, 1,
                                       1e-4, lit),
              0u);
    EXPECT_GT(g_evaluations, 0);
    EXPECT_GT(lit[0], 0);
    // Turned round, the cone is about 2.4 wide on either side of its axis where the ray crosses,
    // so only z from about 2.6 to 7.4 is lit and the sum stays below the whole segment's 0.8.
    EXPECT_LT(lit[0], 0.8);

    // A confined distant light parallel to the ray within half a degree,
    // the ray inside its radius: the whole segment, as the distant light.
    const double point[3] = {0.1, 0, 0}, tilted[3] = {std::sin(0.004), 0, std::cos(0.004)};
    // The tilt of 0.004 radians is about 0.23 degrees. Over the 10 units it shifts the axis by
    // 0.04, so a ray 0.1 away from it stays well inside the radius 1.
    double confined[3] = {0, 0, 0};
    EXPECT_EQ(LiLightConfinedDistantIlluminateRay(record, point, tilted, 1, origin, direction, 0, 10, medium,
                                                  0.5, 1, 1e-4, confined),
              0u);
    // Compared with the distant light's result from above, which was made with the same segment,
    // qualities and threshold; hence the narrow tolerance.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(confined[i], colour[i], 1e-9) << i;
    // Outside its radius: nothing.
    const double far[3] = {3, 0, 0};
    double none[3] = {0, 0, 0};
    EXPECT_EQ(LiLightConfinedDistantIlluminateRay(record, far, tilted, 1, origin, direction, 0, 10, medium,
                                                  0.5, 1, 1e-4, none),
              0u);
    EXPECT_EQ(none[0], 0);

    // A light with no ray-illuminate method zeroes the colour.
    record->methods[20] = nullptr;
    // Starts at ones so that the clearing shows. This differs from a ray that misses the cone,
    // where the colour is left as it was.
    double zeroed[3] = {1, 1, 1};
    EXPECT_EQ(LiLightIlluminateRay(record, origin, direction, 0, 10, medium, 1, 1, 1e-4, zeroed), 0u);
    EXPECT_EQ(zeroed[0] + zeroed[1] + zeroed[2], 0);
}

TEST_F(LightMediumTest, RefusedInput)
{
    MakeLight({{0, 1, 5}, {1, 1, 1}});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double origin[3] = {0, 0, 0}, direction[3] = {0, 0, 1}, bad[3] = {0, nan, 0};
    const struct
    {
        const char *what;
        const double *origin, *direction;
        double t0, t1;
        LtStatus status;
    } cases[] = {
        {"NaN origin", bad, direction, 0, 1, 0x40000012},
        {"NaN direction", origin, bad, 0, 1, 0x40000012},
        {"NaN start", origin, direction, nan, 1, 0x40000012},
        {"infinite end", origin, direction, 0, HUGE_VAL, 0x40000012},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // From 0.5 both a cleared colour and added light would be noticed.
        double colour[3] = {0.5, 0.5, 0.5};
        EXPECT_EQ(RlLightRayIntegrate(record, c.origin, c.direction, c.t0, c.t1, medium, 1, 1, 1e-4, colour),
                  c.status);
        EXPECT_EQ(colour[0], 0.5);
    }
    // Without ray data: refused, colour unchanged.
    LiLightGenericRayDataDestroy(record);
    EXPECT_EQ(RlLightRayDataGet(record), nullptr);
    double colour[3] = {0.5, 0.5, 0.5};
    // Absent ray data has a status of its own, 0x20000012, apart from the 0x40000012 for bad
    // numbers, so a caller can tell the two.
    EXPECT_EQ(RlLightRayIntegrate(record, origin, direction, 0, 1, medium, 1, 1, 1e-4, colour), 0x20000012u);
    EXPECT_EQ(colour[0], 0.5);
    // The ray data was destroyed just above, so the null that follows shows that the refused call
    // left nothing half made.
    EXPECT_EQ(LiLightGenericRayDataCreate(record, nullptr, 0, 0, 0), 0x40000012u);
    EXPECT_EQ(RlLightRayDataGet(record), nullptr);
    // Media no number describes: refused, no ray data.
    for (double density : {-0.5, nan, HUGE_VAL}) {
        SCOPED_TRACE(density);
        medium->density = density;
        EXPECT_EQ(LiLightGenericRayDataCreate(record, medium, 0, 0, 0), 0x40000012u);
        EXPECT_EQ(RlLightRayDataGet(record), nullptr);
    }
    // A density whose scattered light passes what a double holds adds
    // nothing and says so.
    medium->density = 1e307;
    // 1e307 is finite, so making the ray data succeeds. Only the integration passes the limit:
    // 1e307 over a length of 1e3 is 1e310, and a double ends near 1.8e308.
    ASSERT_EQ(LiLightGenericRayDataCreate(record, medium, 0, 0, 0), 0u);
    double bright[3] = {0.5, 0.5, 0.5};
    EXPECT_EQ(
        LiLightDistantIlluminateRay(record, nullptr, origin, direction, 0, 1e3, medium, 0, 0, 1e9, bright),
        0x40000012u);
    EXPECT_EQ(bright[0], 0.5);
}

// Making ray data draws its jitter table from a generator of its own: the
// values are those the kit's generator gives after seeding with 1411, and
// a sequence drawn from the kit's generator around it runs on unchanged.
TEST_F(LightMediumTest, JitterTableLeavesTheSharedSequenceAlone)
{
    LiRandomInitialise(1411);
    std::vector<double> expected;
    // The draw u lies in [0, 1), so the entries lie between -0.35 and 0.35: u = 0 gives 0.35 and u
    // = 0.9 gives -0.28.
    for (int i = 0; i < kRlJitterCount; ++i)
        expected.push_back((0.5 - LiRandomDouble()) * 0.7);

    // The same seed is used twice, once for six draws in a row and once for three draws on either
    // side of MakeLight. If making the ray data drew from the shared generator or seeded it, the
    // last three would differ.
    LiRandomInitialise(99);
    std::vector<int32_t> straight;
    for (int i = 0; i < 6; ++i)
        straight.push_back(LiRandomInt32());
    LiRandomInitialise(99);
    std::vector<int32_t> around;
    for (int i = 0; i < 3; ++i)
        around.push_back(LiRandomInt32());
    MakeLight({{0, 1, 5}, {1, 1, 1}});
    for (int i = 0; i < 3; ++i)
        around.push_back(LiRandomInt32());
    EXPECT_EQ(around, straight);

    const RlLightRayData *d = RlLightRayDataGet(record);
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < kRlJitterCount; ++i) {
        // Exact equality is meant: the same draws go through the same arithmetic, so even the last
        // bit has to agree.
        ASSERT_EQ(d->jitter[i], expected[i]) << i;
        ASSERT_LE(std::fabs(d->jitter[i]), 0.35);
    }
    // The stamp before any ray has been integrated; an integration replaces it with the current
    // sample's stamp.
    EXPECT_EQ(d->jitterStamp, -1);
    EXPECT_EQ(d->previousIntegral, -1.0);
}

TEST_F(LightMediumTest, MediumDefaultsAndGenericMethods)
{
    EXPECT_EQ(medium->density, 0.1);
    EXPECT_EQ(medium->extinction, 0.0);
    EXPECT_EQ(medium->castShadows, 1);
    EXPECT_EQ(medium->colour[0] + medium->colour[1] + medium->colour[2], 3.0);
    EXPECT_EQ(medium->densityFunction, nullptr);
    EXPECT_EQ(LiLightMediumDestroy(nullptr), nullptr);
    // A light asking for ray illumination gets the generic methods 20 to
    // 22, and the generic calls go through them.
    LtGenericLight l = LiLightGenericLightCreate(2, 0);
    ASSERT_NE(l, nullptr);
    // The flag has to be set before the initialise call, which is what fills slots 20 to 22 for a
    // light that asks for them.
    l->flags |= kRlLightUsesRayData;
    ASSERT_EQ(LiLightGenericLightInitialise(l), 0u);
    EXPECT_EQ(l->methods[20], reinterpret_cast<LtFunc>(RlLightRayIntegrate));
    EXPECT_EQ(l->methods[21], reinterpret_cast<LtFunc>(LiLightGenericRayDataCreate));
    EXPECT_EQ(l->methods[22], reinterpret_cast<LtFunc>(LiLightGenericRayDataDestroy));
    EXPECT_EQ(LiLightRayDataCreate(l, medium, 0, 0, 0), 0u);
    EXPECT_NE(RlLightRayDataGet(l), nullptr);
    // The destroy call answers null, so its result can be assigned back to the caller's pointer.
    EXPECT_EQ(LiLightRayDataDestroy(l), nullptr);
    EXPECT_EQ(RlLightRayDataGet(l), nullptr);
    // Ray data left on a light goes when the light does (the sanitiser
    // build sees a leak otherwise).
    EXPECT_EQ(LiLightRayDataCreate(l, medium, 0, 0, 0), 0u);
    LiLightGenericLightDestroy(l);
    // Without the methods: 0 and null.
    LtGenericLight bare = LiLightGenericLightCreate(2, 0);
    // This light has neither the flag nor the initialise call. The answer is 0 although nothing
    // was made, so a status of 0 alone doesn't prove that there is ray data.
    EXPECT_EQ(LiLightRayDataCreate(bare, medium, 0, 0, 0), 0u);
    EXPECT_EQ(RlLightRayDataGet(bare), nullptr);
    LiLightGenericLightDestroy(bare);
}

} // namespace

namespace
{

TEST_F(LightMediumTest, RaysOfOneSampleShareTheJitterSequence)
{
    // Ray data takes the medium's extinction when it is made.
    medium->extinction = 0.5;
    // The extinction is what makes the result depend on where the samples fall. Without it the
    // light would be the same all along the ray, and different jitter could hardly be told apart
    // below.
    MakeLight({{0.5, 1, 5}, {1, 1, 1}});
    const double origin[3] = {0, 0, 0}, direction[3] = {0, 0, 1};
    // Integrates the same ray each time with only the stamp changed, so a different result can
    // come only from the sample places.
    auto integrate = [&](LtInt32 stamp) {
        globals->sampleStamp = stamp;
        double colour[3] = {0, 0, 0};
        EXPECT_EQ(LiLightDistantIlluminateRay(record, nullptr, origin, direction, 0, 10, medium, 0.2, 0.2,
                                              1e9, colour),
                  0u);
        return colour[0];
    };
    const double first = integrate(7);
    // Stays valid over the later calls because the ray data isn't made again; its stamp is read
    // afresh after each integration.
    const RlLightRayData *d = RlLightRayDataGet(record);
    EXPECT_EQ(d->jitterStamp, 7);
    // The same stamp goes on along the sequence: other sample places.
    const double second = integrate(7);
    EXPECT_NE(second, first);
    // A new stamp restarts it where the stamp says; the old one again
    // gives the first ray's places exactly.
    integrate(8);
    EXPECT_EQ(d->jitterStamp, 8);
    // The ray with stamp 8 in between is needed: a third ray with 7 directly after the second
    // would just have gone on along the sequence.
    EXPECT_EQ(integrate(7), first);
}

// The density shader sees the point as the current position and answers
// its colour; the globals' point and colour are left as they were.
LtStatus PointAsColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    // Doubled, so that the answer can't be mistaken for the point itself having been copied out.
    for (int i = 0; i < 3; ++i)
        g->Co[i] = g->P[i] * 2;
    return 0;
}

TEST_F(LightMediumTest, DensityShaderRunsAtThePoint)
{
    // The same function serves as entry 2 and entry 3, and entry 4 is a reset that does nothing.
    const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing),
                 entry = reinterpret_cast<LtFunc>(PointAsColour);
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                   .name = "density at point",
                                   .entries = {{2, entry}, {3, entry}, {4, reset}}}),
              0u);
    LtShader shader = Made(kRlColourClass, "density at point");
    ASSERT_NE(shader, nullptr);
    // P is a pointer and has to be aimed at the globals' own storage before the loop below writes
    // through it.
    globals->P = globals->storageP;
    // Chosen to differ from both the point and the answer: (0.25, 0.5, 1) must come back as (0.5,
    // 1, 2), while the globals still hold these numbers afterwards.
    const double before[3] = {9, 8, 7}, colourBefore[3] = {0.1, 0.2, 0.3};
    for (int i = 0; i < 3; ++i)
        globals->P[i] = before[i], globals->Co[i] = colourBefore[i];
    const double point[3] = {0.25, 0.5, 1};
    double density[3] = {0, 0, 0};
    // Takes its arguments in the order LinearDensityAt does, with the shader in the place of the
    // data.
    ASSERT_EQ(LiLightMediumShaderDensity(shader, point, density), 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(density[i], point[i] * 2) << i;
        EXPECT_EQ(globals->P[i], before[i]) << i;
        EXPECT_EQ(globals->Co[i], colourBefore[i]) << i;
    }
}

} // namespace
