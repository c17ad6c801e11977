// "wrapped brick": bricks of one colour in mortar of another, repeating in
// s and t, every second course shifted by half a brick.
#pragma once

#include "lishlite.h"

inline constexpr LtNat32 kRlBrickArgumentCount = 13;
