// Storage management shared by the four concrete vectors.

#include "container/LcUVectorBase.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "memory/LcUMemory.h"

namespace
{

// Storage is allocated with the element's own alignment.
template <class T>
inline unsigned Align()
{
    return alignof(T);
}

template <class T>
inline bool SameElement(T a, T b)
{
    return a == b;
}

// Floating-point equality (+0 equals -0), and not-a-number equals
// not-a-number so that a vector equals its own copy.
template <>
inline bool SameElement<double>(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The byte size of count elements when it fits the memory manager's 32-bit
// sizes and the element count fits a signed 32-bit count; 0 otherwise.
template <class T>
inline unsigned long long BytesFor(unsigned long long count)
{
    if (count > static_cast<unsigned long long>(INT_MAX))
        return 0;
    unsigned long long bytes = count * sizeof(T);
    return bytes > UINT_MAX ? 0 : bytes;
}

} // namespace

template <class T>
LcUVectorBase<T>::LcUVectorBase() : m_begin(nullptr), m_end(nullptr), m_limit(nullptr)
{}

template <class T>
LcUVectorBase<T>::LcUVectorBase(const T *first, const T *last)
    : m_begin(nullptr), m_end(nullptr), m_limit(nullptr)
{
    if (last - first <= 0)
        return;
    unsigned long long bytes = BytesFor<T>(static_cast<unsigned long long>(last - first));
    if (!bytes)
        return;
    T *block = static_cast<T *>(LcUMemory::Alloc(static_cast<unsigned>(bytes), Align<T>()));
    if (!block)
        return;
    std::memcpy(block, first, static_cast<std::size_t>(bytes));
    m_begin = block;
    m_end = m_limit = block + (last - first);
}

template <class T>
LcUVectorBase<T>::LcUVectorBase(const LcUVectorBase &other) : LcUVectorBase(other.m_begin, other.m_end)
{}

template <class T>
LcUVectorBase<T>::~LcUVectorBase()
{
    Release();
}

template <class T>
void LcUVectorBase<T>::Release()
{
    if (m_begin)
        LcUMemory::Dealloc(m_begin, static_cast<unsigned>((m_limit - m_begin) * sizeof(T)), Align<T>());
    m_begin = m_end = m_limit = nullptr;
}

template <class T>
LcUVectorBase<T> &LcUVectorBase<T>::operator=(const LcUVectorBase &other)
{
    if (this == &other)
        return *this;
    std::ptrdiff_t n = other.m_end - other.m_begin;
    if (n <= m_limit - m_begin) {
        if (n)
            std::memmove(m_begin, other.m_begin, static_cast<std::size_t>(n) * sizeof(T));
        m_end = m_begin + n;
        return *this;
    }
    LcUVectorBase copy(other);
    if (copy.m_end - copy.m_begin == n)
        Swap(copy);
    return *this;
}

template <class T>
void LcUVectorBase<T>::Swap(LcUVectorBase &other)
{
    T *b = m_begin, *e = m_end, *l = m_limit;
    m_begin = other.m_begin;
    m_end = other.m_end;
    m_limit = other.m_limit;
    other.m_begin = b;
    other.m_end = e;
    other.m_limit = l;
}

template <class T>
bool LcUVectorBase<T>::IsEqual(const LcUVectorBase &other) const
{
    if (m_end - m_begin != other.m_end - other.m_begin)
        return false;
    for (const T *a = m_begin, *b = other.m_begin; a != m_end; ++a, ++b)
        if (!SameElement<T>(*a, *b))
            return false;
    return true;
}

template <class T>
int LcUVectorBase<T>::Reallocate(std::size_t capacity)
{
    unsigned long long bytes = BytesFor<T>(capacity);
    if (!bytes)
        return 0;
    std::ptrdiff_t size = m_end - m_begin;
    unsigned oldBytes = static_cast<unsigned>((m_limit - m_begin) * sizeof(T));
    T *block =
        static_cast<T *>(LcUMemory::Resize(m_begin, oldBytes, static_cast<unsigned>(bytes), Align<T>()));
    if (!block)
        return 0;
    m_begin = block;
    m_end = block + size;
    m_limit = block + capacity;
    return 1;
}

template <class T>
int LcUVectorBase<T>::PushBack(T value)
{
    if (m_end == m_limit) {
        // Grow to the best block size of one more element.
        unsigned long long wanted =
            static_cast<unsigned long long>(m_limit - m_begin) * sizeof(T) + sizeof(T);
        if (wanted > UINT_MAX)
            return 0;
        unsigned best = LcUMemory::GetBestBlockSize(static_cast<unsigned>(wanted));
        if (best < wanted)
            return 0;
        if (!Reallocate(best / sizeof(T)))
            return 0;
    }
    *m_end++ = value;
    return 1;
}

template <class T>
T *LcUVectorBase<T>::Insert(T *position, T value)
{
    std::ptrdiff_t before = position - m_begin;
    std::ptrdiff_t after = m_end - position;
    if (m_end != m_limit) {
        if (after)
            std::memmove(position + 1, position, static_cast<std::size_t>(after) * sizeof(T));
        *position = value;
        ++m_end;
        return position;
    }
    // Full: copy into a new block of the best size for one more element.
    unsigned long long wanted = static_cast<unsigned long long>(m_end - m_begin) * sizeof(T) + sizeof(T);
    if (wanted > UINT_MAX)
        return nullptr;
    unsigned best = LcUMemory::GetBestBlockSize(static_cast<unsigned>(wanted));
    if (best < wanted)
        return nullptr;
    std::size_t capacity = best / sizeof(T);
    unsigned long long bytes = BytesFor<T>(capacity);
    if (!bytes)
        return nullptr;
    T *block = static_cast<T *>(LcUMemory::Alloc(static_cast<unsigned>(bytes), Align<T>()));
    if (!block)
        return nullptr;
    if (before)
        std::memcpy(block, m_begin, static_cast<std::size_t>(before) * sizeof(T));
    block[before] = value;
    if (after)
        std::memcpy(block + before + 1, position, static_cast<std::size_t>(after) * sizeof(T));
    Release();
    m_begin = block;
    m_end = block + before + 1 + after;
    m_limit = block + capacity;
    return block + before;
}

template <class T>
int LcUVectorBase<T>::Insert(T *position, const T *first, const T *last)
{
    std::ptrdiff_t n = last - first;
    if (n <= 0)
        return 1;
    std::ptrdiff_t size = m_end - m_begin;
    std::ptrdiff_t before = position - m_begin;
    std::ptrdiff_t after = m_end - position;
    if (m_limit - m_end >= n) {
        // Room enough: open a gap and copy the range in. A range inside this
        // vector is read from where the tail has moved to.
        if (after)
            std::memmove(position + n, position, static_cast<std::size_t>(after) * sizeof(T));
        if (first >= m_begin && first < m_end) {
            const T *split = last < position ? last : position;
            std::ptrdiff_t head = split > first ? split - first : 0;
            if (head)
                std::memmove(position, first, static_cast<std::size_t>(head) * sizeof(T));
            if (n - head)
                std::memmove(position + head, first + head + n,
                             static_cast<std::size_t>(n - head) * sizeof(T));
        } else {
            std::memcpy(position, first, static_cast<std::size_t>(n) * sizeof(T));
        }
        m_end += n;
        return 1;
    }
    // A new block of exactly size + max(size, n) elements.
    std::size_t capacity = static_cast<std::size_t>(size) + static_cast<std::size_t>(size > n ? size : n);
    unsigned long long bytes = BytesFor<T>(capacity);
    if (!bytes)
        return 0;
    T *block = static_cast<T *>(LcUMemory::Alloc(static_cast<unsigned>(bytes), Align<T>()));
    if (!block)
        return 0;
    if (before)
        std::memcpy(block, m_begin, static_cast<std::size_t>(before) * sizeof(T));
    std::memcpy(block + before, first, static_cast<std::size_t>(n) * sizeof(T));
    if (after)
        std::memcpy(block + before + n, position, static_cast<std::size_t>(after) * sizeof(T));
    Release();
    m_begin = block;
    m_end = block + size + n;
    m_limit = block + capacity;
    return 1;
}

template <class T>
T *LcUVectorBase<T>::Erase(T *position)
{
    return Erase(position, position + 1);
}

template <class T>
T *LcUVectorBase<T>::Erase(T *first, T *last)
{
    std::ptrdiff_t n = last - first;
    if (n <= 0)
        return first;
    std::ptrdiff_t after = m_end - last;
    if (after)
        std::memmove(first, last, static_cast<std::size_t>(after) * sizeof(T));
    m_end -= n;
    return first;
}

template <class T>
int LcUVectorBase<T>::Reserve(int count)
{
    if (count < 0)
        return 0;
    if (count <= m_limit - m_begin)
        return 1;
    return Reallocate(static_cast<std::size_t>(count));
}

template <class T>
int LcUVectorBase<T>::SetSize(int count)
{
    if (count < 0)
        return 0;
    std::ptrdiff_t size = m_end - m_begin;
    if (count <= size) {
        m_end = m_begin + count;
        return 1;
    }
    if (!Reserve(count))
        return 0;
    std::memset(static_cast<void *>(m_end), 0, static_cast<std::size_t>(count - size) * sizeof(T));
    m_end = m_begin + count;
    return 1;
}

template <class T>
int LcUVectorBase<T>::Find(T value) const
{
    for (const T *p = m_begin; p != m_end; ++p)
        if (SameElement<T>(*p, value))
            return static_cast<int>(p - m_begin);
    return -1;
}

template <class T>
void *LcUVectorBase<T>::operator new(std::size_t size) noexcept
{
    return LcUMemory::Alloc(static_cast<unsigned>(size), alignof(LcUVectorBase));
}

template <class T>
void LcUVectorBase<T>::operator delete(void *p, std::size_t size) noexcept
{
    LcUMemory::Dealloc(p, static_cast<unsigned>(size), alignof(LcUVectorBase));
}

template class LcUVectorBase<void *>;
template class LcUVectorBase<int>;
template class LcUVectorBase<std::uint64_t>;
template class LcUVectorBase<double>;
