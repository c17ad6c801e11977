// LcUChunkFileBuffer: a chunk file in a growable memory area of the memory
// manager, for documents and messages built in memory.
//
// Positions are limited to 32 bits. The size is the allocated size, which the
// memory manager rounds up to its best block size: after writing it can
// exceed the bytes written, and the bytes beyond are not cleared.
#pragma once

#include "chunk/LcUChunkFile.h"

class LcUChunkFileBuffer : public LcUChunkFile
{
public:
    LcUChunkFileBuffer() = default;
    ~LcUChunkFileBuffer() override;
    LcUChunkFileBuffer(const LcUChunkFileBuffer &) = delete;
    LcUChunkFileBuffer &operator=(const LcUChunkFileBuffer &) = delete;

    std::uint64_t GetFilePtr() override { return m_pos; }
    // Fails beyond the size.
    int SetFilePtr(std::uint64_t pos) override;
    // Grows the area as needed; fails when the end would pass 32 bits.
    int Write(const std::uint8_t *data, std::uint32_t len) override;
    std::uint32_t Read(std::uint8_t *data, std::uint32_t len) override;

    // Grows the area to at least n bytes; only at position 0.
    int Reserve(std::uint32_t n);
    // Replaces the contents by a copy of size bytes at position 0 (for
    // reading a document held elsewhere in memory); 0 when out of memory.
    int Assign(const std::uint8_t *data, std::uint32_t size);

    const std::uint8_t *GetSink() const { return m_data; }
    std::uint8_t *EditSink() { return m_data; }
    std::uint32_t GetSize() const { return m_size; }

private:
    int Grow(std::uint32_t wanted);

    std::uint8_t *m_data = nullptr;
    std::uint64_t m_pos = 0;
    std::uint32_t m_size = 0;
};
