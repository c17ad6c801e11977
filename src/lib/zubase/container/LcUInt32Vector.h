#pragma once

#include "container/LcUVectorBase.h"

// A growable array of signed 32-bit integers.
class LcUInt32Vector : public LcUVectorBase<int>
{
public:
    LcUInt32Vector() {}
    LcUInt32Vector(const int *first, const int *last) : LcUVectorBase<int>(first, last) {}
    LcUInt32Vector(const LcUInt32Vector &other) : LcUVectorBase<int>(other) {}
    LcUInt32Vector &operator=(const LcUInt32Vector &other)
    {
        LcUVectorBase<int>::operator=(other);
        return *this;
    }

    bool operator==(const LcUInt32Vector &other) const { return IsEqual(other); }
    bool operator!=(const LcUInt32Vector &other) const { return !IsEqual(other); }
};
