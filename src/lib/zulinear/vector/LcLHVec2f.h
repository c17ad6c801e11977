// LcLHVec2f: a homogeneous 2D point (x, y, w).
// The vector family is defined together in vector/LcLVecTypes.h because its
// types convert to one another.
#pragma once

#include "vector/LcLVecTypes.h"
