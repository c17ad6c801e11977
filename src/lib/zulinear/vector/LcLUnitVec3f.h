// LcLUnitVec3f: a 3D direction of unit length.
// The vector family is defined together in vector/LcLVecTypes.h because its
// types convert to one another.
#pragma once

#include "vector/LcLVecTypes.h"
