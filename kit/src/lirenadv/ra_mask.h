// Sub-pixel coverage masks of the advanced renderer's anti-aliased pass.
// A mask is one 32-bit word: 4 rows of 8 samples, row 0 (the top, samples
// at y = 1/8) in the most significant byte, column 0 (x = 1/16) in bit 7
// of its row byte. Edges are snapped to a 9 x 5 lattice per pixel, so the
// mask of any segment is one look-up in a 45 x 45 table built once; a
// polygon's mask in a pixel is the XOR of its segments' masks, closed on
// the pixel's left side from the corner parity the pixel walk keeps.
#pragma once

#include "lisystem.h"

#include <cstdint>

// The lattice: 9 points per row (x = k/8), 5 rows (y = j/4).
constexpr int kRlLatticeRow = 9, kRlLatticePoints = 45;
// Samples per mask, and the area of one.
constexpr int kRlMaskSamples = 32;
constexpr double kRlSampleArea = 1.0 / 32.0;
constexpr LtNat32 kRlFullMask = 0xFFFFFFFFu;
// The renderer's fixed point: 256 units per pixel.
constexpr LtInt32 kRlPixelUnits = 256;

// The edge-mask table and its size.
struct RlCoverageTable
{
    LtNat32 *entries;
    LtInt32 points;
    LtInt32 pointsPerRow;
};

// One point of an edge inside a pixel, in the renderer's fixed point: x
// with the remainder of its division (the point lies on a pixel side only
// when the remainder is 0), y, and depth.
struct RlCoveragePoint
{
    LtInt32 x;
    LtInt32 xRemainder;
    LtInt32 y;
    int64_t depth;
};

// The stretch of one edge inside one pixel. leftY and leftNext are the
// segment's place in its polygon's list of left-side crossings; zeroLength
// is the walk's mark for an edge whose entry and exit coincide.
struct RlCoverageSegment
{
    RlCoveragePoint entry;
    RlCoveragePoint exit;
    bool zeroLength;
    LtInt32 leftY;
    RlCoverageSegment *leftNext;
};

// What accumulates per polygon over its segments in one pixel.
struct RlCoverageState
{
    LtNat32 mask;
    int64_t least, greatest;
    RlCoverageSegment *leftList;
    LtInt32 leftCount, topCount, bottomCount;
};

// Builds the table (0x20000006 when it cannot be allocated); frees it.
LtStatus RlCoverageMaskTableBuild(RlCoverageTable *table);
void RlCoverageMaskTableFree(RlCoverageTable *table);
// The table entry of lattice points p1 and p2 (either order); 0 for a
// point outside the lattice.
LtNat32 RlCoverageTableEntry(const RlCoverageTable *table, LtInt32 p1, LtInt32 p2);
// The lattice point of a point relative to the pixel's top-left corner.
LtInt32 RlCoverageLatticePoint(LtInt32 x, LtInt32 y);

// Covered area: set bits x 1/32.
double RlCoverageArea(LtNat32 mask);

// Adds one segment of a polygon's edge in pixel (column, row) to the
// polygon's state. first resets the state; last closes the mask with the
// corner parity (bottom-left corner inside) and the polygon's depth steps
// per pixel in x and per line in y. Answers 1 when last closed a non-empty
// mask, else 0.
int RlCoverageMaskCompute(const RlCoverageTable *table, RlCoverageState *state, LtInt32 column, LtInt32 row,
                          RlCoverageSegment *segment, bool first, bool last, bool cornerInside, LtInt32 stepX,
                          LtInt32 stepY);

// The point a fragment with this mask is shaded at, as offsets inside the
// pixel; the pixel centre for an empty mask.
void RlCoverageSamplePoint(LtNat32 mask, double *x, double *y);

// Two runs of set samples, each start x, y then end x, y (8 doubles);
// false, leaving runs untouched, for an empty mask.
bool RlCoverageSampleRuns(LtNat32 mask, double *runs);
