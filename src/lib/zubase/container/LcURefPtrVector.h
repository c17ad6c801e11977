#pragma once

#include "container/LcUPtrVector.h"

// A vector of pointers to reference-counted T (objects with Ref() and
// Unref()). Each stored element holds one reference: PushBack, Insert,
// Replace, copy construction and assignment take one; Erase, Clear, Replace,
// PopBack, assignment and destruction release the dropped one. Null elements
// hold no reference. When the storage cannot grow, PushBack and Insert fail
// without taking a reference.
template <class T>
class LcURefPtrVector
{
public:
    typedef T *Element;

    LcURefPtrVector() {}
    LcURefPtrVector(const LcURefPtrVector &other) : m_vector(other.m_vector) { RefAll(); }
    ~LcURefPtrVector() { Clear(); }

    LcURefPtrVector &operator=(const LcURefPtrVector &other)
    {
        if (this != &other) {
            LcUPtrVector<T> copy(other.m_vector);
            if (copy.Size() != other.m_vector.Size())
                return *this;
            m_vector.Swap(copy);
            RefAll();
            for (T **p = copy.Begin(); p != copy.End(); ++p)
                if (*p)
                    (*p)->Unref();
        }
        return *this;
    }
    void Swap(LcURefPtrVector &other) { m_vector.Swap(other.m_vector); }
    bool operator==(const LcURefPtrVector &other) const { return m_vector == other.m_vector; }
    bool operator!=(const LcURefPtrVector &other) const { return m_vector != other.m_vector; }

    int Size() const { return m_vector.Size(); }
    int Capacity() const { return m_vector.Capacity(); }
    int Empty() const { return m_vector.Empty(); }
    T *const *Begin() const { return m_vector.Begin(); }
    T *const *End() const { return m_vector.End(); }
    T *Front() const { return m_vector.Front(); }
    T *Back() const { return m_vector.Back(); }
    T *operator[](int index) const { return m_vector[index]; }
    int Reserve(int count) { return m_vector.Reserve(count); }
    int Find(const T *object) const { return m_vector.Find(object); }

    // 1, or 0 when the vector could not grow.
    int PushBack(T *object)
    {
        if (!m_vector.PushBack(object))
            return 0;
        if (object)
            object->Ref();
        return 1;
    }
    // Inserts before index; 1, or 0 when the vector could not grow.
    int Insert(int index, T *object)
    {
        if (!m_vector.Insert(m_vector.Begin() + index, object))
            return 0;
        if (object)
            object->Ref();
        return 1;
    }
    // Stores object at index in place of the element there.
    void Replace(int index, T *object)
    {
        T *old = m_vector[index];
        if (object)
            object->Ref();
        m_vector[index] = object;
        if (old)
            old->Unref();
    }
    void PopBack() { Erase(Size() - 1); }
    void Erase(int index) { Erase(index, index + 1); }
    // Erases the elements first to last - 1.
    void Erase(int first, int last)
    {
        // Taken out of the vector before the releases, so that an object
        // destroyed by its last Unref finds the vector consistent.
        LcUPtrVector<T> dropped(m_vector.Begin() + first, m_vector.Begin() + last);
        if (dropped.Size() != last - first) {
            for (int i = first; i < last; ++i)
                if (m_vector[i])
                    m_vector[i]->Unref();
            m_vector.Erase(m_vector.Begin() + first, m_vector.Begin() + last);
            return;
        }
        m_vector.Erase(m_vector.Begin() + first, m_vector.Begin() + last);
        for (T **p = dropped.Begin(); p != dropped.End(); ++p)
            if (*p)
                (*p)->Unref();
    }
    void Clear() { Erase(0, Size()); }

    const LcUPtrVector<T> &AsPtrVector() const { return m_vector; }

private:
    void RefAll()
    {
        for (T **p = m_vector.Begin(); p != m_vector.End(); ++p)
            if (*p)
                (*p)->Ref();
    }

    LcUPtrVector<T> m_vector;
};
