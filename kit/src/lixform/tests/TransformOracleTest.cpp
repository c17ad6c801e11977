// Transforms against outside references: for 1,000 random affine matrices
// of condition number below 100, numpy's inverse and determinant and
// transforms3d's affines.decompose44 (the system's /usr/bin/python3 has
// both), and axis rotations against transforms3d's axangle2mat.
#include "TransformTestFixture.h"

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;

// A random rotation matrix (row-vector form) from a random unit axis and
// angle.
void RandomRotation(std::mt19937 &random, double *m)
{
    std::uniform_real_distribution<double> unit(-1, 1);
    double axis[3];
    double length;
    do {
        for (double &a : axis)
            a = unit(random);
        length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    } while (length < 0.1);
    for (double &a : axis)
        a /= length;
    LiMatrixCreateAxisRotation(m, nullptr, nullptr, axis, unit(random) * kPi);
}

// R1 . diag(s) . R2 with |s| in [0.1, 10) and random signs, so the
// singular values, and the condition number, stay below 100; then a
// translation row.
std::vector<double> RandomAffine(std::mt19937 &random)
{
    std::uniform_real_distribution<double> unit(-1, 1), logScale(-1, 1);
    double r1[16], r2[16], s[16], t[16], m[16];
    RandomRotation(random, r1);
    RandomRotation(random, r2);
    LiMatrixSetIdentity(s);
    for (int i = 0; i < 3; ++i)
        s[5 * i] = std::pow(10.0, logScale(random)) * (unit(random) < 0 ? -1 : 1);
    LiMatrixMultiply(t, r1, s);
    LiMatrixMultiply(m, t, r2);
    for (int i = 0; i < 3; ++i)
        m[12 + i] = unit(random) * 20;
    return std::vector<double>(m, m + 16);
}

// A folder of this test's own for the script and its input.
std::string TemporaryFolder()
{
    std::string pattern = ::testing::TempDir() + "/zurtkit-xform-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// For each input line "M m00 .. m33 A ax ay az cx cy cz degrees" the
// script prints one line: numpy's inverse of M (16), the sign of its
// determinant (1), the components of M as LiTransformGetComponents lays
// them out (16) from decompose44 of the transpose, and the rotation about
// the axis through the centre (16, row-vector form) from axangle2mat.
// decompose44 divides the shears by the x and y scales where ours divide
// by the y and z ones, and on a negative determinant negates the x scale
// and the rotation's first column where ours negate all three scales and
// rows; the script converts.
const char *kScript = R"(
import sys, math, numpy as np
from transforms3d.affines import decompose44
from transforms3d.axangles import axangle2mat
from transforms3d.euler import mat2euler
for line in open(sys.argv[1]):
    f = line.split()
    m = np.array([float(x) for x in f[1:17]]).reshape(4, 4)
    a = [float(x) for x in f[18:25]]
    out = list(np.linalg.inv(m).ravel()) + [1.0 if np.linalg.det(m) < 0 else 0.0]
    T, R, Z, S = decompose44(m.T)
    sx, sy, sz = abs(Z[0]), Z[1], Z[2]
    shear = [S[0] * sx / sy, S[1] * sx / sz, S[2] * sy / sz]
    if Z[0] < 0:
        scale, R = [-sx, -sy, -sz], R @ np.diag([1.0, -1.0, -1.0])
    else:
        scale = [sx, sy, sz]
    out += scale + shear + list(mat2euler(R, 'sxyz')) + list(T) + [0.0, 0.0, 0.0, 0.0]
    axis, centre, theta = np.array(a[0:3]), np.array(a[3:6]), math.radians(a[6])
    L = axangle2mat(axis, theta)
    A = np.eye(4); A[:3, :3] = L; A[:3, 3] = centre - L @ centre
    out += list(A.T.ravel())
    print(' '.join(repr(float(x)) for x in out))
)";

} // namespace

TEST_F(TransformTest, AgreesWithNumpyAndTransforms3d)
{
    constexpr int kMatrices = 1000;
    std::mt19937 random(94);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<std::vector<double>> matrices;
    std::vector<std::array<double, 7>> rotations;
    std::ostringstream input;
    input.precision(17);
    for (int k = 0; k < kMatrices; ++k) {
        matrices.push_back(RandomAffine(random));
        std::array<double, 7> r;
        for (int i = 0; i < 6; ++i)
            r[i] = unit(random) * (i < 3 ? 1 : 5);
        r[6] = unit(random) * 360;
        rotations.push_back(r);
        input << "M";
        for (double v : matrices.back())
            input << ' ' << v;
        input << " A";
        for (double v : r)
            input << ' ' << v;
        input << '\n';
    }
    const std::string folder = TemporaryFolder();
    ASSERT_FALSE(folder.empty());
    const std::string inputPath = folder + "/matrices.txt", scriptPath = folder + "/reference.py";
    std::ofstream(inputPath) << input.str();
    std::ofstream(scriptPath) << kScript;
    int exitStatus = -1;
    std::istringstream oracle(RunCommand("/usr/bin/python3 " + scriptPath + " " + inputPath, &exitStatus));
    std::remove(inputPath.c_str());
    std::remove(scriptPath.c_str());
    rmdir(folder.c_str());
    ASSERT_EQ(exitStatus, 0) << "the reference script failed";
    int reflections = 0;
    for (int k = 0; k < kMatrices; ++k) {
        double expected[49];
        for (double &e : expected)
            ASSERT_TRUE(oracle >> e) << "no reference values for matrix " << k;
        LtTransform t = LiTransformDefine(matrices[k].data());
        ASSERT_NE(t, nullptr) << "matrix " << k;
        const Matrix inverse = InverseOf(t);
        for (int i = 0; i < 16; ++i)
            ASSERT_NEAR(inverse[i], expected[i], 1e-12) << "matrix " << k << " inverse element " << i;
        const bool negative = expected[16] != 0;
        reflections += negative;
        EXPECT_EQ(LiTransformGetType(t), negative ? 0x1041u : 0x41u) << "matrix " << k;
        double components[16];
        ASSERT_EQ(LiTransformGetComponents(t, components), 0u);
        for (int i = 0; i < 16; ++i)
            ASSERT_NEAR(components[i], expected[17 + i], 1e-9) << "matrix " << k << " component " << i;
        LiTransformDestroy(t);

        const std::array<double, 7> &r = rotations[k];
        LtTransform turn = LiTransformCreate();
        ASSERT_EQ(LiTransformRotateAxis(turn, r.data() + 3, r.data(), r[6]), 0u);
        const Matrix m = MatrixOf(turn);
        for (int i = 0; i < 16; ++i)
            ASSERT_NEAR(m[i], expected[33 + i], 1e-12) << "rotation " << k << " element " << i;
        LiTransformDestroy(turn);
    }
    // Both signs of the determinant were met often.
    EXPECT_GT(reflections, kMatrices / 4);
    EXPECT_LT(reflections, 3 * kMatrices / 4);
}
