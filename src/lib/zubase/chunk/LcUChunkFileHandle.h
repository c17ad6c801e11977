// LcUChunkFileHandle: a chunk file over an open C stdio stream, with 64-bit
// positions. The stream is never closed by this class.
#pragma once

#include <cstdio>

#include "chunk/LcUChunkFile.h"

class LcUChunkFileHandle : public LcUChunkFile
{
public:
    explicit LcUChunkFileHandle(FILE *file = nullptr) : m_file(file) {}
    ~LcUChunkFileHandle() override;

    FILE *GetFile() const { return m_file; }
    void SetFile(FILE *file) { m_file = file; }

    std::uint64_t GetFilePtr() override;
    int SetFilePtr(std::uint64_t pos) override;
    // Posts a warning and returns 0 when fewer than len bytes were written.
    int Write(const std::uint8_t *data, std::uint32_t len) override;
    std::uint32_t Read(std::uint8_t *data, std::uint32_t len) override;

private:
    FILE *m_file;
};
