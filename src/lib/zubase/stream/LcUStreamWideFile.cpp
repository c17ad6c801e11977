// File sink over a wide (UTF-16) file name; opens at Begin, closes at End.
#include "stream/LcUStreamWideFile.h"

#include "file/LcUSysFile.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

LcUStreamWideFile::LcUStreamWideFile(const unsigned short *name) : LcUStreamFileHandle(nullptr), m_filename(name) {}

LcUStreamWideFile::~LcUStreamWideFile()
{
    if (GetHandle()) {
        fclose(GetHandle());
        SetHandle(nullptr);
    }
}

int LcUStreamWideFile::WriteBegin(const LcUWriteStream *stream)
{
    if (GetHandle() || m_filename.IsNull())
        return 0;
    FILE *file = LcUSysFile::fopenW(m_filename.GetString(), stream && stream->IsAscii() ? "w" : "wb");
    if (!file)
        return 0;
    SetHandle(file);
    if (!LcUStreamFileHandle::WriteBegin(stream)) {
        fclose(file);
        SetHandle(nullptr);
        return 0;
    }
    return 1;
}

int LcUStreamWideFile::WriteEnd()
{
    int result = LcUStreamFileHandle::WriteEnd();
    if (GetHandle()) {
        int closed = fclose(GetHandle());
        SetHandle(nullptr);
        if (closed != 0)
            return 0;
    }
    return result;
}

int LcUStreamWideFile::ReadBegin(const LcUReadStream *stream)
{
    if (GetHandle() || m_filename.IsNull())
        return 0;
    FILE *file = LcUSysFile::fopenW(m_filename.GetString(), stream && stream->IsAscii() ? "r" : "rb");
    if (!file)
        return 0;
    SetHandle(file);
    if (!LcUStreamFileHandle::ReadBegin(stream)) {
        fclose(file);
        SetHandle(nullptr);
        return 0;
    }
    return 1;
}

int LcUStreamWideFile::ReadEnd()
{
    if (!GetHandle())
        return 0;
    int closed = fclose(GetHandle());
    SetHandle(nullptr);
    return closed == 0;
}
