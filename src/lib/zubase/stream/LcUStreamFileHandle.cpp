// File-handle sink: writes and reads an open C stream in 64 KiB blocks.
#include "stream/LcUStreamFileHandle.h"

#include <cerrno>

#include "file/LcUSysFile.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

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

const char *LcUStreamFileHandle::WriteMode(const LcUWriteStream *stream)
{
    return stream && stream->IsAscii() ? "w" : "wb";
}

const char *LcUStreamFileHandle::ReadMode(const LcUReadStream *stream)
{
    return stream && stream->IsAscii() ? "r" : "rb";
}

int LcUStreamFileHandle::BeginOwnedWrite(FILE *file, const LcUWriteStream *stream)
{
    if (!file)
        return 0;
    m_file = file;
    if (!LcUStreamBlockSink::WriteBegin(stream)) {
        fclose(file);
        m_file = nullptr;
        return 0;
    }
    return 1;
}

int LcUStreamFileHandle::BeginOwnedRead(FILE *file, const LcUReadStream *stream)
{
    if (!file)
        return 0;
    m_file = file;
    if (!LcUStreamBlockSink::ReadBegin(stream)) {
        fclose(file);
        m_file = nullptr;
        return 0;
    }
    return 1;
}

int LcUStreamFileHandle::EndOwnedWrite()
{
    int result = LcUStreamBlockSink::WriteEnd();
    if (m_file) {
        int closed = fclose(m_file);
        m_file = nullptr;
        if (closed != 0)
            return 0;
    }
    return result;
}

int LcUStreamFileHandle::EndOwnedRead()
{
    if (!m_file)
        return 0;
    int closed = fclose(m_file);
    m_file = nullptr;
    return closed == 0;
}

void LcUStreamFileHandle::CloseOwned()
{
    if (m_file) {
        fclose(m_file);
        m_file = nullptr;
    }
}
