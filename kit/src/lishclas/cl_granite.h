// The "granite" colour: fragments of four mineral colours with soft edges,
// cracks and colour noise, sampled from the kit's granite pattern, which
// each instance owns and sets up from its arguments at preparation.
#pragma once

#include "lishclas.h"

inline constexpr LtNat32 kRlGraniteArgumentCount = 16;

LI_EXPORT LtStatus rls_granite_colour(void);
