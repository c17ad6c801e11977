// Patterns: procedural colour generators that colour shaders own. A
// pattern has a kind (1 wood, 2 wooden floor, 3 granite, 4 roof tiles,
// 5 brick bonds) whose record holds its arguments; shaders set arguments
// by number, reset, then sample at a point or over the pixel's footprint
// from every shading thread at once. Sampling writes only the caller's
// colour and local state.
#pragma once

#include "lishader.h"

struct LiPattern;

// The eight operations of a kind, in this order.
struct RlPatternKind
{
    void *(*createRecord)(void);
    LtStatus (*freeRecord)(void *record);
    void *(*copyRecord)(const void *record);
    LtStatus (*reset)(void *record);
    LtStatus (*getArg)(const void *record, LtNat32 argument, LtData *value);
    LtStatus (*setArg)(void *record, LtNat32 argument, const LtData *value);
    LtStatus (*samplePoint)(const void *record, double *colour);
    LtStatus (*sampleArea)(const void *record, double *colour);
};

LI_EXPORT LiPattern *LiPatternCreate(void);
// 0 when freed; otherwise the free operation's status, the pattern kept.
LI_EXPORT LtStatus LiPatternDestroy(LiPattern *pattern);
LI_EXPORT LiPattern *LiPatternCopy(LiPattern *pattern);
LI_EXPORT LtStatus LiPatternReset(LiPattern *pattern);
LI_EXPORT LtStatus LiPatternSetArg(LiPattern *pattern, LtNat32 argument, const LtData *value);
LI_EXPORT LtStatus LiPatternGetArg(LiPattern *pattern, LtNat32 argument, LtData *value);
LI_EXPORT LtStatus LiPatternSamplePoint(LiPattern *pattern, double *colour);
LI_EXPORT LtStatus LiPatternSampleArea(LiPattern *pattern, double *colour);

// The kinds' operations; null for a kind not built in.
const RlPatternKind *RlPatternKindGet(LtInt32 kind);
// Wood's ring profile at phase x of the last reset (for checks of the
// profile's shape); 0 before a reset or for another kind.
LI_EXPORT double RlPatternRingProfile(LiPattern *pattern, double x);
// Wood's ring factor averaged over ring values [lo, hi], as footprint
// sampling uses it; 0 before a reset or for another kind.
LI_EXPORT double RlPatternRingAverage(LiPattern *pattern, double lo, double hi);
// Granite's levels of the last reset: the count, and for each level its
// mineral shares, selection threshold and mean colour; 0 for another kind.
LI_EXPORT LtInt32 RlPatternGraniteLevels(LiPattern *pattern, double weights[5][4], double thresholds[5],
                                         double colours[5][3]);
// Roof tiles' share of gap in the rectangle [x0, x1] × [y0, y1] of tile
// coordinates (one unit a tile along s, a row along t); -1 for another
// kind.
LI_EXPORT double RlPatternRoofGapArea(LiPattern *pattern, double x0, double x1, double y0, double y1);
// Roof tiles' tile pitch along s (alongS true) or row pitch along t of the
// last reset; 0 for another kind.
LI_EXPORT double RlPatternRoofPitch(LiPattern *pattern, bool alongS);
// Brick bonds' share of mortar in [ulo, uhi] × [vlo, vhi], u in brick
// pitches (stretcher-and-header pairs for bonds 3 and 6) along s and v in
// courses along t; -1 for another kind.
LI_EXPORT double RlPatternBrickGapShare(LiPattern *pattern, double ulo, double uhi, double vlo, double vhi);
