// LcLSegment3f is defined in its header; this unit keeps the header compiled
// on its own.
#include "plane/LcLSegment3f.h"
