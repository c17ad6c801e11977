#include "LcDataSourceMemory.h"

#include "LcPager.h"

LcDataSourceMemory::LcDataSourceMemory(int textForm)
    : LcDataSource(textForm), m_buffer(new LcGrowBuffer(1024, 1024))
{}

LcDataSourceMemory::~LcDataSourceMemory()
{
    // The pager writes out pending pages into the buffer as it goes.
    delete m_pager;
    m_pager = nullptr;
    delete m_buffer;
}

LtStatus LcDataSourceMemory::Reset()
{
    LtStatus status = ResetBase();
    if (m_buffer)
        m_buffer->SetReadPosition(0);
    return status;
}

// A binary archive is read through the pager, so its position is a page
// and an offset in it as for every source; the buffer's own read position
// runs ahead of the element being read by what the pager holds.
LtNat32 LcDataSourceMemory::NotePosition()
{
    if (!TextForm() && Pager())
        return LcDataSource::NotePosition();
    m_noted = m_buffer ? static_cast<LtNat32>(m_buffer->ReadPosition()) : 0;
    return m_noted;
}

LcDataSourceAddress *LcDataSourceMemory::NewAddress()
{
    if (!TextForm() && Pager())
        return LcDataSource::NewAddress();
    return new LcDataSourceAddressBin(0, m_noted);
}

// A read short of the length is a failure: the archive never wants less.
LtStatus LcDataSourceMemory::Read(void *bytes, LtNat32 length)
{
    if (!m_buffer)
        return 0x20000012;
    if (m_buffer->Length() - m_buffer->ReadPosition() < length)
        return 2;
    return m_buffer->Read(bytes, length);
}

LtStatus LcDataSourceMemory::Write(const void *bytes, LtNat32 length)
{
    return m_buffer ? m_buffer->Write(bytes, length) : 0x20000012;
}

LtStatus LcDataSourceMemory::Seek(uint64_t offset)
{
    return m_buffer ? m_buffer->SetReadPosition(offset) : 0x20000012;
}

LtStatus LcDataSourceMemory::OpenForReading()
{
    if (m_open)
        return 0x20000012;
    m_open |= 1;
    return Reset();
}

LtStatus LcDataSourceMemory::OpenForWriting()
{
    if (m_open)
        return 0x20000012;
    m_open |= 2;
    return Reset();
}
