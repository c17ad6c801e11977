// The primitives inside, or crossing, a region of pixels of a parallel view
// down -z: the mode bits over a primitive with one triangle inside and one
// outside, the clipping the near and far distances choose, a view that
// cannot be evaluated, and 1,000 random quads against shapely's contains
// (mode 0) and intersects (mode 2).
#include "SelectionFixture.h"

#include <cmath>
#include <cstdio>
#include <random>

namespace
{

class Region : public ViewSelectionTest
{
protected:
    // A parallel view down -z from z = 3 over [0, 20]^2 at 200 x 200
    // pixels: pixel columns and rows are tenths of world units, rows
    // running down from y = 20.
    void SetUp() override
    {
        ViewSelectionTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LookDown({10, 10, 3}, 1, 20, 200, 200));
    }
    // The region of pixels over the world rectangle x0..x1 by y0..y1:
    // first and last column, first and last row.
    static std::array<double, 4> Pixels(double x0, double y0, double x1, double y1)
    {
        return {x0 * 10, x1 * 10 - 1, (20 - y1) * 10, (20 - y0) * 10 - 1};
    }
};

TEST_F(Region, ModeBitsOverInsideOutsideAndMixedPrimitives)
{
    const std::array<double, 4> region = Pixels(0, 0, 10, 10);
    // Inside; outside; one triangle inside and one wholly outside (a mesh
    // of two apart triangles, its box partly inside).
    LtPrimitive inside = Quad({1, 1, 2, 1, 2, 2, 1, 2});
    LtPrimitive outside = Quad({11, 11, 12, 11, 12, 12, 11, 12});
    LtPrimitive mixed =
        Mesh({{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {20, 1, 0}, {21, 1, 0}, {21, 2, 0}}, {{0, 1, 2}, {3, 4, 5}});
    SetList({inside, outside, mixed});
    struct Row
    {
        LtNat32 mode;
        std::vector<LtPrimitive> expected;
    };
    const std::vector<Row> rows = {
        {0, {inside}},
        {2, {inside, mixed}},
        // Boxes only: a box partly inside is selected under 0x2 alone.
        {1, {inside}},
        {3, {inside, mixed}},
    };
    const LtNat32 depth = LiViewSize();
    for (const Row &row : rows) {
        LtReference *out = reinterpret_cast<LtReference *>(&out);
        EXPECT_EQ(RlPrimitivePickRegion(region.data(), 1, 5, row.mode, &out), 0u) << row.mode;
        EXPECT_EQ(Primitives(out), row.expected) << "mode " << row.mode;
        LiPrimitiveReferenceDestroy(out, 0);
        EXPECT_EQ(LiViewSize(), depth) << "the pushed view is popped";
    }
    // The projection made the one-sided mixed mesh two-sided for a while.
    EXPECT_EQ(LiPrimitiveGetSidedness(mixed), 0u);
    // The current view is as it was: no viewport, the whole image.
    int32_t viewport[4] = {};
    ASSERT_EQ(LiViewGetViewport(nullptr, viewport), 0);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 199);
}

TEST_F(Region, NearAndFarChooseTheClipping)
{
    // From z = 3.0005 with the view's own clipping 0.5 to 2: a square at
    // distance 3.0005 and one at 13.0005. Distances in order set the
    // clipping, a far below the near keeps the view's own, and a range
    // of 10^-5 or less lets the view choose its clipping from the scene.
    ASSERT_NO_FATAL_FAILURE(LookDown({10, 10, 3.0005}, 1, 20, 200, 200));
    ASSERT_EQ(LiViewSetClipping(nullptr, 0.5, 2), 0u);
    LtPrimitive nearSquare = Quad({5, 5, 6, 5, 6, 6, 5, 6});
    LtPrimitive farSquare = Mesh({{5, 5, -10}, {6, 5, -10}, {6, 6, -10}, {5, 6, -10}}, {{0, 1, 2, 3}}, 1);
    SetList({nearSquare, farSquare});
    const std::array<double, 4> region = Pixels(4, 4, 7, 7);
    struct Row
    {
        double nearDistance, farDistance;
        std::vector<LtPrimitive> expected;
    };
    const std::vector<Row> rows = {
        {1, 5, {nearSquare}},
        {5, 1, {}},
        {3, 3, {nearSquare, farSquare}},
        {3, 3.00001, {nearSquare, farSquare}},
        {3, 3.001, {nearSquare}},
    };
    for (const Row &row : rows) {
        LtReference *out = nullptr;
        EXPECT_EQ(RlPrimitivePickRegion(region.data(), row.nearDistance, row.farDistance, 0, &out), 0u);
        EXPECT_EQ(Primitives(out), row.expected) << row.nearDistance << " " << row.farDistance;
        LiPrimitiveReferenceDestroy(out, 0);
    }
    // A view that cannot be evaluated: its status, the view popped.
    ASSERT_NO_FATAL_FAILURE(Unevaluable());
    const LtNat32 depth = LiViewSize();
    LtReference *out = reinterpret_cast<LtReference *>(&out);
    EXPECT_EQ(RlPrimitivePickRegion(region.data(), 1, 5, 0, &out), 0x20000012u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(LiViewSize(), depth);
    EXPECT_EQ(RlPrimitivePickRegion(nullptr, 1, 5, 0, &out), 0x20000012u);
}

TEST_F(Region, RandomQuadsAgreeWithShapely)
{
    std::mt19937_64 random(1040);
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * double(random() >> 11) * 0x1p-53; };
    const std::array<double, 4> region = Pixels(3, 2.5, 7, 6.5);
    std::vector<std::array<double, 8>> quads;
    std::vector<LtPrimitive> primitives;
    for (int i = 0; i < 1000; ++i) {
        const double cx = uniform(0, 10), cy = uniform(0, 9), a = uniform(0, M_PI), hx = uniform(0.1, 1.5),
                     hy = uniform(0.1, 1.5), c = std::cos(a), s = std::sin(a);
        std::array<double, 8> q{};
        const double corners[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
        for (int k = 0; k < 4; ++k) {
            q[size_t(2 * k)] = cx + c * corners[k][0] - s * corners[k][1];
            q[size_t(2 * k + 1)] = cy + s * corners[k][0] + c * corners[k][1];
        }
        quads.push_back(q);
        primitives.push_back(Quad(q));
    }
    SetList(primitives);
    char path[] = "/tmp/select-quads-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE *f = fdopen(fd, "w");
    for (const auto &q : quads)
        std::fprintf(f, "%.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g\n", q[0], q[1], q[2], q[3], q[4],
                     q[5], q[6], q[7]);
    std::fclose(f);
    const std::string command = "/usr/bin/python3 '" + std::string(ZURTKIT_SOURCE_DIR) +
                                "/src/liselect/tests/region_reference.py' '" + path + "' 3 2.5 7 6.5";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<int> contains, intersects;
    int a = 0, b = 0;
    while (std::fscanf(pipe, "%d %d", &a, &b) == 2)
        contains.push_back(a), intersects.push_back(b);
    EXPECT_EQ(pclose(pipe), 0) << command;
    std::remove(path);
    ASSERT_EQ(contains.size(), quads.size());

    for (LtNat32 mode : {0u, 2u}) {
        LtReference *out = nullptr;
        ASSERT_EQ(RlPrimitivePickRegion(region.data(), 1, 5, mode, &out), 0u);
        const std::vector<LtPrimitive> selected = Primitives(out);
        LiPrimitiveReferenceDestroy(out, 0);
        std::vector<LtPrimitive> expected;
        for (size_t i = 0; i < quads.size(); ++i)
            if ((mode == 0 ? contains : intersects)[i])
                expected.push_back(primitives[i]);
        EXPECT_EQ(selected, expected) << "mode " << mode;
        std::printf("mode %u: %zu of %zu selected\n", mode, selected.size(), quads.size());
        EXPECT_GT(expected.size(), 20u);
        EXPECT_LT(expected.size(), 900u);
    }
}

} // namespace
