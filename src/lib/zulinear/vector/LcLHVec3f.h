// LcLHVec3f: a homogeneous 3D point (x, y, z, w).
// The vector family is defined together in vector/LcLVecTypes.h because its
// types convert to one another.
#pragma once

#include "vector/LcLVecTypes.h"
