// Chunk file over a file URL handle: blocks come from the URL's cache.
#include "chunk/LcUChunkFileURLHandle.h"

#include "fileurl/LcUFileURL.h"

LcUChunkFileURLHandle::~LcUChunkFileURLHandle() = default;

int LcUChunkFileURLHandle::SetFilePtr(std::uint64_t pos)
{
    // The position is stored untested, so one past the end shows only when the next Read or Write
    // fails.
    m_pos = pos;
    return 1;
}

int LcUChunkFileURLHandle::Write(const std::uint8_t *data, std::uint32_t len)
{
    if (!m_manager || !m_handle)
        return 0;
    if (m_manager->Write(m_handle, LcUFileURL::eWAIT, m_pos, data, len, nullptr) != LcUFileURL::eDONE)
        return 0;
    m_pos += len;
    return 1;
}

// All or nothing: the result is len when the manager answers eDONE and 0 otherwise, never a count
// between. eWAIT makes the call wait for the bytes.
std::uint32_t LcUChunkFileURLHandle::Read(std::uint8_t *data, std::uint32_t len)
{
    if (!m_manager || !m_handle)
        return 0;
    if (m_manager->Read(m_handle, LcUFileURL::eWAIT, m_pos, data, len, nullptr) != LcUFileURL::eDONE)
        return 0;
    m_pos += len;
    return len;
}

LcUFileURL *LcUChunkFileURLHandle::GetFileURL(LcUFileURLHandle **out)
{
    if (out)
        *out = m_handle;
    return m_manager;
}
