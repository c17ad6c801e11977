#pragma once

#include "container/LcUVoidPtrVector.h"

// A typed view of LcUVoidPtrVector holding pointers to constant T. It owns
// nothing but its storage; see LcUVectorBase for growth and failure results.
template <class T>
class LcUConstPtrVector
{
public:
    typedef const T *Element;

    LcUConstPtrVector() {}
    LcUConstPtrVector(const T *const *first, const T *const *last) : m_vector(ToVoid(first), ToVoid(last)) {}

    void Swap(LcUConstPtrVector &other) { m_vector.Swap(other.m_vector); }
    bool operator==(const LcUConstPtrVector &other) const { return m_vector == other.m_vector; }
    bool operator!=(const LcUConstPtrVector &other) const { return m_vector != other.m_vector; }

    int Size() const { return m_vector.Size(); }
    int Capacity() const { return m_vector.Capacity(); }
    int Empty() const { return m_vector.Empty(); }

    const T **Begin() { return ToTyped(m_vector.Begin()); }
    const T *const *Begin() const { return ToTyped(m_vector.Begin()); }
    const T **End() { return ToTyped(m_vector.End()); }
    const T *const *End() const { return ToTyped(m_vector.End()); }
    const T *&Front() { return *Begin(); }
    const T *Front() const { return *Begin(); }
    const T *&Back() { return End()[-1]; }
    const T *Back() const { return End()[-1]; }
    const T *&operator[](int index) { return Begin()[index]; }
    const T *operator[](int index) const { return Begin()[index]; }

    int PushBack(const T *value) { return m_vector.PushBack(ToVoid(value)); }
    void PopBack() { m_vector.PopBack(); }
    const T **Insert(const T **position, const T *value)
    {
        return ToTyped(m_vector.Insert(ToVoid(position), ToVoid(value)));
    }
    int Insert(const T **position, const T *const *first, const T *const *last)
    {
        return m_vector.Insert(ToVoid(position), ToVoid(first), ToVoid(last));
    }
    const T **Erase(const T **position) { return ToTyped(m_vector.Erase(ToVoid(position))); }
    const T **Erase(const T **first, const T **last)
    {
        return ToTyped(m_vector.Erase(ToVoid(first), ToVoid(last)));
    }
    void Clear() { m_vector.Clear(); }
    int Reserve(int count) { return m_vector.Reserve(count); }
    int SetSize(int count) { return m_vector.SetSize(count); }
    int Find(const T *value) const { return m_vector.Find(ToVoid(value)); }

    LcUVoidPtrVector &AsVoidPtrVector() { return m_vector; }
    const LcUVoidPtrVector &AsVoidPtrVector() const { return m_vector; }

private:
    static void *ToVoid(const T *p) { return const_cast<void *>(static_cast<const void *>(p)); }
    static void **ToVoid(const T **p) { return static_cast<void **>(static_cast<void *>(p)); }
    static void *const *ToVoid(const T *const *p)
    {
        return static_cast<void *const *>(static_cast<const void *>(p));
    }
    static const T **ToTyped(void **p) { return static_cast<const T **>(static_cast<void *>(p)); }
    static const T *const *ToTyped(void *const *p)
    {
        return static_cast<const T *const *>(static_cast<const void *>(p));
    }

    LcUVoidPtrVector m_vector;
};
