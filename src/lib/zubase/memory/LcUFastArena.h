#pragma once
// A pool of fixed-size blocks over large chunks taken from LcUMemory, for
// objects that die together. Dealloc only puts a block on the free list;
// chunks go back with DeallocAll (kept as spares), Release, or Compact.
//
// Free blocks are linked through full pointers in their first bytes, so a
// block is at least sizeof(void *) bytes. No lock: one thread at a time.

#include <cstddef>

class LcUFastArena
{
public:
    // Chunks of GetBestBlockSize(block size * 256).
    LcUFastArena(unsigned size, unsigned alignment);
    // Chunks of GetBestBlockSize(chunkSize).
    LcUFastArena(unsigned size, unsigned chunkSize, unsigned alignment);
    ~LcUFastArena();

    LcUFastArena(const LcUFastArena &) = delete;
    LcUFastArena &operator=(const LcUFastArena &) = delete;

    // A block of GetBlockSize() bytes, or null when no memory can be had.
    void *Alloc();
    void Dealloc(void *block);
    // Every block becomes free at once; the chunks are kept as spares.
    void DeallocAll();
    // DeallocAll, then every chunk goes back to LcUMemory.
    void Release();
    // Gives back spare chunks and chunks whose blocks are all free.
    void Compact();
    void *Compact(void *block) { return block; }
    // Takes over every block and chunk of other, which must have the same
    // block and chunk sizes; other is left empty. Returns 0 (and changes
    // nothing) when the sizes differ.
    int Merge(LcUFastArena *other);

    unsigned GetBlocksAllocated() const { return m_in_use; }
    unsigned GetCommittedPages() const;
    std::size_t GetCommittedMemory() const;
    unsigned GetBlockSize() const { return m_block_size; }
    unsigned GetChunkSize() const { return m_chunk_size; }
    unsigned GetBlocksPerChunk() const { return m_blocks_per_chunk; }

    // The record of one chunk, taken from LcUMemory.
    struct Chunk
    {
        Chunk *m_next;
        unsigned char *m_memory;
    };

private:
    struct FreeBlock
    {
        FreeBlock *m_next;
    };

    void Construct(unsigned size, unsigned chunkSize, unsigned alignment);
    Chunk *NewChunk();
    void FreeChunk(Chunk *chunk);
    void CheckTail(const unsigned char *block) const;

    unsigned m_size;
    unsigned m_alignment;
    unsigned m_block_size;
    unsigned m_chunk_size;
    unsigned m_blocks_per_chunk;
    unsigned m_in_use;
    FreeBlock *m_free;
    unsigned char *m_next_unused;
    unsigned m_unused_left;
    Chunk *m_chunks;
    Chunk *m_chunks_tail;
    Chunk *m_spare;
};
