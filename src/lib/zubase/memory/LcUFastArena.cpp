/*
 * Serves fixed-size blocks by trying the free list first, then the uncarved rest of the current
 * chunk, then a spare or fresh chunk. The arena has a single carve range, so code that takes over
 * or drops chunks must turn that range into free blocks or reset it. Chunks in use and spares sit
 * on separate lists, and DeallocAll moves the first onto the second. With scrubbing on, fill
 * patterns mark the state of the memory; with checking on as well, they are verified before being
 * overwritten.
 */
#include "memory/LcUFastArena.h"

#include "error/LcUError.h"
#include "memory/LcUArena.h"
#include "memory/LcUMemory.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstring>

namespace
{
constexpr unsigned char kScrubAlloc = 0xCD;
// Fills the bytes past the requested size of a block in use, and the end of a chunk that is too
// short for another block.
constexpr unsigned char kScrubNoMansLand = 0xFD;
constexpr unsigned char kScrubFree = 0xDD;
constexpr unsigned kChunkAlignment = 16;

// Checks the half-open range from..to and stops at the first mismatch, so one overrun gives one
// message. An empty range passes.
void VerifyPattern(const unsigned char *block, unsigned from, unsigned to, unsigned char expected)
{
    for (unsigned i = from; i < to; ++i) {
        if (block[i] != expected) {
            LcUError::Post(LcUError::eERROR, LcUMemory::GetComponent(),
                           "Memory block at %" PRIxPTR " has value %x at offset %d, expected %x",
                           reinterpret_cast<std::uintptr_t>(block), (unsigned)block[i], (int)i,
                           (unsigned)expected);
            return;
        }
    }
}
} // namespace

LcUFastArena::LcUFastArena(unsigned size, unsigned alignment)
{
    Construct(size, 0, alignment);
}

LcUFastArena::LcUFastArena(unsigned size, unsigned chunkSize, unsigned alignment)
{
    // Construct reads 0 as a request for the default size, so an explicit 0 becomes 1, which then
    // grows to a chunk that holds at least one block.
    Construct(size, chunkSize == 0 ? 1 : chunkSize, alignment);
}

void LcUFastArena::Construct(unsigned size, unsigned chunkSize, unsigned alignment)
{
    m_size = size < 4 ? 4 : size;
    m_alignment = LcUArena::RoundAlignment(alignment);
    // A free block holds a full pointer to the next one.
    unsigned rounded = LcUArena::RoundBlockSize(size, alignment);
    if (rounded < sizeof(FreeBlock))
        rounded = LcUArena::RoundBlockSize((unsigned)sizeof(FreeBlock), alignment);
    m_block_size = rounded;
    // Blocks of 64 bytes ask for 16384. Above 16777215 bytes the product would wrap in 32 bits, so
    // the request is for a single block.
    if (chunkSize == 0)
        chunkSize = m_block_size > 0xFFFFFFFFu / 256 ? m_block_size : m_block_size * 256;
    m_chunk_size = LcUMemory::GetBestBlockSize(chunkSize);
    if (m_chunk_size != 0 && m_chunk_size < m_block_size)
        m_chunk_size = LcUMemory::GetBestBlockSize(m_block_size);
    // GetBestBlockSize gives 0 above 0x80000000 bytes. The count is then 0, which makes NewChunk,
    // and so Alloc, return null.
    m_blocks_per_chunk = m_chunk_size ? m_chunk_size / m_block_size : 0;
    m_in_use = 0;
    m_free = nullptr;
    m_next_unused = nullptr;
    m_unused_left = 0;
    m_chunks = m_chunks_tail = nullptr;
    m_spare = nullptr;
}

LcUFastArena::~LcUFastArena()
{
    Release();
}

LcUFastArena::Chunk *LcUFastArena::NewChunk()
{
    if (m_blocks_per_chunk == 0)
        return nullptr;
    Chunk *chunk = static_cast<Chunk *>(LcUMemory::Alloc((unsigned)sizeof(Chunk), (unsigned)alignof(Chunk)));
    if (!chunk)
        return nullptr;
    chunk->m_next = nullptr;
    chunk->m_memory = static_cast<unsigned char *>(LcUMemory::Alloc(m_chunk_size, kChunkAlignment));
    if (!chunk->m_memory) {
        LcUMemory::Dealloc(chunk, (unsigned)sizeof(Chunk), (unsigned)alignof(Chunk));
        return nullptr;
    }
    // A 256-byte chunk of 48-byte blocks holds 5, using 240 bytes and leaving 16 as guard. The
    // fill does not depend on the switch, so scrubbing turned on later still finds the pattern in
    // blocks not yet carved.
    unsigned used = m_blocks_per_chunk * m_block_size;
    std::memset(chunk->m_memory, kScrubFree, used);
    std::memset(chunk->m_memory + used, kScrubNoMansLand, m_chunk_size - used);
    return chunk;
}

void LcUFastArena::FreeChunk(Chunk *chunk)
{
    // Sizes and alignments must match those given to LcUMemory::Alloc, which selects the arena by
    // them. The record goes last because it holds the address of the memory.
    LcUMemory::Dealloc(chunk->m_memory, m_chunk_size, kChunkAlignment);
    LcUMemory::Dealloc(chunk, (unsigned)sizeof(Chunk), (unsigned)alignof(Chunk));
}

void *LcUFastArena::Alloc()
{
    unsigned char *block;
    if (m_free) {
        block = reinterpret_cast<unsigned char *>(m_free);
        m_free = m_free->m_next;
    } else if (m_unused_left) {
        block = m_next_unused;
        m_next_unused += m_block_size;
        m_unused_left--;
    } else {
        Chunk *chunk = m_spare;
        if (chunk)
            m_spare = chunk->m_next;
        else
            chunk = NewChunk();
        if (!chunk)
            return nullptr;
        chunk->m_next = m_chunks;
        m_chunks = chunk;
        // The first chunk on an empty list stays its tail, as later ones are added in front.
        if (!m_chunks_tail)
            m_chunks_tail = chunk;
        block = chunk->m_memory;
        m_next_unused = block + m_block_size;
        m_unused_left = m_blocks_per_chunk - 1;
    }
    if (LcUMemory::IsScrubMemory()) {
        // The check skips the first bytes, where the free-list link may have replaced the pattern.
        if (LcUMemory::IsCheckMemory())
            VerifyPattern(block, (unsigned)sizeof(FreeBlock), m_block_size, kScrubFree);
        std::memset(block, kScrubAlloc, m_size);
        std::memset(block + m_size, kScrubNoMansLand, m_block_size - m_size);
    }
    m_in_use++;
    return block;
}

void LcUFastArena::CheckTail(const unsigned char *block) const
{
    if (m_block_size > m_size)
        VerifyPattern(block, m_size, m_block_size, kScrubNoMansLand);
}

// The block must come from this arena and still be in use. Its chunk stays even when this was the
// last block in use.
void LcUFastArena::Dealloc(void *p)
{
    if (!p)
        return;
    unsigned char *block = static_cast<unsigned char *>(p);
    if (LcUMemory::IsScrubMemory()) {
        if (LcUMemory::IsCheckMemory())
            CheckTail(block);
        std::memset(block, kScrubFree, m_block_size);
    }
    // The link is written after the scrub, which would otherwise overwrite it.
    FreeBlock *f = reinterpret_cast<FreeBlock *>(block);
    f->m_next = m_free;
    m_free = f;
    m_in_use--;
}

void LcUFastArena::DeallocAll()
{
    if (LcUMemory::IsScrubMemory()) {
        unsigned used = m_blocks_per_chunk * m_block_size;
        for (Chunk *c = m_chunks; c; c = c->m_next) {
            if (LcUMemory::IsCheckMemory())
                VerifyPattern(c->m_memory, used, m_chunk_size, kScrubNoMansLand);
            std::memset(c->m_memory, kScrubFree, used);
        }
    }
    // The tail lets the whole list go in front of the spares without a walk.
    if (m_chunks_tail) {
        m_chunks_tail->m_next = m_spare;
        m_spare = m_chunks;
    }
    m_chunks = m_chunks_tail = nullptr;
    // The free list and carve range point into chunks that are now spares, so both are dropped;
    // Alloc carves those chunks afresh.
    m_free = nullptr;
    m_next_unused = nullptr;
    m_unused_left = 0;
    m_in_use = 0;
}

// The sizes are kept, so the arena can serve again afterwards with new chunks.
void LcUFastArena::Release()
{
    DeallocAll();
    while (m_spare) {
        Chunk *next = m_spare->m_next;
        FreeChunk(m_spare);
        m_spare = next;
    }
}

void LcUFastArena::Compact()
{
    while (m_spare) {
        Chunk *next = m_spare->m_next;
        FreeChunk(m_spare);
        m_spare = next;
    }
    // Uncarved blocks join the free list so that a partly carved chunk can count as wholly free,
    // and no carve pointer is left into a chunk freed below.
    for (; m_unused_left; --m_unused_left, m_next_unused += m_block_size) {
        FreeBlock *f = reinterpret_cast<FreeBlock *>(m_next_unused);
        f->m_next = m_free;
        m_free = f;
    }
    m_next_unused = nullptr;

    unsigned numFree = 0;
    for (FreeBlock *f = m_free; f; f = f->m_next)
        ++numFree;
    // With fewer free blocks than one chunk holds, no chunk can be wholly free.
    if (numFree < m_blocks_per_chunk)
        return;
    unsigned numChunks = 0;
    for (Chunk *c = m_chunks; c; c = c->m_next)
        ++numChunks;

    // The rounded byte counts are kept because Dealloc below needs the same sizes.
    unsigned freeBytes = LcUMemory::GetBestBlockSize(numFree * (unsigned)sizeof(void *));
    unsigned chunkBytes = LcUMemory::GetBestBlockSize(numChunks * (unsigned)sizeof(void *));
    unsigned char **blocks = static_cast<unsigned char **>(LcUMemory::Alloc(freeBytes, 8));
    // Giving up here is harmless to the blocks: the chunk and free lists are still whole.
    if (!blocks)
        return;
    Chunk **chunks = static_cast<Chunk **>(LcUMemory::Alloc(chunkBytes, 8));
    if (!chunks) {
        LcUMemory::Dealloc(blocks, freeBytes, 8);
        return;
    }
    unsigned n = 0;
    for (FreeBlock *f = m_free; f; f = f->m_next)
        blocks[n++] = reinterpret_cast<unsigned char *>(f);
    n = 0;
    for (Chunk *c = m_chunks; c; c = c->m_next)
        chunks[n++] = c;
    std::sort(blocks, blocks + numFree);
    std::sort(chunks, chunks + numChunks,
              [](const Chunk *a, const Chunk *b) { return a->m_memory < b->m_memory; });

    // Both lists are rebuilt from the sorted arrays, where the free blocks of one chunk are
    // neighbours.
    m_chunks = m_chunks_tail = nullptr;
    m_free = nullptr;
    unsigned j = 0;
    for (unsigned i = 0; i < numChunks; ++i) {
        Chunk *c = chunks[i];
        unsigned char *end = c->m_memory + m_chunk_size;
        while (j < numFree && blocks[j] < c->m_memory)
            ++j; // cannot happen in a sound arena
        unsigned first = j;
        while (j < numFree && blocks[j] < end)
            ++j;
        // With 5 blocks per chunk, first = 3 and j = 8 mean all 5 are free. They are not relinked,
        // so nothing on the free list points into the freed chunk.
        if (j - first == m_blocks_per_chunk) {
            FreeChunk(c);
            continue;
        }
        c->m_next = m_chunks;
        m_chunks = c;
        if (!m_chunks_tail)
            m_chunks_tail = c;
        for (unsigned k = first; k < j; ++k) {
            FreeBlock *f = reinterpret_cast<FreeBlock *>(blocks[k]);
            f->m_next = m_free;
            m_free = f;
        }
    }
    LcUMemory::Dealloc(blocks, freeBytes, 8);
    LcUMemory::Dealloc(chunks, chunkBytes, 8);
}

// Null or the arena itself also gives 0 and changes nothing. Equal chunk sizes matter because
// FreeChunk passes this arena's size for every chunk.
int LcUFastArena::Merge(LcUFastArena *other)
{
    if (!other || other == this)
        return 0;
    if (other->m_block_size != m_block_size || other->m_chunk_size != m_chunk_size)
        return 0;
    m_in_use += other->m_in_use;
    other->m_in_use = 0;

    if (other->m_free) {
        FreeBlock **end = &m_free;
        while (*end)
            end = &(*end)->m_next;
        *end = other->m_free;
        other->m_free = nullptr;
    }
    // This arena keeps its own carve range, so the other's uncarved blocks must become free
    // blocks.
    for (; other->m_unused_left; --other->m_unused_left, other->m_next_unused += m_block_size) {
        FreeBlock *f = reinterpret_cast<FreeBlock *>(other->m_next_unused);
        f->m_next = m_free;
        m_free = f;
    }
    other->m_next_unused = nullptr;

    if (other->m_chunks) {
        if (m_chunks_tail)
            m_chunks_tail->m_next = other->m_chunks;
        else
            m_chunks = other->m_chunks;
        // The other's chunks were added at the end, so its tail becomes the tail here.
        m_chunks_tail = other->m_chunks_tail;
        other->m_chunks = other->m_chunks_tail = nullptr;
    }
    if (other->m_spare) {
        Chunk **end = &m_spare;
        while (*end)
            end = &(*end)->m_next;
        *end = other->m_spare;
        other->m_spare = nullptr;
    }
    return 1;
}

// Counts chunks, spares included, not system pages.
unsigned LcUFastArena::GetCommittedPages() const
{
    unsigned n = 0;
    for (Chunk *c = m_chunks; c; c = c->m_next)
        ++n;
    for (Chunk *c = m_spare; c; c = c->m_next)
        ++n;
    return n;
}

std::size_t LcUFastArena::GetCommittedMemory() const
{
    // Widened before multiplying, so totals past 4 GB do not wrap where size_t is 64 bits. The
    // Chunk records are not counted.
    return (std::size_t)GetCommittedPages() * m_chunk_size;
}
