// The noise reliefs: heights (and the wrapped relief's bent normal) against
// numpy given the kit's noise values at the points they read, the slots
// and records worked by hand (octaves cut at 10, sharpness 0 as 1, scale 0,
// threshold 1), and the wrapped noise table shared by every instance that
// holds it, so ending one instance leaves the other's table whole.
#include "PythonReference.h"
#include "LiteFixture.h"
#include "si_noise.h"
#include "si_tex.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>

namespace
{

// Checks three relief shaders, "wrapped rough", "rough" and "casting", from the outside: a test
// sets arguments, resets the instance so that its slots and record are worked out again, then
// reads the slots or passes the record to a height function. For the numpy comparisons it builds a
// text of one header line, a line of noise values per sample and a closing "end", and matches the
// script's numbers with its own in the same order. The last two tests depend on which wrapped
// instances are alive, since these share one noise table.
constexpr LtNat32 kDisplacement = 0x50004;

class RoughTest : public LiteTest
{
protected:
    // A failed creation is recorded but null is still returned, because EXPECT does not stop the
    // test; hence the ASSERT_NE in the callers.
    LtShader Shader(const char *name)
    {
        LtShader s = Made(kDisplacement, name);
        EXPECT_NE(s, nullptr) << name;
        return s;
    }
    // A failing ASSERT here leaves just this helper; the calling test carries on with the old
    // value.
    void SetInt(LtShader s, const char *name, LtInt32 v)
    {
        LtData d{};
        d.type = LtTypeInt32;
        d.value.i32 = v;
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    // An argument stored past its limits, as a document may hold it.
    static void Store(LtShader s, LtNat32 index, LtData v)
    {
        // Writes by argument index into the instance's data, so the checks of LiShaderSetArg are
        // not run. A reset must follow before slots reflect the value.
        RlShaderDataSetItem(RlShaderGetDataFast(s), kRlStArgument, index, &v);
    }
    static LtData Int(LtInt32 v)
    {
        LtData d{};
        d.type = LtTypeInt32;
        d.value.i32 = v;
        return d;
    }
    // Slot 1 points to the record the height functions take. It is fetched again at each use, so
    // no pointer is held across a reset.
    static void *Record(LtShader s) { return Slot(s, 1).value.ptr; }
    static std::array<double, 4> Four(const LtData &d)
    {
        return {d.value.v[0], d.value.v[1], d.value.v[2], d.value.v[3]};
    }
    // Entry 2 at (s, t) on a flat frame: N = +z, dPds = +x, dPdt = +y.
    static Colour Normal(LtShader s, double ss, double tt)
    {
        // The evaluation bends N in place, so the frame is written afresh on every call; otherwise
        // one sample's bent normal would be the next one's starting normal. The pointers must be
        // aimed at their storage before the loop writes through them.
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->N = g->storageN;
        g->dPds = g->storageDPds;
        g->dPdt = g->storageDPdt;
        for (int i = 0; i < 3; ++i)
            g->N[i] = i == 2, g->dPds[i] = i == 0, g->dPdt[i] = i == 1;
        std::fill(std::begin(g->vertexOffsets), std::end(g->vertexOffsets), -1);
        g->textureOrientation[0] = g->textureOrientation[1] = 0;
        g->s = ss;
        g->t = tt;
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        EXPECT_NE(pair, nullptr);
        if (!pair)
            return {};
        // The pair starts at entry 2, so index 0 is the entry wanted here.
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(pair[0]);
        EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        return {g->N[0], g->N[1], g->N[2]};
    }
};

std::string Line(const std::vector<double> &values)
{
    std::string line;
    char text[40];
    for (double v : values) {
        // 17 significant digits bring a double back exactly when the script parses it, so the text
        // adds no error of its own. The longest such number takes 24 characters, which with the
        // space and the terminator fits in 40.
        std::snprintf(text, sizeof text, "%.17g ", v);
        line += text;
    }
    return line + "\n";
}

// The noise at (x, y) 2^i for the octaves.
void Octaves2(double x, double y, int n, std::vector<double> &out)
{
    // Gives raw noise without octave weights: n = 3 reads at (x, y), (2x, 2y) and (4x, 4y).
    // Weighting and summing are left to the script, so that arithmetic is what gets compared.
    for (int i = 0; i < n; ++i, x *= 2, y *= 2)
        out.push_back(LiNoise2(x, y));
}

void Octaves3(const double *p, int n, std::vector<double> &out)
{
    // Works on a copy, as the callers pass the same point to the height function afterwards.
    double q[3] = {p[0], p[1], p[2]};
    for (int i = 0; i < n; ++i) {
        out.push_back(LiNoise3(q));
        for (double &c : q)
            c *= 2;
    }
}

// The negated comparison makes a NaN count as wrong, which a plain "greater than" would let
// through. Reporting stops after five values, so one broken formula does not print thousands of
// lines.
void ExpectClose(const std::vector<double> &got, const std::vector<double> &want, double tolerance)
{
    ASSERT_EQ(want.size(), got.size());
    int wrong = 0;
    for (size_t i = 0; i < got.size() && wrong < 5; ++i)
        if (!(std::fabs(got[i] - want[i]) <= tolerance)) {
            ADD_FAILURE() << "value " << i << ": " << got[i] << " vs " << want[i];
            ++wrong;
        }
}

} // namespace

TEST_F(RoughTest, WrappedHeightsAndNormalsEqualNumpy)
{
    const struct
    {
        double scale, amplitude;
        LtInt32 detail, sharpness;
        // The number of octaves expected to be summed, kept apart from detail because the two
        // differ above 10.
        int octaves;
    } cases[] = {
        {1.0, 0.1, 3, 1, 3},
        // Above 10 the CPU sums 10 octaves.
        {0.5, 0.4, 16, 2, 10},
        // Sharpness 0 is taken as 1.
        {2.0, -0.3, 1, 0, 1},
        {0.8, 1.0, 5, 3, 5},
    };
    // A fixed seed, so a failure comes back at the same points on the next run.
    std::mt19937_64 random(144);
    std::uniform_real_distribution<double> any(-20, 20);
    for (const auto &c : cases) {
        SCOPED_TRACE("detail " + std::to_string(c.detail) + " sharpness " + std::to_string(c.sharpness));
        LtShader s = Shader("wrapped rough");
        ASSERT_NE(s, nullptr);
        SetReal(s, "scale", c.scale);
        SetReal(s, "amplitude", c.amplitude);
        SetInt(s, "detail", c.detail);
        SetInt(s, "sharpness", c.sharpness);
        ASSERT_EQ(LiShaderReset(s), 0u);
        // Slot 0 holds the factor from surface to noise coordinates: scale 0.5 gives 20. The
        // heights and the noise below are both taken at k times (s, t).
        const double k = Slot(s, 0).value.d;
        EXPECT_EQ(k, 10 / c.scale);
        std::ostringstream input;
        input << "wrapped " << Line({c.amplitude, double(c.detail), double(c.sharpness)});
        std::vector<double> got;
        for (int i = 0; i < 2000; ++i) {
            const double ss = any(random), tt = any(random);
            const double x = k * ss, y = k * tt;
            std::vector<double> noise;
            // The normal comes from height differences, so the noise is needed at the point and at
            // steps of 0.01 in x and in y. The groups go out in this order on one line: detail 3
            // gives 3 x 3 = 9 values.
            Octaves2(x, y, c.octaves, noise);
            Octaves2(x + 0.01, y, c.octaves, noise);
            Octaves2(x, y + 0.01, c.octaves, noise);
            input << Line(noise);
            const Colour n = Normal(s, ss, tt);
            // Four numbers per sample, the height and then the normal. The height function takes
            // coordinates already multiplied by k, while Normal takes plain s and t and leaves the
            // scaling to the shader.
            got.insert(got.end(), {RlWrappedRoughHeight(x, y, Record(s)), n[0], n[1], n[2]});
        }
        input << "end\n";
        ExpectClose(got, PythonReference("rough_values.py", input.str()), 1e-12);
    }
}

TEST_F(RoughTest, SolidHeightsEqualNumpy)
{
    std::mt19937_64 random(36113);
    std::uniform_real_distribution<double> any(-50, 50);
    const struct
    {
        LtInt32 detail, sharpness;
        double amplitude;
        int octaves;
    } rough[] = {{3, 1, 0.1, 3}, {12, 2, -0.7, 10}, {1, 4, 2.0, 1}};
    // The solid height takes the point as it stands, so no factor k enters here and the noise is
    // read at p itself.
    for (const auto &c : rough) {
        SCOPED_TRACE("rough detail " + std::to_string(c.detail));
        LtShader s = Shader("rough");
        ASSERT_NE(s, nullptr);
        SetReal(s, "amplitude", c.amplitude);
        SetInt(s, "detail", c.detail);
        SetInt(s, "sharpness", c.sharpness);
        ASSERT_EQ(LiShaderReset(s), 0u);
        std::ostringstream input;
        input << "rough " << Line({c.amplitude, double(c.detail), double(c.sharpness)});
        std::vector<double> got;
        for (int i = 0; i < 2000; ++i) {
            const double p[3] = {any(random), any(random), any(random)};
            std::vector<double> noise;
            Octaves3(p, c.octaves, noise);
            input << Line(noise);
            got.push_back(RlRoughHeight(p, Record(s)));
        }
        input << "end\n";
        ExpectClose(got, PythonReference("rough_values.py", input.str()), 1e-12);
    }

    const struct
    {
        double amplitude, dent, threshold, dentScale;
        LtInt32 detail;
        int octaves;
    } casting[] = {
        {0.05, 0.5, 0.8, 1.0, 2, 2},
        // Threshold 1 is taken as 0.999999, so the gain stays finite.
        {0.2, -0.4, 1.0, 0.3, 16, 10},
        // Threshold 0 dents wherever the noise is positive.
        {0.1, 0.9, 0.0, 2.0, 4, 4},
    };
    for (const auto &c : casting) {
        SCOPED_TRACE("casting threshold " + std::to_string(c.threshold));
        LtShader s = Shader("casting");
        ASSERT_NE(s, nullptr);
        SetReal(s, "casting amplitude", c.amplitude);
        SetReal(s, "dented amplitude", c.dent);
        SetReal(s, "dented threshold", c.threshold);
        SetReal(s, "dented scale", c.dentScale);
        // Detail goes in by index, past the named setter; 16 must still come out as the 10 octaves
        // of that row.
        Store(s, 5, Int(c.detail));
        SetReal(s, "scale", 1.0);
        ASSERT_EQ(LiShaderReset(s), 0u);
        std::ostringstream input;
        input << "casting " << Line({c.amplitude, c.dent, c.threshold, double(c.detail)});
        std::vector<double> got;
        const double f = 1 / c.dentScale;
        for (int i = 0; i < 2000; ++i) {
            const double p[3] = {any(random), any(random), any(random)};
            std::vector<double> noise;
            Octaves3(p, c.octaves, noise);
            // The dents read one further noise value at a shifted and scaled point: with dented
            // scale 2, a coordinate of 10 in x becomes 0.5 x 10 + 100 = 105. It goes last on the
            // line, after the octaves, so detail 2 sends three values.
            const double q[3] = {f * p[0] + 100, f * p[1] + 200, f * p[2] + 300};
            noise.push_back(LiNoise3(q));
            input << Line(noise);
            got.push_back(RlCastingHeight(p, Record(s)));
        }
        input << "end\n";
        ExpectClose(got, PythonReference("rough_values.py", input.str()), 1e-12);
    }
}

TEST_F(RoughTest, SlotsAndRecordsAsWorkedByHand)
{
    LtShader w = Shader("wrapped rough");
    ASSERT_NE(w, nullptr);
    // Octave weights by detail: 1, 2, 3 octaves, then four.
    const struct
    {
        LtInt32 detail;
        std::array<double, 4> weights;
        double octaves;
    } details[] = {{1, {1, 0, 0, 0}, 1},
                   {2, {1, 0.5, 0, 0}, 2},
                   {3, {1, 0.5, 0.25, 0}, 3},
                   {4, {1, 0.5, 0.25, 0.125}, 4},
                   {16, {1, 0.5, 0.25, 0.125}, 10}};
    // The weights stop at four entries while the count runs on to 10, so details 4 and 16 share
    // their weights and differ in the count alone.
    for (const auto &d : details) {
        SetInt(w, "detail", d.detail);
        ASSERT_EQ(LiShaderReset(w), 0u);
        EXPECT_EQ(Four(Slot(w, 3)), d.weights) << d.detail;
        EXPECT_EQ(Four(Slot(w, 2))[0], d.octaves) << d.detail;
    }
    // Param0: (octaves, max(sharpness, 1), amplitude x 5, k).
    SetInt(w, "sharpness", 0);
    // Detail is still 16 from the loop's last row, which gives the leading 10 below. The closing
    // 10 is k = 10 / scale with the scale untouched at 1, and 0.3 x 5 gives 1.5.
    SetReal(w, "amplitude", 0.3);
    ASSERT_EQ(LiShaderReset(w), 0u);
    EXPECT_EQ(Four(Slot(w, 2)), (std::array<double, 4>{10, 1, 1.5, 10}));

    // Scale 0: k = 1e5 for the wrapped and solid roughs, 1e4 for casting.
    const struct
    {
        const char *name;
        double k;
    } zero[] = {{"wrapped rough", 1e5}, {"rough", 1e5}, {"casting", 1e4}};
    for (const auto &z : zero) {
        LtShader s = Shader(z.name);
        ASSERT_NE(s, nullptr);
        // Zero would make k = 10 / scale infinite; the reset has to put a finite factor in its
        // place.
        Store(s, 0, RlDataReal(0, LtTypeFloat));
        ASSERT_EQ(LiShaderReset(s), 0u);
        EXPECT_EQ(Slot(s, 0).value.d, z.k) << z.name;
    }

    // "rough" Params: (k, amplitude x 5, sharpness, 1 for 0).
    LtShader r = Shader("rough");
    ASSERT_NE(r, nullptr);
    Store(r, 3, Int(0));
    SetReal(r, "amplitude", 0.2);
    ASSERT_EQ(LiShaderReset(r), 0u);
    // With the scale untouched k is 10, 0.2 x 5 gives 1, and the stored sharpness 0 is raised to
    // 1.
    const LtData params = Slot(r, 2);
    EXPECT_EQ(params.value.v[0], 10);
    EXPECT_EQ(params.value.v[1], 1);
    EXPECT_EQ(params.value.v[2], 1);

    // Casting: dented scale 0 gives the frequency 1e4; threshold 1 gives
    // the gain amplitude / 1e-6 at 0.999999.
    LtShader c = Shader("casting");
    ASSERT_NE(c, nullptr);
    Store(c, 3, RlDataReal(0, LtTypeFloat));
    Store(c, 4, RlDataReal(1, LtTypeFloat));
    Store(c, 5, Int(40));
    SetReal(c, "dented amplitude", 0.5);
    ASSERT_EQ(LiShaderReset(c), 0u);
    const auto *record = static_cast<const LtInt32 *>(Record(c));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record[0], 10);
    // The record opens with the octave count as an integer; its doubles begin two integers in. Of
    // these, 1 is the dent frequency, 2 the threshold and 3 the gain, here about 0.5 / 0.000001 =
    // 500000.
    const double *fields = reinterpret_cast<const double *>(record + 2);
    EXPECT_EQ(fields[1], 1e4);
    EXPECT_EQ(fields[2], 0.999999);
    EXPECT_NEAR(fields[3], 0.5 / (1 - 0.999999), 1e-6);
}

// The table's texels are the noise at the grid's corners, made to wrap:
// column 0 the mean of columns 255 and 1, column 256 a copy of column 0.
TEST_F(RoughTest, TheNoiseTableWrapsAndOutlivesAnEndedInstance)
{
    constexpr double g = 0.1171875;
    // Created directly and not through the fixture's helper, because the test ends this instance
    // itself further down.
    LtShader first = LiShaderCreate(kDisplacement, "wrapped rough");
    ASSERT_NE(first, nullptr);
    LtShader second = Shader("wrapped rough");
    ASSERT_NE(second, nullptr);
    // The table holds floats, so the reference is rounded to float too; without that the exact
    // comparisons would fail.
    auto noise = [&](int row, int column) { return static_cast<float>(LiNoise2(column * g, row * g)); };
    EXPECT_EQ(RlWrappedRoughTableTexel(7, 9, 0), noise(7, 9));
    // A texel's four channels hold the corners of its cell: 0 its own, 1 the next column, 2 the
    // next row, 3 both. Channel 3 of (7, 9) is therefore the noise at (8, 10).
    EXPECT_EQ(RlWrappedRoughTableTexel(7, 9, 3), noise(8, 10));
    const float wrapped = static_cast<float>((LiNoise2(255 * g, 7 * g) + LiNoise2(1 * g, 7 * g)) / 2);
    EXPECT_EQ(RlWrappedRoughTableTexel(7, 0, 0), wrapped);
    // Channel 1 of column 255 is the corner at column 256, the copy of column 0. The line after
    // checks the same for rows: row 256 repeats row 0.
    EXPECT_EQ(RlWrappedRoughTableTexel(7, 255, 1), wrapped);
    EXPECT_EQ(RlWrappedRoughTableTexel(255, 0, 2), RlWrappedRoughTableTexel(0, 0, 0));

    // The first instance ends; the second still reads the table its
    // texture information names.
    const float before = RlWrappedRoughTableTexel(100, 100, 0);
    LiShaderDestroy(first);
    EXPECT_EQ(RlWrappedRoughTableTexel(100, 100, 0), before);
    LtData lut = Slot(second, 4);
    ASSERT_NE(lut.value.ptr, nullptr);
    LtData table{};
    ASSERT_EQ(LiTextureInfoGet(static_cast<RlTextureInfo *>(lut.value.ptr), 0, &table), 0u);
    ASSERT_NE(table.value.ptr, nullptr);
    // Texels lie row by row, 256 to a row and four floats each, so this reads channel 0 of row
    // 100, column 100, at float 102800.
    EXPECT_EQ(static_cast<const float *>(table.value.ptr)[(100 * 256 + 100) * 4], before);
    ASSERT_EQ(LiShaderReset(second), 0u);
    const Colour n = Normal(second, 0.37, 0.81);
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1, 1e-12);
    // Unit length alone would also hold for an untouched normal; this shows that the relief really
    // bent it.
    EXPECT_NE(n, (Colour{0, 0, 1}));
}

// The accessor answers -1 when there is no table. Any other wrapped instance still alive in the
// process would keep the table and fail the last check.
TEST_F(RoughTest, TheLastInstanceFreesTheTable)
{
    {
        LtShader s = LiShaderCreate(kDisplacement, "wrapped rough");
        ASSERT_NE(s, nullptr);
        EXPECT_NE(RlWrappedRoughTableTexel(0, 0, 0), -1);
        LiShaderDestroy(s);
    }
    EXPECT_EQ(RlWrappedRoughTableTexel(0, 0, 0), -1);
}
