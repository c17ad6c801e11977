// The hidden-line renderer's module, pipeline and line output through a
// recording driver: controls, slots and passes and their refusals, the
// continuous pass's switch, the image always closed (empty list, nothing
// in view, interrupts at each stage, bad geometry), output masks, edge
// flags sent once per change, homogeneous and world output, and a second
// run of one list giving the same drawing.
#include "LineRendererFixture.h"
#include "LineScenes.h"
#include "hl_state.h"
#include "ligeops.h"
#include "lirenhid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

class HiddenLineTest : public LineRendererTest
{
protected:
    // A large cube in front of (nearer the eye than) a small one.
    void TwoCubes()
    {
        const double front[3] = {0, 0, 2}, back[3] = {0, 0, -2};
        SetList({Mesh(CubePositions(back, 1), CubeFaces()), Mesh(CubePositions(front, 1.5), CubeFaces())});
    }

    static double Length(const std::array<double, 4> &l) { return std::hypot(l[2] - l[0], l[3] - l[1]); }

    static double TotalLength()
    {
        double sum = 0;
        for (const auto &l : Lines())
            sum += Length(l);
        return sum;
    }

    // The pixel position of a world point.
    static std::array<double, 2> Pixel(const double *world)
    {
        double s[4];
        LiViewProjectWorldToScreen(world, s);
        return {s[0] / s[3] * W, s[1] / s[3] * H};
    }
};

TEST_F(HiddenLineTest, ControlsSlotsAndPassesAnswerTheirTables)
{
    LtData v{};
    ASSERT_EQ(LiControlGet(LI_CONTROL_HL_EDGE_MASK, &v), 0u);
    EXPECT_EQ(v.type, LtNat32(LtTypeBitfield));
    EXPECT_EQ(v.value.n32, 0x206u);
    ASSERT_EQ(LiControlGet(LI_CONTROL_HL_OUTPUT_MASK, &v), 0u);
    EXPECT_EQ(v.value.n32, 8u);
    ASSERT_EQ(LiControlGet(LI_CONTROL_HL_MAX_DEPTH, &v), 0u);
    EXPECT_EQ(v.value.n32, 14u);
    LtData answer{};
    ASSERT_EQ(LiEntryHiddenLine(6, &answer), 0u);
    EXPECT_STREQ(answer.value.str, "lirenhid");
    ASSERT_EQ(LiEntryHiddenLine(13, &answer), 0u);
    EXPECT_EQ(answer.value.n32, 0x07048326u);
    // Codes past each range, an unknown slot and an unknown pass.
    LtData f{};
    ASSERT_EQ(LiEntryHiddenLine(2, &f), 0u);
    auto get = reinterpret_cast<LtControlGetFunc>(f.value.ptr);
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get(0x19001E, &v), 258u);
    EXPECT_EQ(get(0x190069, &v), 258u);
    ASSERT_EQ(LiEntryHiddenLine(12, &f), 0u);
    auto callBack = reinterpret_cast<LtCallBackFunc>(f.value.ptr);
    LtFunc slot = nullptr;
    EXPECT_EQ(callBack(0, 0x190007, &slot), 2u);
    EXPECT_EQ(callBack(0, 0x19000A, &slot), 0u);
    EXPECT_EQ(slot, nullptr);
    ASSERT_EQ(LiEntryHiddenLine(8, &f), 0u);
    auto execute = reinterpret_cast<LtExecuteFunc>(f.value.ptr);
    EXPECT_EQ(execute(0x190003), 258u);
    ASSERT_EQ(LiEntryHiddenLine(20, &f), 0u);
    auto name = reinterpret_cast<const char *(*)(void *)>(f.value.ptr);
    EXPECT_STREQ(name(reinterpret_cast<void *>(1)), "Hidden Line");
    EXPECT_STREQ(name(reinterpret_cast<void *>(2)), "Continuous Hidden Line");
    EXPECT_EQ(name(reinterpret_cast<void *>(3)), nullptr);
}

TEST_F(HiddenLineTest, DepthToleranceRaisesTheSilhouetteToleranceOnlyUpwards)
{
    struct Case
    {
        double set, silhouette;
    } cases[] = {{1e-12, 1e-10}, {1e-8, 1e-8}, {1e-9, 1e-8}};
    for (const Case &c : cases) {
        ASSERT_EQ(SetControl(LI_CONTROL_HL_DEPTH_TOLERANCE, RlDataReal(c.set)), 0u);
        LtData v{};
        ASSERT_EQ(LiControlGet(LI_CONTROL_HL_SILHOUETTE_TOLERANCE, &v), 0u);
        EXPECT_EQ(v.value.d, c.silhouette) << c.set;
    }
}

TEST_F(HiddenLineTest, SubdivisionDepthAboveThirtyTwoIsTakenAsThirtyTwo)
{
    ASSERT_EQ(SetControl(LI_CONTROL_HL_MAX_DEPTH, RlDataNat32(1000)), 0u);
    LtData v{};
    ASSERT_EQ(LiControlGet(LI_CONTROL_HL_MAX_DEPTH, &v), 0u);
    EXPECT_EQ(v.value.n32, 32u);
}

TEST_F(HiddenLineTest, ContinuousPassLeavesTheContinuousSwitchOff)
{
    TwoCubes();
    ASSERT_EQ(SetControl(LI_CONTROL_HL_CONTINUOUS, RlDataNat32(1, LtTypeBoolean)), 0u);
    LiExecute(kRlHiddenLineContinuousPass);
    LtData v{};
    ASSERT_EQ(LiControlGet(LI_CONTROL_HL_CONTINUOUS, &v), 0u);
    EXPECT_EQ(v.value.n32, 0u);
}

TEST_F(HiddenLineTest, EmptyAndUnseenScenesDrawAnEmptyImage)
{
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    EXPECT_EQ(Kinds(), "BE");
    LineEvents().clear();
    const double far[3] = {0, 0, 500};
    SetList({Mesh(CubePositions(far, 1), CubeFaces())});
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    EXPECT_EQ(Kinds(), "BE");
}

TEST_F(HiddenLineTest, OutputMaskChoosesVisibleOrAlsoHiddenSpans)
{
    TwoCubes();
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    EXPECT_EQ(Count('B'), 1u);
    EXPECT_EQ(Count('E'), 1u);
    // Seen from straight above, only the top face of the front cube shows:
    // the visible lines add up to its outline.
    const double corners[4][3] = {{-1.5, -1.5, 3.5}, {1.5, -1.5, 3.5}, {1.5, 1.5, 3.5}, {-1.5, 1.5, 3.5}};
    double outline = 0;
    for (int i = 0; i < 4; ++i) {
        const auto a = Pixel(corners[i]), b = Pixel(corners[(i + 1) % 4]);
        outline += std::hypot(b[0] - a[0], b[1] - a[1]);
    }
    EXPECT_NEAR(TotalLength(), outline, 1e-6 * outline);
    for (const LineEvent &e : LineEvents())
        if (e.kind == 'F') {
            EXPECT_NE(LtNat32(e.values[0]) & 8, 0u);
            EXPECT_EQ(LtNat32(e.values[0]) & 1, 0u);
        }
    const double visible = TotalLength();
    LineEvents().clear();
    ASSERT_EQ(SetControl(LI_CONTROL_HL_OUTPUT_MASK, RlDataNat32(9, LtTypeBitfield)), 0u);
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    bool hidden = false;
    for (const LineEvent &e : LineEvents())
        hidden = hidden || (e.kind == 'F' && (LtNat32(e.values[0]) & 1));
    EXPECT_TRUE(hidden);
    // Both cubes' twelve edges, each wholly drawn once way or the other.
    EXPECT_GT(TotalLength(), visible * 2);
}

TEST_F(HiddenLineTest, EqualConsecutiveEdgeFlagsAreSentOnce)
{
    TwoCubes();
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    LtNat32 last = 0;
    size_t flags = 0;
    for (const LineEvent &e : LineEvents())
        if (e.kind == 'F') {
            EXPECT_NE(LtNat32(e.values[0]), last);
            last = LtNat32(e.values[0]);
            ++flags;
        }
    EXPECT_GE(flags, 1u);
    EXPECT_LT(flags, Count('L'));
}

TEST_F(HiddenLineTest, ScreenPointsArriveHomogeneousAndTheCallersRecordStaysAsItWas)
{
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    LineEvents().clear();
    const double a[4] = {0.5, 0.25, 0.1, 2.0}, b[4] = {0.25, 0.5, 0.2, 1.0};
    ASSERT_EQ(RlHiddenLineOutputLine(nullptr, 0, 8, nullptr, nullptr, a, b), 0u);
    ASSERT_EQ(RlHiddenLineOutputLine(nullptr, 0, 8, nullptr, nullptr, a, b), 0u);
    ASSERT_EQ(Count('L'), 2u);
    const double expected[8] = {1.0, 0.5, 0.2, 2.0, 0.25, 0.5, 0.2, 1.0};
    for (const LineEvent &e : LineEvents())
        if (e.kind == 'L') {
            EXPECT_EQ(e.code, 0x404u);
            for (int k = 0; k < 8; ++k)
                EXPECT_DOUBLE_EQ(e.values[k], expected[k]) << k;
        }
    EXPECT_EQ(a[0], 0.5);
    // A hidden item under output mask 8 makes no call at all.
    LineEvents().clear();
    ASSERT_EQ(RlHiddenLineOutputLine(nullptr, 0, 1, nullptr, nullptr, a, b), 0u);
    EXPECT_TRUE(LineEvents().empty());
}

TEST_F(HiddenLineTest, WorldOutputAndParametersComeWithTheirCodes)
{
    TwoCubes();
    ASSERT_EQ(SetControl(LI_CONTROL_HL_WORLD_OUTPUT, RlDataNat32(1, LtTypeBoolean)), 0u);
    ASSERT_EQ(SetControl(LI_CONTROL_HL_PARAMETERS, RlDataNat32(1, LtTypeBoolean)), 0u);
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    ASSERT_GT(Count('L'), 0u);
    for (const LineEvent &e : LineEvents())
        if (e.kind == 'L') {
            EXPECT_EQ(e.code, 0x1408u);
            // World points of the front cube's top face.
            EXPECT_NEAR(e.values[2], 3.5, 1e-9);
            EXPECT_NEAR(e.values[6], 3.5, 1e-9);
            EXPECT_LE(std::fabs(e.values[0]), 1.5 + 1e-9);
        }
}

TEST_F(HiddenLineTest, ReportsNameThePrimitiveBeforeEachLine)
{
    TwoCubes();
    ASSERT_EQ(SetControl(LI_CONTROL_HL_REPORT_PRIMITIVE, RlDataNat32(1, LtTypeBoolean)), 0u);
    ASSERT_EQ(SetControl(LI_CONTROL_HL_REPORT_EDGE, RlDataNat32(1, LtTypeBoolean)), 0u);
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    EXPECT_EQ(Count('P'), Count('L'));
    EXPECT_EQ(Count('G'), Count('L'));
}

TEST_F(HiddenLineTest, ClassifyAllLeavesTheDocumentsPrimitivesAndDrawsTheSameTwice)
{
    TwoCubes();
    ASSERT_EQ(SetControl(LI_CONTROL_HL_CLASSIFY_ALL, RlDataNat32(1, LtTypeBoolean)), 0u);
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    const auto first = Lines();
    LineEvents().clear();
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    const auto second = Lines();
    ASSERT_EQ(first.size(), second.size());
    ASSERT_FALSE(first.empty());
    for (size_t i = 0; i < first.size(); ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(first[i][k], second[i][k]);
}

TEST_F(HiddenLineTest, InterruptAtEachStageStillClosesTheImage)
{
    TwoCubes();
    // The driver's check answers after so many calls: each count stops the
    // run in a later place.
    for (int after : {0, 1, 2, 3, 5, 8, 20}) {
        LineEvents().clear();
        LineInterruptAfter() = after;
        const LtStatus status = LiExecute(kRlHiddenLinePass);
        LineInterruptAfter() = -1;
        EXPECT_EQ(Count('B'), 1u) << after;
        EXPECT_EQ(Count('E'), 1u) << after;
        if (status != 0) {
            EXPECT_EQ(status, 0x40u) << after;
        }
    }
    LineEvents().clear();
    LineInterruptAfter() = 0;
    EXPECT_EQ(LiExecute(kRlHiddenLinePass), 0x40u);
    LineInterruptAfter() = -1;
}

TEST_F(HiddenLineTest, DegenerateGeometryGivesAClosedImageAndNoCrash)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *what;
        std::vector<double> positions;
        std::vector<std::vector<LtNat32>> faces;
    } cases[] = {
        {"zero-length edges", {0, 0, 0, 0, 0, 0, 0, 0, 0}, {{0, 1, 2}}},
        {"coplanar faces", {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, {{0, 1, 2}, {0, 2, 3}, {0, 1, 3}}},
        {"huge coordinates", {-1e30, -1e30, 0, 1e30, -1e30, 0, 0, 1e30, 0}, {{0, 1, 2}}},
        {"not a number", {nan, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}}},
        {"at the eye", {0, 0, 10, 1, 0, 10, 0, 1, 10}, {{0, 1, 2}}},
    };
    for (const Case &c : cases) {
        LineEvents().clear();
        LtPrimitive p = Mesh(c.positions, c.faces);
        if (!p)
            continue;
        SetList({p});
        const LtStatus status = LiExecute(kRlHiddenLinePass);
        EXPECT_EQ(status & ~LtStatus(0x40), 0u) << c.what;
        EXPECT_EQ(Count('B'), 1u) << c.what;
        EXPECT_EQ(Count('E'), 1u) << c.what;
        for (const auto &l : Lines())
            for (double v : l)
                EXPECT_TRUE(std::isfinite(v)) << c.what;
    }
}

LtStatus DropEverySpan(_LtPrimitive *, LtNat32)
{
    return 0;
}

TEST_F(HiddenLineTest, SpanFilterSlotDropsWhatItAnswersZeroFor)
{
    TwoCubes();
    LtData f{};
    ASSERT_EQ(LiEntryHiddenLine(12, &f), 0u);
    auto callBack = reinterpret_cast<LtCallBackFunc>(f.value.ptr);
    LtFunc filter = reinterpret_cast<LtFunc>(DropEverySpan);
    ASSERT_EQ(callBack(1, LI_CALLBACK_HL_SPAN_FILTER, &filter), 0u);
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    EXPECT_EQ(Count('L'), 0u);
    EXPECT_EQ(Kinds(), "BE");
    LtFunc none = nullptr;
    ASSERT_EQ(callBack(1, LI_CALLBACK_HL_SPAN_FILTER, &none), 0u);
    LineEvents().clear();
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    EXPECT_GT(Count('L'), 0u);
}

TEST_F(HiddenLineTest, PointInTheEyesPlaneProjectsToZero)
{
    TwoCubes();
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    const double eye[3] = {0, 0, 10}, beside[3] = {3, 2, 10};
    for (const double *p : {eye, beside}) {
        double screen[4] = {1, 1, 1, 1};
        RlHiddenLineProject(p, screen);
        EXPECT_EQ(screen[3], 0.0);
        EXPECT_EQ(screen[0], 0.0);
        EXPECT_EQ(screen[1], 0.0);
        EXPECT_EQ(screen[2], 0.0);
    }
}

TEST_F(HiddenLineTest, OutputMaskOneDrawsOnlyHiddenLines)
{
    TwoCubes();
    ASSERT_EQ(SetControl(LI_CONTROL_HL_OUTPUT_MASK, RlDataNat32(1, LtTypeBitfield)), 0u);
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    ASSERT_GT(Count('L'), 0u);
    for (const LineEvent &e : LineEvents())
        if (e.kind == 'F') {
            EXPECT_NE(LtNat32(e.values[0]) & 1, 0u);
        }
}

} // namespace

// A crowded scene drawn with the subdivision cut short (its last-level
// cells then hold hundreds of edges and polygons, which the crossing and
// visibility stages sort into grids of their own) gives the drawing that
// fine cells of a few edges each give: no crossing and no hider is lost.
TEST_F(HiddenLineTest, CrowdedLastLevelCellsDrawWhatFineCellsDraw)
{
    const LineMesh soup = LineSoup(600, 5, 1.5, 0.4);
    SetList({Mesh(soup.positions, soup.faces)});
    ASSERT_EQ(SetControl(LI_CONTROL_HL_OUTPUT_MASK, RlDataNat32(9, LtTypeBitfield)), 0u);
    auto draw = [&](LtNat32 depth) {
        EXPECT_EQ(SetControl(LI_CONTROL_HL_MAX_DEPTH, RlDataNat32(depth)), 0u);
        LineEvents().clear();
        EXPECT_EQ(LiExecute(kRlHiddenLinePass), 0u);
        // Each line with its visibility, ends in order, lines sorted.
        std::vector<std::array<double, 5>> out;
        LtNat32 flags = 0;
        for (const LineEvent &e : LineEvents()) {
            if (e.kind == 'F')
                flags = LtNat32(e.values[0]);
            if (e.kind != 'L')
                continue;
            const auto &v = e.values;
            std::array<double, 5> l{v[0] / v[3] * W, v[1] / v[3] * H, v[4] / v[7] * W, v[5] / v[7] * H,
                                    double(flags & 9)};
            if (std::make_pair(l[2], l[3]) < std::make_pair(l[0], l[1])) {
                std::swap(l[0], l[2]);
                std::swap(l[1], l[3]);
            }
            out.push_back(l);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto fine = draw(14);
    // Hidden and visible spans both come out, and crossings cut edges into
    // more lines than the soup has edges.
    ASSERT_GT(fine.size(), 2 * 1800u);
    for (LtNat32 depth : {1u, 2u, 5u}) {
        const auto coarse = draw(depth);
        ASSERT_EQ(coarse.size(), fine.size()) << "depth " << depth;
        for (size_t i = 0; i < fine.size(); ++i)
            for (int k = 0; k < 5; ++k)
                ASSERT_NEAR(coarse[i][k], fine[i][k], 1e-7) << "depth " << depth << " line " << i;
    }
}

TEST_F(HiddenLineTest, CopiesAtOnePlaceAreCutAndHiddenAsTheOneCopyIs)
{
    // A soup whose triangles cross and hide each other, drawn alone and
    // three times over at one place: each copy's edges must be cut at the
    // same crossings and hidden where the single soup's are, so every line
    // comes three times with its visibility.
    const LineMesh one = LineSoup(40, 9, 0.6, 0.6);
    LineMesh three;
    for (int k = 0; k < 3; ++k) {
        const LtNat32 base = LtNat32(three.positions.size() / 3);
        three.positions.insert(three.positions.end(), one.positions.begin(), one.positions.end());
        for (auto f : one.faces) {
            for (LtNat32 &v : f)
                v += base;
            three.faces.push_back(f);
        }
    }
    ASSERT_EQ(SetControl(LI_CONTROL_HL_OUTPUT_MASK, RlDataNat32(9, LtTypeBitfield)), 0u);
    auto draw = [&](const LineMesh &m) {
        SetList({Mesh(m.positions, m.faces)});
        LineEvents().clear();
        EXPECT_EQ(LiExecute(kRlHiddenLinePass), 0u);
        std::vector<std::array<double, 5>> out;
        LtNat32 flags = 0;
        for (const LineEvent &e : LineEvents()) {
            if (e.kind == 'F')
                flags = LtNat32(e.values[0]);
            if (e.kind != 'L')
                continue;
            const auto &v = e.values;
            out.push_back(
                {v[0] / v[3] * W, v[1] / v[3] * H, v[4] / v[7] * W, v[5] / v[7] * H, double(flags & 9)});
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto single = draw(one);
    size_t hidden = 0;
    for (const auto &l : single)
        hidden += (LtNat32(l[4]) & 1) != 0;
    // The soup is cut and partly hidden, or the comparison shows nothing.
    ASSERT_GT(single.size(), 3 * one.faces.size() + 20);
    ASSERT_GT(hidden, 10u);
    std::vector<std::array<double, 5>> expected;
    for (const auto &l : single)
        expected.insert(expected.end(), 3, l);
    EXPECT_EQ(draw(three), expected);
}

TEST_F(HiddenLineTest, PointsOnAFrontFacesOutlineStayVisibleAndOnItsInnerSidesAreHidden)
{
    // Seen straight along the axis in a parallel view, a square of two
    // triangles in front and a triangle behind it whose sides lie exactly
    // under the square's: the two under the square's outline stay visible
    // (the surface in front ends there), the one under the diagonal both
    // front triangles share is hidden (the surface goes on across it). A
    // crossing count alone takes one of the left and right outline sides
    // as inside.
    const double eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    ASSERT_EQ(LiViewSetPinhole(nullptr, eye, at, up, 1, 6), 0u);
    struct Case
    {
        const char *what;
        std::vector<std::vector<LtNat32>> front;
        // The triangle behind, as corners of the square.
        std::vector<LtNat32> back;
        LtNat32 diagonal[2];
    };
    const Case cases[] = {
        {"upper left behind", {{0, 1, 2}, {0, 2, 3}}, {0, 2, 3}, {0, 2}},
        {"lower right behind", {{0, 1, 2}, {0, 2, 3}}, {0, 1, 2}, {0, 2}},
        {"other diagonal, lower left behind", {{0, 1, 3}, {1, 2, 3}}, {0, 1, 3}, {1, 3}},
        {"other diagonal, upper right behind", {{0, 1, 3}, {1, 2, 3}}, {1, 2, 3}, {1, 3}},
    };
    const double square[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    ASSERT_EQ(SetControl(LI_CONTROL_HL_OUTPUT_MASK, RlDataNat32(9, LtTypeBitfield)), 0u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> front, back;
        for (const auto &corner : square)
            front.insert(front.end(), {corner[0], corner[1], 2.0});
        for (LtNat32 k : c.back)
            back.insert(back.end(), {square[k][0], square[k][1], -2.0});
        SetList({Mesh(front, c.front), Mesh(back, {{0, 1, 2}})});
        LineEvents().clear();
        ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
        double visible = 0, hidden = 0;
        LtNat32 flags = 0;
        for (const LineEvent &e : LineEvents()) {
            if (e.kind == 'F')
                flags = LtNat32(e.values[0]);
            if (e.kind != 'L')
                continue;
            const auto &v = e.values;
            const double length =
                std::hypot((v[4] / v[7] - v[0] / v[3]) * W, (v[5] / v[7] - v[1] / v[3]) * H);
            (flags & 1 ? hidden : visible) += length;
        }
        auto pixelLength = [&](LtNat32 a, LtNat32 b, double z) {
            const double pa[3] = {square[a][0], square[a][1], z}, pb[3] = {square[b][0], square[b][1], z};
            const auto qa = Pixel(pa), qb = Pixel(pb);
            return std::hypot(qb[0] - qa[0], qb[1] - qa[1]);
        };
        double outline = 0, backSides = 0;
        for (LtNat32 k = 0; k < 4; ++k)
            outline += pixelLength(k, (k + 1) % 4, 2);
        for (size_t k = 0; k < 3; ++k)
            backSides += pixelLength(c.back[k], c.back[(k + 1) % 3], -2);
        const double diagonal = pixelLength(c.diagonal[0], c.diagonal[1], -2);
        EXPECT_NEAR(hidden, diagonal, 1e-6 * diagonal);
        EXPECT_NEAR(visible, outline + backSides - diagonal, 1e-6 * outline);
    }
}

TEST_F(HiddenLineTest, CrossingsBreakTheFartherEdgeOnceAndEqualDepthsBoth)
{
    // A run sets the window the crossing stage divides.
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    const double *window = RlHiddenLineStateGet()->window;
    // An edge from (x0, y0) at depth z0 to (x1, y1) at z1, in the window's
    // fractions.
    struct Edge
    {
        double x0, y0, z0, x1, y1, z1;
        LtNat32 flags;
    };
    struct Case
    {
        const char *what;
        std::vector<Edge> edges;
        // The breaks each edge gets.
        std::vector<std::vector<double>> breaks;
    } cases[] = {
        {"an X breaks only the farther edge",
         {{0.2, 0.2, 0.3, 0.8, 0.8, 0.3, 0x200}, {0.2, 0.8, 0.6, 0.8, 0.2, 0.6, 0x200}},
         {{}, {0.5}}},
        {"at equal depths both",
         {{0.2, 0.2, 0.5, 0.8, 0.8, 0.5, 0x200}, {0.2, 0.8, 0.5, 0.8, 0.2, 0.5, 0x200}},
         {{0.5}, {0.5}}},
        {"a hidden edge is not broken",
         {{0.2, 0.2, 0.3, 0.8, 0.8, 0.3, 0x200}, {0.2, 0.8, 0.6, 0.8, 0.2, 0.6, 0x201}},
         {{}, {}}},
        {"nor one outside the edge mask",
         {{0.2, 0.2, 0.3, 0.8, 0.8, 0.3, 0x200}, {0.2, 0.8, 0.6, 0.8, 0.2, 0.6, 0x1000}},
         {{}, {}}},
        {"breaks closer than 1e-4 are one",
         {{0.1, 0.5, 0.6, 0.9, 0.5, 0.6, 0x200},
          {0.5, 0.2, 0.3, 0.5, 0.8, 0.3, 0x200},
          {0.50004, 0.2, 0.3, 0.50004, 0.8, 0.3, 0x200}},
         {{0.5}, {}, {}}},
        {"farther apart they are two",
         {{0.1, 0.5, 0.6, 0.9, 0.5, 0.6, 0x200},
          {0.5, 0.2, 0.3, 0.5, 0.8, 0.3, 0x200},
          {0.508, 0.2, 0.3, 0.508, 0.8, 0.3, 0x200}},
         {{0.5, 0.51}, {}, {}}},
        {"edges along one line break at each other's ends",
         {{0.2, 0.5, 0.5, 0.6, 0.5, 0.5, 0x200}, {0.4, 0.5, 0.5, 0.8, 0.5, 0.5, 0x200}},
         {{0.5}, {0.5}}},
    };
    for (const Case &c : cases) {
        RlHlScene scene;
        for (const Edge &e : c.edges) {
            RlHlEdge edge{};
            edge.side[0] = edge.side[1] = -1;
            edge.flags = e.flags;
            const double x[2] = {e.x0, e.x1}, y[2] = {e.y0, e.y1}, z[2] = {e.z0, e.z1};
            for (int k = 0; k < 2; ++k) {
                edge.screen[k][0] = window[0] + x[k] * (window[1] - window[0]);
                edge.screen[k][1] = window[2] + y[k] * (window[3] - window[2]);
                edge.screen[k][2] = z[k];
                edge.screen[k][3] = 1;
                edge.whole[k] = true;
            }
            const double dx = edge.screen[1][0] - edge.screen[0][0],
                         dy = edge.screen[1][1] - edge.screen[0][1];
            const double length = std::hypot(dx, dy);
            edge.line[0] = -dy / length;
            edge.line[1] = dx / length;
            edge.line[2] = -(edge.line[0] * edge.screen[0][0] + edge.line[1] * edge.screen[0][1]);
            scene.edges.push_back(edge);
        }
        ASSERT_EQ(RlHiddenLineCrossings(scene), 0u) << c.what;
        for (size_t i = 0; i < c.breaks.size(); ++i) {
            ASSERT_EQ(scene.edges[i].breaks.size(), c.breaks[i].size()) << c.what << " edge " << i;
            for (size_t k = 0; k < c.breaks[i].size(); ++k)
                EXPECT_NEAR(scene.edges[i].breaks[k], c.breaks[i][k], 1e-9) << c.what << " edge " << i;
        }
    }
}

TEST_F(HiddenLineTest, SilhouetteOffsetMovesOnlyTheTestPointOfFacesTurnedAway)
{
    // A square seen from the front at z = 1 hides part of a two-sided
    // square behind it whose left edge (at x) runs inside the front
    // square's side x = 1. A silhouette offset moves the test point of that
    // edge across it in world space, into the square behind, when that
    // square faces away from the eye: 10 x 0.02 takes the edge at 0.95 out
    // from under the front square, not the edge at 0.5, however near the
    // front square it lies. Facing the eye, the square keeps its test
    // point.
    const std::vector<double> front = {-1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1};
    const std::vector<LtNat32> away = {0, 3, 2, 1}, facing = {0, 1, 2, 3};
    struct Case
    {
        double x, z;
        const std::vector<LtNat32> &winding;
        double offset;
        bool edgeShows;
    } cases[] = {
        {0.95, 0, away, 0, false},      {0.95, 0, away, 0.02, true},    {0.95, 0, facing, 0, false},
        {0.95, 0, facing, 0.02, false}, {0.5, 0.99, away, 0.02, false}, {0.5, 0.99, away, 0, false},
    };
    for (const Case &c : cases) {
        const std::vector<double> behind = {c.x, -0.5, c.z, 2, -0.5, c.z, 2, 0.5, c.z, c.x, 0.5, c.z};
        LtPrimitive a = Mesh(front, {{0, 1, 2, 3}});
        LtPrimitive b = Mesh(behind, {c.winding});
        ASSERT_EQ(LiPrimitiveSetSidedness(b, 1), 0u);
        SetList({a, b});
        ASSERT_EQ(SetControl(LI_CONTROL_HL_SILHOUETTE_OFFSET, RlDataReal(c.offset)), 0u);
        LineEvents().clear();
        ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
        // The edge on the screen: the eye is at z = 10 and the 90 degree
        // view spans the image's height.
        const double at = W / 2.0 + H / 2.0 * c.x / (10 - c.z);
        bool shows = false;
        for (const auto &l : Lines())
            shows |= std::fabs(l[0] - at) < 1e-6 && std::fabs(l[2] - at) < 1e-6;
        EXPECT_EQ(shows, c.edgeShows) << "edge at " << c.x << ", z " << c.z << ", offset " << c.offset
                                      << (&c.winding == &away ? ", turned away" : ", facing");
    }
}

// With the geometry operators started, the "show intersections" control
// runs their interpenetration over the run's own primitives as the current
// list, and puts the document's list back before the edges are built.
class HiddenLineWithOperatorsTest : public HiddenLineTest
{
protected:
    std::vector<LtEntryFunc> MoreModules() const override { return {LiEntryGeometryOperators}; }
};

TEST_F(HiddenLineWithOperatorsTest, ShowIntersectionsLeavesTheDocumentsListCurrentAndTheDrawingAsItWas)
{
    ASSERT_EQ(LiModuleIsInitialised(22, 0), 0u);
    TwoCubes();
    ASSERT_EQ(SetControl(LI_CONTROL_HL_OUTPUT_MASK, RlDataNat32(9, LtTypeBitfield)), 0u);
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    const auto without = Lines();
    ASSERT_FALSE(without.empty());
    ASSERT_EQ(SetControl(LI_CONTROL_HL_INTERSECTIONS, RlDataNat32(1, LtTypeBoolean)), 0u);
    for (int run = 0; run < 2; ++run) {
        LineEvents().clear();
        EXPECT_EQ(LiExecute(kRlHiddenLinePass), 0u) << run;
        EXPECT_EQ(LiPrimitiveListGet(), input_) << run;
        EXPECT_EQ(Lines(), without) << run;
        EXPECT_EQ(Count('B'), 1u) << run;
        EXPECT_EQ(Count('E'), 1u) << run;
    }
}
