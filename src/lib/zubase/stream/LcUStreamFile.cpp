// File sink over an 8-bit (UTF-8) file name; opens at Begin, closes at End.
#include "stream/LcUStreamFile.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

LcUStreamFile::LcUStreamFile(const char *name) : LcUStreamFileHandle(nullptr), m_filename(name) {}

LcUStreamFile::~LcUStreamFile()
{
    if (GetHandle()) {
        fclose(GetHandle());
        SetHandle(nullptr);
    }
}

int LcUStreamFile::WriteBegin(const LcUWriteStream *stream)
{
    if (GetHandle() || m_filename.IsNull())
        return 0;
    FILE *file = fopen(m_filename.GetString(), stream && stream->IsAscii() ? "w" : "wb");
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

int LcUStreamFile::WriteEnd()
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

int LcUStreamFile::ReadBegin(const LcUReadStream *stream)
{
    if (GetHandle() || m_filename.IsNull())
        return 0;
    FILE *file = fopen(m_filename.GetString(), stream && stream->IsAscii() ? "r" : "rb");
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

int LcUStreamFile::ReadEnd()
{
    if (!GetHandle())
        return 0;
    int closed = fclose(GetHandle());
    SetHandle(nullptr);
    return closed == 0;
}
