// The A-buffer's pixel walk over small scenes of flat polygons: coverage
// of every pixel against the exact area of the polygon inside it, hidden
// surfaces, and a band whose fragment array cannot grow.
#include "FragmentFixture.h"
#include "ra_abuf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{

struct Shading
{
    LtNat32 mask;
    double sampleX, sampleY;
    bool ownSample;
};

struct TestPolygon
{
    RlABufferPolygon polygon; // first: the fragment's owner is the polygon
    TestSurface surface;
    std::vector<RlABufferEdge> edges;
    std::vector<Shading> shadings;
};

LtStatus ShadePolygon(RlFragmentContext *, RlFragment *fragment, LtNat32)
{
    TestPolygon *p = reinterpret_cast<TestPolygon *>(fragment->owner);
    std::memcpy(fragment->colour, p->surface.colour, sizeof p->surface.colour);
    std::memcpy(fragment->transparency, p->surface.transparency, sizeof p->surface.transparency);
    fragment->alpha = p->surface.alpha;
    ++p->surface.shaded;
    p->shadings.push_back({fragment->mask, fragment->sampleX, fragment->sampleY,
                           (fragment->flags & kRlFragmentOwnSample) != 0});
    return 0;
}

// The area of a polygon (pixel units) inside the unit square at (px, py):
// Sutherland-Hodgman against the four sides, then the shoelace formula.
double AreaInPixel(const std::vector<std::pair<double, double>> &outline, double px, double py)
{
    std::vector<std::pair<double, double>> poly = outline;
    auto clip = [&](auto inside, auto cross) {
        std::vector<std::pair<double, double>> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            auto a = poly[i], b = poly[(i + 1) % poly.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia)
                out.push_back(a);
            if (ia != ib)
                out.push_back(cross(a, b));
        }
        poly = out;
    };
    auto atX = [](double x) {
        return [x](std::pair<double, double> a, std::pair<double, double> b) {
            const double t = (x - a.first) / (b.first - a.first);
            return std::make_pair(x, a.second + t * (b.second - a.second));
        };
    };
    auto atY = [](double y) {
        return [y](std::pair<double, double> a, std::pair<double, double> b) {
            const double t = (y - a.second) / (b.second - a.second);
            return std::make_pair(a.first + t * (b.first - a.first), y);
        };
    };
    clip([&](auto p) { return p.first >= px; }, atX(px));
    clip([&](auto p) { return p.first <= px + 1; }, atX(px + 1));
    clip([&](auto p) { return p.second >= py; }, atY(py));
    clip([&](auto p) { return p.second <= py + 1; }, atY(py + 1));
    double area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        auto a = poly[i], b = poly[(i + 1) % poly.size()];
        area += a.first * b.second - b.first * a.second;
    }
    return std::fabs(area) / 2;
}

class ABufferWalk : public ::testing::Test
{
protected:
    static constexpr LtInt32 kWidth = 12, kHeight = 10;

    void SetUp() override
    {
        ASSERT_EQ(RlCoverageMaskTableBuild(&table), 0u);
        std::memset(&context, 0, sizeof context);
        RlFragmentContextReset(&context.fragments);
        context.fragments.shade = ShadePolygon;
        context.fragments.writer = WriteThreeDoubles;
        context.fragments.pixelAlpha = &alpha;
        context.fragments.pixelColumn = &column;
        context.fragments.pixelU = &u;
        context.fragments.inverseWidth = 1.0 / kWidth;
        context.table = &table;
        context.firstColumn = 0;
        context.lastColumn = kWidth - 1;
        context.firstRow = 0;
        context.lastRow = kHeight - 1;
        context.viewRay[2] = -1.0;
    }
    void TearDown() override
    {
        RlCoverageMaskTableFree(&table);
        RlFragmentArraySetReallocator(nullptr);
    }

    // A flat polygon at depth z (pixel units for the outline).
    // stepX: the depth step per pixel column (depth z + stepX x).
    TestPolygon *Add(const std::vector<std::pair<double, double>> &outline, int64_t z, TestSurface surface,
                     LtNat32 key, LtInt32 stepX = 0, void *primitive = nullptr)
    {
        polygons.push_back(std::make_unique<TestPolygon>());
        TestPolygon *t = polygons.back().get();
        std::memset(&t->polygon, 0, sizeof t->polygon);
        t->surface = surface;
        RlABufferPolygonBegin(&t->polygon, stepX, 0);
        RlFragment &f = t->polygon.fragment;
        f.flags = kRlFragmentOpaque;
        f.handleKey = key;
        f.plane[2] = 1.0;
        f.plane[3] = -static_cast<double>(z);
        f.primitive = primitive ? primitive : t;
        outlines.push_back(outline);
        t->edges.resize(outline.size());
        for (size_t i = 0; i < outline.size(); ++i) {
            auto a = outline[i], b = outline[(i + 1) % outline.size()];
            const RlCoveragePoint pa{static_cast<LtInt32>(std::lround(a.first * 256)), 0,
                                     static_cast<LtInt32>(std::lround(a.second * 256)),
                                     z + std::llround(stepX * a.first)};
            const RlCoveragePoint pb{static_cast<LtInt32>(std::lround(b.first * 256)), 0,
                                     static_cast<LtInt32>(std::lround(b.second * 256)),
                                     z + std::llround(stepX * b.first)};
            rows.push_back(RlABufferEdgeBegin(&t->edges[i], &t->polygon, pa, pb));
            pending.push_back(&t->edges[i]);
        }
        return t;
    }

    // Renders every row; answers band end's status.
    LtStatus Render()
    {
        image.assign(3 * kWidth * kHeight, std::numeric_limits<double>::quiet_NaN());
        LtStatus status = RlABufferBandBegin(&context);
        EXPECT_EQ(status, 0u);
        for (size_t i = 0; i < pending.size(); ++i)
            EXPECT_EQ(RlEdgeBucketAdd(&context.lists, rows[i], &pending[i]->list), 0u);
        for (LtInt32 row = 0; row < kHeight; ++row)
            EXPECT_EQ(RlABufferScanLine(&context, row, &image[3 * kWidth * row]), 0u);
        return RlABufferBandEnd(&context);
    }
    double Pixel(int x, int y, int channel = 0) const { return image[3 * (kWidth * y + x) + channel]; }

    RlCoverageTable table{};
    RlABufferContext context;
    double alpha = 0, u = 0;
    LtInt32 column = 0;
    std::vector<std::unique_ptr<TestPolygon>> polygons;
    std::vector<std::vector<std::pair<double, double>>> outlines;
    std::vector<LtInt32> rows;
    std::vector<RlABufferEdge *> pending;
    std::vector<double> image;
};

const TestSurface kWhite{{1.0, 1.0, 1.0}, {0, 0, 0}, 1.0, 0};

TEST_F(ABufferWalk, RectangleCoversWholePixelsAndSharesEdgePixels)
{
    // x 2.5 to 6.5, y 1.5 to 5.25: whole pixels 3 to 5 by 2 to 4.
    Add({{2.5, 1.5}, {6.5, 1.5}, {6.5, 5.25}, {2.5, 5.25}}, 1000, kWhite, 1);
    EXPECT_EQ(Render(), 0u);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double exact = AreaInPixel(outlines[0], x, y);
            ASSERT_FALSE(std::isnan(Pixel(x, y))) << x << "," << y;
            if (exact == 0.0 || exact == 1.0)
                EXPECT_EQ(Pixel(x, y), exact) << x << "," << y;
            else
                EXPECT_NEAR(Pixel(x, y), exact, 1.0 / 16) << x << "," << y;
        }
    // The corners: a quarter of a pixel, an eighth.
    EXPECT_DOUBLE_EQ(Pixel(2, 1), 0.25);
    EXPECT_DOUBLE_EQ(Pixel(6, 5), 0.125);
}

TEST_F(ABufferWalk, RandomTrianglesCoverTheirExactAreas)
{
    std::mt19937 random(1071);
    std::uniform_real_distribution<double> x(-1.0, kWidth + 1.0), y(0.0, kHeight);
    for (int n = 0; n < 25; ++n) {
        polygons.clear();
        outlines.clear();
        rows.clear();
        pending.clear();
        std::vector<std::pair<double, double>> triangle;
        for (int i = 0; i < 3; ++i)
            triangle.push_back({std::round(x(random) * 256) / 256, std::round(y(random) * 256) / 256});
        Add(triangle, 500, kWhite, 1);
        EXPECT_EQ(Render(), 0u);
        double total = 0, exactTotal = 0;
        for (int py = 0; py < kHeight; ++py)
            for (int px = 0; px < kWidth; ++px) {
                const double exact = AreaInPixel(triangle, px, py);
                ASSERT_FALSE(std::isnan(Pixel(px, py))) << n << ": " << px << "," << py;
                // 32 samples and the lattice snap: a pixel is off by a few
                // samples at most, and never where the triangle is absent
                // or whole.
                EXPECT_NEAR(Pixel(px, py), exact, 0.2) << n << ": " << px << "," << py;
                total += Pixel(px, py);
                exactTotal += exact;
            }
        EXPECT_NEAR(total, exactTotal, 0.05 * exactTotal + 0.3) << n;
    }
}

TEST_F(ABufferWalk, NearerPolygonHidesAndIsTheOnlyOneShaded)
{
    TestPolygon *back = Add({{3.25, 2.25}, {7.75, 2.25}, {7.75, 6.75}, {3.25, 6.75}}, 5000,
                            TestSurface{{0.0, 0.0, 1.0}, {0, 0, 0}, 1.0, 0}, 1);
    TestPolygon *front = Add({{1.5, 1.5}, {9.5, 1.5}, {9.5, 8.5}, {1.5, 8.5}}, 1000,
                             TestSurface{{1.0, 0.0, 0.0}, {0, 0, 0}, 1.0, 0}, 2);
    EXPECT_EQ(Render(), 0u);
    EXPECT_EQ(back->surface.shaded, 0);
    EXPECT_GT(front->surface.shaded, 0);
    for (int y = 2; y <= 7; ++y)
        for (int x = 2; x <= 8; ++x) {
            EXPECT_DOUBLE_EQ(Pixel(x, y, 0), 1.0) << x << "," << y;
            EXPECT_DOUBLE_EQ(Pixel(x, y, 2), 0.0) << x << "," << y;
        }
}

TEST_F(ABufferWalk, PartlyHiddenPolygonShowsBesideTheNearerOne)
{
    // The nearer one covers the left half of the farther one: the right
    // half stays blue, the boundary pixel at x = 5.5 mixes.
    Add({{2.0, 2.0}, {8.0, 2.0}, {8.0, 6.0}, {2.0, 6.0}}, 5000,
        TestSurface{{0.0, 0.0, 1.0}, {0, 0, 0}, 1.0, 0}, 1);
    Add({{1.0, 1.0}, {5.5, 1.0}, {5.5, 7.0}, {1.0, 7.0}}, 1000,
        TestSurface{{1.0, 0.0, 0.0}, {0, 0, 0}, 1.0, 0}, 2);
    EXPECT_EQ(Render(), 0u);
    for (int y = 2; y <= 5; ++y) {
        EXPECT_DOUBLE_EQ(Pixel(3, y, 0), 1.0);
        EXPECT_DOUBLE_EQ(Pixel(7, y, 2), 1.0);
        EXPECT_DOUBLE_EQ(Pixel(5, y, 0), 0.5);
        EXPECT_DOUBLE_EQ(Pixel(5, y, 2), 0.5);
    }
    EXPECT_DOUBLE_EQ(Pixel(10, 4, 0), 0.0);
}

void *NoGrowth(void *block, size_t size)
{
    return block ? nullptr : std::realloc(block, size);
}

TEST_F(ABufferWalk, FragmentsTheArrayCannotTakeStillCompleteTheBandAndAreReported)
{
    // 40 rectangles at 40 depths with a corner in pixel (5, 4): that pixel
    // needs 40 fragments, the array holds 32 and cannot grow.
    for (int i = 0; i < 40; ++i)
        Add({{5.5, 4.5}, {8.0 + i / 16.0, 4.5}, {8.0 + i / 16.0, 7.0}, {5.5, 7.0}}, 100 + i, kWhite,
            static_cast<LtNat32>(i + 1));
    RlFragmentArraySetReallocator(NoGrowth);
    EXPECT_EQ(Render(), 0x20000006u);
    // Every pixel of every row was written.
    for (double v : image)
        ASSERT_FALSE(std::isnan(v));
    // The same scene with room: nothing to report.
    RlFragmentArraySetReallocator(nullptr);
    EXPECT_EQ(Render(), 0u);
}

TEST_F(ABufferWalk, EmptySceneIsBackgroundEverywhere)
{
    EXPECT_EQ(Render(), 0u);
    for (double v : image)
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(column, kWidth);
    EXPECT_DOUBLE_EQ(alpha, 0.0);
}

TEST_F(ABufferWalk, CoveredPixelsAreShadedAtTheirCentresWithFullCoverage)
{
    TestPolygon *square = Add({{1.5, 1.5}, {9.5, 1.5}, {9.5, 8.5}, {1.5, 8.5}}, 1000, kWhite, 1);
    EXPECT_EQ(Render(), 0u);
    // 9 x 8 pixels touched, the 7 x 6 inside ones covered whole.
    ASSERT_EQ(square->shadings.size(), 9u * 8u);
    int whole = 0;
    for (const Shading &s : square->shadings) {
        if (s.mask != kRlFullMask)
            continue;
        ++whole;
        EXPECT_FALSE(s.ownSample);
        EXPECT_EQ(s.sampleX, 0.5);
        EXPECT_EQ(s.sampleY, 0.5);
    }
    EXPECT_EQ(whole, 7 * 6);
}

TEST_F(ABufferWalk, PolygonsOfOneSurfaceMergeIntoOneFragmentPerPixel)
{
    // A square of one primitive split along its diagonal, sloped in depth
    // so the two halves' depth ranges overlap in the pixels they share.
    int primitive = 0;
    struct Case
    {
        bool merging;
        double threshold;
        size_t shadings;
    } cases[] = {
        {true, 0.99, 36},  // one fragment in each of the 6 diagonal pixels
        {false, 0.99, 42}, // two there
        {true, -1.0, 42},  // a negative threshold switches merging off
    };
    std::vector<int> wholeOwn;
    for (const Case &c : cases) {
        polygons.clear();
        outlines.clear();
        rows.clear();
        pending.clear();
        context.merging = c.merging;
        context.fragments.mergeThreshold = c.threshold;
        TestPolygon *upper = Add({{2, 2}, {8, 2}, {8, 8}}, 1000, kWhite, 1, 64, &primitive);
        TestPolygon *lower = Add({{2, 2}, {8, 8}, {2, 8}}, 1000, kWhite, 2, 64, &primitive);
        EXPECT_EQ(Render(), 0u);
        EXPECT_EQ(upper->shadings.size() + lower->shadings.size(), c.shadings) << c.merging << c.threshold;
        // No seam either way: every pixel of the square is white.
        for (int y = 2; y < 8; ++y)
            for (int x = 2; x < 8; ++x)
                EXPECT_NEAR(Pixel(x, y), 1.0, 1e-12) << x << "," << y;
        // Fragments with a mask of their own that covers the whole pixel.
        int whole = 0;
        for (const TestPolygon *t : {upper, lower})
            for (const Shading &s : t->shadings)
                whole += s.mask == kRlFullMask && s.ownSample;
        wholeOwn.push_back(whole);
    }
    // Merged, each diagonal pixel has one such fragment (the union) more
    // than the border pixels whose edge lies on a pixel side.
    EXPECT_EQ(wholeOwn[0], wholeOwn[1] + 6);
    EXPECT_EQ(wholeOwn[1], wholeOwn[2]);
}

void *NoFragmentArray(void *block, size_t size)
{
    // The fragment array's first block (32 pointers) cannot be had.
    return size == 32 * sizeof(void *) ? nullptr : std::realloc(block, size);
}

TEST_F(ABufferWalk, BandBeginWithoutMemoryAnswersNoMemoryAndKeepsNothing)
{
    RlFragmentArraySetReallocator(NoFragmentArray);
    EXPECT_EQ(RlABufferBandBegin(&context), 0x20000006u);
    EXPECT_EQ(context.order, nullptr);
    EXPECT_EQ(context.lists.buckets, nullptr);
    EXPECT_EQ(context.fragments.array.entries, nullptr);
    RlFragmentArraySetReallocator(nullptr);
    // A window without rows is refused before anything is made.
    context.lastRow = context.firstRow - 2;
    EXPECT_EQ(RlABufferBandBegin(&context), 0x20000012u);
    EXPECT_EQ(context.lists.buckets, nullptr);
}

} // namespace
