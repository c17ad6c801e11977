// LcLBaseVec4f: storage base of the homogeneous 3D vector (four doubles).
// The vector family is defined together in vector/LcLVecTypes.h because its
// types convert to one another.
#pragma once

#include "vector/LcLVecTypes.h"
