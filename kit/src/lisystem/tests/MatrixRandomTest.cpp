// Matrices against numpy, fast roots against sqrtf, random numbers
// against glibc's lrand48.
#include "KitTestFixture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>

namespace
{

constexpr double kPi = 3.14159265358979323846;

// Standard error is not captured and the exit status from pclose is dropped, so a command that
// fails looks like one that printed little or nothing. The caller has to notice the missing output
// itself.
std::string RunCommand(const std::string &command)
{
    FILE *pipe = popen(command.c_str(), "r");
    std::string out;
    if (!pipe)
        return out;
    char buffer[65536];
    size_t n;
    // Appends by byte count, not as a C string, so output longer than the buffer arrives in
    // pieces. A count of 0 means end of output or a read error.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// A random matrix with a condition number below 100: a rotation times a
// diagonal of factors in [1, 10) with random signs, plus a translation row.
void RandomWellConditioned(std::mt19937 &random, double *m)
{
    std::uniform_real_distribution<double> unit(-1, 1), factor(1, 10);
    double axis[3] = {unit(random), unit(random), unit(random)};
    double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    for (double &a : axis)
        a /= length;
    double r[16], s[16];
    LiMatrixCreateAxisRotation(r, nullptr, nullptr, axis, unit(random) * kPi);
    LiMatrixSetIdentity(s);
    // Index 5 * i walks the diagonal of the 4x4: 0, 5 and 10. An odd number of negative signs
    // makes the determinant negative, so reflections are covered as well as rotations.
    for (int i = 0; i < 3; ++i)
        s[5 * i] = factor(random) * (unit(random) < 0 ? -1 : 1);
    LiMatrixMultiply(m, r, s);
    // Elements 12 to 14 are the translation in the row-vector layout. They are set last because
    // the multiplication writes the whole of m.
    for (int i = 0; i < 3; ++i)
        m[12 + i] = unit(random) * 5;
}

} // namespace

TEST_F(KitTest, MatricesAgreeWithNumpy)
{
    // The fixed seed makes a failing matrix number reproducible from run to run.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::ostringstream input;
    // Seventeen significant digits bring a double back unchanged from text. With the stream's
    // default of six, the two sides would start from different inputs and miss the 1e-12
    // tolerance.
    input.precision(17);
    std::vector<std::vector<double>> ours;
    for (int k = 0; k < 1000; ++k) {
        double m[16], inverse[16];
        RandomWellConditioned(random, m);
        ASSERT_EQ(LiMatrixInverse(m, LiMatrixDeterminant(m), inverse), 0u);
        double axis[3] = {unit(random), unit(random), unit(random)};
        double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        for (double &a : axis)
            a /= length;
        double centre[3] = {unit(random) * 3, unit(random) * 3, unit(random) * 3};
        double angle = unit(random) * kPi;
        // Factors lie between 1 and 2, so the scale can't collapse an axis.
        double scale[3] = {1 + std::fabs(unit(random)), 1 + std::fabs(unit(random)),
                           1 + std::fabs(unit(random))};
        double rotation[16], scaled[16], mirror[16];
        LiMatrixCreateAxisRotation(rotation, nullptr, centre, axis, angle);
        LiMatrixCreateScale(scaled, nullptr, centre, scale[0], scale[1], scale[2]);
        LiMatrixCreateMirror(mirror, nullptr, centre, axis);
        // A case takes two lines, M with 16 numbers and R with 10. The script drops the letter and
        // reads by position, so the order axis, centre, angle, scale has to match its slices.
        input << "M";
        for (double v : m)
            input << ' ' << v;
        input << "\nR";
        for (double v : {axis[0], axis[1], axis[2], centre[0], centre[1], centre[2], angle, scale[0],
                         scale[1], scale[2]})
            input << ' ' << v;
        input << '\n';
        // The 64 numbers follow the script's output order: inverse, rotation, scale, mirror. A
        // failure at element 20 is therefore element 4 of the rotation.
        std::vector<double> row(inverse, inverse + 16);
        row.insert(row.end(), rotation, rotation + 16);
        row.insert(row.end(), scaled, scaled + 16);
        row.insert(row.end(), mirror, mirror + 16);
        ours.push_back(row);
    }
    // numpy builds the same transforms as column-vector 4x4s and transposes
    // them to the kit's row-vector layout.
    const char *script = R"(
import sys, numpy as np
lines = open(sys.argv[1]).read().split('\n')
for i in range(0, len(lines) - 1, 2):
    m = np.array([float(x) for x in lines[i].split()[1:]]).reshape(4, 4)
    a = [float(x) for x in lines[i + 1].split()[1:]]
    n, q, t, s = np.array(a[0:3]), np.array(a[3:6]), a[6], np.array(a[7:10])
    K = np.array([[0, -n[2], n[1]], [n[2], 0, -n[0]], [-n[1], n[0], 0]])
    R3 = np.cos(t) * np.eye(3) + np.sin(t) * K + (1 - np.cos(t)) * np.outer(n, n)
    def affine(L, c):
        A = np.eye(4); A[:3, :3] = L; A[:3, 3] = c - L @ c
        return A.T
    out = list(np.linalg.inv(m).ravel()) + list(affine(R3, q).ravel()) + \
          list(affine(np.diag(s), q).ravel()) + list(affine(np.eye(3) - 2 * np.outer(n, n), q).ravel())
    print(' '.join(repr(float(x)) for x in out))
)";
    std::string dir = ::testing::TempDir();
    std::string inputPath = dir + "/zurtkit-matrices.txt", scriptPath = dir + "/zurtkit-matrices.py";
    FILE *f = std::fopen(inputPath.c_str(), "w");
    std::fputs(input.str().c_str(), f);
    // Closing flushes the text to disk, which has to happen before python opens the file.
    std::fclose(f);
    f = std::fopen(scriptPath.c_str(), "w");
    std::fputs(script, f);
    std::fclose(f);
    std::istringstream oracle(RunCommand("/usr/bin/python3 " + scriptPath + " " + inputPath));
    for (size_t k = 0; k < ours.size(); ++k) {
        for (size_t j = 0; j < 64; ++j) {
            double expected;
            // Stops at the first absent number, which is also how a python or numpy that can't run
            // shows itself.
            ASSERT_TRUE(oracle >> expected) << "numpy gave no value for matrix " << k;
            ASSERT_NEAR(ours[k][j], expected, 1e-12) << "matrix " << k << " element " << j;
        }
    }
}

TEST_F(KitTest, SingularInputsGiveTheIdentity)
{
    RecordDiagnostics();
    double zero[16], result[16], identity[16];
    LiMatrixSetZero(zero);
    LiMatrixSetIdentity(identity);
    // A pattern that is not the identity proves that the refused call really wrote the result.
    std::memset(result, 0x55, sizeof result);
    EXPECT_EQ(LiMatrixInverse(zero, LiMatrixDeterminant(zero), result), 0x20000022u);
    EXPECT_EQ(std::memcmp(result, identity, sizeof result), 0);
    // Counted before the refused scale and shear below can add diagnostics of their own.
    auto d = RecordedWith(1206);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_STREQ(d[0].arguments[0].value.str, "LiMatrixInverse");
    double inverse[16];
    // A factor of 0 has no inverse, and an inverse is asked for here.
    EXPECT_EQ(LiMatrixCreateScale(result, inverse, nullptr, 1, 0, 1), 0x20000022u);
    double v[3] = {1, 0, 0}, n[3] = {-1, 0, 0};
    EXPECT_EQ(LiMatrixCreateShear(result, inverse, v, n, 0.1), 0x20000022u);
    // This direction is perpendicular to v, where the refused one was opposite to it.
    double along[3] = {0, 1, 0};
    EXPECT_EQ(LiMatrixCreateShear(result, inverse, v, along, kPi / 4), 0u);
    // A shear by 45 degrees moves a point at x = 1 by tan(45) = 1 along y, so q[1] goes from 0 to
    // 1.
    double p[4] = {1, 0, 0, 1}, q[4];
    LiMatrixMultiplyDoubleHPoint(q, p, result);
    EXPECT_NEAR(q[1], 1.0, 1e-12);
    double centre[3] = {1, 1, 1};
    EXPECT_EQ(LiMatrixCreateScale(result, inverse, centre, 2, 2, 2), 0u);
    // The centre stays put under its own scale. The inverse brings 3 back to 1 + (3 - 1) / 2 = 2,
    // and powers of two allow the exact comparison.
    double c4[4] = {1, 1, 1, 1}, three[4] = {3, 3, 3, 1};
    LiMatrixMultiplyDoubleHPoint(q, c4, result);
    EXPECT_EQ(q[0], 1.0);
    LiMatrixMultiplyDoubleHPoint(q, three, inverse);
    EXPECT_EQ(q[0], 2.0);
}

TEST_F(KitTest, FastRootsWithinTwelveBits)
{
    const double bound = std::ldexp(1.0, -12);
    // Walks the bit patterns of positive normal floats, from the smallest up to just below
    // infinity. A step of 4096 samples 2048 mantissas for each exponent.
    for (uint32_t bits = 0x00800000u; bits < 0x7F800000u; bits += 4096) {
        float x;
        std::memcpy(&x, &bits, 4);
        float root = std::sqrt(x);
        ASSERT_LE(std::fabs(LiSqrtFast(x) - root) / root, bound) << x;
        float inverse = 1.0f / std::sqrt(x);
        ASSERT_LE(std::fabs(RlInvSqrtFast(x) - inverse) / inverse, bound) << x;
    }
    EXPECT_EQ(LiSqrtFast(4), 2.0f);
    // The sign is ignored, and zero below gives a tiny positive number instead of 0.
    EXPECT_EQ(LiSqrtFast(-4), 2.0f);
    EXPECT_NEAR(LiSqrtFast(0), 7.67e-20, 0.01e-20);
}

TEST_F(KitTest, RandomNumbersEqualLrand48)
{
    for (uint32_t seed : {0u, 1u, 0xFFFFFFFFu}) {
        LiRandomInitialise(seed);
        // The cast through int32_t makes 0xFFFFFFFF reach srand48 as -1.
        srand48(static_cast<long>(static_cast<int32_t>(seed)));
        // Both generators have to draw in step, since the loop after this one carries on from the
        // same position.
        for (int i = 0; i < 1000000; ++i)
            ASSERT_EQ(LiRandomInt32(), lrand48()) << seed << " draw " << i;
        // The fraction is lrand48 times a fixed constant, not drand48.
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(LiRandomDouble(), static_cast<double>(lrand48()) * 4.656612873e-10);
    }
    // Pins the first draw to a literal, without help from the C library's generator.
    LiRandomInitialise(0);
    EXPECT_EQ(LiRandomInt32(), 366850414);
}

TEST_F(KitTest, PushThreeDrawsPopRepeatsThem)
{
    // With nothing pushed yet there is no state to return to.
    EXPECT_EQ(LiRandomPop(), 0x20000012u);
    ASSERT_EQ(LiRandomPush(), 0u);
    double a[3], b[3];
    for (double &v : a)
        v = LiRandomDouble();
    ASSERT_EQ(LiRandomPop(), 0u);
    for (double &v : b)
        v = LiRandomDouble();
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    // A table of three repeats with period three, so draws 0, 3 and 6 agree, as do 2 and 5.
    ASSERT_EQ(LiSimpleRandomFloatInitialise(3), 0u);
    double table[7];
    for (double &v : table)
        v = LiSimpleRandomFloat();
    EXPECT_EQ(table[0], table[3]);
    EXPECT_EQ(table[2], table[5]);
    EXPECT_EQ(table[0], table[6]);
    EXPECT_EQ(LiSimpleRandomFloatInitialise(0), 0u);
    RlRandomGenerator *g = LiRandomGeneratorCreate();
    LiRandomGeneratorInitialise(42, g);
    // The copy is taken after seeding and has its own state, so drawing from one does not advance
    // the other and both give the same first number.
    RlRandomGenerator *copy = LiRandomGeneratorCopy(g);
    EXPECT_EQ(LiRandomGeneratorDouble(g), LiRandomGeneratorDouble(copy));
    LiRandomGeneratorDestroy(copy);
    LiRandomGeneratorDestroy(g);
    EXPECT_EQ(LiRandomGeneratorDestroy(nullptr), 0u);
}
