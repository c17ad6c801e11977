#pragma once

#include <cstddef>
#include <cstdint>

// The one design behind the four concrete vectors: a growable array of plain
// elements (pointers, integers, doubles) held as three pointers (begin, end
// one past the last element, limit one past the storage). Every byte of the
// storage comes from LcUMemory and goes back with the size it was allocated
// with; an empty vector holds no storage and all three pointers are null.
//
// Elements are moved with plain word copies: no constructor or destructor of
// an element ever runs. Positions are element pointers and counts are signed
// 32-bit; operator[], Front, Back and PopBack do not check their arguments.
//
// Growth follows LcUMemory::GetBestBlockSize, so grown storage fills its
// arena block exactly. An operation that needs more storage than the memory
// manager can supply (or more than a 32-bit byte count can describe) fails:
// it returns 0 (or a null position) and leaves the vector as it was.
//
// The class template is instantiated for exactly the four element types of
// the concrete vectors (void *, int, std::uint64_t, double).
template <class T>
class LcUVectorBase
{
public:
    typedef T Element;

    LcUVectorBase();
    // Copies [first, last) into storage of exactly that many elements; when
    // the storage cannot be had the vector stays empty.
    LcUVectorBase(const T *first, const T *last);
    LcUVectorBase(const LcUVectorBase &other);
    ~LcUVectorBase();

    // Copies in place when the capacity suffices, else into storage of
    // exactly the source's size. When that storage cannot be had the target
    // keeps its old contents.
    LcUVectorBase &operator=(const LcUVectorBase &other);
    // Exchanges the storage of two vectors.
    void Swap(LcUVectorBase &other);
    // Same size and pairwise equal elements.
    bool IsEqual(const LcUVectorBase &other) const;

    int Size() const { return static_cast<int>(m_end - m_begin); }
    int Capacity() const { return static_cast<int>(m_limit - m_begin); }
    int Empty() const { return m_begin == m_end; }

    T *Begin() { return m_begin; }
    const T *Begin() const { return m_begin; }
    T *End() { return m_end; }
    const T *End() const { return m_end; }
    T &Front() { return *m_begin; }
    const T &Front() const { return *m_begin; }
    T &Back() { return m_end[-1]; }
    const T &Back() const { return m_end[-1]; }
    T &operator[](int index) { return m_begin[index]; }
    const T &operator[](int index) const { return m_begin[index]; }

    // Appends value; a full vector grows to the best block size of its
    // capacity plus one element. 1 on success, 0 when the storage could not
    // grow (the vector is unchanged).
    int PushBack(T value);
    // Drops the last element; the vector must not be empty.
    void PopBack() { --m_end; }
    // Inserts value before position; returns the position of the new
    // element, or null when the storage could not grow.
    T *Insert(T *position, T value);
    // Inserts the n elements of [first, last) before position. The range may
    // lie inside this vector. 1 on success, 0 when the storage could not
    // grow (the vector is unchanged).
    int Insert(T *position, const T *first, const T *last);
    // Removes one element or [first, last), closing the gap in order; the
    // storage never shrinks. Returns the position that follows the removed
    // elements (now at position / first).
    T *Erase(T *position);
    T *Erase(T *first, T *last);
    void Clear() { m_end = m_begin; }

    // Makes room for count elements: a smaller capacity is resized to
    // exactly count. 1 on success (or when nothing was needed), 0 for a
    // negative count or storage that cannot be had.
    int Reserve(int count);
    // Shrinking drops the tail; growing reserves exactly count elements and
    // fills the new ones with zero bytes. 1 on success, 0 as for Reserve.
    int SetSize(int count);
    // Index of the first element equal to value, or -1.
    int Find(T value) const;

    // Vector objects themselves live in LcUMemory too. A failed allocation
    // makes the new-expression yield null.
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *p, std::size_t size) noexcept;

protected:
    // Resizes the storage to exactly capacity elements keeping the elements;
    // 0 when that cannot be done.
    int Reallocate(std::size_t capacity);
    // Gives the storage back and empties the vector.
    void Release();

    T *m_begin;
    T *m_end;
    T *m_limit;
};

extern template class LcUVectorBase<void *>;
extern template class LcUVectorBase<int>;
extern template class LcUVectorBase<std::uint64_t>;
extern template class LcUVectorBase<double>;
