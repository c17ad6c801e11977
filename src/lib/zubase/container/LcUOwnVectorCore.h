#pragma once

#include "container/LcUPtrVector.h"

// Shared body of LcUOwnPtrVector and LcUOwnAbstractPtrVector: a vector of
// pointers to T that owns the objects. Copy::Make(const T &) makes the copy
// of one element (T's copy constructor, or the element's own cloning); null
// elements stay null when copied.
//
// Ownership: the *Copy operations, copy construction, construction from a
// range or an LcUPtrVector and assignment store copies; the *Own operations
// store the given object; PopBack, Erase, Clear, assignment and destruction
// delete what they drop; PopBackOwn, Remove and ClearAndTakeOwn hand the
// objects back without deleting them. When the storage cannot grow, a *Own
// operation fails and the object stays with the caller, a *Copy operation
// deletes the copy it made, and a copy of a whole vector leaves the target
// as it was.
template <class T, class Copy>
class LcUOwnVectorCore
{
public:
    typedef T *Element;

    LcUOwnVectorCore() {}
    LcUOwnVectorCore(T *const *first, T *const *last) { CopyFrom(first, last); }
    explicit LcUOwnVectorCore(const LcUPtrVector<T> &other) { CopyFrom(other.Begin(), other.End()); }
    LcUOwnVectorCore(const LcUOwnVectorCore &other) { CopyFrom(other.Begin(), other.End()); }
    ~LcUOwnVectorCore() { Clear(); }

    LcUOwnVectorCore &operator=(const LcUOwnVectorCore &other)
    {
        if (this != &other)
            CopyFrom(other.Begin(), other.End());
        return *this;
    }
    void Swap(LcUOwnVectorCore &other) { m_vector.Swap(other.m_vector); }

    int Size() const { return m_vector.Size(); }
    int Capacity() const { return m_vector.Capacity(); }
    int Empty() const { return m_vector.Empty(); }
    T **Begin() { return m_vector.Begin(); }
    T *const *Begin() const { return m_vector.Begin(); }
    T **End() { return m_vector.End(); }
    T *const *End() const { return m_vector.End(); }
    T *Front() const { return m_vector.Front(); }
    T *Back() const { return m_vector.Back(); }
    T *operator[](int index) const { return m_vector[index]; }
    int Reserve(int count) { return m_vector.Reserve(count); }
    // Same size and the objects pairwise equal (T's operator==), in order.
    int EqualObjects(const LcUOwnVectorCore &other) const
    {
        if (Size() != other.Size())
            return 0;
        for (int i = 0; i < Size(); ++i)
            if (!(*m_vector[i] == *other.m_vector[i]))
                return 0;
        return 1;
    }

    // Stores a copy of object; 1, or 0 when the vector could not grow.
    int PushBackCopy(const T &object)
    {
        T *copy = Copy::Make(object);
        if (m_vector.PushBack(copy))
            return 1;
        delete copy;
        return 0;
    }
    // Stores a copy before position; its position, or null.
    T **InsertCopy(T **position, const T &object)
    {
        T *copy = Copy::Make(object);
        T **at = m_vector.Insert(position, copy);
        if (!at)
            delete copy;
        return at;
    }
    // Takes object over; 1, or 0 (the caller keeps object).
    int PushBackOwn(T *object) { return m_vector.PushBack(object); }
    T **InsertOwn(T **position, T *object) { return m_vector.Insert(position, object); }

    void PopBack()
    {
        T *object = m_vector.Back();
        m_vector.PopBack();
        delete object;
    }
    T **Erase(T **position) { return Erase(position, position + 1); }
    T **Erase(T **first, T **last)
    {
        for (T **p = first; p != last; ++p)
            delete *p;
        return m_vector.Erase(first, last);
    }
    void Clear() { Erase(m_vector.Begin(), m_vector.End()); }

    // Drop objects and hand them back undeleted.
    T *PopBackOwn()
    {
        T *object = m_vector.Back();
        m_vector.PopBack();
        return object;
    }
    T *Remove(int index)
    {
        T *object = m_vector[index];
        m_vector.Erase(m_vector.Begin() + index);
        return object;
    }
    void ClearAndTakeOwn() { m_vector.Clear(); }

    // Compare pointers: index of object or -1; object itself or null.
    int Find(const T *object) const { return m_vector.Find(object); }
    T *FindPtr(const T *object) const
    {
        int index = m_vector.Find(object);
        return index < 0 ? nullptr : m_vector[index];
    }
    // Compare the objects with T's operator==.
    int FindByValue(const T &object) const
    {
        for (int i = 0; i < m_vector.Size(); ++i)
            if (m_vector[i] && *m_vector[i] == object)
                return i;
        return -1;
    }
    T *FindPtrByValue(const T &object) const
    {
        int index = FindByValue(object);
        return index < 0 ? nullptr : m_vector[index];
    }
    int EqualByValue(const LcUOwnVectorCore &other) const
    {
        if (m_vector.Size() != other.m_vector.Size())
            return 0;
        for (int i = 0; i < m_vector.Size(); ++i) {
            const T *a = m_vector[i];
            const T *b = other.m_vector[i];
            if (a != b && (!a || !b || !(*a == *b)))
                return 0;
        }
        return 1;
    }

private:
    // Replaces the contents by copies of [first, last). The copies are made
    // first, so the range may be this vector's own and a failure keeps the
    // old contents.
    void CopyFrom(T *const *first, T *const *last)
    {
        LcUPtrVector<T> copies;
        if (!copies.Reserve(static_cast<int>(last - first)))
            return;
        for (T *const *p = first; p != last; ++p)
            copies.PushBack(*p ? Copy::Make(**p) : nullptr);
        m_vector.Swap(copies);
        for (T **p = copies.Begin(); p != copies.End(); ++p)
            delete *p;
    }

    LcUPtrVector<T> m_vector;
};
