// Coverage masks: the edge-mask table, a polygon's mask and depth range in
// one pixel from its edge segments, the covered area, the sample point a
// fragment is shaded at and the runs of covered samples.
#include "ra_mask.h"

#include "limemman.h"

#include <algorithm>
#include <climits>

namespace
{

constexpr LtStatus kNoMemory = 0x20000006;
// Set bits of 0 to 15: masks are counted four bits at a time.
constexpr int kNibbleBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

// The mask of the segment between lattice points a and b: for every
// sample row the segment spans (upper end included, lower excluded) the
// samples strictly right of it. Lattice and sample coordinates are taken
// in sixteenths of a pixel, so the side test is exact.
LtNat32 SegmentMask(LtInt32 a, LtInt32 b)
{
    LtInt32 ka = a % kRlLatticeRow, ja = a / kRlLatticeRow;
    LtInt32 kb = b % kRlLatticeRow, jb = b / kRlLatticeRow;
    if (ja == jb)
        return 0;
    if (ja > jb) {
        std::swap(ka, kb);
        std::swap(ja, jb);
    }
    const LtInt32 xa = 2 * ka, ya = 4 * ja, xb = 2 * kb, yb = 4 * jb;
    LtNat32 mask = 0;
    for (LtInt32 r = 0; r < 4; ++r) {
        const LtInt32 y = 2 + 4 * r;
        LtNat32 byte = 0;
        if (ya <= y && y < yb) {
            int count = 0;
            while (count < 8) {
                const LtInt32 x = 1 + 2 * count;
                if ((x - xa) * (ya - yb) + (y - ya) * (xb - xa) < 0)
                    break;
                ++count;
            }
            byte = 0xFFu >> count;
        }
        mask = (mask << 8) | byte;
    }
    return mask;
}

bool OnRowBoundary(LtInt32 relativeY)
{
    return relativeY == 0 || relativeY == kRlPixelUnits;
}

void Widen(RlCoverageState *state, int64_t depth)
{
    state->least = std::min(state->least, depth);
    state->greatest = std::max(state->greatest, depth);
}

// Adds a left-side crossing in ascending y; a segment already listed is not
// listed twice, so a repeated segment cannot make the list a cycle.
void AddLeftCrossing(RlCoverageState *state, RlCoverageSegment *segment, LtInt32 y)
{
    for (RlCoverageSegment *s = state->leftList; s; s = s->leftNext)
        if (s == segment)
            return;
    ++state->leftCount;
    segment->leftY = y;
    RlCoverageSegment **place = &state->leftList;
    while (*place && (*place)->leftY <= y)
        place = &(*place)->leftNext;
    segment->leftNext = *place;
    *place = segment;
}

int64_t StepPart(int64_t distance, LtInt32 step)
{
    // trunc(distance x step / 256), formed in 64 bits; C++ division truncates.
    return distance * static_cast<int64_t>(step) / kRlPixelUnits;
}

} // namespace

LtStatus RlCoverageMaskTableBuild(RlCoverageTable *table)
{
    table->points = kRlLatticePoints;
    table->pointsPerRow = kRlLatticeRow;
    table->entries =
        static_cast<LtNat32 *>(LiAllocate(sizeof(LtNat32) * kRlLatticePoints * kRlLatticePoints));
    if (!table->entries)
        return kNoMemory;
    for (LtInt32 p1 = 0; p1 < kRlLatticePoints; ++p1)
        for (LtInt32 p2 = 0; p2 < kRlLatticePoints; ++p2)
            table->entries[p1 * kRlLatticePoints + p2] = SegmentMask(p1, p2);
    return 0;
}

void RlCoverageMaskTableFree(RlCoverageTable *table)
{
    LiDeallocate(table->entries);
    table->entries = nullptr;
}

LtNat32 RlCoverageTableEntry(const RlCoverageTable *table, LtInt32 p1, LtInt32 p2)
{
    if (!table->entries || p1 < 0 || p2 < 0 || p1 >= table->points || p2 >= table->points)
        return 0;
    return table->entries[p1 * table->points + p2];
}

LtInt32 RlCoverageLatticePoint(LtInt32 x, LtInt32 y)
{
    // Points outside the pixel only come from damaged input; they snap to
    // the nearest side.
    x = std::clamp(x, 0, kRlPixelUnits);
    y = std::clamp(y, 0, kRlPixelUnits);
    return kRlLatticeRow * ((y + 32) / 64) + (x + 16) / 32;
}

double RlCoverageArea(LtNat32 mask)
{
    int count = 0;
    for (; mask; mask >>= 4)
        count += kNibbleBits[mask & 0xF];
    return count * kRlSampleArea;
}

int RlCoverageMaskCompute(const RlCoverageTable *table, RlCoverageState *state, LtInt32 column, LtInt32 row,
                          RlCoverageSegment *segment, bool first, bool last, bool cornerInside, LtInt32 stepX,
                          LtInt32 stepY)
{
    if (first) {
        state->mask = 0;
        state->least = INT64_MAX;
        state->greatest = INT64_MIN;
        state->leftList = nullptr;
        state->leftCount = state->topCount = state->bottomCount = 0;
    }
    const int64_t left = static_cast<int64_t>(column) * kRlPixelUnits,
                  top = static_cast<int64_t>(row) * kRlPixelUnits;
    const RlCoveragePoint &entry = segment->entry, &exit = segment->exit;
    // Relative positions; anything far outside the pixel is damaged input
    // and is held to a range the lattice snap can take.
    auto relative = [](int64_t value, int64_t origin) {
        return static_cast<LtInt32>(std::clamp<int64_t>(value - origin, -kRlPixelUnits, 2 * kRlPixelUnits));
    };
    const LtInt32 entryX = relative(entry.x, left), entryY = relative(entry.y, top);
    const LtInt32 exitX = relative(exit.x, left), exitY = relative(exit.y, top);
    Widen(state, entry.depth);
    Widen(state, exit.depth);

    if (segment->zeroLength) {
        if (entryY == kRlPixelUnits) {
            ++state->bottomCount;
            AddLeftCrossing(state, segment, entryY);
            segment->zeroLength = false;
        }
    } else {
        const LtNat32 segmentMask = RlCoverageTableEntry(table, RlCoverageLatticePoint(exitX, exitY),
                                                         RlCoverageLatticePoint(entryX, entryY));
        state->mask ^= segmentMask;
        const bool entryLeft = entryX == 0 && entry.xRemainder == 0;
        const bool exitLeft = exitX == 0 && exit.xRemainder == 0;
        if (entryLeft && !exitLeft && !OnRowBoundary(entryY))
            AddLeftCrossing(state, segment, entryY);
        if (exitLeft) {
            if (entryLeft) {
                if (!OnRowBoundary(exitY))
                    state->mask ^= segmentMask;
            } else if (!OnRowBoundary(exitY)) {
                AddLeftCrossing(state, segment, exitY);
            }
        }
        for (LtInt32 y : {entryY, exitY}) {
            if (y == 0)
                ++state->topCount;
            else if (y == kRlPixelUnits)
                ++state->bottomCount;
        }
    }
    if (!last)
        return 0;

    // Close: the other corners follow from the bottom-left one by parity.
    const bool bottomLeft = cornerInside;
    const bool bottomRight = bottomLeft != ((state->bottomCount & 1) != 0);
    const bool topLeft = bottomLeft != ((state->leftCount & 1) != 0);
    const bool topRight = topLeft != ((state->topCount & 1) != 0);
    // From the clamped relative entry, so damaged coordinates cannot
    // overflow the products.
    const int64_t depthBottomLeft = entry.depth + StepPart(kRlPixelUnits - entryY, stepY) +
                                    StepPart(-static_cast<int64_t>(entryX), stepX);
    const int64_t depthTopLeft = depthBottomLeft - stepY;
    if (bottomLeft)
        Widen(state, depthBottomLeft);
    if (topLeft)
        Widen(state, depthTopLeft);
    if (bottomRight)
        Widen(state, depthBottomLeft + stepX);
    if (topRight)
        Widen(state, depthTopLeft + stepX);

    // The left side, cut by the crossings into stretches alternately inside
    // and outside; each inside stretch sets every sample of its rows.
    if (!state->leftList) {
        if (bottomLeft)
            state->mask ^= RlCoverageTableEntry(table, RlCoverageLatticePoint(0, 0),
                                                RlCoverageLatticePoint(0, kRlPixelUnits));
    } else {
        bool inside = topLeft;
        LtInt32 from = 0;
        for (const RlCoverageSegment *s = state->leftList; s; s = s->leftNext) {
            if (inside)
                state->mask ^= RlCoverageTableEntry(table, RlCoverageLatticePoint(0, from),
                                                    RlCoverageLatticePoint(0, s->leftY));
            inside = !inside;
            from = s->leftY;
        }
        if (inside)
            state->mask ^= RlCoverageTableEntry(table, RlCoverageLatticePoint(0, from),
                                                RlCoverageLatticePoint(0, kRlPixelUnits));
    }
    return state->mask ? 1 : 0;
}

void RlCoverageSamplePoint(LtNat32 mask, double *x, double *y)
{
    struct Block
    {
        LtNat32 bits;
        double left;
        int shift;
    };
    static constexpr Block kBlocks[7] = {{0x18, 0.375, 3}, {0x30, 0.25, 4}, {0x0C, 0.5, 2}, {0x60, 0.125, 5},
                                         {0x06, 0.625, 1}, {0xC0, 0.0, 6},  {0x03, 0.75, 0}};
    struct Offset
    {
        double dx, dy;
    };
    // By pattern: bits 3 and 2 the upper row's left and right samples,
    // bits 1 and 0 the lower row's.
    static constexpr Offset kOffsets[16] = {{0.125, 0.25},   {0.1875, 0.375}, {0.0625, 0.375}, {0.125, 0.375},
                                            {0.1875, 0.125}, {0.1875, 0.25},  {0.125, 0.25},   {0.125, 0.25},
                                            {0.0625, 0.125}, {0.125, 0.25},   {0.0625, 0.25},  {0.125, 0.25},
                                            {0.125, 0.125},  {0.125, 0.25},   {0.125, 0.25},   {0.125, 0.25}};
    struct Pair
    {
        int upper;
        double offset;
    };
    static constexpr Pair kPairs[3] = {{1, 0.25}, {0, 0.0}, {2, 0.5}};
    auto rowByte = [mask](int r) { return (mask >> (24 - 8 * r)) & 0xFFu; };
    for (const Pair &pair : kPairs) {
        const LtNat32 upper = rowByte(pair.upper), lower = rowByte(pair.upper + 1);
        if (!(upper | lower))
            continue;
        for (const Block &block : kBlocks) {
            const LtNat32 pattern =
                (((upper & block.bits) >> block.shift) << 2) | ((lower & block.bits) >> block.shift);
            if (pattern) {
                *x = block.left + kOffsets[pattern].dx;
                *y = pair.offset + kOffsets[pattern].dy;
                return;
            }
        }
    }
    *x = 0.5;
    *y = 0.5;
}

bool RlCoverageSampleRuns(LtNat32 mask, double *runs)
{
    if (!mask)
        return false;
    auto rowByte = [mask](int r) { return (mask >> (24 - 8 * r)) & 0xFFu; };
    auto run = [&](int r, double *out) {
        const LtNat32 byte = rowByte(r);
        int c = 0;
        while (!(byte & (0x80u >> c)))
            ++c;
        int end = c;
        while (end + 1 < 8 && (byte & (0x80u >> (end + 1))))
            ++end;
        const double y = 0.125 + 0.25 * r;
        out[0] = 0.0625 + 0.125 * c;
        out[1] = y;
        out[2] = 0.0625 + 0.125 * end;
        out[3] = y;
    };
    int firstRow = 0;
    while (!rowByte(firstRow))
        ++firstRow;
    run(firstRow, runs);
    for (int r = 3; r > firstRow; --r) {
        if (rowByte(r)) {
            run(r, runs + 4);
            return true;
        }
    }
    std::copy(runs, runs + 4, runs + 4);
    return true;
}
