// The scan-line engine's image loop: lines output into the image driver,
// progress, banding under memory pressure, the interrupt test and the
// polygons a scene's primitives make.
#include "ScanLineEngineFixture.h"

#include <cmath>

namespace
{

// Number of the call that InterruptOnCall answers with 1, counted from 1. No call matches -1,
// because the count only grows from 0. A test sets this and clears the count before each render.
int g_interruptOn = -1;
int g_interruptAsked = 0;
LtStatus InterruptOnCall()
{
    // The count rises before it is compared, so the first call is number 1. Only the matching call
    // answers 1; a further call would answer 0 again.
    return ++g_interruptAsked == g_interruptOn ? 1 : 0;
}

int g_pressureAsked = 0;
int AlwaysPressed()
{
    ++g_pressureAsked;
    return 1;
}

int g_imageEnds = 0;
LtStatus (*g_realImageEnd)(void) = nullptr;
LtStatus CountImageEnd()
{
    ++g_imageEnds;
    // Passes on to the saved function, so the image really ends and the render gets that
    // function's status; with nothing saved it answers 0.
    return g_realImageEnd ? g_realImageEnd() : 0;
}

std::vector<int> g_polygonLines;
// Line-begin callback that notes the line once for each polygon handed over, then gives the
// polygon back to its free list, so none is left to draw.
LtStatus CountPolygons(int line, RlScanLinePolygonList *fresh)
{
    const RlScanLineState &s = RlScanLineStateGet();
    for (RlScanLinePolygon *p = fresh->first; p;) {
        // Read before the polygon is freed, since its memory may be reused after that.
        RlScanLinePolygon *next = p->next;
        g_polygonLines.push_back(line);
        LiFreeListDeallocate(s.current->polygonFreeList, p);
        p = next;
    }
    // The list must not keep pointing at polygons already returned to the free list.
    fresh->first = nullptr;
    return 0;
}

} // namespace

TEST_F(ScanLineEngineTest, EmptyListRendersEveryLine)
{
    EXPECT_EQ(LiScanLineExecute(scanClass_), 0u);
    EXPECT_EQ(RowsWritten().size(), size_t{H});
    ASSERT_EQ(Percents().size(), size_t{H} + 1);
    EXPECT_EQ(Percents().front(), 0.0);
    EXPECT_NEAR(Percents().back(), 100.0, 1e-9);
    EXPECT_EQ(RlScanLineGetBand(), nullptr);
}

TEST_F(ScanLineEngineTest, PressureThatAlwaysAnswersRendersOneLinePerBand)
{
    RlScanLineState &s = RlScanLineStateGet();
    s.frame.memoryPressure = AlwaysPressed;
    // Saved before the next line replaces it; in the other order CountImageEnd would call itself
    // without end.
    g_realImageEnd = s.imageEnd;
    s.imageEnd = CountImageEnd;
    g_imageEnds = 0;
    g_pressureAsked = 0;
    LtNat32 before[4];
    // The sub-image is read before and after, since rendering in bands must leave the view as it
    // was.
    ASSERT_EQ(LiViewGetSubImage(nullptr, before), 0u);
    EXPECT_EQ(LiScanLineExecute(scanClass_), 0u);
    EXPECT_EQ(RowsWritten().size(), size_t{H});
    // Asked after every line, the last band's last line too (which does
    // not break off); the image ends once.
    EXPECT_EQ(g_pressureAsked, static_cast<int>(H));
    EXPECT_EQ(g_imageEnds, 1);
    // Progress from 0 to 100 once, one step a line, whatever the bands.
    std::vector<double> rising;
    // Drops a value equal to the one before it, so 0, 50, 50, 100 becomes 0, 50, 100. A fall is
    // kept, and the strict comparison below then fails.
    for (size_t k = 0; k < Percents().size(); ++k)
        if (k == 0 || Percents()[k] != Percents()[k - 1])
            rising.push_back(Percents()[k]);
    ASSERT_EQ(rising.size(), size_t{H} + 1);
    for (size_t k = 1; k < rising.size(); ++k)
        EXPECT_GT(rising[k], rising[k - 1]);
    EXPECT_EQ(rising.front(), 0.0);
    EXPECT_NEAR(rising.back(), 100.0, 1e-9);
    LtNat32 after[4];
    ASSERT_EQ(LiViewGetSubImage(nullptr, after), 0u);
    EXPECT_EQ(std::vector<LtNat32>(after, after + 4), std::vector<LtNat32>(before, before + 4));
}

TEST_F(ScanLineEngineTest, InterruptEndsTheRenderAndTheImageStillEnds)
{
    RlScanLineState &s = RlScanLineStateGet();
    g_realImageEnd = s.imageEnd;
    s.imageEnd = CountImageEnd;
    struct Case
    {
        LtNat32 start, reload;
        int interruptOn;
        size_t lines;
    } cases[] = {
        // The counter starts at 1: the first test is before line 1.
        {1, 10, 1, 1},
        // Then every 11th line.
        {1, 10, 2, 12},
        {0, 3, 2, 4},
    };
    for (const Case &c : cases) {
        // Wipes the rows the previous case left in the image.
        std::memset(image_->data, 0xEE, size_t{image_->stride} * H);
        LtData v = RlDataNat32(c.start);
        ASSERT_EQ(LiScanLineSetControl(scanClass_, kRlScanLineInterruptStart, &v), 0u);
        v = RlDataNat32(c.reload);
        ASSERT_EQ(LiScanLineSetControl(scanClass_, kRlScanLineInterruptReload, &v), 0u);
        s.frame.interruptCheck = InterruptOnCall;
        // Calls are numbered per render, so the count starts again for each case.
        g_interruptAsked = 0;
        g_interruptOn = c.interruptOn;
        g_imageEnds = 0;
        *s.frame.statusWord = 0;
        const LtStatus status = LiScanLineExecute(scanClass_);
        const size_t lines = RowsWritten().size();
        // A case whose expected count reaches H has no line left to break off, so it ends with
        // status 0. An interrupted one returns 64, the same bit as 0x40 in the status word.
        if (c.lines < H) {
            EXPECT_EQ(status, 64u) << c.start << " " << c.reload;
            EXPECT_EQ(*s.frame.statusWord & 0x40u, 0x40u);
        } else {
            EXPECT_EQ(status, 0u);
        }
        EXPECT_EQ(lines, std::min<size_t>(c.lines, H)) << c.start << " " << c.reload << " " << c.interruptOn;
        EXPECT_EQ(g_imageEnds, 1);
    }
    *s.frame.statusWord = 0;
}

TEST_F(ScanLineEngineTest, PolygonsWaitForTheLineOfTheirFirstRow)
{
    // The 90 degrees span the 12 rows, 20 units of the plane z = 0: a
    // square from y = 4 down to y = -4 starts on row
    // trunc((10 - 4) / 20 * 12) = 3.
    ASSERT_NO_FATAL_FAILURE(SetScene({{{-4, 4, 0}, {-4, -4, 0}, {4, -4, 0}, {4, 4, 0}}}));
    ASSERT_EQ(
        LiScanLineSetCallBack(scanClass_, kRlScanLineLineBegin, reinterpret_cast<LtFunc>(CountPolygons)), 0u);
    g_polygonLines.clear();
    EXPECT_EQ(LiScanLineExecute(scanClass_), 0u);
    // Comparing the whole vector also proves that the square is handed over just once, not again
    // on later lines.
    EXPECT_EQ(g_polygonLines, std::vector<int>{3});
    EXPECT_EQ(RowsWritten().size(), size_t{H});
}

TEST_F(ScanLineEngineTest, ClassControlsAnswerTheirTagsAndRefuseOtherCodes)
{
    struct Case
    {
        LtNat32 code, tag, value;
    } cases[] = {
        {kRlScanLineSkipFlatEdges, LtTypeBoolean, 1}, {kRlScanLineVertexNormals, LtTypeBoolean, 1},
        {kRlScanLineOwnerFlag, LtTypeBoolean, 0},     {kRlScanLineInterruptStart, LtTypeNat32, 1},
        {kRlScanLineInterruptReload, LtTypeNat32, 1}, {kRlScanLineImageMode, LtTypeEnum, 0},
    };
    // A class of its own, so the values read below are those a new class starts with.
    LtScanLineClass fresh = LiScanLineCreateClass();
    ASSERT_NE(fresh, nullptr);
    for (const Case &c : cases) {
        LtData out{};
        ASSERT_EQ(LiScanLineGetControl(fresh, c.code, &out), 0u) << std::hex << c.code;
        EXPECT_EQ(out.type, c.tag) << std::hex << c.code;
        EXPECT_EQ(out.value.n32, c.value) << std::hex << c.code;
    }
    LtData out{};
    // Read from the fixture's class, which has its free lists; the new one has none.
    ASSERT_EQ(LiScanLineGetControl(scanClass_, kRlScanLinePolygonFreeList, &out), 0u);
    EXPECT_EQ(out.type, LtTypeGenericPtr);
    EXPECT_EQ(out.value.ptr, polygons_);
    const LtData v = RlDataNat32(3);
    for (LtNat32 code : {0xC0001u, 0xC0006u, 0xC000Eu, 0xC0012u, 0x1A0003u}) {
        EXPECT_EQ(LiScanLineSetControl(fresh, code, &v), 0x20000012u) << std::hex << code;
        EXPECT_EQ(LiScanLineGetControl(fresh, code, &out), 0x20000012u) << std::hex << code;
    }
    // Refused by their code alone, even though the function given is null.
    for (LtNat32 code : {0xC0001u, 0xC0003u, 0xC0011u, 0xC0012u})
        EXPECT_EQ(LiScanLineSetCallBack(fresh, code, nullptr), 0x20000012u) << std::hex << code;
    // A null class: no effect and 0; destroying it answers 2.
    EXPECT_EQ(LiScanLineSetControl(nullptr, kRlScanLineOwnerFlag, &v), 0u);
    EXPECT_EQ(LiScanLineGetControl(nullptr, kRlScanLineOwnerFlag, &out), 0u);
    EXPECT_EQ(LiScanLineSetCallBack(nullptr, kRlScanLineLineRender, nullptr), 0u);
    EXPECT_EQ(LiScanLineDestroyClass(nullptr), 2u);
    // A class without its free lists is not run.
    EXPECT_EQ(LiScanLineExecute(fresh), 0x20000012u);
    // The refused run leaves the class whole, and the test that created it must destroy it.
    EXPECT_EQ(LiScanLineDestroyClass(fresh), 0u);
}
