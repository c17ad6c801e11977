#include "node/LcOcNodeMemory.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "memory/LcUMemory.h"

namespace
{

const int kClasses = LcOcNodeMemory::kMaxPooledSize / LcOcNodeMemory::kLineSize;

// A free block holds the link to the next one.
struct FreeBlock
{
    FreeBlock *m_next;
};

// One size class: its free blocks and the unused tail of its newest slab.
struct SizeClass
{
    FreeBlock *m_free = nullptr;
    char *m_bump = nullptr;
    char *m_bump_end = nullptr;
};

struct Pool
{
    std::mutex m_lock;
    SizeClass m_classes[kClasses];
    std::size_t m_slab_bytes = 0;
    // Every slab made, and the pooled blocks handed out and not yet given
    // back: when the last comes back, the slabs go back to the sized
    // allocator, so that a program that ends (or unloads its last model)
    // leaves nothing of them allocated.
    std::vector<char *> m_slabs;
    std::size_t m_live = 0;
};

// Gives every slab back; only when no block of them is in use.
void ReleaseSlabs(Pool &pool)
{
    for (char *slab : pool.m_slabs)
        LcUMemory::DeallocRegion(slab, LcOcNodeMemory::kSlabSize);
    pool.m_slabs.clear();
    pool.m_slab_bytes = 0;
    for (SizeClass &c : pool.m_classes)
        c = SizeClass();
}

Pool &GetPool()
{
    // Never destroyed: nodes may outlive static destruction order.
    static Pool *s_pool = new Pool;
    return *s_pool;
}

// Sizes rounded up to whole lines, so that every block of a slab starts on one.
std::size_t Rounded(std::size_t size)
{
    return (size + LcOcNodeMemory::kLineSize - 1) / LcOcNodeMemory::kLineSize * LcOcNodeMemory::kLineSize;
}

} // namespace

void *LcOcNodeMemory::Alloc(std::size_t size)
{
    if (size == 0)
        return nullptr;
    const std::size_t rounded = Rounded(size);
    if (rounded > std::size_t(kMaxPooledSize)) {
        void *block = std::aligned_alloc(kLineSize, rounded);
        if (block)
            LcUMemory::ReportExternalAlloc(static_cast<unsigned>(rounded));
        else
            LcUMemory::ReportExternalAllocFailure();
        return block;
    }
    Pool &pool = GetPool();
    std::lock_guard<std::mutex> hold(pool.m_lock);
    SizeClass &c = pool.m_classes[rounded / kLineSize - 1];
    if (FreeBlock *block = c.m_free) {
        c.m_free = block->m_next;
        ++pool.m_live;
        return block;
    }
    if (c.m_bump == c.m_bump_end) {
        // Regions are at least page-aligned, so every line-sized step of
        // the slab starts a line.
        char *slab = static_cast<char *>(LcUMemory::AllocRegion(kSlabSize));
        if (!slab)
            return nullptr;
        try {
            pool.m_slabs.push_back(slab);
        } catch (const std::bad_alloc &) {
            LcUMemory::DeallocRegion(slab, kSlabSize);
            LcUMemory::ReportExternalAllocFailure();
            return nullptr;
        }
        pool.m_slab_bytes += kSlabSize;
        c.m_bump = slab;
        c.m_bump_end = slab + kSlabSize / rounded * rounded;
    }
    void *block = c.m_bump;
    c.m_bump += rounded;
    ++pool.m_live;
    return block;
}

void LcOcNodeMemory::Dealloc(void *block, std::size_t size)
{
    if (!block)
        return;
    const std::size_t rounded = Rounded(size);
    if (rounded > std::size_t(kMaxPooledSize)) {
        std::free(block);
        LcUMemory::ReportExternalDealloc(static_cast<unsigned>(rounded));
        return;
    }
    Pool &pool = GetPool();
    std::lock_guard<std::mutex> hold(pool.m_lock);
    SizeClass &c = pool.m_classes[rounded / kLineSize - 1];
    FreeBlock *free_block = static_cast<FreeBlock *>(block);
    free_block->m_next = c.m_free;
    c.m_free = free_block;
    if (--pool.m_live == 0)
        ReleaseSlabs(pool);
}

std::size_t LcOcNodeMemory::GetSlabBytes()
{
    Pool &pool = GetPool();
    std::lock_guard<std::mutex> hold(pool.m_lock);
    return pool.m_slab_bytes;
}
