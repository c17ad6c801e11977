/*
 * Picks a text or binary format writer by the source's form and gives it elements, each written by
 * the tag class its code word finds. A whole root takes Start, BeginRoot, Write for each object,
 * EndRoot and Finish, in that order; without the writer Start makes, the others refuse. Header and
 * element statuses are ORed together, so a failed header shows in the first element's status.
 */
#include "LcObjectWriter.h"
#include "LcBinWriter.h"
#include "LcDataSource.h"
#include "LcTagManager.h"
#include "LcTxtWriter.h"

LtStatus LcObjectWriter::Start(LcDataSource *source, const RlArchiveBinaryOptions &options)
{
    if (m_writer || !source)
        return 0x20000012;
    if (source->TextForm())
        m_writer = new LcTxtWriter(source);
    else
        m_writer = new LcBinWriter(source, options);
    if (!m_writer)
        return 0x20000006;
    if (!m_writer->Ok()) {
        delete m_writer;
        m_writer = nullptr;
        return 2;
    }
    return 0;
}

LtStatus LcObjectWriter::WriteHeaderOnce()
{
    if (m_headerWritten)
        return 0;
    // Set before the attempt, so the next element does not try a failed header again.
    m_headerWritten = true;
    return m_writer->WriteHeader();
}

LtStatus LcObjectWriter::BeginRoot()
{
    if (!m_writer)
        return 0x20000012;
    LtStatus status = WriteHeaderOnce();
    m_writer->HeaderInfo(RlElementHeader{});
    return status | m_writer->BeginElement(kRootCode, nullptr);
}

LtStatus LcObjectWriter::Write(void *value, LtNat32 codeWord)
{
    if (!m_writer)
        return 0x20000012;
    LtStatus status = WriteHeaderOnce();
    LcTagIntBase *tag = RlArchiveTagFind(codeWord);
    if (!tag)
        return status | 0x20000012;
    return status | tag->WriteElement(codeWord, m_writer, value, 0, 0);
}

LtStatus LcObjectWriter::EndRoot()
{
    if (!m_headerWritten || !m_writer)
        return 0x20000012;
    return m_writer->EndElement(static_cast<int32_t>(kRootCode));
}

LtStatus LcObjectWriter::Finish()
{
    if (!m_writer)
        return 0x20000000;
    // With no header written through this class, the format writer is deleted unfinished.
    LtStatus status = m_headerWritten ? m_writer->Finish() : 0;
    delete m_writer;
    m_writer = nullptr;
    return status;
}
