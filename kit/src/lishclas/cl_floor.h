// The wrapped wood floor colours: planks laid in the surface's (s, t) by a
// 2D texture space of the plank kind, with the wood of a species drawn in
// each plank by a floor pattern generator, varied from plank to plank.
#pragma once

#include "lishclas.h"

// Argument slots the preparation reads and writes.
inline constexpr LtNat32 kRlFloorGrooveWidth = 5, kRlFloorMaxS = 20, kRlFloorMaxT = 21;
// Private slots: the generator, the texture space, the checked groove
// width, fuzz and width, and the strip width ("wrapped wood floor" only).
inline constexpr LtNat32 kRlFloorGenerator = 0, kRlFloorSpace = 1, kRlFloorGroove = 2, kRlFloorStrip = 6;

LI_EXPORT LtStatus rls_wrapped_wood_floor_colour(void);
LI_EXPORT LtStatus rls_wrapped_oak_floor_colour(void);
LI_EXPORT LtStatus rls_wrapped_pine_floor_colour(void);
LI_EXPORT LtStatus rls_wrapped_maple_floor_colour(void);
LI_EXPORT LtStatus rls_wrapped_cherry_floor_colour(void);
LI_EXPORT LtStatus rls_wrapped_birch_floor_colour(void);
