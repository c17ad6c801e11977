#pragma once

#include "container/LcUOwnVectorCore.h"

template <class T>
struct LcUOwnAbstractPtrVectorCopy
{
    static T *Make(const T &object) { return static_cast<T *>(object.Clone()); }
};

// A vector of pointers to polymorphic T that owns the objects: copies are
// made by the element's own virtual Clone() and objects are deleted through
// their virtual destructor. See LcUOwnVectorCore for ownership and failure
// results.
template <class T>
class LcUOwnAbstractPtrVector : public LcUOwnVectorCore<T, LcUOwnAbstractPtrVectorCopy<T>>
{
    typedef LcUOwnVectorCore<T, LcUOwnAbstractPtrVectorCopy<T>> Core;

public:
    LcUOwnAbstractPtrVector() {}
    LcUOwnAbstractPtrVector(T *const *first, T *const *last) : Core(first, last) {}
    explicit LcUOwnAbstractPtrVector(const LcUPtrVector<T> &other) : Core(other) {}
    LcUOwnAbstractPtrVector(const LcUOwnAbstractPtrVector &other) : Core(other) {}
    LcUOwnAbstractPtrVector &operator=(const LcUOwnAbstractPtrVector &other)
    {
        Core::operator=(other);
        return *this;
    }
};
