#pragma once
// Reading and writing one argument of a shader entity through the kit's
// entity actions: 10 gets an argument by query code, 0x8009 sets it.
// Argument numbers are shader-index entry numbers.
#include "lisystem.h"

struct _LtEntity;

// Query codes of the get action.
inline constexpr LtNat32 kArgQueryValue = 0x170002, kArgQueryClass = 0x170008, kArgQueryEntity = 0x170009;

// The kit's status of the get (value filled) and of the set.
LtStatus LfShaderArgGet(_LtEntity *entity, unsigned argument, LtNat32 query, LtData &value);
LtStatus LfShaderArgSet(_LtEntity *entity, unsigned argument, const LtData &value);
