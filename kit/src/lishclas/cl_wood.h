// The solid wood colours: six members of one design ("wood", "oak",
// "pine", "maple", "cherry", "birch") whose preparation checks the
// arguments, configures a solid-wood pattern generator and derives the
// GPU parameters the OpenGL renderer draws the same wood with; evaluation
// is one sample of the generator.
#pragma once

#include "lishclas.h"

// Argument slots of the current arguments.
enum RlWoodArgument : LtNat32
{
    kRlWoodTrunkDirection = 0,
    kRlWoodTrunkCentre,
    kRlWoodScale,
    kRlWoodColour,
    kRlWoodRingColour,
    kRlWoodFuzzIn,
    kRlWoodFuzzOut,
    kRlWoodRingWidth,
    kRlWoodGnarl,
    kRlWoodGrain,
    kRlWoodFuzzGrain,
    kRlWoodGrainColour,
    kRlWoodGrainScale,
};
// Private slots: the generator, the checked values, then the eleven GPU
// parameters "Param0" to "Param10".
inline constexpr LtNat32 kRlWoodGenerator = 0, kRlWoodParam0 = 10;
inline constexpr LtNat32 kRlWoodArgumentCount = 28, kRlWoodUniformCount = 21;

LI_EXPORT LtStatus rls_wood_colour(void);
LI_EXPORT LtStatus rls_oak_colour(void);
LI_EXPORT LtStatus rls_pine_colour(void);
LI_EXPORT LtStatus rls_maple_colour(void);
LI_EXPORT LtStatus rls_cherry_colour(void);
LI_EXPORT LtStatus rls_birch_colour(void);
