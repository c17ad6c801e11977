#pragma once

#include "container/LcUVectorBase.h"

// A growable array of doubles. Elements compare with floating-point equality
// (so +0 equals -0), except that a not-a-number element equals any other
// not-a-number element: that keeps a vector equal to its own copy and lets
// Find locate a stored not-a-number.
class LcUFloatVector : public LcUVectorBase<double>
{
public:
    LcUFloatVector() {}
    LcUFloatVector(const double *first, const double *last) : LcUVectorBase<double>(first, last) {}
    LcUFloatVector(const LcUFloatVector &other) : LcUVectorBase<double>(other) {}
    LcUFloatVector &operator=(const LcUFloatVector &other)
    {
        LcUVectorBase<double>::operator=(other);
        return *this;
    }

    bool operator==(const LcUFloatVector &other) const { return IsEqual(other); }
    bool operator!=(const LcUFloatVector &other) const { return !IsEqual(other); }
};
