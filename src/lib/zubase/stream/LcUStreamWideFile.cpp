// File sink over a wide (UTF-16) file name; opens at Begin, closes at End.
#include "stream/LcUStreamWideFile.h"

#include "file/LcUSysFile.h"

// Opens the named file when a stream begins and hands it to the file handle base, whose owned
// begin and end calls do the rest. Begin is refused while a handle is set or the name is null, so
// one use must end before the next begins.
LcUStreamWideFile::LcUStreamWideFile(const unsigned short *name)
    : LcUStreamFileHandle(nullptr), m_filename(name)
{}

LcUStreamWideFile::~LcUStreamWideFile()
{
    CloseOwned();
}

int LcUStreamWideFile::WriteBegin(const LcUWriteStream *stream)
{
    if (GetHandle() || m_filename.IsNull())
        return 0;
    return BeginOwnedWrite(LcUSysFile::fopenW(m_filename.GetString(), WriteMode(stream)), stream);
}

int LcUStreamWideFile::WriteEnd()
{
    return EndOwnedWrite();
}

int LcUStreamWideFile::ReadBegin(const LcUReadStream *stream)
{
    if (GetHandle() || m_filename.IsNull())
        return 0;
    return BeginOwnedRead(LcUSysFile::fopenW(m_filename.GetString(), ReadMode(stream)), stream);
}

int LcUStreamWideFile::ReadEnd()
{
    return EndOwnedRead();
}
