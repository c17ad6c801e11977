#include "memory/LcUArena.h"

#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "memory/LcUMemoryPage.h"
#include "memory/LcUMemoryPagedRegion.h"
#include "memory/LcUSysVirtualMemory.h"

#include <bit>
#include <cinttypes>
#include <cstring>

namespace
{
constexpr unsigned kRegionHeader = sizeof(LcUMemoryPagedRegion);
constexpr unsigned kPageHeader = sizeof(LcUMemoryPage);
constexpr unsigned kMaxAlignment = 16;

constexpr unsigned char kScrubAlloc = 0xCD;
constexpr unsigned char kScrubNoMansLand = 0xFD;
constexpr unsigned char kScrubFree = 0xDD;

unsigned char *Bytes(void *p)
{
    return static_cast<unsigned char *>(p);
}

std::uintptr_t Address(const void *p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

// Reports the first byte in [from, to) of block that differs from expected.
void VerifyPattern(const unsigned char *block, unsigned from, unsigned to, unsigned char expected)
{
    for (unsigned i = from; i < to; ++i) {
        if (block[i] != expected) {
            LcUError::Post(LcUError::eERROR, LcUMemory::GetComponent(),
                           "Memory block at %" PRIxPTR " has value %x at offset %d, expected %x",
                           Address(block), (unsigned)block[i], (int)i, (unsigned)expected);
            return;
        }
    }
}
} // namespace

unsigned LcUArena::RoundAlignment(unsigned alignment)
{
    if (alignment < 4)
        return 4;
    if (alignment > kMaxAlignment)
        return kMaxAlignment;
    return std::bit_ceil(alignment);
}

unsigned LcUArena::RoundBlockSize(unsigned size, unsigned alignment)
{
    unsigned a = RoundAlignment(alignment);
    if (size < 4)
        size = 4;
    return (size + a - 1) / a * a;
}

unsigned LcUArena::CalcPageSize(unsigned blockSize, unsigned systemPageSize, unsigned regionSize)
{
    unsigned page = systemPageSize;
    while (page < regionSize) {
        unsigned room = page > kRegionHeader + kPageHeader ? page - kRegionHeader - kPageHeader : 0;
        unsigned left = blockSize ? room % blockSize : room;
        if (room >= blockSize && left * 128u <= page)
            break;
        page *= 2;
    }
    return page < regionSize ? page : regionSize;
}

LcUArena::LcUArena(unsigned size, unsigned alignment)
    : m_size(size < 4 ? 4 : size), m_alignment(RoundAlignment(alignment)),
      m_block_size(RoundBlockSize(size, alignment)),
      m_region_size(LcUSysVirtualMemory::GetAllocationGranularity()), m_page_size(0), m_region_mask(0),
      m_page_mask(0), m_all_pages_mask(0), m_in_use(0), m_free_regions(nullptr), m_full_regions(nullptr),
      m_spare_region(nullptr), m_spare_index(0)
{
    m_page_size = CalcPageSize(m_block_size, LcUSysVirtualMemory::GetSystemPageSize(), m_region_size);
    m_region_mask = ~(std::uintptr_t)(m_region_size - 1);
    m_page_mask = ~(std::uintptr_t)(m_page_size - 1);
    unsigned pages = m_region_size / m_page_size;
    for (unsigned i = 1; i < pages && i < 64; ++i)
        m_all_pages_mask |= (uint64_t)1 << i;
}

LcUArena::~LcUArena()
{
    Release();
}

unsigned LcUArena::GetBlocksInFirstPage() const
{
    unsigned room = m_page_size > kRegionHeader + kPageHeader ? m_page_size - kRegionHeader - kPageHeader : 0;
    return room / m_block_size;
}

unsigned LcUArena::GetBlocksInPage() const
{
    return (m_page_size - kPageHeader) / m_block_size;
}

void LcUArena::SetUpPage(LcUMemoryPage *page, unsigned pageBytes, unsigned firstOffset)
{
    // pageBytes counts from the page header; firstOffset is the first block's
    // offset from the header.
    page->m_free = 0;
    page->m_used = 0;
    page->m_reserved[0] = page->m_reserved[1] = 0;
    unsigned char *base = Bytes(page);
    bool scrub = LcUMemory::IsScrubMemory();
    if (scrub)
        std::memset(base + kPageHeader, kScrubFree, pageBytes - kPageHeader);
    unsigned blocks = (pageBytes - firstOffset) / m_block_size;
    unsigned offset = firstOffset;
    for (unsigned i = 0; i < blocks; ++i, offset += m_block_size) {
        std::memcpy(base + offset, &page->m_free, sizeof(uint32_t));
        page->m_free = offset;
    }
    if (scrub && offset < pageBytes)
        std::memset(base + offset, kScrubNoMansLand, pageBytes - offset);
}

void LcUArena::Unlink(LcUMemoryPagedRegion *region, LcUMemoryPagedRegion **list)
{
    if (region->m_prev)
        region->m_prev->m_next = region->m_next;
    else
        *list = region->m_next;
    if (region->m_next)
        region->m_next->m_prev = region->m_prev;
    region->m_next = region->m_prev = nullptr;
}

void LcUArena::PushFront(LcUMemoryPagedRegion *region, LcUMemoryPagedRegion **list)
{
    region->m_prev = nullptr;
    region->m_next = *list;
    if (*list)
        (*list)->m_prev = region;
    *list = region;
}

void *LcUArena::Alloc()
{
    unsigned blocksFirst = GetBlocksInFirstPage();
    if (blocksFirst == 0 && (m_all_pages_mask == 0 || GetBlocksInPage() == 0))
        return nullptr; // blocks larger than a region cannot be served
    LcUMemoryPagedRegion *region = m_free_regions;
    if (!region) {
        // The whole region is mapped readable and writable in one step: the
        // system backs a page only once it is touched, so the arena's own
        // commit of a page costs no call, and a decommitted page is given
        // back without splitting the mapping.
        void *space = LcUSysVirtualMemory::ReserveCommitted(m_region_size);
        if (!space)
            return nullptr;
        region = static_cast<LcUMemoryPagedRegion *>(space);
        region->m_next = region->m_prev = nullptr;
        SetUpPage(reinterpret_cast<LcUMemoryPage *>(Bytes(region) + kRegionHeader),
                  m_page_size - kRegionHeader, kPageHeader);
        region->m_free_pages = blocksFirst ? 1 : 0;
        region->m_uncommitted_pages = m_all_pages_mask;
        PushFront(region, &m_free_regions);
    } else if (LcUMemory::IsCheckMemory()) {
        CheckRegion(region);
    }

    unsigned index;
    if (region->m_free_pages) {
        index = (unsigned)std::countr_zero(region->m_free_pages);
    } else {
        index = (unsigned)std::countr_zero(region->m_uncommitted_pages);
        unsigned char *pageStart = Bytes(region) + (std::size_t)index * m_page_size;
        SetUpPage(reinterpret_cast<LcUMemoryPage *>(pageStart), m_page_size, kPageHeader);
        region->m_uncommitted_pages &= ~((uint64_t)1 << index);
        region->m_free_pages |= (uint64_t)1 << index;
    }

    // A block taken from the spare page (or anywhere in the spare region)
    // puts it back in use. Its blocks may have been freed while scrubbing
    // was off; with scrubbing on now, the empty page is set up afresh so that
    // they all hold the free fill again.
    if (region == m_spare_region && (m_spare_index == 0 || m_spare_index == index)) {
        if (m_spare_index == index && LcUMemory::IsScrubMemory()) {
            if (index == 0)
                SetUpPage(reinterpret_cast<LcUMemoryPage *>(Bytes(region) + kRegionHeader),
                          m_page_size - kRegionHeader, kPageHeader);
            else
                SetUpPage(reinterpret_cast<LcUMemoryPage *>(Bytes(region) + (std::size_t)index * m_page_size),
                          m_page_size, kPageHeader);
        }
        m_spare_region = nullptr;
    }

    LcUMemoryPage *page =
        index == 0 ? reinterpret_cast<LcUMemoryPage *>(Bytes(region) + kRegionHeader)
                   : reinterpret_cast<LcUMemoryPage *>(Bytes(region) + (std::size_t)index * m_page_size);
    unsigned char *block = Bytes(page) + page->m_free;
    std::memcpy(&page->m_free, block, sizeof(uint32_t));
    page->m_used++;
    if (page->m_free == 0) {
        region->m_free_pages &= ~((uint64_t)1 << index);
        if (region->m_free_pages == 0 && region->m_uncommitted_pages == 0) {
            Unlink(region, &m_free_regions);
            PushFront(region, &m_full_regions);
        }
    }

    if (LcUMemory::IsScrubMemory()) {
        if (LcUMemory::IsCheckMemory())
            VerifyPattern(block, sizeof(uint32_t), m_block_size, kScrubFree);
        std::memset(block, kScrubAlloc, m_size);
        std::memset(block + m_size, kScrubNoMansLand, m_block_size - m_size);
    }
    m_in_use++;
    return block;
}

LcUMemoryPagedRegion *LcUArena::FindRegion(void *block) const
{
    return reinterpret_cast<LcUMemoryPagedRegion *>(Address(block) & m_region_mask);
}

LcUMemoryPage *LcUArena::FindPage(void *block) const
{
    std::uintptr_t page = Address(block) & m_page_mask;
    if (page == (Address(block) & m_region_mask))
        page += kRegionHeader;
    return reinterpret_cast<LcUMemoryPage *>(page);
}

int LcUArena::IsOnLists(LcUMemoryPagedRegion *region) const
{
    for (LcUMemoryPagedRegion *r = m_free_regions; r; r = r->m_next)
        if (r == region)
            return 1;
    for (LcUMemoryPagedRegion *r = m_full_regions; r; r = r->m_next)
        if (r == region)
            return 1;
    return 0;
}

int LcUArena::IsFreeBlock(LcUMemoryPagedRegion *region, void *p) const
{
    unsigned index = (unsigned)((Address(p) - Address(region)) / m_page_size);
    // A page that was decommitted lost its last block: nothing on it is in
    // use, and its contents are gone.
    if (index != 0 && (region->m_uncommitted_pages & ((uint64_t)1 << index)))
        return 1;
    LcUMemoryPage *page = FindPage(p);
    const unsigned char *block = Bytes(p);
    // A freed block holds the free fill after its link; a block in use whose
    // data happens to look the same is told apart by the page's free list.
    // Without scrubbing there is no fill to go by, so the list decides alone.
    if (LcUMemory::IsScrubMemory()) {
        for (unsigned i = sizeof(uint32_t); i < m_block_size; ++i)
            if (block[i] != kScrubFree)
                return 0;
    }
    uint32_t offset = (uint32_t)(Address(p) - Address(page));
    unsigned limit = index == 0 ? GetBlocksInFirstPage() : GetBlocksInPage();
    unsigned pageBytes = index == 0 ? m_page_size - kRegionHeader : m_page_size;
    uint32_t link = page->m_free;
    // Bounded by the blocks and bytes of the page, so that a damaged list
    // can neither hang the walk nor lead it off the page.
    for (unsigned n = 0; link != 0 && n < limit && (uint64_t)link + m_block_size <= pageBytes; ++n) {
        if (link == offset)
            return 1;
        std::memcpy(&link, Bytes(page) + link, sizeof(uint32_t));
    }
    return 0;
}

void LcUArena::Dealloc(void *p)
{
    if (!p)
        return;
    LcUMemoryPagedRegion *region = FindRegion(p);
    LcUMemoryPage *page = FindPage(p);
    bool check = LcUMemory::IsCheckMemory();
    if (check) {
        if (!IsOnLists(region)) {
            LcUError::Post(LcUError::eERROR, LcUMemory::GetComponent(),
                           "Dealloc: Block %" PRIxPTR " lies in region %" PRIxPTR
                           " which is not in arena %" PRIxPTR,
                           Address(p), Address(region), Address(this));
            return;
        }
        CheckRegion(region);
        if (IsFreeBlock(region, p)) {
            LcUError::Post(LcUError::eERROR, LcUMemory::GetComponent(),
                           "Dealloc: Block %" PRIxPTR " of arena %" PRIxPTR " is already free", Address(p),
                           Address(this));
            return;
        }
    }

    unsigned index = (unsigned)((Address(p) - Address(region)) / m_page_size);
    if (region->m_free_pages == 0 && region->m_uncommitted_pages == 0) {
        Unlink(region, &m_full_regions);
        PushFront(region, &m_free_regions);
    }
    if (page->m_free == 0)
        region->m_free_pages |= (uint64_t)1 << index;

    unsigned char *block = Bytes(p);
    if (LcUMemory::IsScrubMemory()) {
        if (check && m_block_size > m_size)
            VerifyPattern(block, m_size, m_block_size, kScrubNoMansLand);
        std::memset(block, kScrubFree, m_block_size);
    }
    std::memcpy(block, &page->m_free, sizeof(uint32_t));
    page->m_free = (uint32_t)(Address(p) - Address(page));
    page->m_used--;

    if (page->m_used == 0) {
        if (index != 0) {
            // The first page to empty stays committed as the spare; any
            // further one is decommitted.
            if (!m_spare_region) {
                m_spare_region = region;
                m_spare_index = index;
            } else {
                DecommitPage(region, index);
            }
        }
        LcUMemoryPage *first = reinterpret_cast<LcUMemoryPage *>(Bytes(region) + kRegionHeader);
        uint64_t sparePage =
            region == m_spare_region && m_spare_index != 0 ? (uint64_t)1 << m_spare_index : 0;
        if ((region->m_uncommitted_pages | sparePage) == m_all_pages_mask && first->m_used == 0) {
            // The region holds no block. It becomes the spare (keeping only
            // its first page committed) unless another region's page is the
            // spare already.
            if (sparePage)
                DecommitPage(region, m_spare_index);
            if (!m_spare_region || m_spare_region == region) {
                m_spare_region = region;
                m_spare_index = 0;
            } else {
                Unlink(region, &m_free_regions);
                LcUSysVirtualMemory::Release(region, m_region_size);
            }
        }
    }
    m_in_use--;
}

void LcUArena::ReleaseList(LcUMemoryPagedRegion **list)
{
    LcUMemoryPagedRegion *r = *list;
    while (r) {
        LcUMemoryPagedRegion *next = r->m_next;
        LcUSysVirtualMemory::Release(r, m_region_size);
        r = next;
    }
    *list = nullptr;
}

void LcUArena::Release()
{
    if (LcUMemory::IsCheckMemory())
        CheckArena();
    ReleaseList(&m_free_regions);
    ReleaseList(&m_full_regions);
    m_spare_region = nullptr;
    m_in_use = 0;
}

void LcUArena::DecommitPage(LcUMemoryPagedRegion *region, unsigned index)
{
    LcUSysVirtualMemory::Discard(Bytes(region) + (std::size_t)index * m_page_size, m_page_size);
    region->m_free_pages &= ~((uint64_t)1 << index);
    region->m_uncommitted_pages |= (uint64_t)1 << index;
}

void LcUArena::ReleaseSpare()
{
    LcUMemoryPagedRegion *region = m_spare_region;
    if (!region)
        return;
    m_spare_region = nullptr;
    if (m_spare_index != 0) {
        DecommitPage(region, m_spare_index);
    } else {
        Unlink(region, &m_free_regions);
        LcUSysVirtualMemory::Release(region, m_region_size);
    }
}

unsigned LcUArena::CountRegions(LcUMemoryPagedRegion *list) const
{
    unsigned n = 0;
    for (; list; list = list->m_next)
        ++n;
    return n;
}

unsigned LcUArena::GetRegions() const
{
    return CountRegions(m_free_regions) + CountRegions(m_full_regions);
}

unsigned LcUArena::GetFreeRegions() const
{
    return CountRegions(m_free_regions);
}

unsigned LcUArena::GetFullRegions() const
{
    return CountRegions(m_full_regions);
}

std::size_t LcUArena::GetReservedMemory() const
{
    return (std::size_t)GetRegions() * m_region_size;
}

unsigned LcUArena::GetCommittedPages() const
{
    unsigned pages = CountRegions(m_full_regions) * GetPagesPerRegion();
    for (LcUMemoryPagedRegion *r = m_free_regions; r; r = r->m_next)
        pages += 1 + (unsigned)std::popcount(m_all_pages_mask & ~r->m_uncommitted_pages);
    return pages;
}

std::size_t LcUArena::GetCommittedMemory() const
{
    return (std::size_t)GetCommittedPages() * m_page_size;
}

int LcUArena::CheckPage(LcUMemoryPage *page, unsigned pageBytes, unsigned firstOffset) const
{
    unsigned blocks = (pageBytes - firstOffset) / m_block_size;
    if (page->m_used > blocks) {
        LcUError::Post(LcUError::eERROR, LcUMemory::GetComponent(),
                       "Memory Page %" PRIxPTR " , size %d, block size %d has invalid used blocks %d\n",
                       Address(page), (int)pageBytes, (int)m_block_size, (int)page->m_used);
        return 0;
    }
    // A sound list has at most the blocks that are not in use; walking no
    // further keeps a corrupted (cyclic) list from hanging the check.
    unsigned offset = page->m_free;
    for (unsigned n = 0; offset != 0; ++n) {
        if (offset < firstOffset || offset + m_block_size > pageBytes || n >= blocks) {
            LcUError::Post(LcUError::eERROR, LcUMemory::GetComponent(),
                           "Free Block %" PRIxPTR " , size %d, is out of range for page %" PRIxPTR
                           ", size %d\n",
                           Address(page) + offset, (int)m_block_size, Address(page), (int)pageBytes);
            return 0;
        }
        if ((offset - firstOffset) % m_block_size != 0) {
            LcUError::Post(LcUError::eERROR, LcUMemory::GetComponent(),
                           "Free Block %" PRIxPTR " , size %d, on page %" PRIxPTR
                           " points into middle of block\n",
                           Address(page) + offset, (int)m_block_size, Address(page));
            return 0;
        }
        std::memcpy(&offset, Bytes(page) + offset, sizeof(uint32_t));
    }
    return 1;
}

int LcUArena::CheckRegion(LcUMemoryPagedRegion *region) const
{
    std::uintptr_t regionAlign = m_region_size - 1;
    if (Address(region->m_next) & regionAlign) {
        LcUError::Post(LcUError::eERROR, LcUMemory::GetComponent(),
                       "Memory Region %" PRIxPTR " has invalid next pointer %" PRIxPTR "\n", Address(region),
                       Address(region->m_next));
        return 0;
    }
    if (Address(region->m_prev) & regionAlign) {
        LcUError::Post(LcUError::eERROR, LcUMemory::GetComponent(),
                       "Memory Region %" PRIxPTR " has invalid prev pointer %" PRIxPTR "\n", Address(region),
                       Address(region->m_prev));
        return 0;
    }
    if (region->m_uncommitted_pages & ~m_all_pages_mask) {
        LcUError::Post(LcUError::eERROR, LcUMemory::GetComponent(),
                       "Memory Region %" PRIxPTR " has invalid uncommited pages mask %" PRIx64
                       " (at most %" PRIx64 " bits can be set)\n",
                       Address(region), region->m_uncommitted_pages, m_all_pages_mask);
        return 0;
    }
    if (region->m_free_pages & ~(m_all_pages_mask | 1)) {
        LcUError::Post(LcUError::eERROR, LcUMemory::GetComponent(),
                       "Memory Region %" PRIxPTR " has invalid free pages mask %" PRIx64 " (at most %" PRIx64
                       " bits can be set)\n",
                       Address(region), region->m_free_pages, m_all_pages_mask | 1);
        return 0;
    }
    if (!CheckPage(reinterpret_cast<LcUMemoryPage *>(Bytes(region) + kRegionHeader),
                   m_page_size - kRegionHeader, kPageHeader))
        return 0;
    unsigned pages = GetPagesPerRegion();
    for (unsigned i = 1; i < pages; ++i) {
        if (region->m_uncommitted_pages & ((uint64_t)1 << i))
            continue;
        if (!CheckPage(reinterpret_cast<LcUMemoryPage *>(Bytes(region) + (std::size_t)i * m_page_size),
                       m_page_size, kPageHeader))
            return 0;
    }
    return 1;
}

int LcUArena::CheckRegionList(LcUMemoryPagedRegion *list) const
{
    int ok = 1;
    for (; list; list = list->m_next)
        if (!CheckRegion(list)) {
            ok = 0;
            if (Address(list->m_next) & (m_region_size - 1))
                break; // the chain itself is broken
        }
    return ok;
}

int LcUArena::CheckArena() const
{
    int free = CheckRegionList(m_free_regions);
    int full = CheckRegionList(m_full_regions);
    return free && full;
}
