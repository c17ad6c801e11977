// A stand-in for the current view's world-to-screen projection: a 4 × 4
// matrix (row-major, applied to (x, y, z, 1)) whose result is (x, y, z, w),
// the identity until a test sets another. A test can also make the
// projection fail.
#pragma once

#include "lisystem.h"

struct FakeViewProjectionRecord
{
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Status every projection answers (0: it projects).
    LtStatus status = 0;
    // Projections made since the last reset.
    LtInt32 calls = 0;
};
FakeViewProjectionRecord &FakeViewProjection();
// Back to the identity, projecting, no calls counted.
void FakeViewProjectionReset();
// The screen-to-world projection is the inverse of the same matrix, with
// the homogeneous divide (by 1 when |w| is below 1e-5); a singular matrix
// answers 0x2000000A.
