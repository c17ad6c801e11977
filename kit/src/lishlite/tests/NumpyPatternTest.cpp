// Every pattern against numpy over 10^4 random points (negative and
// whole-number coordinates among them) with arguments away from their
// defaults: the point entry's colour or coverage equals the outside
// reference (tests/pattern_values.py) within 1e-12.
#include "PythonReference.h"
#include "LiteFixture.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{

// Shades ten patterns at one shared list of points and compares the results with a script's
// answers in a single pass at the end. While each case runs, its settings and points are written
// to the input text and the shader's numbers are added to a flat list. Both sides must therefore
// keep the same order, with three numbers a sample, as the final loop works out case and sample
// from the index alone.
struct Setting
{
    const char *name;
    std::vector<double> value; // one number, or a colour
};

// The shader name alone doesn't identify a pattern: "wrapped grid" and "wrapped checker" exist in
// both classes, so reference carries a separate name for the script. With coverage set, the result
// is read from the globals' alpha instead of the returned colour.
struct Case
{
    LtNat32 shaderClass;
    const char *name, *reference;
    std::vector<Setting> settings;
    bool coverage;
};

class NumpyPatternTest : public LiteTest
{};

std::vector<std::pair<double, double>> Samples()
{
    // The fixed seed makes a failing sample come up again on the next run.
    std::mt19937_64 random(20270103);
    std::uniform_real_distribution<double> any(-5, 5);
    std::uniform_int_distribution<int> whole(-6, 6);
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < 10000; ++i) {
        // Of every ten samples one has a whole first coordinate, one a whole second, one reaches
        // out to 1000 either way, and seven stay within 5. Whole numbers get cases of their own
        // because a random real would hardly ever land on one.
        switch (i % 10) {
        case 0:
            out.emplace_back(whole(random), any(random));
            break;
        case 1:
            out.emplace_back(any(random), whole(random));
            break;
        case 2:
            out.emplace_back(any(random) * 200, any(random) * 200);
            break;
        default:
            out.emplace_back(any(random), any(random));
            break;
        }
    }
    return out;
}

// The reference's answers, three numbers a sample, in order.
std::vector<double> Reference(const std::string &input)
{
    return PythonReference("pattern_values.py", input);
}

} // namespace

TEST_F(NumpyPatternTest, PointEntriesEqualTheOutsideReference)
{
    const Case cases[] = {
        {0x50001,
         "wrapped brick",
         "wrapped_brick",
         {{"scale", {1.3}},
          {"brick width", {0.9}},
          {"brick height", {0.4}},
          {"mortar size", {0.15}},
          {"brick colour", {0.9, 0.3, 0.1}},
          {"mortar colour", {0.5, 0.55, 0.6}},
          {"fuzz", {0.6}}},
         false},
        {0x50001,
         "wrapped grid",
         "wrapped_grid",
         {{"scale", {0.7}},
          {"width", {0.6}},
          {"height", {0.9}},
          {"grid size", {0.25}},
          {"grid colour", {0.2, 0.4, 0.9}},
          {"background colour", {0.95, 0.9, 0.8}},
          {"fuzz", {0.4}}},
         false},
        {0x50001,
         "wrapped checker",
         "wrapped_checker",
         {{"scale", {0.8}}, {"odd colour", {1, 0.9, 0.2}}, {"even colour", {0.1, 0.2, 0.3}}, {"fuzz", {0.3}}},
         false},
        {0x50001,
         "wrapped s stripe",
         "wrapped_s_stripe",
         {{"scale", {0.6}},
          {"width", {0.3}},
          {"background colour", {0.9, 0.9, 1}},
          {"stripe colour", {0.2, 0.5, 0.1}},
          {"fuzz", {0.15}}},
         false},
        {0x50001,
         "wrapped t stripe",
         "wrapped_t_stripe",
         {{"scale", {1.7}},
          {"width", {0.45}},
          {"background colour", {0.3, 0.2, 0.1}},
          {"stripe colour", {0.7, 0.8, 0.9}},
          {"fuzz", {0.05}}},
         false},
        {0x50001,
         "wrapped diagonal",
         "wrapped_diagonal",
         {{"scale", {0.9}},
          {"width", {0.35}},
          {"background colour", {1, 1, 1}},
          {"stripe colour", {0.1, 0.6, 0.3}},
          {"fuzz", {0.2}}},
         false},
        {0x50001,
         "wrapped polka",
         "wrapped_polka",
         {{"scale", {1.2}},
          {"separation", {0.8}},
          {"radius", {0.3}},
          {"edge softness", {0.1}},
          {"background colour", {0.9, 0.95, 1}},
          {"spot colour", {0.8, 0.1, 0.3}}},
         false},
        {0x50003,
         "wrapped square",
         "wrapped_square_cut",
         {{"s min", {0.2}},
          {"s max", {1.7}},
          {"t min", {-0.4}},
          {"t max", {0.9}},
          {"s fuzz", {0.2}},
          {"t fuzz", {0.3}},
          {"inside coverage", {0.9}},
          {"outside coverage", {0.1}},
          {"scale", {1.1}}},
         true},
        {0x50003,
         "wrapped grid",
         "wrapped_grid_cut",
         {{"scale", {0.9}}, {"width", {0.7}}, {"height", {0.5}}, {"grid size", {0.3}}, {"fuzz", {0.45}}},
         true},
        {0x50003,
         "wrapped checker",
         "wrapped_checker_cut",
         {{"scale", {0.75}}, {"odd coverage", {0.8}}, {"even coverage", {0.15}}, {"fuzz", {0.35}}},
         true},
    };
    const std::vector<std::pair<double, double>> samples = Samples();
    std::ostringstream input;
    // The stream's default of six digits would hand the script slightly different points and
    // settings, enough to break the 1e-12 comparison; 17 digits restore each double exactly.
    input.precision(17);
    std::vector<double> ours;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LtShader s = Made(c.shaderClass, c.name);
        ASSERT_NE(s, nullptr);
        input << c.reference;
        for (const Setting &setting : c.settings) {
            // Three numbers mean a colour; otherwise the first number is set as a real, and the
            // settings here then hold just that one.
            if (setting.value.size() == 3)
                SetColour(s, setting.name, {setting.value[0], setting.value[1], setting.value[2]});
            else
                SetReal(s, setting.name, setting.value[0]);
            for (double v : setting.value)
                input << ' ' << v;
        }
        input << '\n';
        // Prepared once per case, after the last setting and before the first sample.
        ASSERT_EQ(LiShaderReset(s), 0u);
        for (const auto &[ss, tt] : samples) {
            input << ss << ' ' << tt << '\n';
            // Cleared for each sample so that coverage left by the previous one can't pass for
            // this one's result.
            LiShaderGetGlobals()->alpha = 0;
            const Colour co = Shade(s, ss, tt);
            if (c.coverage) {
                // Coverage is a single number, padded with two zeros to keep three per sample; the
                // script's answers have to be padded alike.
                ours.insert(ours.end(), {LiShaderGetGlobals()->alpha, 0, 0});
            } else {
                ours.insert(ours.end(), co.begin(), co.end());
            }
        }
        input << "end\n";
    }
    // The script runs once for the whole input: ten cases of 10000 samples make 300000 numbers.
    const std::vector<double> reference = Reference(input.str());
    ASSERT_EQ(reference.size(), ours.size());
    const size_t perCase = samples.size() * 3;
    for (size_t i = 0; i < ours.size(); ++i) {
        // With perCase = 30000, i = 30004 belongs to case 1, and its remainder 4 is sample 1,
        // channel 1. The assert stops at the first mismatch, so this names the one sample
        // reported.
        const size_t sample = (i % perCase) / 3;
        ASSERT_NEAR(ours[i], reference[i], 1e-12)
            << cases[i / perCase].name << " at (" << samples[sample].first << ", " << samples[sample].second
            << ")";
    }
}
