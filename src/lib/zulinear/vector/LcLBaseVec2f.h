// LcLBaseVec2f: storage base of the 2D vector types (two doubles).
// The vector family is defined together in vector/LcLVecTypes.h because its
// types convert to one another.
#pragma once

#include "vector/LcLVecTypes.h"
