// Untyped vertex array storage and the stream form shared by the typed arrays.
#include "value/ZuglArray.h"

#include <cstring>
#include <vector>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "memory/LcUMemoryPool.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "value/ZuglTypedArray.h"

namespace
{

// Stores the bytes of the typed arrays and moves them to and from streams. SetSize obtains,
// resizes and frees blocks, using Take and Give to choose between the thread's current pool and
// LcUMemory. m_pool records the source, null meaning LcUMemory, so a block returns to its own
// source even if another pool is current by then. ReadArray fills a separate array and swaps it in
// only when all values have arrived.
LcUComponent s_component;

// Values read per step: a count from a damaged stream never allocates more
// than the data that actually arrives plus one step.
constexpr long kReadStep = 65536;

} // namespace

int ZuglArray::Initialise()
{
    if (s_component.Initialise("ZuglArray", "ZuglArray.cpp")) {
        LcUError::Initialise();
        LcUMemory::Initialise();
    }
    return 1;
}

int ZuglArray::Terminate()
{
    // Stops the two in the reverse of the order in which Initialise started them.
    if (s_component.Terminate()) {
        LcUMemory::Terminate();
        LcUError::Terminate();
    }
    return 1;
}

int ZuglArray::IsInitialised()
{
    return s_component.IsInitialised();
}

ZuglArray::~ZuglArray()
{
    SetSize(0);
}

void *ZuglArray::Take(int bytes, LcUMemoryPool **pool)
{
    *pool = nullptr;
    // When the pool gives no block, the request falls through to LcUMemory and *pool stays null.
    if (LcUMemoryPool *current = LcUMemoryPool::Current())
        if (void *data = current->Alloc((unsigned)bytes, 4)) {
            *pool = current;
            return data;
        }
    return LcUMemory::Alloc((unsigned)bytes, 4);
}

void ZuglArray::Give(void *data, int bytes, LcUMemoryPool *pool)
{
    if (pool)
        pool->Dealloc(data, (unsigned)bytes, 4);
    else
        LcUMemory::Dealloc(data, (unsigned)bytes, 4);
}

int ZuglArray::SetSize(int bytes)
{
    // This test also catches 0 to 0, so the freeing branch below always has a block to give back.
    if (bytes == m_size)
        return 1;
    if (bytes < 0)
        return 0;
    if (bytes == 0) {
        Give(m_data, m_size, m_pool);
        m_data = nullptr;
        m_size = 0;
        m_pool = nullptr;
        return 1;
    }
    // A block of the memory manager's own resizes in place where it can,
    // unless a pool would take the new size.
    if (m_data && !m_pool && !(LcUMemoryPool::Current() && LcUMemoryPool::IsPooledSize((unsigned)bytes))) {
        // The old block stays in m_data until Resize succeeds, which keeps the array unchanged on
        // failure.
        void *data = LcUMemory::Resize(m_data, (unsigned)m_size, (unsigned)bytes, 4);
        if (!data)
            return 0;
        m_data = data;
        m_size = bytes;
        return 1;
    }
    // Reached for a first block, for a block that came from a pool, and when the current pool
    // would serve the new size.
    LcUMemoryPool *pool = nullptr;
    void *data = Take(bytes, &pool);
    if (!data)
        return 0;
    if (m_data) {
        // Copies the smaller of the two sizes. Growing from 12 to 20 bytes keeps 12 and leaves the
        // other 8 unset.
        std::memcpy(data, m_data, (size_t)(m_size < bytes ? m_size : bytes));
        // Needs the old size and pool, so it comes before the members are overwritten.
        Give(m_data, m_size, m_pool);
    }
    m_data = data;
    m_size = bytes;
    m_pool = pool;
    return 1;
}

int ZuglArray::Equals(const ZuglArray &other) const
{
    if (m_size != other.m_size)
        return 0;
    // Two empty arrays, both null, end here, so memcmp gets real blocks. The comparison is of
    // bytes: 0.0f and -0.0f differ, while NaNs with the same bits are equal.
    if (m_data == other.m_data)
        return 1;
    return std::memcmp(m_data, other.m_data, (size_t)m_size) == 0;
}

void ZuglArray::Swap(ZuglArray &other)
{
    std::swap(m_size, other.m_size);
    std::swap(m_data, other.m_data);
    // The pool must travel with its block, or Give would return the block to the wrong place.
    std::swap(m_pool, other.m_pool);
}

// ---------------------------------------------------------------------------
// Stream form

void ZuglArrayStream::WriteValues(LcUWriteStream *s, const float *v, long n)
{
    s->WriteSingleArray(v, n);
}
void ZuglArrayStream::WriteValues(LcUWriteStream *s, const int *v, long n)
{
    s->WriteInt32Array(v, n);
}
void ZuglArrayStream::WriteValues(LcUWriteStream *s, const unsigned *v, long n)
{
    s->WriteNat32Array(v, n);
}
void ZuglArrayStream::WriteValues(LcUWriteStream *s, const unsigned char *v, long n)
{
    s->WriteNat8Array(v, n);
}
int ZuglArrayStream::ReadValues(LcUReadStream *s, float *v, long n)
{
    return s->ReadSingleArray(v, n);
}
int ZuglArrayStream::ReadValues(LcUReadStream *s, int *v, long n)
{
    return s->ReadInt32Array(v, n);
}
int ZuglArrayStream::ReadValues(LcUReadStream *s, unsigned *v, long n)
{
    return s->ReadNat32Array(v, n);
}
int ZuglArrayStream::ReadValues(LcUReadStream *s, unsigned char *v, long n)
{
    return s->ReadNat8Array(v, n);
}

void ZuglArrayStream::WriteArray(LcUWriteStream *stream, const ZuglArray &array, int elementSize, int columns,
                                 void (*write)(LcUWriteStream *, const void *, long))
{
    // The stream holds the number of elements, not of values: 36 bytes of 12-byte elements with 3
    // columns give a count of 3, followed by 9 values.
    int count = array.GetSize() / elementSize;
    stream->WriteInt32(count);
    int components = columns > 0 ? columns : 1;
    // The column setting belongs to the stream, so it is put back after the values are written.
    int oldColumns = stream->GetNumCols();
    if (columns > 0)
        stream->SetNumCols(columns);
    write(stream, array.GetData(), (long)count * components);
    if (columns > 0)
        stream->SetNumCols(oldColumns);
}

int ZuglArrayStream::ReadArray(LcUReadStream *stream, ZuglArray *array, int elementSize, int components,
                               int (*read)(LcUReadStream *, void *, long))
{
    int count = stream->ReadInt32();
    if (stream->IsError())
        return 0;
    // The division keeps count * elementSize within an int. For 12-byte elements the largest count
    // accepted is 178956970.
    if (count < 0 || count > 0x7fffffff / elementSize) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return 0;
    }
    // Read into a fresh block that grows with the data, so that a damaged
    // count neither allocates far beyond the stream nor spoils the array.
    ZuglArray fresh;
    // elementSize must be a multiple of components: 12 bytes with 3 components make 4-byte values.
    int scalarSize = elementSize / components;
    long total = (long)count * components;
    long done = 0;
    while (done < total) {
        long step = total - done < kReadStep ? total - done : kReadStep;
        // The block grows one step at a time: 100000 values of 4 bytes need 262144 bytes first and
        // 400000 next.
        if (!fresh.SetSize((int)((done + step) * scalarSize))) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            return 0;
        }
        // The address is worked out anew in each step because SetSize may have moved the block.
        if (!read(stream, static_cast<unsigned char *>(fresh.GetData()) + done * scalarSize, step) ||
            stream->IsError())
            return 0;
        done += step;
    }
    // The old block passes to fresh and is freed when fresh goes out of scope. A count of 0 skips
    // the loop and so empties the array.
    array->Swap(fresh);
    return 1;
}
