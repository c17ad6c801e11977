// Regions of spans and extended planes: the insertion rules with their
// data offsets, look-ups, enumeration clipped to the current buffer, the
// set operations against a brute-force bitmap of the same random spans,
// data descriptions, and plane streams across chunk boundaries.
#include "ScreenBufferTestFixture.h"

#include <random>
#include <set>
#include <tuple>

namespace
{

typedef std::vector<std::tuple<LtInt32, LtInt32, LtInt32>> Spans; // x0, x1, data

// Reads the region's line table directly, so spans come back in stored order and a comparison also
// checks that order. A line without an entry gives an empty list.
Spans LineOf(LtScreenBufferRegion r, LtInt32 y)
{
    Spans out;
    auto it = r->lines.find(y);
    if (it != r->lines.end())
        for (const RlSbSpan &s : it->second)
            out.emplace_back(s.x0, s.x1, s.data);
    return out;
}

// Span ends are inclusive and data belongs to the pixel at x0, growing by one per pixel to the
// right. A new span wins over those it meets: the rest of an old span on the left keeps its data,
// and the rest on the right has it advanced by the pixels skipped. Touching spans stay separate
// entries.
TEST_F(ScreenBufferTest, SpansInsertWithTheirDataOffsets)
{
    struct Case
    {
        const char *name;
        Spans adds;
        Spans expected;
    };
    // In the case "inside", 0 to 9 with data 0 is split by 2 to 7, and the right rest starts at 8
    // with data 0 + 8 = 8. In "over the start", 3 to 9 with data 10 loses pixels 3 and 4, so its
    // rest starts at 5 with data 10 + 2 = 12.
    const Case cases[] = {
        {"order", {{5, 9, 0}, {0, 3, 0}}, {{0, 3, 0}, {5, 9, 0}}},
        {"inside", {{0, 9, 0}, {2, 7, 100}}, {{0, 1, 0}, {2, 7, 100}, {8, 9, 8}}},
        {"over the start", {{3, 9, 10}, {0, 4, 50}}, {{0, 4, 50}, {5, 9, 12}}},
        {"covering and cutting",
         {{0, 2, 0}, {4, 5, 0}, {8, 9, 0}, {1, 8, 0}},
         {{0, 0, 0}, {1, 8, 0}, {9, 9, 1}}},
        {"reversed ends", {{9, 5, 3}}, {{5, 9, 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LtScreenBufferRegion r = LiScreenBufferRegionCreate();
        for (auto [x0, x1, d] : c.adds)
            ASSERT_EQ(LiScreenBufferRegionAddSpan(r, 0, x0, x1, d), 0u);
        EXPECT_EQ(LineOf(r, 0), c.expected);
        LiScreenBufferRegionDestroy(r);
    }
}

TEST_F(ScreenBufferTest, LookUpsAndRowsFarApart)
{
    LtScreenBufferRegion r = LiScreenBufferRegionCreate();
    ASSERT_EQ(LiScreenBufferRegionAddSpan(r, 1000, 0, 5, 0), 0u);
    ASSERT_EQ(LiScreenBufferRegionAddSpan(r, 0, 2, 4, 7), 0u);
    ASSERT_EQ(LiScreenBufferRegionAddSpan(r, 200000, 1, 1, 0), 0u);
    EXPECT_EQ(LiScreenBufferRegionContainsPixel(r, 3, 0), 1u);
    EXPECT_EQ(LiScreenBufferRegionContainsPixel(r, 1, 200000), 1u);
    EXPECT_EQ(LiScreenBufferRegionContainsPixel(r, 5, 0), 0u);
    LtInt32 data = -1;
    // The span asked for, 3 to 12, runs past the stored 0 to 5. The data look-up still succeeds
    // with the data at x = 3, which is 0 + 3 = 3, while the containment test below needs the whole
    // span covered and answers 0.
    EXPECT_EQ(LiScreenBufferRegionGetSpanData(r, 1000, 3, 12, &data), 0u) << "found partly";
    EXPECT_EQ(data, 3);
    EXPECT_EQ(LiScreenBufferRegionContainsSpan(r, 1000, 3, 12), 0u);
    EXPECT_EQ(LiScreenBufferRegionGetSpanData(r, 999, 3, 4, &data), 2u);
    LtInt32 x0 = 0, x1 = 0;
    ASSERT_EQ(LiScreenBufferRegionGetSpanByPixel(r, 3, 0, &x0, &x1), 0u);
    EXPECT_EQ(std::make_pair(x0, x1), std::make_pair(2, 4));
    LtData v{};
    ASSERT_EQ(LiScreenBufferRegionEnquire(r, LI_SCREEN_BUFFER_REGION_BOUNDS, &v), 0u);
    // The bounds are four numbers in the order x0, x1, y0, y1, taken over all rows: row 1000 alone
    // gives the x range 0 to 5.
    const auto *bounds = static_cast<const LtNat32 *>(v.value.ptr);
    EXPECT_EQ(std::vector<LtNat32>(bounds, bounds + 4), (std::vector<LtNat32>{0, 5, 0, 200000}));
    ASSERT_EQ(LiScreenBufferRegionEnquire(r, LI_SCREEN_BUFFER_REGION_KIND, &v), 0u);
    EXPECT_EQ(v.value.n32, 0x450002u);
    EXPECT_EQ(LiScreenBufferRegionEnquire(r, 0x450009, &v), 0x20000012u);
    LiScreenBufferRegionDestroy(r);
}

TEST_F(ScreenBufferTest, EnumerationIsClippedToTheCurrentSubImage)
{
    LtScreenBufferRegion r = LiScreenBufferRegionCreate();
    for (LtInt32 y = 0; y < 10; ++y)
        ASSERT_EQ(LiScreenBufferRegionAddSpan(r, y, 0, 9, 10 * y), 0u);
    LtScreenBuffer b = Make(20, 20, LI_SCREEN_BUFFER_COLOUR);
    // The rectangle is x0, x1, y0, y1 with inclusive ends: 4 columns by 3 rows, hence the count of
    // 12 pixels below.
    const LtNat32 rect[4] = {3, 6, 2, 4};
    ASSERT_EQ(LiScreenBufferSetSubImage(b, rect), 0u);
    // The region calls take no buffer argument and clip to the current one, so the buffer has to
    // be made current before the count and the enumeration.
    ASSERT_EQ(LiScreenBufferSet(b), 0u);
    LtData count{};
    ASSERT_EQ(LiScreenBufferRegionEnquire(r, LI_SCREEN_BUFFER_REGION_PIXELS, &count), 0u);
    EXPECT_EQ(count.value.n32, 12u);
    LtNat32 slot = 0;
    ASSERT_EQ(LiScreenBufferRegionAccessBegin(r, &slot), 0u);
    EXPECT_EQ(slot, 1u);
    std::vector<std::tuple<LtInt32, LtInt32, LtInt32, LtInt32>> seen;
    for (;;) {
        LtInt32 y, x0, x1, data;
        LtNat32 more = 0;
        ASSERT_EQ(LiScreenBufferRegionSpanAccessNext(r, slot, &y, &x0, &x1, &data, &more), 0u);
        if (more == LI_SCREEN_BUFFER_NO_MORE)
            break;
        seen.emplace_back(y, x0, x1, data);
    }
    // Clipping moves x0 from 0 to 3 but leaves the data as stored for the start of the whole span:
    // row 2 gives 20, not 23.
    EXPECT_EQ(seen, (std::vector<std::tuple<LtInt32, LtInt32, LtInt32, LtInt32>>{
                        {2, 3, 6, 20}, {3, 3, 6, 30}, {4, 3, 6, 40}}));
    // Ten enumerations at once, the eleventh refused.
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(LiScreenBufferRegionAccessBegin(r, &slot), 0u);
    // Reaching the end of the first enumeration did not free slot 1, so it and the nine begun here
    // fill all ten slots. Only AccessEnd frees one, and the next begin then reuses its number, as
    // slot 4 shows.
    EXPECT_EQ(LiScreenBufferRegionAccessBegin(r, &slot), 2u);
    EXPECT_EQ(slot, 0u);
    EXPECT_EQ(LiScreenBufferRegionAccessEnd(r, 11), 0x20000012u);
    ASSERT_EQ(LiScreenBufferRegionAccessEnd(r, 4), 0u);
    ASSERT_EQ(LiScreenBufferRegionAccessBegin(r, &slot), 0u);
    EXPECT_EQ(slot, 4u);
    LiScreenBufferRegionDestroy(r);
}

// Union, symmetric difference and intersection of random span sets equal
// the same operations on bitmaps of the pixels.
TEST_F(ScreenBufferTest, SetOperationsEqualBitmaps)
{
    std::mt19937 random(131);
    // Mirrors every added span into a set of pixels. The ends may come reversed, which the region
    // accepts, so the loop runs from the smaller to the larger, both included. An ASSERT in here
    // leaves only the lambda, not the test.
    auto fill = [&](LtScreenBufferRegion r, std::set<std::pair<int, int>> &pixels) {
        for (int i = 0; i < 1000; ++i) {
            const int y = int(random() % 40), a = int(random() % 60), b = int(random() % 60);
            ASSERT_EQ(LiScreenBufferRegionAddSpan(r, y, a, b, 0), 0u);
            for (int x = std::min(a, b); x <= std::max(a, b); ++x)
                pixels.insert({x, y});
        }
    };
    auto pixelsOf = [](LtScreenBufferRegion r) {
        std::set<std::pair<int, int>> out;
        // The scan goes past the drawn pixels, x 0 to 59 and y 0 to 39, on every side, so a span
        // that grew over an edge shows up as an extra pixel.
        for (int y = -1; y <= 41; ++y)
            for (int x = -1; x <= 61; ++x)
                if (LiScreenBufferRegionContainsPixel(r, x, y))
                    out.insert({x, y});
        return out;
    };
    for (int op = 0; op < 3; ++op) {
        SCOPED_TRACE(op);
        LtScreenBufferRegion a = LiScreenBufferRegionCreate(), b = LiScreenBufferRegionCreate();
        std::set<std::pair<int, int>> pa, pb, expected;
        fill(a, pa);
        fill(b, pb);
        ASSERT_EQ(pixelsOf(a), pa);
        if (op == 0) {
            ASSERT_EQ(LiScreenBufferRegionUnion(a, b), 0u);
            std::set_union(pa.begin(), pa.end(), pb.begin(), pb.end(),
                           std::inserter(expected, expected.end()));
        } else if (op == 1) {
            ASSERT_EQ(LiScreenBufferRegionDifference(a, b), 0u);
            std::set_symmetric_difference(pa.begin(), pa.end(), pb.begin(), pb.end(),
                                          std::inserter(expected, expected.end()));
        } else {
            ASSERT_EQ(LiScreenBufferRegionIntersection(a, b), 0u);
            std::set_intersection(pa.begin(), pa.end(), pb.begin(), pb.end(),
                                  std::inserter(expected, expected.end()));
        }
        EXPECT_EQ(pixelsOf(a), expected);
        EXPECT_EQ(pixelsOf(b), pb) << "the other region is unchanged";
        LtScreenBufferRegion copy = LiScreenBufferRegionCopy(a);
        EXPECT_EQ(pixelsOf(copy), expected);
        LiScreenBufferRegionDestroy(copy);
        LiScreenBufferRegionDestroy(a);
        LiScreenBufferRegionDestroy(b);
    }
    LtScreenBufferRegion a = LiScreenBufferRegionCreate(), b = LiScreenBufferRegionCreate();
    ASSERT_EQ(LiScreenBufferRegionAddSpan(a, 0, 0, 5, 0), 0u);
    ASSERT_EQ(LiScreenBufferRegionAddSpan(b, 0, 3, 9, 0), 0u);
    // The operations change their first region in place, so the copy for the intersection is taken
    // before the difference overwrites a.
    LtScreenBufferRegion c = LiScreenBufferRegionCopy(a);
    ASSERT_EQ(LiScreenBufferRegionDifference(a, b), 0u);
    // Pixels 3 to 5 lie in both regions and drop out, leaving 0 to 2 from a and 6 to 9 from b.
    EXPECT_EQ(LineOf(a, 0), (Spans{{0, 2, 0}, {6, 9, 0}}));
    ASSERT_EQ(LiScreenBufferRegionIntersection(c, b), 0u);
    EXPECT_EQ(LineOf(c, 0), (Spans{{3, 5, 0}}));
    for (LtScreenBufferRegion r : {a, b, c})
        LiScreenBufferRegionDestroy(r);
}

TEST_F(ScreenBufferTest, DataDescriptions)
{
    const LtNat32 colour = LiScreenBufferDataDescCreateFromName(17);
    ASSERT_NE(colour, 0u);
    EXPECT_EQ(LiScreenBufferDataDescCreateFromName(18), 0u);
    LtNat32 count = 0;
    const LtNat32 *names, *types, *counts, *reserved;
    ASSERT_EQ(LiScreenBufferDataDescEnquire(colour, &count, &names, &types, &counts, &reserved), 0u);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(std::make_tuple(names[0], types[0], counts[0], reserved[0]),
              std::make_tuple(17u, LtNat32{LtTypeColour}, 1u, 0u));
    const LtNat32 n12[2] = {1, 2}, n23[2] = {2, 3}, n1[1] = {1}, n4[1] = {4};
    const LtNat32 t[3] = {LtTypeFloat, LtTypeFloat, LtTypeFloat}, c[3] = {1, 1, 1};
    const LtNat32 a = LiScreenBufferDataDescCreate(2, n12, t, c, nullptr);
    const LtNat32 b = LiScreenBufferDataDescCreate(2, n23, t, c, nullptr);
    EXPECT_EQ(b, a + 1) << "consecutive ids";
    // The union goes into a: names 1, 2 and 2, 3 become 1, 2, 3, with the shared name kept once.
    // The arrays have to be enquired again, since the pointers held so far came from the colour
    // description.
    ASSERT_EQ(LiScreenBufferDataDescUnion(a, b), 0u);
    ASSERT_EQ(LiScreenBufferDataDescEnquire(a, &count, &names, &types, &counts, &reserved), 0u);
    EXPECT_EQ(std::vector<LtNat32>(names, names + count), (std::vector<LtNat32>{1, 2, 3}));
    const LtNat32 one = LiScreenBufferDataDescCreate(1, n1, t, c, nullptr);
    const LtNat32 four = LiScreenBufferDataDescCreate(1, n4, t, c, nullptr);
    const LtNat32 none = LiScreenBufferDataDescCreate(0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(LiScreenBufferDataDescIsSubSet(one, a), 1u);
    EXPECT_EQ(LiScreenBufferDataDescIsSubSet(four, a), 0u);
    EXPECT_EQ(LiScreenBufferDataDescIsSubSet(none, a), 1u);
    EXPECT_EQ(LiScreenBufferDataDescDestroy(four), 0u);
    // Once destroyed, the id is unknown and the answer is 2, neither yes nor no. A caller has to
    // compare with 1 instead of testing for non-zero.
    EXPECT_EQ(LiScreenBufferDataDescIsSubSet(four, a), 2u);
    LtNat32 name = 0;
    // New names count up from 20 in a freshly started kit. The names 1 to 4 used above were chosen
    // by the caller and did not move the counter.
    ASSERT_EQ(LiScreenBufferGetNextDataName(&name), 0u);
    EXPECT_EQ(name, 20u);
    ASSERT_EQ(LiScreenBufferGetNextDataName(&name), 0u);
    EXPECT_EQ(name, 21u);
}

// A plane of 24-byte records: spans of 100 and 71 pixels fill the first
// chunk and take 8 bytes of a second; both read back; a rewrite in place
// keeps the write position, and a rewrite that would run past the stream
// is refused.
TEST_F(ScreenBufferTest, PlaneSpansCrossChunks)
{
    LtScreenBuffer b = Make(200, 4, LI_SCREEN_BUFFER_COLOUR);
    const LtNat32 desc = LiScreenBufferDataDescCreateFromName(17);
    LtNat32 id = 0;
    ASSERT_EQ(LiScreenBufferPlaneGetNextId(b, &id), 0u);
    EXPECT_EQ(id, 1u);
    ASSERT_EQ(LiScreenBufferPlaneCreate(b, 0, id, desc), 0u);
    ASSERT_EQ(LiScreenBufferPlaneAllocateData(b, 0, id), 0u);
    LtScreenBufferRegion region = LiScreenBufferRegionCreate();
    // Three doubles per pixel, rising by 0.001 from the seed. The longest run here, 363 values,
    // adds at most 0.362, so runs of different seeds share no value and a mixed-up read shows.
    auto records = [](size_t pixels, int seed) {
        std::vector<double> out(3 * pixels);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = seed + 0.001 * double(i);
        return out;
    };
    const std::vector<double> first = records(100, 1), second = records(71, 2);
    ASSERT_EQ(LiScreenBufferRegionAddSpan(region, 0, 0, 99, 0), 0u);
    ASSERT_EQ(LiScreenBufferPlaneSetSpan(b, region, id, desc, 0, 0, 99, first.data()), 0u);
    // A region span's data is its record index in the plane's stream. Row 0 took records 0 to 99,
    // so row 1 starts at record 100, byte 100 * 24 = 2400.
    ASSERT_EQ(LiScreenBufferRegionAddSpan(region, 1, 0, 70, 100), 0u);
    ASSERT_EQ(LiScreenBufferPlaneSetSpan(b, region, id, desc, 1, 0, 70, second.data()), 0u);
    RlSbPlane *plane = RlScreenBufferStateGet()->planes.at({b, id});
    // 171 records of 24 bytes make 4104. The last one starts at byte 4080, so 16 of its bytes end
    // the first chunk of 4096 and 8 open the second.
    EXPECT_EQ(plane->writePosition, 4104u);
    EXPECT_EQ(plane->chunks.size(), 2u);
    std::vector<double> back(3 * 100);
    ASSERT_EQ(LiScreenBufferPlaneGetSpan(b, region, id, desc, 0, 0, 99, back.data()), 0u);
    EXPECT_EQ(back, first);
    back.resize(3 * 71);
    ASSERT_EQ(LiScreenBufferPlaneGetSpan(b, region, id, desc, 1, 0, 70, back.data()), 0u);
    EXPECT_EQ(back, second);
    const std::vector<double> again = records(100, 3);
    ASSERT_EQ(LiScreenBufferPlaneSetSpan(b, region, id, desc, 0, 0, 99, again.data()), 0u);
    EXPECT_EQ(plane->writePosition, 4104u);
    back.resize(3 * 71);
    ASSERT_EQ(LiScreenBufferPlaneGetSpan(b, region, id, desc, 1, 0, 70, back.data()), 0u);
    EXPECT_EQ(back, second) << "the rewrite kept the next span";
    // The second span's region entry widened beyond what the stream holds:
    // neither the rewrite nor the read may pass the stream's end.
    ASSERT_EQ(LiScreenBufferRegionAddSpan(region, 1, 0, 120, 100), 0u);
    // 121 records from record 100 would end at byte 221 * 24 = 5304. The two chunks have room for
    // 8192 bytes, but the limit is the 4104 written so far.
    const std::vector<double> longer = records(121, 4);
    EXPECT_EQ(LiScreenBufferPlaneSetSpan(b, region, id, desc, 1, 0, 120, longer.data()), 0x20000012u);
    back.assign(3 * 121, -1);
    EXPECT_EQ(LiScreenBufferPlaneGetSpan(b, region, id, desc, 1, 0, 120, back.data()), 0x20000012u);
    EXPECT_EQ(back[0], -1.0);
    EXPECT_EQ(LiScreenBufferPlaneGetSpan(b, region, id, desc, 3, 0, 5, back.data()), 2u);
    // The plane's records are counted in the buffer's memory.
    LtData memory{};
    ASSERT_EQ(LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_PLANE_MEMORY, &memory), 0u);
    // Whole chunks are counted together with the plane object, not just the 4104 bytes in use.
    EXPECT_EQ(memory.value.n32, sizeof(RlSbPlane) + 2 * 4096);
    // Another buffer's plane of the same id is its own.
    LtScreenBuffer other = Make(10, 10, LI_SCREEN_BUFFER_COLOUR);
    ASSERT_EQ(LiScreenBufferPlaneCreate(other, 0, id, desc), 0u);
    // Compared before the destroy below, after which the plane pointer must not be used.
    EXPECT_NE(RlScreenBufferStateGet()->planes.at({other, id}), plane);
    ASSERT_EQ(LiScreenBufferPlaneDestroy(b, 0, id), 0u);
    ASSERT_EQ(LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_PLANE_MEMORY, &memory), 0u);
    EXPECT_EQ(memory.value.n32, 0u);
    EXPECT_EQ(LiScreenBufferPlaneDestroy(b, 0, id), 2u);
    LiScreenBufferRegionDestroy(region);
}

} // namespace
