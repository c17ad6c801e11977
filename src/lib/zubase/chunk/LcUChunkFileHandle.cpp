// Chunk file over a C stdio stream.
#include "chunk/LcUChunkFileHandle.h"

#include <cerrno>
#include <cstdint>
#include <sys/types.h>

#include "file/LcUSysFile.h"
#include "stream/LcUStreamSink.h"

// Maps the chunk file calls onto a borrowed FILE, whose own position is the only one kept. Without
// a FILE every operation returns 0. As stdio requires, reposition with SetFilePtr when switching
// between reading and writing.
LcUChunkFileHandle::~LcUChunkFileHandle() = default;

// Positions go through ftello/fseeko, whose off_t is 64 bits wide here.
std::uint64_t LcUChunkFileHandle::GetFilePtr()
{
    if (!m_file)
        return 0;
    off_t pos = ftello(m_file);
    return pos < 0 ? 0 : (std::uint64_t)pos;
}

int LcUChunkFileHandle::SetFilePtr(std::uint64_t pos)
{
    // A larger value would turn negative as off_t.
    if (!m_file || pos > (std::uint64_t)INT64_MAX)
        return 0;
    return fseeko(m_file, (off_t)pos, SEEK_SET) == 0;
}

int LcUChunkFileHandle::Write(const std::uint8_t *data, std::uint32_t len)
{
    if (!m_file)
        return 0;
    // Cleared so that the warning cannot report an earlier call's error.
    errno = 0;
    size_t written = len ? LcUSysFile::fwrite(data, len, m_file) : 0;
    if (written != len) {
        LcUStreamSink::PostWarning(
            "LcUChunkFileHandle::Write: fwrite(%d) returned %d, ferror %d, last error %d", (int)len,
            (int)written, ferror(m_file), errno);
        return 0;
    }
    return 1;
}

std::uint32_t LcUChunkFileHandle::Read(std::uint8_t *data, std::uint32_t len)
{
    if (!m_file || len == 0)
        return 0;
    // An item size of 1 makes fread's result a byte count.
    return (std::uint32_t)fread(data, 1, len, m_file);
}
