#pragma once

#include "container/LcUVectorBase.h"

// A growable array of untyped pointers; two elements are equal when they are
// the same address. The typed views LcUPtrVector, LcUConstPtrVector and the
// owning vectors are built on it.
class LcUVoidPtrVector : public LcUVectorBase<void *>
{
public:
    LcUVoidPtrVector() {}
    LcUVoidPtrVector(void *const *first, void *const *last) : LcUVectorBase<void *>(first, last) {}
    LcUVoidPtrVector(const LcUVoidPtrVector &other) : LcUVectorBase<void *>(other) {}
    LcUVoidPtrVector &operator=(const LcUVoidPtrVector &other)
    {
        LcUVectorBase<void *>::operator=(other);
        return *this;
    }

    bool operator==(const LcUVoidPtrVector &other) const { return IsEqual(other); }
    bool operator!=(const LcUVoidPtrVector &other) const { return !IsEqual(other); }
};
