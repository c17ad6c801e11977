#include "memory/LcUDefaultAlloc.h"

#include "error/LcUError.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace
{
struct FreeBlock
{
    FreeBlock *m_next;
};

// Every pool taken from the heap starts with this link, so the pools stay
// reachable (leak checkers see them as live) for the life of the process.
struct alignas(16) PoolHeader
{
    PoolHeader *m_next;
};

// The shared state of every LcUDefaultAlloc: free lists of 16, 32, ... 128
// bytes and the pool they are carved from. The mutex is constant-initialised,
// so the lock exists before any constructor of the program has run.
struct Shared
{
    FreeBlock *m_lists[LcUDefaultAlloc::kNumLists] = {};
    char *m_pool_start = nullptr;
    char *m_pool_end = nullptr;
    std::size_t m_heap_size = 0;
    PoolHeader *m_pools = nullptr;
};

constinit Shared g_shared;
constinit std::mutex g_lock;

constexpr unsigned RoundUp(unsigned size)
{
    return (size + LcUDefaultAlloc::kAlign - 1) & ~(LcUDefaultAlloc::kAlign - 1);
}

constexpr unsigned ListIndex(unsigned size)
{
    return (size + LcUDefaultAlloc::kAlign - 1) / LcUDefaultAlloc::kAlign - 1;
}

void Push(unsigned size, void *p)
{
    FreeBlock *f = static_cast<FreeBlock *>(p);
    f->m_next = g_shared.m_lists[ListIndex(size)];
    g_shared.m_lists[ListIndex(size)] = f;
}

// Carves up to count blocks of size bytes from the pool, refilling the pool
// when it cannot give even one. Returns null with count 0 when no memory can
// be had. Called under g_lock.
char *ChunkAlloc(unsigned size, int &count)
{
    for (;;) {
        Shared &s = g_shared;
        std::size_t total = (std::size_t)size * count;
        std::size_t left = (std::size_t)(s.m_pool_end - s.m_pool_start);
        if (left >= total) {
            char *result = s.m_pool_start;
            s.m_pool_start += total;
            return result;
        }
        if (left >= size) {
            count = (int)(left / size);
            char *result = s.m_pool_start;
            s.m_pool_start += (std::size_t)size * count;
            return result;
        }
        // The remainder is a multiple of 16 and below size: it goes on its list.
        if (left > 0)
            Push((unsigned)left, s.m_pool_start);
        s.m_pool_start = s.m_pool_end = nullptr;
        std::size_t want = 2 * total + ((s.m_heap_size >> 4) + LcUDefaultAlloc::kAlign - 1) /
                                           LcUDefaultAlloc::kAlign * LcUDefaultAlloc::kAlign;
        char *pool = static_cast<char *>(std::malloc(sizeof(PoolHeader) + want));
        if (!pool) {
            // Use a free block of a larger list as the pool.
            for (unsigned bigger = size; bigger <= LcUDefaultAlloc::kMaxBytes;
                 bigger += LcUDefaultAlloc::kAlign) {
                FreeBlock *&list = s.m_lists[ListIndex(bigger)];
                if (list) {
                    s.m_pool_start = reinterpret_cast<char *>(list);
                    list = list->m_next;
                    s.m_pool_end = s.m_pool_start + bigger;
                    break;
                }
            }
            if (!s.m_pool_start) {
                count = 0;
                return nullptr;
            }
            continue;
        }
        PoolHeader *header = reinterpret_cast<PoolHeader *>(pool);
        header->m_next = s.m_pools;
        s.m_pools = header;
        s.m_heap_size += want;
        s.m_pool_start = pool + sizeof(PoolHeader);
        s.m_pool_end = s.m_pool_start + want;
    }
}

// Takes a block of size bytes (a multiple of 16) and puts the rest of a
// fresh batch of 20 on its list. Called under g_lock.
void *Refill(unsigned size)
{
    int count = 20;
    char *chunk = ChunkAlloc(size, count);
    if (!chunk)
        return nullptr;
    for (int i = 1; i < count; ++i)
        Push(size, chunk + (std::size_t)i * size);
    return chunk;
}

void PostOutOfMemory()
{
    LcUError::Post(LcUError::eERROR, LcUAlloc::GetComponent(), "Out of Memory");
}
} // namespace

LcUDefaultAlloc::LcUDefaultAlloc() {}

LcUDefaultAlloc::~LcUDefaultAlloc() {}

void LcUDefaultAlloc::CreateLock() {}

void *LcUDefaultAlloc::Allocate(unsigned size)
{
    if (size == 0)
        size = 1;
    void *p;
    if (size > kMaxBytes) {
        p = std::malloc(size);
    } else {
        std::lock_guard<std::mutex> guard(g_lock);
        FreeBlock *&list = g_shared.m_lists[ListIndex(size)];
        if (list) {
            p = list;
            list = list->m_next;
        } else {
            p = Refill(RoundUp(size));
        }
    }
    // Posted outside the lock: a handler may allocate.
    if (!p)
        PostOutOfMemory();
    return p;
}

void LcUDefaultAlloc::Deallocate(void *block, unsigned size)
{
    if (!block)
        return;
    if (size == 0)
        size = 1;
    if (size > kMaxBytes) {
        std::free(block);
        return;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    Push(RoundUp(size), block);
}

std::size_t LcUDefaultAlloc::GetHeapSize()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_shared.m_heap_size;
}

unsigned LcUDefaultAlloc::GetFreeBlocks(unsigned size)
{
    if (size == 0 || size > kMaxBytes)
        return 0;
    std::lock_guard<std::mutex> guard(g_lock);
    unsigned n = 0;
    for (FreeBlock *f = g_shared.m_lists[ListIndex(size)]; f; f = f->m_next)
        ++n;
    return n;
}
