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
constexpr unsigned char kScrubNoMansLand = 0xFD;
constexpr unsigned char kScrubFree = 0xDD;
constexpr unsigned kChunkAlignment = 16;

void VerifyPattern(const unsigned char *block, unsigned from, unsigned to, unsigned char expected)
{
    for (unsigned i = from; i < to; ++i)
    {
        if (block[i] != expected)
        {
            LcUError::Post(LcUError::eERROR, LcUMemory::GetComponent(),
                           "Memory block at %" PRIxPTR " has value %x at offset %d, expected %x",
                           reinterpret_cast<std::uintptr_t>(block), (unsigned)block[i], (int)i, (unsigned)expected);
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
    m_blockSize = rounded;
    if (chunkSize == 0)
        chunkSize = m_blockSize > 0xFFFFFFFFu / 256 ? m_blockSize : m_blockSize * 256;
    m_chunkSize = LcUMemory::GetBestBlockSize(chunkSize);
    if (m_chunkSize != 0 && m_chunkSize < m_blockSize)
        m_chunkSize = LcUMemory::GetBestBlockSize(m_blockSize);
    m_blocksPerChunk = m_chunkSize ? m_chunkSize / m_blockSize : 0;
    m_inUse = 0;
    m_free = nullptr;
    m_nextUnused = nullptr;
    m_unusedLeft = 0;
    m_chunks = m_chunksTail = nullptr;
    m_spare = nullptr;
}

LcUFastArena::~LcUFastArena()
{
    Release();
}

LcUFastArena::Chunk *LcUFastArena::NewChunk()
{
    if (m_blocksPerChunk == 0)
        return nullptr;
    Chunk *chunk = static_cast<Chunk *>(LcUMemory::Alloc((unsigned)sizeof(Chunk), (unsigned)alignof(Chunk)));
    if (!chunk)
        return nullptr;
    chunk->m_next = nullptr;
    chunk->m_memory = static_cast<unsigned char *>(LcUMemory::Alloc(m_chunkSize, kChunkAlignment));
    if (!chunk->m_memory)
    {
        LcUMemory::Dealloc(chunk, (unsigned)sizeof(Chunk), (unsigned)alignof(Chunk));
        return nullptr;
    }
    unsigned used = m_blocksPerChunk * m_blockSize;
    std::memset(chunk->m_memory, kScrubFree, used);
    std::memset(chunk->m_memory + used, kScrubNoMansLand, m_chunkSize - used);
    return chunk;
}

void LcUFastArena::FreeChunk(Chunk *chunk)
{
    LcUMemory::Dealloc(chunk->m_memory, m_chunkSize, kChunkAlignment);
    LcUMemory::Dealloc(chunk, (unsigned)sizeof(Chunk), (unsigned)alignof(Chunk));
}

void *LcUFastArena::Alloc()
{
    unsigned char *block;
    if (m_free)
    {
        block = reinterpret_cast<unsigned char *>(m_free);
        m_free = m_free->m_next;
    }
    else if (m_unusedLeft)
    {
        block = m_nextUnused;
        m_nextUnused += m_blockSize;
        m_unusedLeft--;
    }
    else
    {
        Chunk *chunk = m_spare;
        if (chunk)
            m_spare = chunk->m_next;
        else
            chunk = NewChunk();
        if (!chunk)
            return nullptr;
        chunk->m_next = m_chunks;
        m_chunks = chunk;
        if (!m_chunksTail)
            m_chunksTail = chunk;
        block = chunk->m_memory;
        m_nextUnused = block + m_blockSize;
        m_unusedLeft = m_blocksPerChunk - 1;
    }
    if (LcUMemory::IsScrubMemory())
    {
        if (LcUMemory::IsCheckMemory())
            VerifyPattern(block, (unsigned)sizeof(FreeBlock), m_blockSize, kScrubFree);
        std::memset(block, kScrubAlloc, m_size);
        std::memset(block + m_size, kScrubNoMansLand, m_blockSize - m_size);
    }
    m_inUse++;
    return block;
}

void LcUFastArena::CheckTail(const unsigned char *block) const
{
    if (m_blockSize > m_size)
        VerifyPattern(block, m_size, m_blockSize, kScrubNoMansLand);
}

void LcUFastArena::Dealloc(void *p)
{
    if (!p)
        return;
    unsigned char *block = static_cast<unsigned char *>(p);
    if (LcUMemory::IsScrubMemory())
    {
        if (LcUMemory::IsCheckMemory())
            CheckTail(block);
        std::memset(block, kScrubFree, m_blockSize);
    }
    FreeBlock *f = reinterpret_cast<FreeBlock *>(block);
    f->m_next = m_free;
    m_free = f;
    m_inUse--;
}

void LcUFastArena::DeallocAll()
{
    if (LcUMemory::IsScrubMemory())
    {
        unsigned used = m_blocksPerChunk * m_blockSize;
        for (Chunk *c = m_chunks; c; c = c->m_next)
        {
            if (LcUMemory::IsCheckMemory())
                VerifyPattern(c->m_memory, used, m_chunkSize, kScrubNoMansLand);
            std::memset(c->m_memory, kScrubFree, used);
        }
    }
    if (m_chunksTail)
    {
        m_chunksTail->m_next = m_spare;
        m_spare = m_chunks;
    }
    m_chunks = m_chunksTail = nullptr;
    m_free = nullptr;
    m_nextUnused = nullptr;
    m_unusedLeft = 0;
    m_inUse = 0;
}

void LcUFastArena::Release()
{
    DeallocAll();
    while (m_spare)
    {
        Chunk *next = m_spare->m_next;
        FreeChunk(m_spare);
        m_spare = next;
    }
}

void LcUFastArena::Compact()
{
    while (m_spare)
    {
        Chunk *next = m_spare->m_next;
        FreeChunk(m_spare);
        m_spare = next;
    }
    for (; m_unusedLeft; --m_unusedLeft, m_nextUnused += m_blockSize)
    {
        FreeBlock *f = reinterpret_cast<FreeBlock *>(m_nextUnused);
        f->m_next = m_free;
        m_free = f;
    }
    m_nextUnused = nullptr;

    unsigned numFree = 0;
    for (FreeBlock *f = m_free; f; f = f->m_next)
        ++numFree;
    if (numFree < m_blocksPerChunk)
        return;
    unsigned numChunks = 0;
    for (Chunk *c = m_chunks; c; c = c->m_next)
        ++numChunks;

    unsigned freeBytes = LcUMemory::GetBestBlockSize(numFree * (unsigned)sizeof(void *));
    unsigned chunkBytes = LcUMemory::GetBestBlockSize(numChunks * (unsigned)sizeof(void *));
    unsigned char **blocks = static_cast<unsigned char **>(LcUMemory::Alloc(freeBytes, 8));
    if (!blocks)
        return;
    Chunk **chunks = static_cast<Chunk **>(LcUMemory::Alloc(chunkBytes, 8));
    if (!chunks)
    {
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
    std::sort(chunks, chunks + numChunks, [](const Chunk *a, const Chunk *b) { return a->m_memory < b->m_memory; });

    m_chunks = m_chunksTail = nullptr;
    m_free = nullptr;
    unsigned j = 0;
    for (unsigned i = 0; i < numChunks; ++i)
    {
        Chunk *c = chunks[i];
        unsigned char *end = c->m_memory + m_chunkSize;
        while (j < numFree && blocks[j] < c->m_memory)
            ++j; // cannot happen in a sound arena
        unsigned first = j;
        while (j < numFree && blocks[j] < end)
            ++j;
        if (j - first == m_blocksPerChunk)
        {
            FreeChunk(c);
            continue;
        }
        c->m_next = m_chunks;
        m_chunks = c;
        if (!m_chunksTail)
            m_chunksTail = c;
        for (unsigned k = first; k < j; ++k)
        {
            FreeBlock *f = reinterpret_cast<FreeBlock *>(blocks[k]);
            f->m_next = m_free;
            m_free = f;
        }
    }
    LcUMemory::Dealloc(blocks, freeBytes, 8);
    LcUMemory::Dealloc(chunks, chunkBytes, 8);
}

int LcUFastArena::Merge(LcUFastArena *other)
{
    if (!other || other == this)
        return 0;
    if (other->m_blockSize != m_blockSize || other->m_chunkSize != m_chunkSize)
        return 0;
    m_inUse += other->m_inUse;
    other->m_inUse = 0;

    if (other->m_free)
    {
        FreeBlock **end = &m_free;
        while (*end)
            end = &(*end)->m_next;
        *end = other->m_free;
        other->m_free = nullptr;
    }
    for (; other->m_unusedLeft; --other->m_unusedLeft, other->m_nextUnused += m_blockSize)
    {
        FreeBlock *f = reinterpret_cast<FreeBlock *>(other->m_nextUnused);
        f->m_next = m_free;
        m_free = f;
    }
    other->m_nextUnused = nullptr;

    if (other->m_chunks)
    {
        if (m_chunksTail)
            m_chunksTail->m_next = other->m_chunks;
        else
            m_chunks = other->m_chunks;
        m_chunksTail = other->m_chunksTail;
        other->m_chunks = other->m_chunksTail = nullptr;
    }
    if (other->m_spare)
    {
        Chunk **end = &m_spare;
        while (*end)
            end = &(*end)->m_next;
        *end = other->m_spare;
        other->m_spare = nullptr;
    }
    return 1;
}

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
    return (std::size_t)GetCommittedPages() * m_chunkSize;
}
