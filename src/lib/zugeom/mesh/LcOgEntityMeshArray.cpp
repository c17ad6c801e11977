// Copy-on-write storage of one entity mesh array.

#include "mesh/LcOgEntityMeshArray.h"

#include <cstdlib>
#include <cstring>

#include "error/LcUError.h"
#include "mesh/LcOgEntityMesh.h"

namespace
{

// Bytes of n elements of the given stride, or 0 when that does not fit.
size_t ByteCount(int n, int stride)
{
    if (n <= 0 || stride <= 0)
        return 0;
    // Both factors are widened before the multiplication. With a 32-bit int, 100,000,000 elements
    // of 24 bytes make 2,400,000,000 bytes, which is more than an int can hold.
    return static_cast<size_t>(n) * static_cast<size_t>(stride);
}

} // namespace

LcOgEntityMeshArray::LcOgEntityMeshArray(const LcOgEntityMeshArray &other)
{
    // A source without data passes on nothing, not even its description: the new array then has
    // stride 0 and needs Init before SetData or Resize can succeed.
    if (other.m_data) {
        m_data = other.m_data;
        m_flags = other.m_flags;
        m_counter = other.m_counter;
        // Both holders point to the same counter, so the increment is seen by every sharer.
        ++*m_counter;
        m_stride = other.m_stride;
        m_size = other.m_size;
        m_equal = other.m_equal;
        m_capacity = other.m_capacity;
    }
}

LcOgEntityMeshArray &LcOgEntityMeshArray::operator=(const LcOgEntityMeshArray &other)
{
    if (this == &other)
        return *this;
    if (other.m_data) {
        // Take the new reference first: the two may already share a buffer.
        ++*other.m_counter;
        Release();
        m_data = other.m_data;
        // The flags may change only after Release, which reads the old eEXTERNAL bit to decide
        // whether the old buffer is to be freed.
        m_flags = other.m_flags;
        m_counter = other.m_counter;
        m_stride = other.m_stride;
        m_size = other.m_size;
        m_equal = other.m_equal;
        m_capacity = other.m_capacity;
    } else {
        // Only the data goes; this array keeps its own flags, stride and equality function.
        Release();
    }
    return *this;
}

void LcOgEntityMeshArray::Init(unsigned flags, int stride, EqualFunc equal)
{
    // Release comes before the new flags because it needs the old eEXTERNAL bit to know who owns
    // the buffer.
    Release();
    m_flags = flags;
    m_stride = stride;
    m_equal = equal;
}

int LcOgEntityMeshArray::SetData(int size, void *src, int external, int writableShared)
{
    Release();
    if (writableShared)
        m_flags |= eWRITABLE_SHARED;
    else
        m_flags &= ~eWRITABLE_SHARED;
    if (size < 0 || m_stride <= 0)
        return 0;
    int *counter = static_cast<int *>(std::malloc(sizeof(int)));
    if (!counter)
        return 0;
    // Starting at 2 counts the caller as a holder, so Update sees the buffer as shared and copies
    // it before the first write, unless the holder is marked writable while shared.
    if (src && external) {
        *counter = 2;
        m_data = src;
        m_flags |= eEXTERNAL;
    } else {
        size_t bytes = ByteCount(size, m_stride);
        // At least one byte is allocated, so an array of size 0 still has a non-null address and
        // counts as valid.
        void *data = std::malloc(bytes ? bytes : 1);
        if (!data) {
            std::free(counter);
            return 0;
        }
        if (src && bytes)
            std::memcpy(data, src, bytes);
        *counter = 1;
        m_data = data;
        m_flags &= ~eEXTERNAL;
    }
    m_counter = counter;
    m_size = size;
    m_capacity = size;
    return 1;
}

void LcOgEntityMeshArray::Release()
{
    // Without a counter there is no reference to drop. This makes a repeated Release harmless,
    // including the one in the destructor.
    if (!m_counter) {
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
        return;
    }
    --*m_counter;
    // The caller's own count never goes away, so the last holder is gone at 1, not 0. For example,
    // SetData gives 2 and a copy makes it 3; the two releases bring it to 2 and then to 1, where
    // the counter is freed.
    if (m_flags & eEXTERNAL) {
        // The caller's buffer: only the counter is ours.
        if (*m_counter <= 1)
            std::free(m_counter);
    } else if (*m_counter <= 0) {
        std::free(m_data);
        std::free(m_counter);
    }
    m_data = nullptr;
    m_counter = nullptr;
    m_size = 0;
    m_capacity = 0;
}

int LcOgEntityMeshArray::Update(int report)
{
    if (m_flags & eREADONLY) {
        // A caller's attempt to change protected data: reported, never fatal.
        if (report)
            LcUError::Post(LcUError::eWARNING, LcOgEntityMesh::GetComponent(),
                           "Can't update read only LcOgMeshArray");
        return 0;
    }
    if (!m_data)
        return 0;
    // A sole holder, or one marked writable while shared, writes in place.
    if (*m_counter < 2 || (m_flags & eWRITABLE_SHARED))
        return 1;
    size_t bytes = ByteCount(m_size, m_stride);
    int *counter = static_cast<int *>(std::malloc(sizeof(int)));
    void *data = std::malloc(bytes ? bytes : 1);
    // Both allocations are checked before the old reference is dropped, so a failure leaves the
    // array as it was. Freeing a null pointer does nothing, which covers the case where just one
    // of them failed.
    if (!counter || !data) {
        std::free(counter);
        std::free(data);
        return 0;
    }
    if (bytes)
        std::memcpy(data, m_data, bytes);
    // Release sets m_size to 0, so the size is saved first.
    int size = m_size;
    Release();
    // The bit is cleared after Release has used it; the new buffer is ours and must be freed at
    // count 0.
    m_flags &= ~eEXTERNAL;
    m_data = data;
    m_counter = counter;
    *m_counter = 1;
    m_size = size;
    // Only m_size elements were copied, so room left over from a Truncate is lost here.
    m_capacity = size;
    return 1;
}

int LcOgEntityMeshArray::Set(int i, const void *value)
{
    // This runs before the index check, so a bad index on a shared array still makes the buffer
    // private, and a read-only array is reported whatever the index.
    if (!Update(1))
        return 0;
    if (i < 0 || i >= m_size || !value)
        return 0;
    std::memcpy(static_cast<char *>(m_data) + static_cast<size_t>(i) * m_stride, value,
                static_cast<size_t>(m_stride));
    return 1;
}

int LcOgEntityMeshArray::Resize(int n)
{
    // An unchanged size succeeds even for a read-only or shared array, without detaching it.
    if (m_data && n == m_size)
        return 1;
    if (m_flags & eREADONLY) {
        LcUError::Post(LcUError::eWARNING, LcOgEntityMesh::GetComponent(),
                       "Can't update read only LcOgMeshArray");
        return 0;
    }
    if (n == 0) {
        Release();
        return 1;
    }
    if (n < 0 || m_stride <= 0)
        return 0;
    // An array that was released, for instance by Resize(0), starts afresh here, with its
    // writable-shared setting kept.
    if (!m_data)
        return SetData(n, nullptr, 0, (m_flags & eWRITABLE_SHARED) != 0);
    size_t bytes = ByteCount(n, m_stride);
    // realloc may move the block, which is allowed only when no other holder points to it. A
    // writable-shared array with other holders therefore takes the other branch and is detached.
    if (*m_counter < 2 && !(m_flags & eEXTERNAL)) {
        void *data = std::realloc(m_data, bytes);
        if (!data)
            return 0;
        m_data = data;
    } else {
        // Shared or external: a private buffer of the new size.
        int *counter = static_cast<int *>(std::malloc(sizeof(int)));
        void *data = std::malloc(bytes);
        if (!counter || !data) {
            std::free(counter);
            std::free(data);
            return 0;
        }
        // When the array grows, only the old elements are copied; those from the old m_size up to
        // n are left uninitialised.
        std::memcpy(data, m_data, ByteCount(n < m_size ? n : m_size, m_stride));
        Release();
        m_flags &= ~eEXTERNAL;
        m_data = data;
        m_counter = counter;
        *m_counter = 1;
    }
    m_size = n;
    m_capacity = n;
    return 1;
}

int LcOgEntityMeshArray::Truncate(int n)
{
    // The bound is the capacity, not the size, so a shortened array can be lengthened again within
    // its room. The buffer is not touched and other holders keep their own size.
    if (n < 0 || n > m_capacity)
        return 0;
    m_size = n;
    return 1;
}

int LcOgEntityMeshArray::EqualValues(int i, int j) const
{
    const void *a = Get(i);
    const void *b = Get(j);
    // Missing data on either side counts as different, never as equal.
    return (m_equal && a && b) ? m_equal(a, b) : 0;
}

int LcOgEntityMeshArray::EqualInt32(const void *first, const void *second)
{
    return *static_cast<const int *>(first) == *static_cast<const int *>(second);
}

int LcOgEntityMeshArray::EqualDouble2(const void *first, const void *second)
{
    const double *a = static_cast<const double *>(first);
    const double *b = static_cast<const double *>(second);
    // The comparison is exact, with no tolerance: 0.0 equals -0.0, but a NaN differs even from
    // itself.
    return a[0] == b[0] && a[1] == b[1];
}

int LcOgEntityMeshArray::EqualDouble3(const void *first, const void *second)
{
    const double *a = static_cast<const double *>(first);
    const double *b = static_cast<const double *>(second);
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}
