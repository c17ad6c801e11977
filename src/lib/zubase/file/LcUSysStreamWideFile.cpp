// Block sink over a file named by a wide path: a file descriptor for binary
// streams, the C run time's text mode for text streams.
#include "file/LcUSysStreamWideFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "file/LcUSysFile.h"
#include "platform/LcUSysFilePosix.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

// Carries a stream's blocks to or from one named file. WriteBegin or ReadBegin opens either m_fd
// (binary) or m_file (text), never both, and the block methods work on whichever is set. A Begin
// is refused while either is open, so each must be matched by its End, after which the object can
// be used again.
LcUSysStreamWideFile::LcUSysStreamWideFile(const unsigned short *path)
    : LcUStreamBlockSink(4096, 0), m_filename(path)
{}

// Close does not look at the block, so bytes still pending there are lost unless WriteEnd or
// WriteFlush ran before.
LcUSysStreamWideFile::~LcUSysStreamWideFile()
{
    Close();
    FreeBlock();
}

// Both members are reset even when closing fails, so IsOpen gives 0 afterwards and a second call
// returns 1. Closing the descriptor also gives up the lock taken in WriteBegin.
int LcUSysStreamWideFile::Close()
{
    int ok = 1;
    if (m_fd >= 0) {
        if (::close(m_fd) != 0)
            ok = 0;
        m_fd = -1;
    }
    if (m_file) {
        if (fclose(m_file) != 0)
            ok = 0;
        m_file = nullptr;
    }
    return ok;
}

int LcUSysStreamWideFile::WriteBegin(const LcUWriteStream *stream)
{
    if (IsOpen() || LcUWideString::IsEmpty(m_filename.GetString()))
        return 0;
    if (stream && stream->IsAscii()) {
        m_file = LcUSysFile::fopenW(m_filename.GetString(), "w");
        if (!m_file)
            return 0;
    } else {
        std::string native = LcUSysFilePosix::ToNative(m_filename.GetString());
        // Open without truncating, take the lock, then truncate: a file that
        // another writer holds is refused untouched.
        int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return 0;
        // LOCK_NB makes a held lock fail at once instead of waiting. The lock is advisory: it
        // stops only writers that call flock too, and the text branch above does not.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ftruncate(fd, 0) != 0) {
            ::close(fd);
            return 0;
        }
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        m_fd = fd;
    }
    // Without this Close the file would stay open and the next Begin would be refused.
    if (!LcUStreamBlockSink::WriteBegin(stream)) {
        Close();
        return 0;
    }
    return 1;
}

int LcUSysStreamWideFile::WriteBlock(const unsigned char *data, int size)
{
    if (size < 0 || (!data && size))
        return 0;
    if (m_file)
        return LcUSysFile::fwrite(data, (size_t)size, m_file) == (size_t)size;
    if (m_fd < 0)
        return 0;
    size_t done = 0;
    // write may take fewer bytes than asked: if it takes 1000 of 4096, the next call passes the
    // remaining 3096 from data + 1000. An interrupted call is repeated; a result of 0 counts as
    // failure, so the loop cannot spin.
    while (done < (size_t)size) {
        ssize_t n = ::write(m_fd, data + done, (size_t)size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        done += (size_t)n;
    }
    return 1;
}

int LcUSysStreamWideFile::WriteFlush()
{
    if (!IsOpen())
        return 0;
    int count = 0;
    const unsigned char *pending = FlushProcessedBlock(&count);
    if (pending && !WriteBlock(pending, count))
        return 0;
    if (m_file)
        return fflush(m_file) == 0;
    // With a descriptor the bytes are with the system once write returns; they are not forced to
    // the disk.
    return 1;
}

int LcUSysStreamWideFile::WriteEnd()
{
    if (!IsOpen()) {
        FreeBlock();
        return 0;
    }
    int ended = LcUStreamBlockSink::WriteEnd();
    // A failed end keeps its block: release it here, the file is closed.
    FreeBlock();
    // Closing happens even after a failed end, and its result counts too, because some write
    // errors are reported only by close.
    int closed = Close();
    return ended && closed;
}

int LcUSysStreamWideFile::ReadBegin(const LcUReadStream *stream)
{
    if (IsOpen() || LcUWideString::IsEmpty(m_filename.GetString()))
        return 0;
    if (stream && stream->IsAscii()) {
        m_file = LcUSysFile::fopenW(m_filename.GetString(), "r");
        if (!m_file)
            return 0;
    } else {
        std::string native = LcUSysFilePosix::ToNative(m_filename.GetString());
        int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return 0;
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        m_fd = fd;
    }
    if (!LcUStreamBlockSink::ReadBegin(stream)) {
        Close();
        return 0;
    }
    return 1;
}

// Fills a whole block unless the file ends first. With 4096-byte blocks a 5000-byte file gives
// 4096, then 904, then 0 bytes, each with result 1; a size of 0 with result 1 therefore means the
// end of the file. When read fails, the size stays 0.
int LcUSysStreamWideFile::ReadBlock(unsigned char *data, int *size)
{
    *size = 0;
    int want = GetBlockSize();
    if (m_file) {
        *size = (int)fread(data, 1, (size_t)want, m_file);
        return !ferror(m_file);
    }
    if (m_fd < 0)
        return 0;
    int got = 0;
    while (got < want) {
        ssize_t n = ::read(m_fd, data + got, (size_t)(want - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return 0;
        if (n == 0)
            break;
        got += (int)n;
    }
    *size = got;
    return 1;
}

int LcUSysStreamWideFile::ReadEnd()
{
    if (!IsOpen())
        return 0;
    return Close();
}
