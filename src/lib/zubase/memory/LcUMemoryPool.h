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
// size class.

#include <atomic>
#include <cstdint>
#include <memory>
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

    // Test aid: while one lives, the lock of the size class serving size
    // and alignment is held, as while a thread takes a block of it.
    class ClassLockForTest
    {
    public:
        ClassLockForTest(LcUMemoryPool *pool, unsigned size, unsigned alignment);
        ~ClassLockForTest();
        ClassLockForTest(const ClassLockForTest &) = delete;
        ClassLockForTest &operator=(const ClassLockForTest &) = delete;

    private:
        std::mutex *m_lock = nullptr;
    };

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
    // first needed (never when rounded is 0); called with the class's lock.
    LcUArena *ArenaFor(int index, unsigned rounded);
    // Takes one from the count of references and blocks; ends the pool at 0.
    void Release(unsigned count);
    // Handles the frees held for this pool on this thread.
    void SettleHeld(std::vector<std::pair<void *, unsigned>> *held);

    // A size class: its arena, made when first needed, and the lock that
    // guards it. Each class has a lock of its own, so that the threads
    // decoding pages into the pool and the thread freeing what was drawn
    // wait for one another only over blocks of one size.
    // A block freed while another thread holds the class's lock waits in
    // the class's list of frees (under a lock held only to add or take the
    // list) and goes back to the arena when a thread next holds the lock:
    // the thread that frees never waits for one that is making pages.
    struct SizeClass
    {
        std::mutex m_lock;
        LcUArena *m_arena = nullptr;
        std::mutex m_frees_lock;
        std::vector<void *> m_frees;
    };
    // Gives the class's waiting frees back to its arena; called with the
    // class's lock.
    static void TakeFrees(SizeClass *c);
    std::unique_ptr<SizeClass[]> m_classes;
    std::size_t m_num_classes = 0;
    // References plus blocks in use: the pool ends when it reaches 0.
    std::atomic<std::uint64_t> m_count{1};
    std::atomic<unsigned> m_blocks{0};
    std::atomic<std::uint64_t> m_bytes{0};
    std::atomic<unsigned> m_bulk_releases{0};

    friend struct LcUMemoryPoolThread;
    friend class ClassLockForTest;
};
