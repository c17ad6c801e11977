// The filtered brick and grid at fuzz 0 over 200 random footprints, some
// spanning many periods (widened as the footprint rules say), against an
// exact interval-by-interval integral of the sharp pattern
// (tests/box_filter_values.py): the joint or line share within 1e-6.
#include "LiteFixture.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace
{

class BoxFilterTest : public LiteTest
{};

// Pipes the footprints, one per line, through the Python script and returns one share per line in
// the same order. A failed folder creation or a non-zero exit gives an empty vector, which the
// caller's size check turns into a test failure.
std::vector<double> Reference(const std::string &input)
{
    char folder[] = "/tmp/liteboxXXXXXX";
    if (!mkdtemp(folder))
        return {};
    const std::string in = std::string(folder) + "/footprints.txt", out = std::string(folder) + "/shares.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // script reads it.
    std::ofstream(in) << input;
    const std::string command = "/usr/bin/python3 " ZURTKIT_SOURCE_DIR
                                "/src/lishlite/tests/box_filter_values.py < " +
                                in + " > " + out;
    std::vector<double> answers;
    if (std::system(command.c_str()) == 0) {
        std::ifstream file(out);
        // Stops at the first token that is no number, so malformed output also shows as a short
        // answer.
        for (double v; file >> v;)
            answers.push_back(v);
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    // rmdir removes only an empty folder, hence both files go first.
    rmdir(folder);
    return answers;
}

} // namespace

TEST_F(BoxFilterTest, FilteredSharesEqualTheExactIntegral)
{
    struct Case
    {
        const char *name, *reference, *size;
        double k, w, h, m;
    };
    const Case cases[] = {{"wrapped brick", "brick", "mortar size", 1.3, 0.9, 0.4, 0.15},
                          {"wrapped grid", "grid", "grid size", 0.7, 0.6, 0.9, 0.25}};
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> centre(-5, 5), width(0.001, 3);
    std::ostringstream input;
    // 17 significant digits carry a double through text unchanged, so both sides integrate the
    // same footprint.
    input.precision(17);
    std::vector<double> ours;
    const Colour first{1, 1, 1}, second{0, 0, 0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LtShader s = Made(0x50001, c.name);
        ASSERT_NE(s, nullptr);
        const bool brick = std::string(c.reference) == "brick";
        SetReal(s, "scale", c.k);
        SetReal(s, brick ? "brick width" : "width", c.w);
        SetReal(s, brick ? "brick height" : "height", c.h);
        SetReal(s, c.size, c.m);
        SetReal(s, "fuzz", 0);
        // Brick (or background) white, joints (or lines) black: the share
        // is 1 minus the colour.
        SetColour(s, brick ? "brick colour" : "background colour", first);
        SetColour(s, brick ? "mortar colour" : "grid colour", second);
        // The reset derives the uniforms from the arguments just set; shading before it would use
        // stale ones.
        ASSERT_EQ(LiShaderReset(s), 0u);
        for (int i = 0; i < 200; ++i) {
            // Declarators are evaluated left to right, which fixes the order of the draws. Widths
            // start at 0.001, so no footprint is empty; centre 1 with width 3 spans -0.5 to 2.5.
            const double sc = centre(random), tc = centre(random), ws = width(random), wt = width(random);
            UseFootprint({sc - ws / 2, sc + ws / 2, tc - wt / 2, tc + wt / 2});
            ours.push_back(1 - Shade(s, sc, tc, 3)[0]);
            input << c.reference << ' ' << c.k << ' ' << c.w << ' ' << c.h << ' ' << c.m << ' ' << sc - ws / 2
                  << ' ' << sc + ws / 2 << ' ' << tc - wt / 2 << ' ' << tc + wt / 2 << '\n';
        }
    }
    const std::vector<double> reference = Reference(input.str());
    // Also guards the indexing below.
    ASSERT_EQ(reference.size(), ours.size());
    // Answers lie case after case, 200 each: i = 250 is footprint 50 of the grid.
    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_NEAR(ours[i], reference[i], 1e-6) << cases[i / 200].name << " footprint " << i % 200;
}
