// File-handle sink: writes and reads an open C stream in 64 KiB blocks.
#include "stream/LcUStreamFileHandle.h"

#include <cerrno>

#include "file/LcUSysFile.h"

LcUStreamFileHandle::LcUStreamFileHandle(FILE *file) : LcUStreamBlockSink(65536, 0), m_file(file) {}

LcUStreamFileHandle::~LcUStreamFileHandle() = default;

int LcUStreamFileHandle::WriteBlock(const unsigned char *data, int size)
{
    if (!m_file)
        return 0;
    errno = 0;
    size_t written = LcUSysFile::fwrite(data, (size_t)size, m_file);
    if (written != (size_t)size) {
        PostWarning("WriteBlock: fwrite(%d) returned %d, ferror %d, last error %d", size, (int)written,
                    ferror(m_file), errno);
        return 0;
    }
    return 1;
}

int LcUStreamFileHandle::WriteFlush()
{
    if (!m_file)
        return 0;
    int count = 0;
    unsigned char *pending = FlushProcessedBlock(&count);
    if (pending) {
        errno = 0;
        size_t written = LcUSysFile::fwrite(pending, (size_t)count, m_file);
        if (written != (size_t)count) {
            PostWarning("WriteFlush: fwrite(%d) returned %d, ferror %d, last error %d", count, (int)written,
                        ferror(m_file), errno);
            return 0;
        }
    }
    if (fflush(m_file) != 0) {
        PostWarning("WriteFlush: fflush failed");
        return 0;
    }
    return 1;
}

int LcUStreamFileHandle::ReadBlock(unsigned char *data, int *size)
{
    if (!m_file)
        return 0;
    // A read that fails midway looks like the end of the file.
    *size = (int)fread(data, 1, (size_t)GetBlockSize(), m_file);
    return 1;
}
