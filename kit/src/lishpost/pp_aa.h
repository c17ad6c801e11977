// The feature-following anti-aliasing of a ray-traced image: the seed that
// marks the pixels whose neighbourhood varies in colour, and the
// propagation that renders marked pixels again with extra eye rays placed
// by Halton sequences and follows the features they belong to from pixel
// to pixel. Marks live in the screen buffer's mask layer (one byte per
// pixel), colours in its colour layer.
#pragma once

#include "lishpost.h"

// The bits of a pixel's mark.
enum RlFfaaFlag : LtNat32
{
    // To be visited: a feature reached the pixel from another region.
    kRlFfaaVisit = 0x08,
    // Set by the seed, with kRlFfaaFeature.
    kRlFfaaSeedLow = 0x10,
    kRlFfaaSeedHigh = 0x80,
    kRlFfaaFeature = 0x20,
    // Evaluated by this run of the propagation.
    kRlFfaaEvaluated = 0x40,
};

// The weights of red, green and blue in the colour variance.
inline constexpr double kRlFfaaWeights[3] = {0.887364, 1.456849, 0.070756};

// The i-th element (from 0) of the Halton sequence in the base: the
// radical inverse of i. A base below 2 answers 0.
double RlFfaaHalton(LtNat32 index, LtNat32 base);

// The byte of a colour channel for the display.
unsigned char RlFfaaByte(double v);

// Marks the pixels of the current screen buffer's sub-image whose 3 x 3
// neighbourhood (cut at the sub-image's border) has a weighted colour
// variance above threshold squared (with updateStencil), and paints the
// variance image, the square root of the variance as value (with
// updateRgb). 2 without a current buffer holding the mask layer;
// 0x20000012 for a sub-image narrower than two pixels either way.
LtStatus RlFfaaSeed(double threshold, LtInt32 updateRgb, LtInt32 updateStencil);

// Renders the marked pixels of the current screen buffer again with up to
// samples eye rays each (samples - earlyOut of them always, the rest only
// while the samples vary) and follows the features they find. The rays go
// through the ray-trace core's shading; without the core it answers 2 and
// changes nothing. 0x20000012 for counts out of their ranges.
LtStatus RlFfaaPropagate(LtInt32 samples, LtInt32 earlyOut, double sensitivity, LtInt32 yRadix,
                         LtInt32 xRadix, LtInt32 keepSeed, LtInt32 displayHeld, LtInt32 dumpEachStage,
                         LtInt32 feedbackRate);

// The Feature Following pass (execute 0x440006): a full ray-traced render
// followed by the seed and the propagator.
LtStatus RlPostprocessFeatureFollowing(void);
