// LcLBaseVec3f: storage base of the 3D vector types (three doubles).
// The vector family is defined together in vector/LcLVecTypes.h because its
// types convert to one another.
#pragma once

#include "vector/LcLVecTypes.h"
