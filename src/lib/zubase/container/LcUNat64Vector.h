#pragma once

#include "container/LcUVectorBase.h"

// A growable array of unsigned 64-bit integers.
class LcUNat64Vector : public LcUVectorBase<std::uint64_t>
{
public:
    LcUNat64Vector() {}
    LcUNat64Vector(const std::uint64_t *first, const std::uint64_t *last)
        : LcUVectorBase<std::uint64_t>(first, last)
    {}
    LcUNat64Vector(const LcUNat64Vector &other) : LcUVectorBase<std::uint64_t>(other) {}
    LcUNat64Vector &operator=(const LcUNat64Vector &other)
    {
        LcUVectorBase<std::uint64_t>::operator=(other);
        return *this;
    }

    bool operator==(const LcUNat64Vector &other) const { return IsEqual(other); }
    bool operator!=(const LcUNat64Vector &other) const { return !IsEqual(other); }
};
