#pragma once

#include "container/LcUVoidPtrVector.h"

// A typed view of LcUVoidPtrVector: a growable array of pointers to T that
// owns nothing but its storage. Every operation is the untyped vector's one;
// see LcUVectorBase for growth and failure results.
template <class T>
class LcUPtrVector
{
public:
    typedef T *Element;

    LcUPtrVector() {}
    LcUPtrVector(T *const *first, T *const *last) : m_vector(ToVoid(first), ToVoid(last)) {}

    void Swap(LcUPtrVector &other) { m_vector.Swap(other.m_vector); }
    bool operator==(const LcUPtrVector &other) const { return m_vector == other.m_vector; }
    bool operator!=(const LcUPtrVector &other) const { return m_vector != other.m_vector; }

    int Size() const { return m_vector.Size(); }
    int Capacity() const { return m_vector.Capacity(); }
    int Empty() const { return m_vector.Empty(); }

    T **Begin() { return reinterpret_cast<T **>(m_vector.Begin()); }
    T *const *Begin() const { return reinterpret_cast<T *const *>(m_vector.Begin()); }
    T **End() { return reinterpret_cast<T **>(m_vector.End()); }
    T *const *End() const { return reinterpret_cast<T *const *>(m_vector.End()); }
    T *&Front() { return *Begin(); }
    T *Front() const { return *Begin(); }
    T *&Back() { return End()[-1]; }
    T *Back() const { return End()[-1]; }
    T *&operator[](int index) { return Begin()[index]; }
    T *operator[](int index) const { return Begin()[index]; }

    int PushBack(T *value) { return m_vector.PushBack(ToVoid(value)); }
    void PopBack() { m_vector.PopBack(); }
    T **Insert(T **position, T *value)
    {
        return reinterpret_cast<T **>(m_vector.Insert(ToVoid(position), ToVoid(value)));
    }
    int Insert(T **position, T *const *first, T *const *last)
    {
        return m_vector.Insert(ToVoid(position), ToVoid(first), ToVoid(last));
    }
    T **Erase(T **position) { return reinterpret_cast<T **>(m_vector.Erase(ToVoid(position))); }
    T **Erase(T **first, T **last)
    {
        return reinterpret_cast<T **>(m_vector.Erase(ToVoid(first), ToVoid(last)));
    }
    void Clear() { m_vector.Clear(); }
    int Reserve(int count) { return m_vector.Reserve(count); }
    int SetSize(int count) { return m_vector.SetSize(count); }
    int Find(const T *value) const { return m_vector.Find(ToVoid(value)); }

    LcUVoidPtrVector &AsVoidPtrVector() { return m_vector; }
    const LcUVoidPtrVector &AsVoidPtrVector() const { return m_vector; }

private:
    static void *ToVoid(const T *p) { return const_cast<void *>(static_cast<const void *>(p)); }
    static void **ToVoid(T **p) { return reinterpret_cast<void **>(p); }
    static void *const *ToVoid(T *const *p) { return reinterpret_cast<void *const *>(p); }

    LcUVoidPtrVector m_vector;
};
