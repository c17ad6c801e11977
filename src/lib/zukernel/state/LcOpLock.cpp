#include "state/LcOpLock.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "memory/LcUMemory.h"

namespace
{

// A lock's record is also the handle its client keeps, and the lock table
// tells a live handle from a stale one by its address. Records therefore
// come from one reserved range of addresses in which every slot is handed
// out once and never again: a handle kept after its lock was released or
// revoked can never name the lock of another client. A page whose records
// are all gone gives its memory back and keeps its addresses.
constexpr std::size_t kSlot = 64;
constexpr std::size_t kPage = 4096;
// Made usable 64 KiB at a time, so that a strict overcommit policy charges
// only what is used.
constexpr std::size_t kChunk = 64 * 1024;
// 16 GiB of addresses: 256 million locks. Past that, or when the range
// cannot be reserved, records come from the memory manager as before.
constexpr std::size_t kRange = std::size_t(16) << 30;

static_assert(sizeof(LcOpLock) <= kSlot, "a lock record fits its slot");

struct LockArena
{
    std::mutex m_mutex;
    unsigned char *m_base = nullptr;
    int m_failed = 0;
    // Offset of the next slot never handed out, and of the end of the part
    // made usable.
    std::size_t m_next = 0;
    std::size_t m_usable = 0;
    // Live records on each page handed out so far.
    std::vector<unsigned short> m_live;

    void *Take()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_base && !m_failed) {
            void *range =
                mmap(nullptr, kRange, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (range == MAP_FAILED)
                m_failed = 1;
            else
                m_base = static_cast<unsigned char *>(range);
        }
        if (!m_base || m_next + kSlot > kRange)
            return nullptr;
        if (m_next + kSlot > m_usable) {
            if (mprotect(m_base + m_usable, kChunk, PROT_READ | PROT_WRITE) != 0)
                return nullptr;
            m_usable += kChunk;
        }
        std::size_t page = m_next / kPage;
        if (page >= m_live.size())
            m_live.resize(page + 1, 0);
        ++m_live[page];
        void *block = m_base + m_next;
        m_next += kSlot;
        return block;
    }

    // 0 when the block is not one of the range's.
    int Give(void *block)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        unsigned char *p = static_cast<unsigned char *>(block);
        if (!m_base || p < m_base || p >= m_base + kRange)
            return 0;
        std::size_t page = std::size_t(p - m_base) / kPage;
        // A page that is all handed out and all gone is zeroed and its
        // memory returned; its addresses stay reserved.
        if (--m_live[page] == 0 && (page + 1) * kPage <= m_next)
            madvise(m_base + page * kPage, kPage, MADV_DONTNEED);
        return 1;
    }
};

// Never destroyed: records may be freed while the process ends.
LockArena &Arena()
{
    static LockArena *arena = new LockArena;
    return *arena;
}

} // namespace

void *LcOpLock::operator new(std::size_t size)
{
    void *block = operator new(size, std::nothrow);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void *LcOpLock::operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    if (size <= kSlot) {
        // The page count of a new page may find no memory either.
        try {
            if (void *block = Arena().Take())
                return block;
        } catch (const std::bad_alloc &) {
        }
    }
    return LcUMemory::Alloc((unsigned)size, alignof(LcOpLock));
}

void LcOpLock::operator delete(void *block, std::size_t size)
{
    if (!block || Arena().Give(block))
        return;
    LcUMemory::Dealloc(block, (unsigned)size, alignof(LcOpLock));
}
