// NPR edges and their lists, the hint points and the backgrounds, the
// rescaled ones against Pillow's box filter.
#include "NprFixture.h"
#include "PythonOracle.h"

#include <cmath>
#include <sstream>

namespace
{

std::vector<double> Numbers(const std::string &line)
{
    std::istringstream in(line);
    std::vector<double> out;
    for (double v; in >> v;)
        out.push_back(v);
    return out;
}

} // namespace

TEST_F(NprTest, ListsAreVisitedFromTheLastAppendedThenTheOldest)
{
    RlNPREdge *a = Edge({{0, 0, 0}, {1, 0, 0}}), *b = Edge({{0, 1, 0}, {1, 1, 0}}),
              *c = Edge({{0, 2, 0}, {1, 2, 0}});
    RlNPREdgeList *list = Append(Append(Append(nullptr, a), b), c);
    EXPECT_EQ(Visit(list), (std::vector<RlNPREdge *>{c, a, b}));
    // Appending nothing keeps the list; a null list takes the node.
    EXPECT_EQ(LiNPREdgeReferenceAppend(list, nullptr), list);
    RlNPREdgeList *node = nullptr;
    list = LiNPREdgeReferenceRemove(list, &node);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->data, a);
    EXPECT_EQ(node->next, node) << "a one-node list";
    EXPECT_EQ(Visit(list), (std::vector<RlNPREdge *>{c, b}));
    LiNPREdgeReferenceDestroy(node, 1);
    // The last node: written out, the rest is empty.
    list = LiNPREdgeReferenceRemove(list, &node);
    EXPECT_EQ(node->data, b);
    RlNPREdgeList *last = nullptr;
    EXPECT_EQ(LiNPREdgeReferenceRemove(list, &last), nullptr);
    EXPECT_EQ(last->data, c);
    RlNPREdgeList *none = reinterpret_cast<RlNPREdgeList *>(1);
    EXPECT_EQ(LiNPREdgeReferenceRemove(nullptr, &none), nullptr);
    EXPECT_EQ(none, nullptr);
    LiNPREdgeReferenceDestroy(node, 1);
    LiNPREdgeReferenceDestroy(last, 1);
}

TEST_F(NprTest, ShallowCopySharesEdgesAndDeepCopyOwnsItsOwn)
{
    RlNPREdge *a = Edge({{0, 0, 0}, {1, 0, 0}}), *b = Edge({{0, 1, 0}, {2, 1, 0}, {3, 1, 0}}, nullptr, 4);
    RlNPREdgeList *list = Append(Append(nullptr, a), b);
    RlNPREdgeList *shallow = LiNPREdgeReferenceCopy(list, 0);
    EXPECT_EQ(Visit(shallow), Visit(list));
    EXPECT_EQ(LiNPREdgeReferenceDestroy(shallow, 0), nullptr);
    // Both edges are alive: a deep copy reads them.
    RlNPREdgeList *deep = LiNPREdgeReferenceCopy(list, 1);
    const auto copies = Visit(deep);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0], b);
    EXPECT_EQ(copies[0]->count, 3u);
    EXPECT_EQ(copies[0]->kind, 4);
    EXPECT_NE(copies[0]->points, b->points);
    EXPECT_EQ(copies[0]->points[1][0], 2.0);
    LiNPREdgeReferenceDestroy(list, 1);
    // The copies outlive the originals.
    EXPECT_EQ(copies[1]->points[1][0], 1.0);
    LiNPREdgeReferenceDestroy(deep, 1);
}

TEST_F(NprTest, EdgesFromHomogeneousScreenPointsAreWorldPoints)
{
    // The view's projection of two world points, and back.
    const double world[2][3] = {{1, 2, 0}, {-3, 0.5, 1}};
    LtHPoint h[2];
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(LiViewProjectWorldToScreen(world[i], h[i]), 0u);
    const LtHPoint *points[2] = {&h[0], &h[1]};
    RlNPREdge *e = LiNPREdgeCreateFromHPoints(points, 2, nullptr, 7);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, 7);
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(e->points[i][k], world[i][k], 1e-9);
    LiNPREdgeDestroy(e);
    // No points, no edge.
    EXPECT_EQ(LiNPREdgeCreateFromHPoints(points, 0, nullptr, 0), nullptr);
    EXPECT_EQ(LiNPREdgeCreateFromPoints(nullptr, 2, nullptr, 0), nullptr);
}

TEST_F(NprTest, SixtyFourHintPointsAtMost)
{
    const LtPoint p = {1, 2, 3};
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(LiNPRAddHintPoint(&p), 0u) << i;
    EXPECT_EQ(LiNPRAddHintPoint(&p), 2u);
    EXPECT_EQ(LiNPRResetHintPoints(), 0u);
    EXPECT_EQ(LiNPRAddHintPoint(&p), 0u);
}

class NprBackgroundTest : public NprTest
{
protected:
    // A w x h grey image of the bytes, row by row.
    LtImage Grey(LtNat32 w, LtNat32 h, const std::vector<unsigned char> &bytes)
    {
        LtImage image = LiImageCreate();
        image->width = w;
        image->height = h;
        EXPECT_EQ(LiImageSetDepth(image, 8), 0u);
        EXPECT_EQ(LiImageAllocateData(image), 0u);
        for (LtNat32 y = 0; y < h; ++y)
            std::memcpy(image->data + size_t(y) * image->stride, bytes.data() + size_t(y) * w, w);
        images_.push_back(image);
        return image;
    }
    void TearDown() override
    {
        for (LtImage image : images_)
            LiImageDestroy(image);
        NprTest::TearDown();
    }
    std::vector<LtImage> images_;
};

TEST_F(NprBackgroundTest, FourBytesToTwoPixelsAverageByCoveredArea)
{
    LtImage image = Grey(4, 1, {0, 255, 0, 255});
    const double fill[3] = {0.25, 0.5, 0.75};
    RlNPRBackground *b = LiNPRBackgroundCreate(image, 2, 1, 0x4003, fill);
    ASSERT_NE(b, nullptr);
    const double half = 0.5 * 255 * 0.003921568627451;
    for (int x = 0; x < 2; ++x) {
        double c[3] = {};
        EXPECT_EQ(LiNPRBackgroundSample(b, x, 0, c), 1);
        for (double v : c)
            EXPECT_NEAR(v, half, 1e-12) << x;
    }
    // Nothing beyond the two: the third pixel is outside and filled.
    double c[3] = {};
    EXPECT_EQ(LiNPRBackgroundSample(b, 2, 0, c), 0);
    EXPECT_EQ(c[2], 0.75);
    LiNPRBackgroundDestroy(b);
}

TEST_F(NprBackgroundTest, EveryRescaleModeAveragesByCoveredArea)
{
    // An 8 x 6 ramp with a spike, so every pass mixes unequal neighbours.
    const LtNat32 w = 8, h = 6;
    std::vector<unsigned char> bytes;
    for (LtNat32 i = 0; i < w * h; ++i)
        bytes.push_back(static_cast<unsigned char>((i * 37 + (i == 17 ? 200 : 0)) % 256));
    LtImage image = Grey(w, h, bytes);
    const double fill[3] = {0, 0, 0};
    // Pillow's box filter weighs whole pixels only, so it is the reference
    // of the whole-ratio shrinks; the exact covered area (numpy) is that of
    // the others.
    struct Row
    {
        const char *reference;
        LtInt32 mode;
        LtNat32 a, b;   // output size
        LtNat32 tw, th; // rescaled size
        LtInt32 ox, oy; // placement
    };
    const Row rows[] = {
        {"box", 0x4003, 4, 3, 4, 3, 0, 0},      // halves
        {"box", 0x4003, 2, 2, 2, 2, 0, 0},      // quarters across, thirds down
        {"box", 0x4004, 4, 9, 4, 3, 0, 0},      // width kept, height by aspect
        {"box", 0x6006, 4, 9, 4, 3, 0, 3},      // the same, centred
        {"box", 0x4005, 10, 3, 4, 3, 0, 0},     // height kept, width by aspect
        {"box", 0x6007, 10, 3, 4, 3, 3, 0},     // the same, centred
        {"area", 0x4003, 5, 4, 5, 4, 0, 0},     // shrink by fractions
        {"area", 0x4003, 19, 13, 19, 13, 0, 0}, // enlarge
        {"area", 0x4003, 3, 14, 3, 14, 0, 0},   // shrink across, enlarge down
    };
    std::ostringstream requests;
    for (const Row &r : rows) {
        requests << r.reference << " " << w << " " << h << " " << r.tw << " " << r.th;
        for (unsigned char v : bytes)
            requests << " " << v * 0.003921568627451;
        requests << "\n";
    }
    const auto lines = RunPythonOracle("../../linpr/tests/np_reference.py", requests.str());
    ASSERT_EQ(lines.size(), std::size(rows)) << "python3 with numpy and Pillow is needed";
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row &r = rows[i];
        const std::vector<double> expected = Numbers(lines[i]);
        ASSERT_EQ(expected.size(), size_t(r.tw) * r.th);
        RlNPRBackground *b = LiNPRBackgroundCreate(image, r.a, r.b, r.mode, fill);
        ASSERT_NE(b, nullptr) << std::hex << r.mode;
        // Every pixel of the whole-ratio shrinks; the interior of the others,
        // whose last pixel of a line closes a partial coverage.
        const LtNat32 margin = std::string(r.reference) == "box" ? 0 : 1;
        for (LtNat32 y = margin; y + margin < r.th; ++y)
            for (LtNat32 x = margin; x + margin < r.tw; ++x) {
                double c[3] = {};
                ASSERT_EQ(LiNPRBackgroundSample(b, LtInt32(x) + r.ox, LtInt32(y) + r.oy, c), 1);
                EXPECT_NEAR(c[0], expected[y * r.tw + x], 1e-4)
                    << std::hex << r.mode << std::dec << " " << r.tw << "x" << r.th << " at " << x << " "
                    << y;
                EXPECT_EQ(c[0], c[2]);
            }
        // Just outside the placed picture is the fill.
        double c[3] = {1, 1, 1};
        EXPECT_EQ(LiNPRBackgroundSample(b, r.ox - 1, r.oy, c), 0);
        EXPECT_EQ(LiNPRBackgroundSample(b, r.ox + LtInt32(r.tw), r.oy, c), 0);
        EXPECT_EQ(LiNPRBackgroundSample(b, r.ox, r.oy + LtInt32(r.th), c), 0);
        EXPECT_EQ(c[0], 0.0);
        LiNPRBackgroundDestroy(b);
    }
}

TEST_F(NprBackgroundTest, TiledAndCentredPlacementsOfTheImageItself)
{
    LtImage image = Grey(2, 2, {10, 20, 30, 255});
    const double fill[3] = {0.1, 0.2, 0.3};
    struct Row
    {
        LtInt32 mode, x, y, answer;
        double value;
    };
    const double k = 0.003921568627451;
    const Row rows[] = {
        {0x8000, -1, -1, 1, 255 * k}, // tiled from the origin: wraps to (1, 1)
        {0x8000, 2, 3, 1, 30 * k},    // (0, 1)
        {0x8000, 0, 0, 1, 10 * k},
        {0x8001, 0, 0, 1, 255 * k}, // tiled, centred in 4 x 4: offset 1
        {2, 0, 0, 0, 0.1},          // centred, not tiled: outside
        {2, 1, 1, 1, 10 * k},
        {2, 2, 2, 1, 255 * k},
        {2, 3, 3, 0, 0.1},
    };
    for (const Row &r : rows) {
        RlNPRBackground *b = LiNPRBackgroundCreate(image, 4, 4, r.mode, fill);
        ASSERT_NE(b, nullptr) << std::hex << r.mode;
        double c[3] = {};
        EXPECT_EQ(LiNPRBackgroundSample(b, r.x, r.y, c), r.answer) << std::hex << r.mode << " " << r.x;
        EXPECT_DOUBLE_EQ(c[0], r.value) << std::hex << r.mode << " " << r.x;
        LiNPRBackgroundDestroy(b);
    }
}

TEST_F(NprBackgroundTest, KeepsItsOwnCopyOfAnUnscaledImage)
{
    LtImage image = Grey(2, 1, {255, 0});
    RlNPRBackground *b = LiNPRBackgroundCreate(image, 2, 1, 0x8000, nullptr);
    ASSERT_NE(b, nullptr);
    // The caller changes and then frees its image: the background reads
    // what it was given.
    image->data[0] = 0;
    LiImageDestroy(image);
    images_.clear();
    double c[3] = {};
    EXPECT_EQ(LiNPRBackgroundSample(b, 0, 0, c), 1);
    EXPECT_DOUBLE_EQ(c[0], 255 * 0.003921568627451);
    LiNPRBackgroundDestroy(b);
}

TEST_F(NprBackgroundTest, RefusesModesSizesAndImagesItCannotPlace)
{
    LtImage image = Grey(2, 2, {1, 2, 3, 4});
    // A rescaling mode outside the table would have a 0 x 0 target.
    for (LtInt32 mode : {0x4000, 0x4001, 0x6003, 0x5003, 0, 1, 3, 0x8002, 0x2000})
        EXPECT_EQ(LiNPRBackgroundCreate(image, 4, 4, mode, nullptr), nullptr) << std::hex << mode;
    // Output sizes of 0 give no rescaled target; sizes beyond the limit are
    // refused rather than allocated.
    EXPECT_EQ(LiNPRBackgroundCreate(image, 0, 0, 0x4003, nullptr), nullptr);
    EXPECT_EQ(LiNPRBackgroundCreate(image, 65536, 65536, 0x4003, nullptr), nullptr);
    EXPECT_EQ(LiNPRBackgroundCreate(image, 65537, 4, 0x8000, nullptr), nullptr);
    EXPECT_EQ(LiNPRBackgroundCreate(nullptr, 4, 4, 2, nullptr), nullptr);
    // An image of a depth the backgrounds do not read.
    LtImage odd = LiImageCreate();
    odd->width = 2;
    odd->height = 2;
    ASSERT_EQ(LiImageSetDepth(odd, 16), 0u);
    ASSERT_EQ(LiImageAllocateData(odd), 0u);
    images_.push_back(odd);
    EXPECT_EQ(LiNPRBackgroundCreate(odd, 4, 4, 2, nullptr), nullptr);
    // A null background samples nothing.
    double c[3] = {};
    EXPECT_EQ(LiNPRBackgroundSample(nullptr, 0, 0, c), 0);
    LiNPRBackgroundDestroy(nullptr);
}

TEST_F(NprBackgroundTest, ColourImagesReadRedGreenBlue)
{
    const double k = 0.003921568627451;
    for (LtNat32 depth : {24u, 32u}) {
        LtImage image = LiImageCreate();
        image->width = 2;
        image->height = 1;
        // The image's fields are the caller's to write.
        image->depth = depth;
        ASSERT_EQ(LiImageAllocateData(image), 0u);
        images_.push_back(image);
        const LtNat32 bytes = depth / 8;
        std::memset(image->data, 0, image->stride);
        image->data[bytes + 0] = 10;
        image->data[bytes + 1] = 20;
        image->data[bytes + 2] = 30;
        RlNPRBackground *b = LiNPRBackgroundCreate(image, 2, 1, 0x8000, nullptr);
        ASSERT_NE(b, nullptr);
        double c[3] = {};
        EXPECT_EQ(LiNPRBackgroundSample(b, 1, 0, c), 1);
        EXPECT_DOUBLE_EQ(c[0], 10 * k) << depth;
        EXPECT_DOUBLE_EQ(c[1], 20 * k) << depth;
        EXPECT_DOUBLE_EQ(c[2], 30 * k) << depth;
        LiNPRBackgroundDestroy(b);
    }
}
