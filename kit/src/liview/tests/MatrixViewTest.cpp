// Matrix views (a camera given as a matrix pair) and projected bounds,
// the latter checked against numpy's projection of 10^4 random boxes.
#include "ViewFixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace
{

// The first view only supplies a matrix: the second view gets its world-to-screen half alone and
// must return the same type, projection and camera that the matrix implies.
TEST_F(ViewTest, MatrixViewTakesThePairItIsGiven)
{
    LtView view = LiViewCreate();
    ASSERT_EQ(LiViewSetResolution(view, 640, 480, 1), 0u);
    double m[16], inverse[16];
    ASSERT_EQ(LiViewGetMatrices(view, m, inverse), 0u);
    LtView other = LiViewCreate();
    // With null for screen-to-world the setter has to derive the inverse itself; the product with
    // b below checks that result.
    ASSERT_EQ(LiViewSetMatrices(other, m, nullptr), 0u);
    LtNat32 type = 0;
    ASSERT_EQ(LiViewGetType(other, &type, nullptr), 0u);
    EXPECT_EQ(type, 2u);
    double a[16], b[16], product[16];
    ASSERT_EQ(LiViewGetMatrices(other, a, b), 0u);
    // Compared byte for byte, so the given matrix must be kept without any rounding.
    EXPECT_EQ(std::memcmp(a, m, sizeof a), 0);
    vc::Multiply(product, a, b);
    // Indices 0, 5, 10 and 15 are the diagonal, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], i % 5 == 0 ? 1 : 0, 1e-12) << i;
    // Evaluated, it maps points as the matrix does.
    ASSERT_EQ(LiViewSet(other), 0u);
    const double p[3] = {-3, 0.5, 0.25};
    double s[4], expected[4];
    // The projection takes no view argument and works on the view set last, hence the LiViewSet
    // before it.
    LiViewProjectWorldToScreen(p, s);
    const double h[4] = {p[0], p[1], p[2], 1};
    vc::TransformHPoint(h, m, expected);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(s[i], expected[i], 1e-12) << i;
    // Its camera is the one the matrix holds.
    const RlViewCamera &c = Camera(nullptr);
    ExpectVector(c.from, 1, 0, 0, 1e-9);
    ExpectVector(c.direction, -1, 0, 0, 1e-9);
    // The near distance of 1 and the far distance of 1000 are held to the same relative tolerance,
    // 1e-9.
    EXPECT_NEAR(c.nearDistance, 1, 1e-9);
    EXPECT_NEAR(c.farDistance, 1000, 1e-6);
    // Makes the first view current again, so that the other is no longer in use when it is
    // destroyed.
    ASSERT_EQ(LiViewSet(view), 0u);
    EXPECT_EQ(LiViewDestroy(other), 0u);
    EXPECT_EQ(LiViewDestroy(view), 0u);
}

TEST_F(ViewTest, MatrixViewRefusals)
{
    // The mirror has determinant -1 and is its own inverse; the singular matrix has determinant 0.
    double mirror[16], singular[16];
    vc::Identity(mirror);
    mirror[0] = -1;
    vc::Identity(singular);
    singular[5] = 0;
    double inconsistent[16];
    vc::Identity(inconsistent);
    // Determinant 3, so this passes as screen-to-world although the mirror paired with it is
    // refused when given alone.
    inconsistent[0] = 3;
    struct Case
    {
        const char *what;
        const double *worldToScreen, *screenToWorld;
        LtStatus status;
        // A 0 here means that messages are not checked for the case.
        LtNat32 message;
    } cases[] = {
        {"mirror", mirror, nullptr, 0x20000012, 1205},
        {"mirror inverse", nullptr, mirror, 0x20000012, 1205},
        {"singular", singular, nullptr, 0x20000012, 514},
        {"neither", nullptr, nullptr, 0x20000012, 0},
        // Both given: only the screen-to-world determinant is tested.
        {"inconsistent pair", mirror, inconsistent, 0, 0},
    };
    for (const Case &c : cases) {
        LtView view = LiViewCreate();
        // Emptied for each case, so that the count of exactly one message belongs to this call.
        Recorded().clear();
        EXPECT_EQ(LiViewSetMatrices(view, c.worldToScreen, c.screenToWorld), c.status) << c.what;
        if (c.message) {
            EXPECT_EQ(RecordedWith(c.message).size(), 1u) << c.what;
        }
        LtNat32 type = 0;
        ASSERT_EQ(LiViewGetType(view, &type, nullptr), 0u);
        // A refused call leaves the new view a pinhole view, type 1.
        EXPECT_EQ(type, c.status ? 1u : 2u) << c.what;
        EXPECT_EQ(LiViewDestroy(view), 0u);
    }
}

class BoundsTest : public ViewTest
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        const double from[3] = {6, -4, 3}, to[3] = {0, 0, 0}, up[3] = {0, 0, 1};
        ASSERT_EQ(LiViewSetPinhole(nullptr, from, to, up, 2, 50), 0u);
        ASSERT_EQ(LiViewSetResolution(nullptr, 640, 480, 1), 0u);
        ASSERT_EQ(LiViewSetClipping(nullptr, 1, 30), 0u);
        ASSERT_EQ(LiViewEvaluate(nullptr), 0u);
    }
};

TEST_F(BoundsTest, BoxesAroundBehindAndOnTheEdge)
{
    int32_t r[4] = {};
    // This box contains the eye (6, -4, 3), so the expected rectangle is the whole image.
    const double around[6] = {5, 7, -5, -3, 2, 4};
    EXPECT_EQ(LiViewProjectBoundsToImage(around, r), 1u);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], 639);
    EXPECT_EQ(r[2], 0);
    EXPECT_EQ(r[3], 479);
    // From the eye to this box's centre is (6.5, -4.5, 2.5), opposed to the viewing direction (-6,
    // 4, -3).
    const double behind[6] = {12, 13, -9, -8, 5, 6};
    EXPECT_EQ(LiViewProjectBoundsToImage(behind, r), 0u);
    const double inside[6] = {-0.5, 0.5, -0.5, 0.5, -0.5, 0.5};
    EXPECT_EQ(LiViewProjectBoundsToImage(inside, r), 2u);
    EXPECT_GT(r[0], 0);
    EXPECT_LT(r[1], 639);
    // A corner exactly on the right edge of the window: the last column,
    // through a matrix view whose screen x is x / 4 + 1 / 2 exactly.
    double m[16];
    vc::Identity(m);
    m[0] = m[5] = m[10] = 0.25;
    // The translation sits in elements 12 to 14, as points are row vectors multiplied from the
    // left.
    m[12] = m[13] = m[14] = 0.5;
    ASSERT_EQ(LiViewSetMatrices(nullptr, m, nullptr), 0u);
    // Screen x runs from 0.5 to 1, columns 320 to 640 with the last held to 639; y runs from 0.5
    // to 0.75, rows 240 to 360.
    const double edge[6] = {0, 2, 0, 1, 0, 1};
    EXPECT_EQ(LiViewProjectBoundsToImage(edge, r), 1u);
    EXPECT_EQ(r[0], 320);
    EXPECT_EQ(r[1], 639);
    EXPECT_EQ(r[2], 240);
    EXPECT_EQ(r[3], 360);
    int32_t pixel[2];
    const double exact[4] = {1, 0.5, 0.5, 1};
    LiViewProjectScreenToImage(exact, pixel);
    EXPECT_EQ(pixel[0], 639);
}

TEST_F(BoundsTest, RandomBoxesAgreeWithNumpy)
{
    // First and last column, then first and last row, all inclusive.
    const LtNat32 sub[4] = {40, 599, 30, 449};
    ASSERT_EQ(LiViewSetSubImage(nullptr, sub), 0u);
    ASSERT_EQ(LiViewEvaluate(nullptr), 0u);
    const RlViewImageMap &m = *RlViewData(nullptr)->imageMap;
    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/zurtkit-view-bounds-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string input = std::string(folder) + "/boxes.txt",
                      output = std::string(folder) + "/answers.txt";
    constexpr int kBoxes = 10000;
    // The seed is fixed, but the distributions may differ between standard libraries, so the boxes
    // themselves are handed to the script.
    std::mt19937_64 random(4);
    std::uniform_real_distribution<double> centre(-12, 12), half(0.01, 3);
    std::vector<std::array<int32_t, 5>> answers;
    std::FILE *f = std::fopen(input.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Seventeen significant digits let the script read back exactly the same doubles.
    for (int i = 0; i < 16; ++i)
        std::fprintf(f, "%.17g ", m.worldToScreen[i]);
    std::fprintf(f, "\n%.17g %.17g %.17g %.17g\n%u %u %u %u\n%u %u\n", m.subImage[0], m.subImage[1],
                 m.subImage[2], m.subImage[3], m.pixelBounds[0], m.pixelBounds[1], m.pixelBounds[2],
                 m.pixelBounds[3], m.resolution[0], m.resolution[1]);
    int seen[3] = {};
    for (int i = 0; i < kBoxes; ++i) {
        double box[6];
        for (int a = 0; a < 3; ++a) {
            const double c = centre(random), h = half(random);
            box[2 * a] = c - h;
            box[2 * a + 1] = c + h;
        }
        std::fprintf(f, "%.17g %.17g %.17g %.17g %.17g %.17g\n", box[0], box[1], box[2], box[3], box[4],
                     box[5]);
        int32_t r[4] = {};
        const LtStatus where = LiViewProjectBoundsToImage(box, r);
        // The answer serves as an index, so it must be 0, 1 or 2.
        ++seen[where];
        answers.push_back({int32_t(where), r[0], r[1], r[2], r[3]});
    }
    // Closing flushes the boxes to disk before the script reads them.
    std::fclose(f);
    const std::string command =
        "/usr/bin/python3 " ZURTKIT_VIEW_TEST_DIR "/bounds_reference.py " + input + " " + output;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream expected(output);
    int compared = 0;
    for (std::array<int32_t, 5> e; expected >> e[0] >> e[1] >> e[2] >> e[3] >> e[4]; ++compared) {
        // Stops surplus output from indexing past the answers; too little output is caught by the
        // count after the loop.
        ASSERT_LT(compared, kBoxes);
        EXPECT_EQ(answers[compared][0], e[0]) << "box " << compared;
        // For answer 0 the rectangle is not compared.
        if (e[0] != 0) {
            for (int k = 1; k < 5; ++k)
                EXPECT_EQ(answers[compared][k], e[k]) << "box " << compared << " field " << k;
        }
    }
    EXPECT_EQ(compared, kBoxes);
    // Every answer occurs often.
    for (int where = 0; where < 3; ++where)
        EXPECT_GT(seen[where], kBoxes / 50) << where;
    std::remove(input.c_str());
    std::remove(output.c_str());
    // rmdir removes only an empty directory, so both files go first.
    rmdir(folder);
}

} // namespace
