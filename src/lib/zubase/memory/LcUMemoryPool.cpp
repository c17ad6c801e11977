// A pool of small blocks whose regions can go all at once.
#include "memory/LcUMemoryPool.h"

#include <algorithm>
#include <bit>
#include <new>
#include <utility>

#include "memory/LcUArena.h"
#include "memory/LcUMemory.h"

namespace
{

// Blocks above this come from LcUMemory.
constexpr unsigned kMostPooled = 16384;
constexpr unsigned kMediumClasses = 5 * 8; // eight a doubling from 512 to 16384

// The size class of a request and the size it is served as. Up to
// LcUMemory's small size, as LcUMemory rounds it (a multiple of 4 below
// alignment 8, of 8 below alignment 16, else of 16), one class per 4
// bytes; above, eight classes a doubling, 16-aligned. -1 for a size the
// pool does not serve.
int Classify(unsigned size, unsigned alignment, unsigned *rounded)
{
    const unsigned small = LcUMemory::GetMaxSmallBlockSize();
    if (size == 0 || size > kMostPooled)
        return -1;
    if (size <= small) {
        const unsigned step = alignment < 8 ? 4 : alignment < 16 ? 8 : 16;
        *rounded = (size + step - 1) & ~(step - 1);
        if (*rounded <= small)
            return (int)(*rounded / 4 - 1);
    }
    if (size <= 512) {
        *rounded = 512 + 64;
        return (int)(small / 4);
    }
    const unsigned p = (unsigned)std::bit_width(size - 1) - 1; // 2^p < size <= 2^(p + 1)
    const unsigned step = 1u << (p - 3);
    *rounded = (size + step - 1) & ~(step - 1);
    return (int)(small / 4 + (p - 9) * 8 + (*rounded / step - 9));
}

using Held = std::vector<std::pair<void *, unsigned>>;

} // namespace

// What a thread holds: the pool its allocations take from, how deep it is
// in FreeInBulk, and the frees held for each pool meanwhile.
struct LcUMemoryPoolThread
{
    LcUMemoryPool *current = nullptr;
    int bulk_depth = 0;
    std::vector<std::pair<LcUMemoryPool *, Held>> held;

    Held *HeldFor(LcUMemoryPool *pool)
    {
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            if (it->first == pool)
                return &it->second;
        held.emplace_back(pool, Held());
        return &held.back().second;
    }
};

namespace
{

LcUMemoryPoolThread &This()
{
    thread_local LcUMemoryPoolThread state;
    return state;
}

} // namespace

LcUMemoryPool *LcUMemoryPool::Create()
{
    return new LcUMemoryPool;
}

LcUMemoryPool::LcUMemoryPool()
    : m_classes(new SizeClass[LcUMemory::GetMaxSmallBlockSize() / 4 + kMediumClasses]),
      m_num_classes(LcUMemory::GetMaxSmallBlockSize() / 4 + kMediumClasses)
{}

LcUMemoryPool::~LcUMemoryPool()
{
    for (std::size_t i = 0; i < m_num_classes; ++i)
        delete m_classes[i].m_arena;
}

void LcUMemoryPool::Ref()
{
    m_count.fetch_add(1);
}

void LcUMemoryPool::Unref()
{
    Release(1);
}

void LcUMemoryPool::Release(unsigned count)
{
    if (count && m_count.fetch_sub(count) == count)
        delete this;
}

int LcUMemoryPool::IsPooledSize(unsigned size)
{
    return size > 0 && size <= kMostPooled;
}

LcUArena *LcUMemoryPool::ArenaFor(int index, unsigned rounded)
{
    if (index < 0 || (std::size_t)index >= m_num_classes)
        return nullptr;
    LcUArena *&arena = m_classes[index].m_arena;
    if (!arena && rounded) {
        const unsigned alignment = rounded % 16 == 0 ? 16 : rounded % 8 == 0 ? 8 : 4;
        arena = new LcUArena(rounded, alignment);
    }
    return arena;
}

void *LcUMemoryPool::Alloc(unsigned size, unsigned alignment)
{
    // With the C heap forced, the process's allocator serves every block.
    if (!IsPooledSize(size) || LcUMemory::IsForceMalloc())
        return nullptr;
    unsigned rounded = 0;
    const int index = Classify(size, alignment, &rounded);
    if (index < 0 || (std::size_t)index >= m_num_classes)
        return nullptr;
    void *block = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_classes[index].m_lock);
        TakeFrees(&m_classes[index]);
        LcUArena *arena = ArenaFor(index, rounded);
        block = arena ? arena->Alloc() : nullptr;
        if (block) {
            m_blocks.fetch_add(1);
            m_bytes.fetch_add(rounded);
            m_count.fetch_add(1);
        }
    }
    if (block)
        LcUMemory::ReportPoolAlloc(rounded);
    return block;
}

void LcUMemoryPool::Dealloc(void *block, unsigned size, unsigned alignment)
{
    if (!block)
        return;
    unsigned rounded = 0;
    const int index = Classify(size == 0 ? 1 : size, alignment, &rounded);
    LcUMemoryPoolThread &thread = This();
    if (thread.bulk_depth > 0) {
        // Counted as freed now; the block itself goes when the bulk ends.
        thread.HeldFor(this)->emplace_back(block, (unsigned)index);
        m_blocks.fetch_sub(1);
        m_bytes.fetch_sub(rounded);
        LcUMemory::ReportPoolDealloc(rounded);
        return;
    }
    if (index >= 0 && (std::size_t)index < m_num_classes) {
        SizeClass &c = m_classes[index];
        std::unique_lock<std::mutex> guard(c.m_lock, std::try_to_lock);
        if (guard.owns_lock()) {
            TakeFrees(&c);
            if (c.m_arena)
                c.m_arena->Dealloc(block);
        } else {
            // The list may have to grow; without memory for that the block
            // waits for the size's lock instead, as a free must not fail.
            bool waits = true;
            try {
                std::lock_guard<std::mutex> frees(c.m_frees_lock);
                c.m_frees.push_back(block);
            } catch (const std::bad_alloc &) {
                waits = false;
            }
            if (!waits) {
                guard.lock();
                TakeFrees(&c);
                if (c.m_arena)
                    c.m_arena->Dealloc(block);
            }
        }
    }
    m_blocks.fetch_sub(1);
    m_bytes.fetch_sub(rounded);
    LcUMemory::ReportPoolDealloc(rounded);
    Release(1);
}

void LcUMemoryPool::TakeFrees(SizeClass *c)
{
    std::vector<void *> frees;
    {
        std::lock_guard<std::mutex> guard(c->m_frees_lock);
        if (c->m_frees.empty())
            return;
        frees.swap(c->m_frees);
    }
    for (void *block : frees)
        c->m_arena->Dealloc(block);
}

void LcUMemoryPool::SettleHeld(Held *held)
{
    {
        // Every class is locked, so that no block is taken meanwhile: the
        // count of blocks in use is then exact.
        std::vector<std::unique_lock<std::mutex>> locks;
        locks.reserve(m_num_classes);
        for (std::size_t i = 0; i < m_num_classes; ++i)
            locks.emplace_back(m_classes[i].m_lock);
        if (m_blocks.load() == 0) {
            // Every block is free: the regions go whole, and the frees that
            // waited with them.
            for (std::size_t i = 0; i < m_num_classes; ++i) {
                SizeClass &c = m_classes[i];
                std::lock_guard<std::mutex> frees(c.m_frees_lock);
                c.m_frees.clear();
                if (c.m_arena)
                    c.m_arena->Release();
            }
            m_bulk_releases.fetch_add(1);
        } else {
            // Blocks are still in use elsewhere: the held ones go back one
            // by one.
            for (const auto &[block, index] : *held)
                if (LcUArena *arena = ArenaFor((int)index, 0))
                    arena->Dealloc(block);
        }
    }
    const std::size_t count = held->size();
    held->clear();
    Release((unsigned)count);
}

unsigned LcUMemoryPool::GetRegions() const
{
    unsigned regions = 0;
    for (std::size_t i = 0; i < m_num_classes; ++i) {
        std::lock_guard<std::mutex> guard(m_classes[i].m_lock);
        if (m_classes[i].m_arena) {
            TakeFrees(&m_classes[i]);
            regions += m_classes[i].m_arena->GetRegions();
        }
    }
    return regions;
}

LcUMemoryPool::ClassLockForTest::ClassLockForTest(LcUMemoryPool *pool, unsigned size, unsigned alignment)
{
    unsigned rounded = 0;
    const int index = Classify(size, alignment, &rounded);
    if (index >= 0 && (std::size_t)index < pool->m_num_classes) {
        m_lock = &pool->m_classes[index].m_lock;
        m_lock->lock();
    }
}

LcUMemoryPool::ClassLockForTest::~ClassLockForTest()
{
    if (m_lock)
        m_lock->unlock();
}

LcUMemoryPool::FreeInBulk::FreeInBulk()
{
    ++This().bulk_depth;
}

LcUMemoryPool::FreeInBulk::~FreeInBulk()
{
    LcUMemoryPoolThread &thread = This();
    if (--thread.bulk_depth > 0)
        return;
    // Settling may free blocks of other pools (a pool that ends frees
    // nothing of another's), so the list is taken first.
    std::vector<std::pair<LcUMemoryPool *, Held>> held;
    held.swap(thread.held);
    for (auto &[pool, blocks] : held)
        pool->SettleHeld(&blocks);
}

LcUMemoryPool::Use::Use(LcUMemoryPool *pool) : m_previous(This().current)
{
    This().current = pool;
}

LcUMemoryPool::Use::~Use()
{
    This().current = m_previous;
}

LcUMemoryPool *LcUMemoryPool::Current()
{
    return This().current;
}
