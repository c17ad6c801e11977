#pragma once
// A pool of blocks of one fixed size over regions of reserved address space.
// Pages of a region are committed when first needed and decommitted when
// their last block goes; a region is released with its last block. The
// region is mapped whole at once and the system backs a page only when it
// is first touched, so committing a page costs no system call, and
// decommitting one gives its memory back without splitting the mapping. No block
// carries a header: a block's region and page follow from its address.
//
// One spare page: the first page to lose its last block stays committed
// (and a region that empties stays reserved with its first page) until a
// block is taken from it again, ReleaseSpare is called or the arena is
// released. A block that comes and goes on its own thus costs no mapping
// or unmapping each time. The spare holds no block in use; it counts in the
// reserved and committed figures, never in the blocks allocated.
//
// An LcUArena has no lock: one thread at a time (LcUMemory locks its own).

#include <cstddef>
#include <cstdint>

struct LcUMemoryPagedRegion;
struct LcUMemoryPage;

class LcUArena
{
public:
    // alignment is raised to at least 4 and served up to 16.
    LcUArena(unsigned size, unsigned alignment);
    ~LcUArena();

    LcUArena(const LcUArena &) = delete;
    LcUArena &operator=(const LcUArena &) = delete;

    // A block of GetBlockSize() bytes, or null when no memory can be had.
    void *Alloc();
    // With memory checking on, a block that is not this arena's, or one that
    // is already free, is reported as an error and left alone.
    void Dealloc(void *block);
    // Gives back every region; all blocks become invalid.
    void Release();
    // Decommits the spare page (or releases the spare region), if any.
    void ReleaseSpare();
    // 1 while the arena keeps an empty page committed, else 0.
    unsigned GetSparePages() const { return m_spare_region ? 1u : 0u; }
    // Checks every region (headers, masks, free lists); returns 1 when sound.
    int CheckArena() const;

    unsigned GetRequestedSize() const { return m_size; }
    unsigned GetAlignment() const { return m_alignment; }
    unsigned GetBlockSize() const { return m_block_size; }
    unsigned GetArenaPageSize() const { return m_page_size; }
    unsigned GetPagesPerRegion() const { return m_region_size / m_page_size; }

    unsigned GetBlocksAllocated() const { return m_in_use; }
    unsigned GetRegions() const;
    unsigned GetFreeRegions() const;
    unsigned GetFullRegions() const;
    std::size_t GetReservedMemory() const;
    unsigned GetCommittedPages() const;
    std::size_t GetCommittedMemory() const;

    // Blocks that fit in page 0 and in the other pages.
    unsigned GetBlocksInFirstPage() const;
    unsigned GetBlocksInPage() const;

    // Arena page size for a rounded block size: the system page size doubled
    // (never beyond the region size) until at most 1/128 of a page is lost.
    static unsigned CalcPageSize(unsigned blockSize, unsigned systemPageSize, unsigned regionSize);
    // Size rounded as the arena rounds it: alignment at least 4 (at most 16),
    // size at least 4, size a multiple of the alignment.
    static unsigned RoundBlockSize(unsigned size, unsigned alignment);
    static unsigned RoundAlignment(unsigned alignment);

private:
    LcUMemoryPagedRegion *FindRegion(void *block) const;
    LcUMemoryPage *FindPage(void *block) const;
    unsigned CountRegions(LcUMemoryPagedRegion *list) const;
    int CheckRegionList(LcUMemoryPagedRegion *list) const;
    int CheckRegion(LcUMemoryPagedRegion *region) const;
    int CheckPage(LcUMemoryPage *page, unsigned pageBytes, unsigned firstOffset) const;
    int IsOnLists(LcUMemoryPagedRegion *region) const;
    // Whether block p of region (one of this arena's) is already free.
    int IsFreeBlock(LcUMemoryPagedRegion *region, void *p) const;
    void SetUpPage(LcUMemoryPage *page, unsigned pageBytes, unsigned firstOffset);
    void Unlink(LcUMemoryPagedRegion *region, LcUMemoryPagedRegion **list);
    void PushFront(LcUMemoryPagedRegion *region, LcUMemoryPagedRegion **list);
    void ReleaseList(LcUMemoryPagedRegion **list);
    void DecommitPage(LcUMemoryPagedRegion *region, unsigned index);

    unsigned m_size;
    unsigned m_alignment;
    unsigned m_block_size;
    unsigned m_region_size;
    unsigned m_page_size;
    std::uintptr_t m_region_mask;
    std::uintptr_t m_page_mask;
    uint64_t m_all_pages_mask;
    unsigned m_in_use;
    LcUMemoryPagedRegion *m_free_regions;
    LcUMemoryPagedRegion *m_full_regions;
    // The spare: page m_spare_index (>= 1) of m_spare_region, empty and
    // committed; or, with index 0, the whole region, empty but for its
    // committed first page. Null when there is none.
    LcUMemoryPagedRegion *m_spare_region;
    unsigned m_spare_index;
};
