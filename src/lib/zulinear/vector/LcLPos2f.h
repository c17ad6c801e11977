// LcLPos2f: a 2D position.
// The vector family is defined together in vector/LcLVecTypes.h because its
// types convert to one another.
#pragma once

#include "vector/LcLVecTypes.h"
