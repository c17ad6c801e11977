#pragma once
// The range of a numeric shader argument as the kit's range enquiries give
// it: whether it has one, which bounds are present and their values (read
// by the range's value type). A missing bound, or one that is no finite
// number, stands at -1e20 or 1e20.
struct _LtEntity;

struct LtArgRange
{
    bool bounded = false, hasLow = false, hasHigh = false;
    double low = -1e20, high = 1e20;
};

LtArgRange LfArgRange(_LtEntity *shader, unsigned short argument);
