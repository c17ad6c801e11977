// Brick bonds, pattern kind 5: argument checks, the layouts of the bonds
// measured with numpy off 1024 × 1024 images (stretcher and course pitches,
// joints, the header courses of bond 2, the alternating courses of bond 4,
// the lined-up joints of bond 5) in point and footprint sampling, the
// mortar share against the outline of the points, footprints inside a
// joint, and the shared generator left alone.
#include "TextureFiles.h"
#include "PatternArgs.h"
#include "ShadingFixture.h"
#include "sh_pipe.h"
#include "si_aautl.h"
#include "si_noise.h"
#include "si_pattn.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using patterntest::Colour;
using patterntest::Enum;
using patterntest::Real;

double *Range()
{
    static double range[4];
    return range;
}
LtStatus GiveRange(RlShadingContext *, double *range)
{
    std::copy(Range(), Range() + 4, range);
    return 0;
}

// What brick_measure.py reads off an image.
struct Measured
{
    struct Joint
    {
        double at, width;
    };
    struct Course
    {
        double t;
        bool header;
        std::vector<Joint> joints;
    };
    std::vector<Joint> rows;
    std::vector<Course> courses;
};

// Image extent: 8 units of s and t from -1, so that negative coordinates
// and course -1 are included.
constexpr int kSize = 1024;
constexpr double kOrigin = -1, kStep = 8.0 / kSize;

class BrickBondPatternTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        ASSERT_EQ(RlNoiseInitialise(), 0u);
        pattern = LiPatternCreate();
        ASSERT_NE(pattern, nullptr);
        ASSERT_EQ(Set(1, Enum(5)), 0u);
        std::strcpy(folder, "/tmp/brickimageXXXXXX");
        ASSERT_NE(mkdtemp(folder), nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(LiPatternDestroy(pattern), 0u);
        if (aaMade) {
            EXPECT_EQ(RlAATerminate(), 0u);
        }
        EXPECT_EQ(RlNoiseTerminate(), 0u);
        std::filesystem::remove_all(folder);
        ShadingTest::TearDown();
    }
    LtStatus Set(LtNat32 argument, LtData value) { return LiPatternSetArg(pattern, argument, &value); }
    // Hard edges and no rough displacement, so joints read off the samples;
    // a mortar grey whose bytes are whole (51), so that a footprint's mix of
    // almost nothing but mortar does not round to a neighbouring byte.
    void Bond(LtInt32 bond)
    {
        ASSERT_EQ(Set(52, Colour(0.2, 0.2, 0.2)), 0u);
        ASSERT_EQ(Set(55, Enum(bond)), 0u);
        ASSERT_EQ(Set(56, Real(0)), 0u);
        ASSERT_EQ(Set(54, Real(0)), 0u);
        ASSERT_EQ(LiPatternReset(pattern), 0u);
    }
    void FootprintRange(double s0, double s1, double t0, double t1)
    {
        Range()[0] = s0, Range()[1] = s1, Range()[2] = t0, Range()[3] = t1;
        RlShadingContext *shading = RlShadingContextGet();
        if (!shading->aaState) {
            aaMade = true;
            ASSERT_EQ(RlAAInitialise(), 0u);
        }
        auto *aa = static_cast<RlAAState *>(shading->aaState);
        for (RlAASTRangeFunc &f : aa->stRange)
            f = GiveRange;
    }
    // The colour at (s, t): a point sample, or a footprint of the given
    // width about it.
    void Sample(double s, double t, double footprint, double *c)
    {
        globals->s = s, globals->t = t;
        if (footprint > 0) {
            FootprintRange(s - footprint / 2, s + footprint / 2, t - footprint / 2, t + footprint / 2);
            ASSERT_EQ(LiPatternSampleArea(pattern, c), 0u);
        } else {
            ASSERT_EQ(LiPatternSamplePoint(pattern, c), 0u);
        }
    }
    // Renders the image, writes it as a PPM and reads it back through
    // brick_measure.py.
    Measured Measure(const std::string &name, double footprint)
    {
        std::vector<unsigned char> bytes(size_t(kSize) * kSize * 3);
        for (int j = 0; j < kSize; ++j)
            for (int i = 0; i < kSize; ++i) {
                double c[3];
                Sample(kOrigin + (i + 0.5) * kStep, kOrigin + (j + 0.5) * kStep, footprint, c);
                for (int k = 0; k < 3; ++k)
                    bytes[3 * (size_t(j) * kSize + size_t(i)) + size_t(k)] =
                        static_cast<unsigned char>(std::lround(std::fmin(1.0, std::fmax(0.0, c[k])) * 255));
            }
        const std::string ppm = std::string(folder) + "/" + name + ".ppm";
        {
            std::ofstream out(ppm, std::ios::binary);
            out << "P6\n" << kSize << " " << kSize << "\n255\n";
            out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        }
        if (const char *keep = std::getenv("TK_KEEP_BRICK_PPM"))
            std::filesystem::copy_file(ppm, std::string(keep) + "." + name + ".ppm",
                                       std::filesystem::copy_options::overwrite_existing);
        const std::string text = std::string(folder) + "/" + name + ".txt";
        const std::string command = "/usr/bin/python3 " ZURTKIT_SOURCE_DIR
                                    "/src/lishader/tests/brick_measure.py " +
                                    ppm + " " + std::to_string(kOrigin) + " " + std::to_string(kOrigin) +
                                    " " + std::to_string(kStep) + " 51 51 51 > " + text;
        EXPECT_EQ(std::system(command.c_str()), 0);
        Measured m;
        std::ifstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string what;
            words >> what;
            if (what == "row") {
                Measured::Joint j{};
                words >> j.at >> j.width;
                m.rows.push_back(j);
            } else if (what == "course") {
                Measured::Course c{};
                int header = 0;
                words >> c.t >> header;
                c.header = header != 0;
                m.courses.push_back(c);
            } else if (what == "joint" && !m.courses.empty()) {
                Measured::Joint j{};
                words >> j.at >> j.width;
                m.courses.back().joints.push_back(j);
            }
        }
        return m;
    }
    LiPattern *pattern = nullptr;
    bool aaMade = false;
    char folder[32] = {};
};

// The offset of x from the nearest multiple of pitch after shift.
double OffGrid(double x, double pitch, double shift)
{
    return x - shift - pitch * std::round((x - shift) / pitch);
}

TEST_F(BrickBondPatternTest, ArgumentsAreCheckedAgainstTheirRanges)
{
    struct Case
    {
        LtNat32 argument;
        LtData value;
        LtStatus answer;
    } cases[] = {
        {43, Real(1e-6), 2},     {43, Real(1.1e-6), 0},      {44, Real(0), 2},     {45, Real(2), 0},
        {46, Real(-1), 2},       {47, Real(0), 0},           {47, Real(-0.01), 2}, {48, Colour(1, 0, 0), 0},
        {52, Real(0.3), 2},      {53, Real(1e-6), 2},        {54, Real(0), 0},     {55, Enum(0), 2},
        {55, Enum(6), 0},        {55, Enum(7), 2},           {55, Real(1), 2},     {56, Real(1), 0},
        {56, Real(1.01), 2},     {42, Real(1), 2},           {57, Real(1), 2},     {44, Real(NAN), 2},
        {45, Real(INFINITY), 2}, {52, Colour(NAN, 0, 0), 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Set(c.argument, c.value), c.answer) << c.argument;
    LtData v{};
    ASSERT_EQ(LiPatternGetArg(pattern, 55, &v), 0u);
    EXPECT_EQ(v.type, LtTypeEnum);
    EXPECT_EQ(v.value.i32, 6);
    ASSERT_EQ(LiPatternGetArg(pattern, 45, &v), 0u);
    EXPECT_EQ(v.value.d, 2.0);
    ASSERT_EQ(LiPatternGetArg(pattern, 52, &v), 0u);
    EXPECT_EQ(v.value.v[0], 0.3);
    EXPECT_EQ(LiPatternGetArg(pattern, 57, &v), 2u);
    ASSERT_EQ(LiPatternGetArg(pattern, 1, &v), 0u);
    EXPECT_EQ(v.value.i32, 5);
}

TEST_F(BrickBondPatternTest, StretcherBondLaysHalfShiftedCourses)
{
    for (double footprint : {0.0, 0.06}) {
        Bond(1);
        const Measured m = Measure(footprint > 0 ? "bond1-area" : "bond1", footprint);
        // Courses 0.6 apart, their joints 0.1 wide (narrower under a
        // footprint, which blends the joint's edges) centred on c × 0.6.
        ASSERT_GE(m.rows.size(), 12u) << footprint;
        for (const Measured::Joint &row : m.rows) {
            EXPECT_LT(std::fabs(OffGrid(row.at, 0.6, 0)), kStep) << row.at;
            EXPECT_NEAR(row.width, 0.1 - footprint, 1.01 * kStep) << row.at;
        }
        ASSERT_GE(m.courses.size(), 11u);
        for (const Measured::Course &c : m.courses) {
            const long course = std::lround(std::floor(c.t / 0.6));
            const double shift = course % 2 ? 0.55 : 0;
            EXPECT_FALSE(c.header) << course;
            ASSERT_GE(c.joints.size(), 6u) << course;
            for (const Measured::Joint &j : c.joints) {
                EXPECT_LT(std::fabs(OffGrid(j.at, 1.1, shift)), kStep) << course << " " << j.at;
                EXPECT_NEAR(j.width, 0.1 - footprint, 1.01 * kStep) << course;
            }
        }
    }
}

TEST_F(BrickBondPatternTest, CoursesShowHeadersWhereTheBondPutsThem)
{
    struct Case
    {
        LtInt32 bond;
        // Whether course c shows headers.
        bool (*header)(long c);
    } cases[] = {
        {2, [](long c) { return ((c % 5) + 5) % 5 == 4; }},
        {4, [](long c) { return c % 2 != 0; }},
        {1, [](long) { return false; }},
    };
    for (const Case &k : cases)
        for (double footprint : {0.0, 0.06}) {
            Bond(k.bond);
            const Measured m =
                Measure("bond" + std::to_string(k.bond) + (footprint > 0 ? "-area" : ""), footprint);
            ASSERT_GE(m.courses.size(), 11u) << k.bond;
            std::vector<long> headers;
            for (const Measured::Course &c : m.courses) {
                const long course = std::lround(std::floor(c.t / 0.6));
                EXPECT_EQ(c.header, k.header(course)) << "bond " << k.bond << " course " << course;
                if (c.header)
                    headers.push_back(course);
                // Headers are 0.7 + 0.1 apart, shifted by half a header.
                for (const Measured::Joint &j : c.joints) {
                    if (c.header) {
                        EXPECT_LT(std::fabs(OffGrid(j.at, 0.8, 0.4)), kStep) << k.bond << " " << course;
                    }
                }
            }
            if (k.bond == 2) {
                EXPECT_EQ(headers, (std::vector<long>{-1, 4, 9})) << footprint;
            }
        }
}

TEST_F(BrickBondPatternTest, AlignedBondLinesItsJointsUp)
{
    Bond(5);
    const Measured m = Measure("bond5", 0);
    ASSERT_GE(m.courses.size(), 11u);
    for (const Measured::Course &c : m.courses) {
        ASSERT_EQ(c.joints.size(), m.courses[0].joints.size()) << c.t;
        for (size_t i = 0; i < c.joints.size(); ++i)
            EXPECT_NEAR(c.joints[i].at, m.courses[0].joints[i].at, 1e-9) << c.t;
        for (const Measured::Joint &j : c.joints)
            EXPECT_LT(std::fabs(OffGrid(j.at, 1.1, 0)), kStep);
    }
    // Bricks of the second course of a pair take other random values than
    // those below them.
    double below[3], above[3];
    Sample(0.55, 0.3, 0, below);
    Sample(0.55, 0.9, 0, above);
    EXPECT_NE(below[0], above[0]);
}

TEST_F(BrickBondPatternTest, PairBondsHaveTwoJointsPerPair)
{
    // A stretcher (1 + 0.1) and a header (0.7 + 0.1, or 0.5 + 0.1 for bond
    // 6, whose courses are the depth and a joint high) per pair; alternate
    // courses shifted by half a pair.
    struct Case
    {
        LtInt32 bond;
        double pair, course;
    } cases[] = {{3, 1.9, 0.6}, {6, 1.7, 0.8}};
    for (const Case &k : cases) {
        Bond(k.bond);
        const Measured m = Measure("bond" + std::to_string(k.bond), 0);
        for (const Measured::Joint &row : m.rows)
            EXPECT_LT(std::fabs(OffGrid(row.at, k.course, 0)), kStep) << k.bond << " " << row.at;
        ASSERT_GE(m.courses.size(), 8u) << k.bond;
        for (const Measured::Course &c : m.courses) {
            const long course = std::lround(std::floor(c.t / k.course));
            const double shift = course % 2 ? k.pair / 2 : 0;
            EXPECT_FALSE(c.header) << k.bond << " " << course;
            ASSERT_GE(c.joints.size(), 6u) << k.bond << " " << course;
            for (const Measured::Joint &j : c.joints) {
                // Before the stretcher, or between it and the header.
                const double start = std::fabs(OffGrid(j.at, k.pair, shift));
                const double middle = std::fabs(OffGrid(j.at, k.pair, shift + 1.1));
                EXPECT_LT(std::min(start, middle), kStep) << k.bond << " " << course << " " << j.at;
                EXPECT_NEAR(j.width, 0.1, 1.01 * kStep) << k.bond;
            }
        }
    }
}

TEST_F(BrickBondPatternTest, TheMortarShareMatchesTheOutlineOfThePoints)
{
    // Each bond over a rectangle of 1.7 brick pitches by 2.3 courses
    // across joints: the share of a 1000 × 1000 grid of hard-edged point
    // samples showing mortar.
    for (LtInt32 bond = 1; bond <= 6; ++bond) {
        Bond(bond);
        const double pitch = bond == 3 ? 1.9 : bond == 6 ? 1.7 : 1.1, course = bond == 6 ? 0.8 : 0.6;
        const double u0 = -0.37, v0 = 2.71, width = 1.7, height = 2.3;
        const int n = 1000;
        double mortar = 0;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                double c[3];
                Sample((u0 + width * (i + 0.5) / n) * pitch, (v0 + height * (j + 0.5) / n) * course, 0, c);
                mortar += c[0] == 0.2 && c[1] == 0.2 ? 1 : 0;
            }
        mortar /= double(n) * n;
        const double share = RlPatternBrickGapShare(pattern, u0, u0 + width, v0, v0 + height);
        EXPECT_NEAR(share, mortar, 1e-3) << bond;
        EXPECT_GT(mortar, 0.1) << bond;
    }
}

TEST_F(BrickBondPatternTest, AFootprintInsideAJointGivesTheMortarColour)
{
    ASSERT_EQ(Set(54, Real(0)), 0u);
    ASSERT_EQ(Set(52, Colour(0.2, 0.25, 0.3)), 0u);
    struct Case
    {
        LtInt32 bond;
        double s0, s1, t0, t1;
    } cases[] = {
        // Between courses 0 and 1, and below course 0.
        {1, 0.3, 0.31, 0.56, 0.64},
        {1, 2.0, 2.01, -0.04, 0.04},
        // Between stretchers of course 0, and of the shifted course 1.
        {1, -0.03, 0.03, 0.2, 0.3},
        {1, 0.52, 0.58, 0.8, 0.9},
        // Between headers of bond 4's course 1, and of bond 2's course 4.
        {4, 0.38, 0.42, 0.8, 0.9},
        {2, 1.18, 1.22, 2.6, 2.7},
        // Between the stretcher and the header of a pair of bond 3.
        {3, 1.08, 1.12, 0.2, 0.3},
        // Bond 6: courses are the depth and a joint high.
        {6, 0.3, 0.31, 0.76, 0.84},
    };
    for (const Case &k : cases) {
        ASSERT_EQ(Set(55, Enum(k.bond)), 0u);
        ASSERT_EQ(LiPatternReset(pattern), 0u);
        FootprintRange(k.s0, k.s1, k.t0, k.t1);
        globals->s = (k.s0 + k.s1) / 2, globals->t = (k.t0 + k.t1) / 2;
        double c[3] = {-1, -1, -1};
        globals->Co[0] = globals->Co[1] = globals->Co[2] = -1;
        ASSERT_EQ(LiPatternSampleArea(pattern, c), 0u);
        // Mortar to rounding: the share is summed from joint lengths.
        EXPECT_NEAR(c[0], 0.2, 1e-12) << k.bond << " " << k.s0 << " " << k.t0;
        EXPECT_NEAR(c[1], 0.25, 1e-12) << k.bond;
        EXPECT_NEAR(c[2], 0.3, 1e-12) << k.bond;
        // The shading state's colour takes the result too.
        EXPECT_EQ(globals->Co[1], c[1]) << k.bond;
        // Inside a stretcher of course 0 the brick shows.
        FootprintRange(0.47, 0.53, 0.25, 0.35);
        ASSERT_EQ(LiPatternSampleArea(pattern, c), 0u);
        EXPECT_GT(std::fabs(c[1] - 0.25), 0.05) << k.bond;
    }
}

TEST_F(BrickBondPatternTest, AWideFootprintShowsTheMeanColourUnderTheMortarShare)
{
    ASSERT_EQ(Set(54, Real(0)), 0u);
    for (LtInt32 bond : {1, 2, 3, 4}) {
        ASSERT_EQ(Set(55, Enum(bond)), 0u);
        ASSERT_EQ(LiPatternReset(pattern), 0u);
        // Widened to 4 w - 0.45 = 40 brick pitches and 40 courses.
        const double w = (40 + 0.45) / 4, pitch = bond == 3 ? 1.9 : 1.1;
        FootprintRange(0.3 - w / 2 * pitch, 0.3 + w / 2 * pitch, 0.2 - w / 2 * 0.6, 0.2 + w / 2 * 0.6);
        globals->s = 0.3, globals->t = 0.2;
        double c[3];
        ASSERT_EQ(LiPatternSampleArea(pattern, c), 0u);
        const double u = 0.3 / pitch, v = 0.2 / 0.6;
        const double g = RlPatternBrickGapShare(pattern, u - 20, u + 20, v - 20, v + 20);
        EXPECT_GT(g, 0.1);
        const double side = (0.9 + 0.7) / 2, end = (0.5 + 0.35) / 2;
        const double share = bond == 1 ? 0 : bond == 2 ? 0.2 : bond == 3 ? 0.8 / 1.9 : 0.5;
        const double mean = side + share * (end - side);
        EXPECT_NEAR(c[0], mean + (0.3 - mean) * g, 1e-9) << bond;
    }
}

TEST_F(BrickBondPatternTest, CreatingBricksLeavesTheSharedGeneratorAlone)
{
    LiRandomInitialise(9);
    const int32_t first = LiRandomInt32();
    LiRandomInitialise(9);
    LiPattern *other = LiPatternCreate();
    ASSERT_NE(other, nullptr);
    LtData kind = Enum(5);
    ASSERT_EQ(LiPatternSetArg(other, 1, &kind), 0u);
    EXPECT_EQ(LiRandomInt32(), first);
    // Every record draws the same bricks.
    double a[3], b[3];
    Sample(2.3, 1.4, 0, a);
    ASSERT_EQ(LiPatternSamplePoint(other, b), 0u);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(LiPatternDestroy(other), 0u);
}

TEST_F(BrickBondPatternTest, BondsWriteAsPng)
{
    // Every bond with the defaults (soft joints, rough displacement): 256
    // pixels over 4 units of s and t.
    for (LtInt32 bond = 1; bond <= 6; ++bond) {
        ASSERT_EQ(Set(55, Enum(bond)), 0u);
        ASSERT_EQ(LiPatternReset(pattern), 0u);
        const int size = 256;
        LtImage image = TestImageCreate(size, size, 24);
        ASSERT_NE(image, nullptr);
        size_t mortar = 0, ends = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                double c[3];
                Sample(4.0 * x / size, 4.0 * (size - 1 - y) / size, 0, c);
                mortar += c[0] == 0.3 && c[2] == 0.3;
                ends += c[0] < 0.55 && c[2] < 0.01;
                for (int i = 0; i < 3; ++i)
                    TestImageByte(image, LtNat32(x), LtNat32(y), LtNat32(i)) =
                        static_cast<unsigned char>(std::lround(std::fmin(1.0, std::fmax(0.0, c[i])) * 255));
            }
        EXPECT_GT(mortar, 0u) << bond;
        // Only the stretcher bonds show no ends.
        EXPECT_EQ(ends > 0, bond != 1 && bond != 5) << bond;
        const std::string name = std::string(folder) + "/bond" + std::to_string(bond) + ".png";
        EXPECT_EQ(ImagePngWrite(image, name.c_str()), 0u);
        // TK_KEEP_BRICK_PNG=path keeps the pictures to look at, the bond's
        // number added to the path.
        if (const char *keep = std::getenv("TK_KEEP_BRICK_PNG"))
            std::filesystem::copy_file(name, std::string(keep) + "." + std::to_string(bond) + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        LiImageDestroy(image);
    }
}

} // namespace
