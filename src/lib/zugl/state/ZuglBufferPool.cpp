// Buffer objects of one OpenGL context: the marker that recognises the
// context, uploads, and names deleted later in their own context.
#include "state/ZuglBufferPool.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <chrono>
#include <cstring>
#include <numeric>
#include <new>

#include "memory/LcUMemory.h"

namespace
{

// Cookies differ between the pools of one process and, by the clock, between
// processes.
std::uint32_t NextCookie()
{
    static std::atomic<std::uint32_t> s_serial{0};
    const std::uint64_t t =
        (std::uint64_t)std::chrono::steady_clock::now().time_since_epoch().count() * 0x9E3779B97F4A7C15ull;
    // The odd multiplier takes different serials to different 32-bit values: serial 0 gives 1,
    // serial 1 gives 0x85EBCA6C. Relaxed order is enough, since the counter only hands out numbers
    // and publishes no other data.
    return (std::uint32_t)(t >> 32) ^ (s_serial.fetch_add(1, std::memory_order_relaxed) * 0x85EBCA6Bu + 1u);
}

void ReportBytes(std::int64_t bytes, int alloc)
{
    // The manager counts in 32 bits a call; a buffer is far below that.
    while (bytes > 0) {
        // Reports go out in parts of at most 0x40000000 bytes: 0x90000000 bytes become two full
        // parts and one of 0x10000000. Zero or a negative count reports nothing.
        const unsigned part = bytes > 0x40000000 ? 0x40000000u : (unsigned)bytes;
        if (alloc)
            LcUMemory::ReportExternalAlloc(part);
        else
            LcUMemory::ReportExternalDealloc(part);
        bytes -= part;
    }
}

} // namespace

ZuglBufferPool *ZuglBufferPool::Create(const Procs &procs)
{
    // Checked before any entry point is called. The optional ones for mapping and storage are not
    // asked for here; the uploads test for them and fall back.
    if (!procs.IsComplete())
        return nullptr;
    ZuglBufferPool *pool = new (std::nothrow) ZuglBufferPool(procs);
    if (!pool)
        return nullptr;
    pool->m_cookie[0] = NextCookie();
    // The address alone would not do, because a later pool can be allocated at the same place; the
    // serial and clock in both words tell the two apart.
    pool->m_cookie[1] = NextCookie() ^ (std::uint32_t)(std::uintptr_t)pool;
    pool->m_marker = pool->MakeBuffer(GL_ARRAY_BUFFER_ARB, pool->m_cookie, sizeof pool->m_cookie);
    if (!pool->m_marker) {
        // Nobody else has seen the pool yet, so it is deleted directly instead of through its
        // count.
        delete pool;
        return nullptr;
    }
    return pool;
}

// Makes no OpenGL call, so the last count may be dropped with no context current.
ZuglBufferPool::~ZuglBufferPool() = default;

void ZuglBufferPool::Unref()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last holder. The
    // acquire-release order makes what other holders did to the pool visible before it is deleted.
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

int ZuglBufferPool::IsCurrent() const
{
    // The name is tested before it is bound, because binding an unused name could create a buffer
    // under it in a foreign context.
    if (!IsAlive() || !m_marker || !m_procs.is_buffer(m_marker))
        return 0;
    std::uint32_t read[2] = {0, 0};
    // glGetError hands out one recorded error at a time. Older ones are drained so that the test
    // at the end speaks only for the calls below, such as a read past the end of a smaller buffer.
    while (glGetError() != GL_NO_ERROR) {
    }
    m_procs.bind(GL_ARRAY_BUFFER_ARB, m_marker);
    m_procs.get_sub_data(GL_ARRAY_BUFFER_ARB, 0, sizeof read, read);
    m_procs.bind(GL_ARRAY_BUFFER_ARB, 0);
    return glGetError() == GL_NO_ERROR && std::memcmp(read, m_cookie, sizeof read) == 0;
}

void ZuglBufferPool::Kill()
{
    // Release tests the alive flag under this same lock, so it either queues its name before the
    // clearing here or sees a dead pool and queues nothing.
    std::lock_guard<std::mutex> hold(m_lock);
    m_alive.store(0, std::memory_order_release);
    m_pending.clear();
    m_buffers.clear();
}

unsigned ZuglBufferPool::MakeBuffer(unsigned target, const void *data, std::int64_t size)
{
    if (size <= 0)
        return 0;
    unsigned name = 0;
    m_procs.gen(1, &name);
    if (!name)
        return 0;
    while (glGetError() != GL_NO_ERROR) {
    }
    m_procs.bind(target, name);
    m_procs.data(target, (std::intptr_t)size, data, GL_STATIC_DRAW_ARB);
    const GLenum error = glGetError();
    m_procs.bind(target, 0);
    // A refused allocation shows only as an OpenGL error; the name was generated already and has
    // to be given back.
    if (error != GL_NO_ERROR) {
        m_procs.del(1, &name);
        return 0;
    }
    return name;
}

namespace
{

std::int64_t RoundUp(std::int64_t n, std::int64_t to)
{
    // Works for any positive step, not just powers of two: 20 to 16 gives 32, 80 to 48 gives 96,
    // and an exact multiple stays as it is.
    return (n + to - 1) / to * to;
}

} // namespace

unsigned ZuglBufferPool::MakeSharedBuffer(std::int64_t size, unsigned char **mapped)
{
    *mapped = nullptr;
    if (!m_procs.storage || !m_procs.CanMapRanges())
        return MakeBuffer(GL_ARRAY_BUFFER_ARB, nullptr, size);
    unsigned name = 0;
    m_procs.gen(1, &name);
    if (!name)
        return 0;
    while (glGetError() != GL_NO_ERROR) {
    }
    // The same flags serve both calls below, since a persistent, coherent mapping is allowed only
    // on storage created with those bits.
    const unsigned flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    m_procs.bind(GL_ARRAY_BUFFER_ARB, name);
    m_procs.storage(GL_ARRAY_BUFFER_ARB, (std::intptr_t)size, nullptr, flags);
    void *at = glGetError() == GL_NO_ERROR
                   ? m_procs.map_range(GL_ARRAY_BUFFER_ARB, 0, (std::intptr_t)size, flags)
                   : nullptr;
    // The earlier glGetError covered the storage call; this one covers the mapping. Unbinding
    // afterwards does not end a persistent mapping.
    const GLenum error = glGetError();
    m_procs.bind(GL_ARRAY_BUFFER_ARB, 0);
    if (at && error == GL_NO_ERROR) {
        *mapped = static_cast<unsigned char *>(at);
        return name;
    }
    // Not to be had this way (the memory, or the mapping): the plain way.
    m_procs.del(1, &name);
    // Starts from a new name because storage made this way is immutable and could not be given a
    // new size or usage.
    return MakeBuffer(GL_ARRAY_BUFFER_ARB, nullptr, size);
}

ZuglBufferPool::Block ZuglBufferPool::Place(const Piece *pieces, int n, std::int64_t *offsets,
                                            std::int64_t firstAlign)
{
    std::int64_t bytes[kMaxPieces];
    std::int64_t at[kMaxPieces];
    // Both arrays have a fixed length, so too many pieces are turned away before anything is
    // copied.
    if (n > kMaxPieces)
        return Block();
    for (int i = 0; i < n; ++i)
        bytes[i] = pieces[i].bytes;
    const Block block = Reserve(bytes, n, at, firstAlign);
    if (!block.name)
        return block;
    Fill(block, pieces, n, at);
    if (offsets)
        for (int i = 0; i < n; ++i)
            offsets[i] = at[i];
    return block;
}

ZuglBufferPool::Block ZuglBufferPool::Reserve(const std::int64_t *bytes, int n, std::int64_t *offsets,
                                              std::int64_t firstAlign)
{
    Block block;
    if (firstAlign < 1)
        firstAlign = 1;
    std::int64_t size = 0;
    // Each piece takes whole 16-byte units: pieces of 20 and 40 bytes need 32 + 48 = 80.
    for (int i = 0; i < n; ++i)
        size += RoundUp(bytes[i], 16);
    if (n > kMaxPieces || size <= 0 || !IsAlive())
        return block;
    std::lock_guard<std::mutex> hold(m_lock);
    // Only the last buffer is tried; room left in earlier ones is not searched for.
    Buffer *into = m_buffers.empty() ? nullptr : &m_buffers.back();
    // The first piece starts on a 16-byte boundary that is a multiple of
    // firstAlign too.
    const std::int64_t align = std::lcm(std::int64_t(16), firstAlign);
    auto startIn = [&](const Buffer *b) { return RoundUp(b->used, align); };
    if (!into || into->size - startIn(into) < size) {
        const std::int64_t want = size > kBufferBytes ? size : kBufferBytes;
        unsigned char *mapped = nullptr;
        const unsigned name = MakeSharedBuffer(want, &mapped);
        if (!name)
            return block;
        try {
            // A block too large to share gets its buffer before the one
            // being filled, which stays the next to fill.
            const Buffer made{name, want, 0, 0, mapped};
            // Inserting or appending can move the vector's storage, so the pointer is taken anew
            // in both branches. With buffers A and B, an oversized block gives A, new, B.
            if (into && size > kBufferBytes)
                into = &*m_buffers.insert(m_buffers.end() - 1, made);
            else {
                m_buffers.push_back(made);
                into = &m_buffers.back();
            }
        } catch (const std::bad_alloc &) {
            // The vector could not grow, so nothing would remember the new name; it is deleted
            // while its context is still current.
            m_procs.del(1, &name);
            return block;
        }
    }
    const std::int64_t start = startIn(into);
    // The padding before the block counts with it, so that the buffer's
    // live bytes reach 0 exactly when its last block goes.
    const std::int64_t taken = start - into->used + size;
    // For example, with 80 bytes used, firstAlign 12 and a size of 64, the step is 48, the block
    // starts at 96 and takes 16 + 64 = 80 bytes.
    block.name = into->name;
    block.offset = start;
    // Release subtracts exactly this number, padding included, so a block must be handed back
    // unchanged.
    block.bytes = taken;
    block.mapped = into->mapped;
    std::int64_t pos = start;
    for (int i = 0; i < n; ++i) {
        offsets[i] = pos;
        pos += RoundUp(bytes[i], 16);
    }
    into->used = start + size;
    into->live += taken;
    m_bytes.fetch_add(taken, std::memory_order_relaxed);
    ReportBytes(taken, 1);
    return block;
}

void ZuglBufferPool::Fill(const Block &block, const Piece *pieces, int n, const std::int64_t *offsets)
{
    if (!block.name || n <= 0)
        return;
    if (block.mapped) {
        // Coherent: the next draw sees it, and no draw reads it before.
        for (int i = 0; i < n; ++i)
            if (pieces[i].data && pieces[i].bytes > 0)
                std::memcpy(block.mapped + offsets[i], pieces[i].data, (std::size_t)pieces[i].bytes);
        return;
    }
    // The range runs from the first piece to the rounded end of the last: offsets 96 and 128 with
    // 20 and 40 bytes give 128 + 48 - 96 = 80.
    const std::int64_t start = offsets[0];
    const std::int64_t size = offsets[n - 1] + RoundUp(pieces[n - 1].bytes, 16) - start;
    m_procs.bind(GL_ARRAY_BUFFER_ARB, block.name);
    Write(pieces, n, offsets, start, size);
    m_procs.bind(GL_ARRAY_BUFFER_ARB, 0);
}

void ZuglBufferPool::Write(const Piece *pieces, int n, const std::int64_t *at, std::int64_t start,
                           std::int64_t size)
{
    if (m_procs.CanMapRanges()) {
        while (glGetError() != GL_NO_ERROR) {
        }
        // Unsynchronised access skips waiting for draws, which is sound only because the range
        // belongs to this block alone. The pointer returned stands for start, hence the
        // subtraction below.
        void *mapped =
            m_procs.map_range(GL_ARRAY_BUFFER_ARB, (std::intptr_t)start, (std::intptr_t)size,
                              GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
        if (mapped && glGetError() == GL_NO_ERROR) {
            unsigned char *base = static_cast<unsigned char *>(mapped);
            for (int i = 0; i < n; ++i)
                if (pieces[i].data && pieces[i].bytes > 0)
                    std::memcpy(base + (at[i] - start), pieces[i].data, (std::size_t)pieces[i].bytes);
            // A mapping lost while it was open (the driver's own matter)
            // leaves the range undefined: it is written again below.
            if (m_procs.unmap(GL_ARRAY_BUFFER_ARB))
                return;
        }
    }
    // Sub-data counts from the buffer's beginning, so the offsets go in unshifted. Pieces without
    // data are skipped and their bytes stay undefined.
    for (int i = 0; i < n; ++i)
        if (pieces[i].data && pieces[i].bytes > 0)
            m_procs.sub_data(GL_ARRAY_BUFFER_ARB, (std::intptr_t)at[i], (std::intptr_t)pieces[i].bytes,
                             pieces[i].data);
}

void ZuglBufferPool::Release(const Block &block)
{
    if (!block.name)
        return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // After Kill the list is empty, so the search finds nothing and just the byte counts below
        // are settled.
        for (std::size_t i = 0; i < m_buffers.size(); ++i) {
            Buffer &buffer = m_buffers[i];
            if (buffer.name != block.name)
                continue;
            buffer.live -= block.bytes;
            if (buffer.live <= 0) {
                // A name that cannot be queued stays in its context until
                // that goes.
                if (IsAlive()) {
                    try {
                        m_pending.push_back(buffer.name);
                    } catch (const std::bad_alloc &) {
                    }
                }
                // If the emptied buffer was the last, the one before it becomes the next to fill.
                m_buffers.erase(m_buffers.begin() + std::ptrdiff_t(i));
            }
            break;
        }
    }
    m_bytes.fetch_sub(block.bytes, std::memory_order_relaxed);
    ReportBytes(block.bytes, 0);
}

int ZuglBufferPool::GetNumBuffers() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return (int)m_buffers.size();
}

void ZuglBufferPool::DeletePending()
{
    std::vector<unsigned> names;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The queue is swapped out so that the OpenGL call runs without the lock; names queued
        // meanwhile wait for the next call.
        names.swap(m_pending);
    }
    if (!names.empty())
        m_procs.del((int)names.size(), names.data());
}
