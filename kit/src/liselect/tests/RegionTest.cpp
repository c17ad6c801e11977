// The primitives inside, or crossing, a region of a parallel view down -z:
// the mode bits over a primitive with one triangle inside and one outside,
// the clipping the near and far distances choose, a view that cannot be
// evaluated, and 1,000 random quads against shapely's contains (mode 0) and
// intersects (mode 2).
#include "PinholeView.h"
#include "SelectionFixture.h"

#include <cmath>
#include <cstdio>
#include <random>

namespace
{

class Region : public SelectionTest
{
protected:
    void SetUp() override
    {
        TheView() = PinholeView{};
        TheRegionView() = RegionView{};
        SelectionTest::SetUp();
    }
    static std::vector<LtPrimitive> Primitives(LtReference *ring)
    {
        std::vector<LtPrimitive> out;
        auto *last = reinterpret_cast<RlGenericReference *>(ring);
        if (!last)
            return out;
        RlGenericReference *n = last->next;
        do {
            out.push_back(static_cast<LtPrimitive>(n->data));
            n = n->next;
        } while (n != last->next);
        return out;
    }
    // A quad over the corners (x, y at z = 0) as a mesh of two triangles.
    LtPrimitive Quad(const std::array<double, 8> &c)
    {
        return Mesh({{c[0], c[1], 0}, {c[2], c[3], 0}, {c[4], c[5], 0}, {c[6], c[7], 0}},
                    {{0, 1, 2}, {0, 2, 3}});
    }
};

TEST_F(Region, ModeBitsOverInsideOutsideAndMixedPrimitives)
{
    const double region[4] = {0, 0, 10, 10};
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
    for (const Row &row : rows) {
        LtReference *out = reinterpret_cast<LtReference *>(&out);
        EXPECT_EQ(RlPrimitivePickRegion(region, 1, 5, row.mode, &out), 0u) << row.mode;
        EXPECT_EQ(Primitives(out), row.expected) << "mode " << row.mode;
        LiPrimitiveReferenceDestroy(out, 0);
    }
    EXPECT_EQ(TheRegionView().pushes, 4);
    EXPECT_EQ(TheRegionView().pops, 4);
    // The projection made the one-sided mixed mesh two-sided for a while.
    EXPECT_EQ(LiPrimitiveGetSidedness(mixed), 0u);
}

TEST_F(Region, NearAndFarChooseTheClipping)
{
    SetList({Square(0)});
    const double region[4] = {-1, -1, 2, 2};
    struct Row
    {
        double nearDistance, farDistance;
        int clippings, autoClippings;
    };
    const Row rows[] = {{1, 5, 1, 0}, {5, 1, 0, 0}, {3, 3, 0, 1}, {3, 3.00001, 0, 1}, {3, 3.001, 1, 0}};
    for (const Row &row : rows) {
        TheRegionView() = RegionView{};
        LtReference *out = nullptr;
        EXPECT_EQ(RlPrimitivePickRegion(region, row.nearDistance, row.farDistance, 0, &out), 0u);
        EXPECT_EQ(Primitives(out).size(), 1u);
        LiPrimitiveReferenceDestroy(out, 0);
        EXPECT_EQ(TheRegionView().clippings, row.clippings) << row.nearDistance << " " << row.farDistance;
        EXPECT_EQ(TheRegionView().autoClippings, row.autoClippings)
            << row.nearDistance << " " << row.farDistance;
    }
    // A view that cannot be evaluated: its status, the view popped.
    TheRegionView() = RegionView{};
    TheView().evaluate = 0x20000012;
    LtReference *out = reinterpret_cast<LtReference *>(&out);
    EXPECT_EQ(RlPrimitivePickRegion(region, 1, 5, 0, &out), 0x20000012u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(TheRegionView().pops, TheRegionView().pushes);
    EXPECT_EQ(RlPrimitivePickRegion(nullptr, 1, 5, 0, &out), 0x20000012u);
}

TEST_F(Region, RandomQuadsAgreeWithShapely)
{
    std::mt19937_64 random(1040);
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * double(random() >> 11) * 0x1p-53; };
    const double region[4] = {3, 2.5, 7, 6.5};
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
        ASSERT_EQ(RlPrimitivePickRegion(region, 1, 5, mode, &out), 0u);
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
