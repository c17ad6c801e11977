// Splines: the documented knots, refusals, no read past knot n - 2 at
// x = 1, and random knot sets against scipy's cubic Hermite spline.
#include "si_splin.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::vector<double> Scipy(const std::string &input)
{
    char folder[] = "/tmp/splineoracleXXXXXX";
    if (!mkdtemp(folder))
        return {};
    const std::string in = std::string(folder) + "/in.txt", out = std::string(folder) + "/out.txt";
    std::ofstream(in) << input;
    const std::string command =
        "/usr/bin/python3 " ZURTKIT_SOURCE_DIR "/src/lishader/tests/spline_oracle.py < " + in + " > " + out;
    std::vector<double> values;
    if (std::system(command.c_str()) == 0) {
        std::ifstream answers(out);
        for (double v; answers >> v;)
            values.push_back(v);
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
    return values;
}

TEST(SplineTest, DocumentedKnotsGiveTheirValues)
{
    const double ramp[] = {0, 0, 1, 1};
    const double five[] = {3, -1, 7, 2, 9};
    struct Case
    {
        const double *knots;
        LtInt32 n;
        double x, value;
    };
    const Case cases[] = {{ramp, 4, 0, 0},   {ramp, 4, 1, 1},  {ramp, 4, 0.5, 0.5},
                          {five, 5, 0.5, 7}, {five, 5, 0, -1}, {five, 5, 1, 2}};
    for (const Case &c : cases) {
        double value = -99;
        ASSERT_EQ(LiSplineFloat(&value, c.x, c.n, c.knots), 1) << c.n << ' ' << c.x;
        EXPECT_EQ(value, c.value) << c.n << ' ' << c.x;
    }
}

TEST(SplineTest, RefusedArgumentsWriteNothing)
{
    const double knots[] = {0, 1, 2, 3, 4};
    struct Case
    {
        LtInt32 n;
        double x;
    };
    const Case cases[] = {{3, 0.5},     {0, 0.5}, {-4, 0.5},    {5, 1.0000001},
                          {5, -1e-300}, {5, NAN}, {5, INFINITY}};
    for (const Case &c : cases) {
        double value = -99, colour[3] = {-99, -99, -99}, point[3] = {-99, -99, -99};
        EXPECT_EQ(LiSplineFloat(&value, c.x, c.n, knots), 0) << c.n << ' ' << c.x;
        EXPECT_EQ(value, -99);
        double triples[15] = {};
        EXPECT_EQ(LiSplineColour(colour, c.x, c.n, triples), 0);
        EXPECT_EQ(LiSplinePoint(point, c.x, c.n, triples), 0);
        EXPECT_EQ(colour[0], -99);
        EXPECT_EQ(point[2], -99);
    }
}

TEST(SplineTest, TheLastParameterReadsNoKnotPastTheCurvesEnd)
{
    // Only n - 1 knots are allocated: a read of knot n - 1 is out of the
    // block (the sanitizer build reports it).
    for (LtInt32 n : {4, 5, 9, 1000}) {
        std::unique_ptr<double[]> knots(new double[n - 1]);
        std::unique_ptr<double[]> triples(new double[3 * (n - 1)]);
        for (LtInt32 i = 0; i < n - 1; ++i) {
            knots[i] = i * 0.5;
            for (int c = 0; c < 3; ++c)
                triples[3 * i + c] = i + c;
        }
        double value = 0, colour[3] = {}, point[3] = {};
        ASSERT_EQ(LiSplineFloat(&value, 1, n, knots.get()), 1);
        EXPECT_EQ(value, knots[n - 2]);
        ASSERT_EQ(LiSplineColour(colour, 1, n, triples.get()), 1);
        ASSERT_EQ(LiSplinePoint(point, 1, n, triples.get()), 1);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(colour[c], triples[3 * (n - 2) + c]);
            EXPECT_EQ(point[c], triples[3 * (n - 2) + c]);
        }
    }
}

TEST(SplineTest, RandomKnotsAgreeWithScipysCubicHermiteSpline)
{
    struct Case
    {
        LtInt32 n;
        double x;
        std::vector<double> knots; // three per knot
    };
    std::mt19937_64 random(101);
    std::uniform_int_distribution<LtInt32> count(4, 14);
    std::uniform_real_distribution<double> unit(0, 1), knot(-10, 10);
    std::vector<Case> cases;
    std::ostringstream input;
    input.precision(17);
    for (int i = 0; i < 10000; ++i) {
        Case c{count(random), i % 50 == 0 ? 0.0 : i % 50 == 1 ? 1.0 : unit(random), {}};
        for (LtInt32 k = 0; k < 3 * c.n; ++k)
            c.knots.push_back(knot(random));
        // Each channel is a scalar spline of its own.
        for (int channel = 0; channel < 3; ++channel) {
            input << c.n << ' ' << c.x;
            for (LtInt32 k = 0; k < c.n; ++k)
                input << ' ' << c.knots[3 * k + channel];
            input << '\n';
        }
        cases.push_back(std::move(c));
    }
    const std::vector<double> want = Scipy(input.str());
    ASSERT_EQ(want.size(), 3 * cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        double colour[3], point[3];
        ASSERT_EQ(LiSplineColour(colour, c.x, c.n, c.knots.data()), 1);
        ASSERT_EQ(LiSplinePoint(point, c.x, c.n, c.knots.data()), 1);
        std::vector<double> first(c.n);
        for (LtInt32 k = 0; k < c.n; ++k)
            first[k] = c.knots[3 * k];
        double value;
        ASSERT_EQ(LiSplineFloat(&value, c.x, c.n, first.data()), 1);
        EXPECT_NEAR(value, want[3 * i], 1e-12) << "case " << i << " n " << c.n << " x " << c.x;
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(colour[channel], want[3 * i + channel], 1e-12) << "case " << i;
            EXPECT_EQ(point[channel], colour[channel]);
        }
    }
}

} // namespace
