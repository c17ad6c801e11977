/*
 * Passes each request of a data source to one C stream. A status of 0 is success and 2 a failed or
 * short transfer, while 0x20000012 answers a missing stream or an offset above the signed 64-bit
 * range.
 */
#include "LcDataSourceFile.h"

#include "LcPager.h"
#include "lisystem.h"

LcDataSourceFile::LcDataSourceFile(FILE *stream, LtNat32 openKind, int textForm)
    : LcDataSource(textForm), m_stream(stream), m_openKind(openKind)
{}

LtStatus LcDataSourceFile::Reset()
{
    // The base part is reset even when there is no stream, and its status bits stay in the result.
    LtStatus status = ResetBase();
    if (!m_stream)
        return status | 0x20000012;
    return status | (std::fseek(m_stream, 0, SEEK_SET) ? 2 : 0);
}

LtStatus LcDataSourceFile::Read(void *bytes, LtNat32 length)
{
    if (!m_stream)
        return 0x20000012;
    // A null buffer turns the read into a skip of the same length.
    if (!bytes)
        return RlFileSkip(m_stream, length);
    return std::fread(bytes, 1, length, m_stream) == length ? 0 : 2;
}

LtStatus LcDataSourceFile::Write(const void *bytes, LtNat32 length)
{
    if (!m_stream)
        return 0x20000012;
    return std::fwrite(bytes, 1, length, m_stream) == length ? 0 : 2;
}

LtStatus LcDataSourceFile::Seek(uint64_t offset)
{
    if (!m_stream || offset > 0x7FFFFFFFFFFFFFFFull)
        return 0x20000012;
    return fseeko(m_stream, static_cast<off_t>(offset), SEEK_SET) ? 2 : 0;
}

LcDataSourceFile::~LcDataSourceFile()
{
    // Pending pages go out to the stream before it is forgotten.
    delete m_pager;
    m_pager = nullptr;
}
