// The standard renderer's line render over hand-made polygons: edge pairs
// in x order, the pixel-centre rule at both ends, and the line z-buffer,
// under which equal depths are visible so that the later polygon of the
// active list covers an earlier coplanar one, and hidden runs are never
// handed to the span function.
#include "ScanLineEdgeFixture.h"
#include "rn_std.h"

#include <tuple>

LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer);

namespace
{

typedef std::tuple<int, int32_t, int32_t> SpanRun;

std::vector<SpanRun> &Runs()
{
    static std::vector<SpanRun> runs;
    return runs;
}

void RecordSpan(RlScanLinePolygon *p, RlScanLineEdge *left, RlScanLineEdge *right, int32_t a, int32_t b)
{
    EXPECT_EQ(p->left, left);
    EXPECT_EQ(p->right, right);
    Runs().push_back({static_cast<int>(p->cleared), a, b});
}

class StandardSpanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryStandardRenderer}));
        s_ = RlStandardStateGet();
        ASSERT_NE(s_, nullptr);
        SetScanLineBand(0, 0, 16, 16);
        s_->zBuffer = static_cast<int32_t *>(LiAllocate(16 * sizeof(int32_t)));
        s_->span = RecordSpan;
        s_->active = RlScanLinePolygonList{};
        Runs().clear();
    }
    void TearDown() override
    {
        TearDownPolygons();
        LiDeallocate(s_->zBuffer);
        s_->zBuffer = nullptr;
        EndKit();
    }

    // A vertical edge at 24.8 x from row 0 to row 15 at the given depth.
    RlScanLineEdge *Edge(RlScanLinePolygon *p, int32_t x, int32_t depth)
    {
        auto *e = static_cast<RlScanLineEdge *>(LiFreeListAllocate(s_->edgeFreeList));
        *e = RlScanLineEdge{};
        e->polygon = p;
        const int32_t top[3] = {x, 1, depth}, bottom[3] = {x, 16 * 256 - 1, depth};
        int handed[2];
        RlScanLineEdgeSetSteps(e, top, bottom, handed);
        int first = 0;
        RlScanLineEdgeSetupDefault(e, &first, top, handed);
        return e;
    }

    // A polygon, numbered for the record, of edges at the x values.
    void Polygon(int number, const std::vector<int32_t> &xs, int32_t depth)
    {
        auto *p = static_cast<RlScanLinePolygon *>(LiFreeListAllocate(s_->polygonFreeList));
        *p = RlScanLinePolygon{};
        p->cleared = number;
        for (int32_t x : xs)
            LiScanLineEdgeInsertLast(&p->active, Edge(p, x, depth));
        p->edgeCount = static_cast<int32_t>(xs.size());
        LiScanLinePolygonInsertLast(&s_->active, p);
    }

    LtStatus Render(int row) { return s_->classes[1]->lineRender(row); }

    void TearDownPolygons()
    {
        while (RlScanLinePolygon *p = LiScanLinePolygonRemoveFirst(&s_->active)) {
            while (RlScanLineEdge *e = LiScanLineEdgeRemoveFirst(&p->active))
                LiFreeListDeallocate(s_->edgeFreeList, e);
            LiFreeListDeallocate(s_->polygonFreeList, p);
        }
    }

    RlStandardState *s_ = nullptr;
};

constexpr int32_t kNear = 1000, kFar = 5000;

int32_t At(double pixel)
{
    return static_cast<int32_t>(pixel * 256);
}

} // namespace

TEST_F(StandardSpanTest, LaterPolygonWinsTiesAndHiddenRunsAreNotShaded)
{
    struct Case
    {
        const char *name;
        int32_t firstDepth, secondDepth;
        std::vector<SpanRun> runs;
    } cases[] = {
        {"coplanar: the later covers", kNear, kNear, {{1, 2, 6}, {2, 4, 8}}},
        {"nearer first", kNear, kFar, {{1, 2, 6}, {2, 7, 8}}},
        {"farther first", kFar, kNear, {{1, 2, 6}, {2, 4, 8}}},
    };
    for (const Case &c : cases) {
        Runs().clear();
        // Pixel centres 2.5 to 6.5 and 4.5 to 8.5.
        Polygon(1, {At(2.2), At(6.9)}, c.firstDepth);
        Polygon(2, {At(4.1), At(8.6)}, c.secondDepth);
        EXPECT_EQ(Render(0), 0u);
        EXPECT_EQ(Runs(), c.runs) << c.name;
        TearDownPolygons();
    }
}

TEST_F(StandardSpanTest, SpanEndsFollowThePixelCentreRule)
{
    struct Case
    {
        std::vector<int32_t> xs;
        std::vector<SpanRun> runs;
    } cases[] = {
        // Both edges on the centre of pixel 5: that pixel alone.
        {{At(5.5), At(5.5)}, {{1, 5, 5}}},
        // Just past a centre on the left, just before one on the right.
        {{At(5.5) + 1, At(9.5) - 1}, {{1, 6, 8}}},
        // Between two centres: no pixel.
        {{At(5.6), At(6.4)}, {}},
        // Two pairs: the gap between them stays empty; a fifth edge is
        // ignored.
        {{At(1), At(4), At(8), At(12), At(14)}, {{1, 1, 3}, {1, 8, 11}}},
    };
    for (const Case &c : cases) {
        Runs().clear();
        Polygon(1, c.xs, kNear);
        EXPECT_EQ(Render(0), 0u);
        EXPECT_EQ(Runs(), c.runs) << c.xs.size() << " " << c.xs[0];
        TearDownPolygons();
    }
}

namespace
{

std::vector<std::array<double, 3>> &Written()
{
    static std::vector<std::array<double, 3>> written;
    return written;
}

void *RecordWriter(void *destination, const double colour[3])
{
    Written().push_back({colour[0], colour[1], colour[2]});
    return static_cast<unsigned char *>(destination) + 3;
}

} // namespace

TEST_F(StandardSpanTest, GouraudColoursFollowTheEdgesDownAndTheSpanAcross)
{
    // Edges from row 0 to row 16 whose colours run from top to bottom; on
    // line 5 (centre 5.5) t = (5.5 * 256 - 1) / (16 * 256 - 2).
    RlScanLineBand &b = RlScanLineStateGet().band;
    std::vector<unsigned char> line(3 * 16);
    b.lineBuffer = line.data();
    s_->outputFormat = kRlFormatBytes;
    s_->span = nullptr;
    s_->pass = kRlStandardGouraud;
    // The band begin makes its own z-buffer.
    LiDeallocate(s_->zBuffer);
    ASSERT_EQ(s_->classes[1]->bandBegin(), 0u);
    s_->writer = RecordWriter;
    Polygon(1, {At(2), At(10)}, kNear);
    RlScanLinePolygon *p = s_->active.first;
    RlScanLineEdge *left = p->active.first, *right = left->next;
    const double leftTop[3] = {0, 0, 1}, leftBottom[3] = {1, 0, 1}, rightTop[3] = {0, 1, 0},
                 rightBottom[3] = {0, 1, 1};
    std::memcpy(&left->classData.d[0], leftTop, sizeof leftTop);
    std::memcpy(&left->classData.d[3], leftBottom, sizeof leftBottom);
    std::memcpy(&right->classData.d[0], rightTop, sizeof rightTop);
    std::memcpy(&right->classData.d[3], rightBottom, sizeof rightBottom);
    for (int row = 0; row < 5; ++row) {
        RlScanLineEdgeStep(left);
        RlScanLineEdgeStep(right);
    }
    Written().clear();
    EXPECT_EQ(Render(5), 0u);
    const double t = (5.5 * 256 - 1) / (16 * 256 - 2);
    ASSERT_EQ(Written().size(), 8u);
    for (int x = 2; x <= 9; ++x) {
        const double u = ((x + 0.5) * 256 - At(2)) / (At(10) - At(2));
        for (int k = 0; k < 3; ++k) {
            const double l = (1 - t) * leftTop[k] + t * leftBottom[k];
            const double r = (1 - t) * rightTop[k] + t * rightBottom[k];
            EXPECT_NEAR(Written()[x - 2][k], l + u * (r - l), 1e-12) << x << " " << k;
        }
    }
    b.lineBuffer = nullptr;
}
