// The view projection stand-in: the matrix of the record.
#include "FakeViewProjection.h"

FakeViewProjectionRecord &FakeViewProjection()
{
    static FakeViewProjectionRecord record;
    return record;
}

void FakeViewProjectionReset()
{
    FakeViewProjection() = FakeViewProjectionRecord{};
}

LI_EXPORT LtStatus LiViewProjectWorldToScreen(const double *world, double *screen)
{
    FakeViewProjectionRecord &r = FakeViewProjection();
    ++r.calls;
    if (r.status)
        return r.status;
    const double in[4] = {world[0], world[1], world[2], 1};
    for (int row = 0; row < 4; ++row) {
        screen[row] = 0;
        for (int k = 0; k < 4; ++k)
            screen[row] += r.matrix[4 * row + k] * in[k];
    }
    return 0;
}
