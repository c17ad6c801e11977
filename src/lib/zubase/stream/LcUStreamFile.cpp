// File sink over an 8-bit (UTF-8) file name; opens at Begin, closes at End.
#include "stream/LcUStreamFile.h"

LcUStreamFile::LcUStreamFile(const char *name) : LcUStreamFileHandle(nullptr), m_filename(name) {}

LcUStreamFile::~LcUStreamFile()
{
    CloseOwned();
}

int LcUStreamFile::WriteBegin(const LcUWriteStream *stream)
{
    if (GetHandle() || m_filename.IsNull())
        return 0;
    return BeginOwnedWrite(fopen(m_filename.GetString(), WriteMode(stream)), stream);
}

int LcUStreamFile::WriteEnd()
{
    return EndOwnedWrite();
}

int LcUStreamFile::ReadBegin(const LcUReadStream *stream)
{
    if (GetHandle() || m_filename.IsNull())
        return 0;
    return BeginOwnedRead(fopen(m_filename.GetString(), ReadMode(stream)), stream);
}

int LcUStreamFile::ReadEnd()
{
    return EndOwnedRead();
}
