// The loop triangulator with its chord mode: 1 for the exported call, 0 for
// the triangulation of polygons.
#pragma once

#include "ligeops.h"

LtStatus RlSegmentLoopTriangulate(LtSegmentLoop loop, LtSegmentEmitFunc emit, LtSegmentFeatureFunc feature,
                                  LtNat32 mode);
