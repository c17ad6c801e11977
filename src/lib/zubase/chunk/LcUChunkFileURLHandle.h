// LcUChunkFileURLHandle: a chunk file over an open handle of an LcUFileURL
// (a local or remote file read in prefetched blocks). It keeps its own
// position; neither the manager nor the handle is owned.
#pragma once

#include "chunk/LcUChunkFile.h"

class LcUChunkFileURLHandle : public LcUChunkFile
{
public:
    LcUChunkFileURLHandle(LcUFileURL *manager = nullptr, LcUFileURLHandle *handle = nullptr)
        : m_manager(manager), m_handle(handle)
    {}
    ~LcUChunkFileURLHandle() override;

    LcUFileURL *GetManager() const { return m_manager; }
    void SetManager(LcUFileURL *manager) { m_manager = manager; }
    LcUFileURLHandle *GetHandle() const { return m_handle; }
    void SetHandle(LcUFileURLHandle *handle) { m_handle = handle; }

    std::uint64_t GetFilePtr() override { return m_pos; }
    // Stores the position; always succeeds.
    int SetFilePtr(std::uint64_t pos) override;
    // A failed write or read leaves the position.
    int Write(const std::uint8_t *data, std::uint32_t len) override;
    std::uint32_t Read(std::uint8_t *data, std::uint32_t len) override;
    LcUFileURL *GetFileURL(LcUFileURLHandle **out) override;

private:
    LcUFileURL *m_manager;
    LcUFileURLHandle *m_handle;
    std::uint64_t m_pos = 0;
};
