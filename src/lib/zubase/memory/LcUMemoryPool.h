#pragma once
// A pool of small blocks of its own, for the memory of one document's
// geometry: the arrays decoded from its pages are taken from it, so that
// when the document's model goes all of them can go at once, a region at a
// time, instead of block by block through the process's arenas.
//
// Blocks up to 16 KiB come from the pool's own arenas: one per 4-byte size
// step up to LcUMemory::GetMaxSmallBlockSize, as LcUMemory keeps them, then
// eight a doubling (at most an eighth of a block unused); they count in
// LcUMemory's figures of bytes allocated exactly as LcUMemory's own blocks
// do, from the moment they are taken until they are freed. A block freed
// while the pool goes on gives its memory back to the pool's arenas (a
// page that empties is decommitted) as it would to LcUMemory's.
//
// Freeing in bulk: while a FreeInBulk lives on a thread, the blocks that
// thread frees are only counted as freed and noted. When the outermost one
// ends, a pool all of whose blocks were freed that way gives its arenas'
// regions back whole; a pool that still has blocks in use elsewhere frees
// the noted blocks one by one, as it would have. Frees on other threads
// are never held.
//
// A pool lives while it is referenced or holds a block: the last block
// freed after the last reference went ends it. Thread safe; one lock per
// pool.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class LcUArena;

class LcUMemoryPool
{
public:
    // A pool with one reference, the caller's.
    static LcUMemoryPool *Create();
    void Ref();
    void Unref();

    // A block of at least size bytes aligned to min(alignment, 16) (at
    // least 4), or null when size is 0, too large for the pool
    // (IsPooledSize) or no memory could be had.
    void *Alloc(unsigned size, unsigned alignment);
    // block was taken from this pool for size and alignment.
    void Dealloc(void *block, unsigned size, unsigned alignment);
    static int IsPooledSize(unsigned size);

    // Blocks in use (taken and not freed), and their bytes as counted.
    unsigned GetBlocksInUse() const { return m_blocks.load(); }
    std::uint64_t GetBytesInUse() const { return m_bytes.load(); }
    // Regions of address space the pool's arenas hold now.
    unsigned GetRegions() const;
    // Times the pool gave every region back at once.
    unsigned GetBulkReleases() const { return m_bulk_releases.load(); }

    // While one lives on this thread, the thread's frees into any pool are
    // held as described above.
    class FreeInBulk
    {
    public:
        FreeInBulk();
        ~FreeInBulk();
        FreeInBulk(const FreeInBulk &) = delete;
        FreeInBulk &operator=(const FreeInBulk &) = delete;
    };

    // The pool that allocations on this thread take from while it lives.
    class Use
    {
    public:
        explicit Use(LcUMemoryPool *pool);
        ~Use();
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

    private:
        LcUMemoryPool *m_previous;
    };
    // The pool of this thread's innermost Use, or null.
    static LcUMemoryPool *Current();

private:
    LcUMemoryPool();
    ~LcUMemoryPool();
    LcUMemoryPool(const LcUMemoryPool &) = delete;
    LcUMemoryPool &operator=(const LcUMemoryPool &) = delete;

    // The arena of a size class, made for blocks of rounded bytes when
    // first needed (never when rounded is 0).
    LcUArena *ArenaFor(int index, unsigned rounded);
    // Takes one from the count of references and blocks; ends the pool at 0.
    void Release(unsigned count);
    // Handles the frees held for this pool on this thread.
    void SettleHeld(std::vector<std::pair<void *, unsigned>> *held);

    mutable std::mutex m_lock;
    std::vector<LcUArena *> m_arenas; // by size class, made when first needed
    // References plus blocks in use: the pool ends when it reaches 0.
    std::atomic<std::uint64_t> m_count{1};
    std::atomic<unsigned> m_blocks{0};
    std::atomic<std::uint64_t> m_bytes{0};
    std::atomic<unsigned> m_bulk_releases{0};

    friend struct LcUMemoryPoolThread;
};
