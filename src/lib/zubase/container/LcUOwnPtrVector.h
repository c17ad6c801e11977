#pragma once

#include "container/LcUOwnVectorCore.h"

template <class T>
struct LcUOwnPtrVectorCopy
{
    static T *Make(const T &object) { return new T(object); }
};

// A vector of pointers to T that owns the objects and copies them with T's
// copy constructor. See LcUOwnVectorCore for ownership and failure results.
template <class T>
class LcUOwnPtrVector : public LcUOwnVectorCore<T, LcUOwnPtrVectorCopy<T>>
{
    typedef LcUOwnVectorCore<T, LcUOwnPtrVectorCopy<T>> Core;

public:
    LcUOwnPtrVector() {}
    LcUOwnPtrVector(T *const *first, T *const *last) : Core(first, last) {}
    explicit LcUOwnPtrVector(const LcUPtrVector<T> &other) : Core(other) {}
    LcUOwnPtrVector(const LcUOwnPtrVector &other) : Core(other) {}
    LcUOwnPtrVector &operator=(const LcUOwnPtrVector &other)
    {
        Core::operator=(other);
        return *this;
    }
};
