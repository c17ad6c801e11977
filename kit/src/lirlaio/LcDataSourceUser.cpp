/*
 * Forwards the operations of a data source to function pointers given by the caller, passing each
 * the current handle, or the caller word when opening. Open obtains the handle and Close gives it
 * up. A missing read, write or seek function answers 2, while opening or closing in a state that
 * does not allow it answers 0x20000012.
 */
#include "LcDataSourceUser.h"

#include "LcPager.h"

LcDataSourceUser::LcDataSourceUser(LtArchiveReadFunc read, LtArchiveWriteFunc write, LtArchiveSeekFunc seek,
                                   LtArchiveOpenFunc open, LtArchiveCloseFunc close, void *handle,
                                   void *callerWord)
    : LcDataSource(0), m_read(read), m_write(write), m_seek(seek), m_openFunc(open), m_close(close),
      m_handle(handle), m_callerWord(callerWord)
{}

LcDataSourceUser::~LcDataSourceUser()
{
    // Pending pages go out through the caller's functions before they go.
    delete m_pager;
    m_pager = nullptr;
    LiDeallocate(m_callerWord);
}

LtStatus LcDataSourceUser::Reset()
{
    LtStatus status = ResetBase();
    return status | (m_seek ? m_seek(0, m_handle) : 2);
}

LtStatus LcDataSourceUser::Read(void *bytes, LtNat32 length)
{
    return m_read ? m_read(bytes, length, m_handle) : 2;
}

LtStatus LcDataSourceUser::Write(const void *bytes, LtNat32 length)
{
    return m_write ? m_write(bytes, length, m_handle) : 2;
}

LtStatus LcDataSourceUser::Seek(uint64_t offset)
{
    if (!m_seek)
        return 2;
    // The seek function takes 32 bits: without this test 0x100000000 would be cut to 0 and land at
    // the start.
    if (offset > 0xFFFFFFFFu)
        return 0x20000012;
    return m_seek(static_cast<LtNat32>(offset), m_handle);
}

LtNat32 LcDataSourceUser::Capabilities() const
{
    LtNat32 bits = m_seek ? kCanSeek : 0;
    if (m_openFunc && m_close && m_callerWord)
        bits |= kCanOpen | kCanClose;
    return bits;
}

LtStatus LcDataSourceUser::Open(LtNat32 kind)
{
    // Any handle already present, given to the constructor or opened earlier, refuses a further
    // open in either direction.
    if ((m_open & kind) || !m_openFunc || !m_callerWord || m_handle)
        return 0x20000012;
    m_handle = m_openFunc(m_callerWord, kind);
    if (!m_handle)
        return 2;
    m_open |= kind;
    return 0;
}

LtStatus LcDataSourceUser::Close(LtNat32 kind)
{
    if (!m_handle || !m_close || !m_callerWord)
        return 0x20000012;
    if (m_pager)
        m_pager->ForgetSourcePage();
    if (m_close(m_handle) != 0)
        return 2;
    // Reached only after a successful close; after a failed one the handle and the open bits stay,
    // so Close can be called again.
    m_handle = nullptr;
    m_open &= ~kind;
    return 0;
}

// A function takes effect from the next call, and replacing seek, open or close can change what
// Capabilities answers.
LtStatus LcDataSourceUser::SetCallBack(LtNat32 code, LtFunc function)
{
    switch (code) {
    case 0x950001:
        m_read = reinterpret_cast<LtArchiveReadFunc>(function);
        return 0;
    case 0x950002:
        m_write = reinterpret_cast<LtArchiveWriteFunc>(function);
        return 0;
    case 0x950003:
        m_seek = reinterpret_cast<LtArchiveSeekFunc>(function);
        return 0;
    case 0x950004:
        m_openFunc = reinterpret_cast<LtArchiveOpenFunc>(function);
        return 0;
    case 0x950005:
        m_close = reinterpret_cast<LtArchiveCloseFunc>(function);
        return 0;
    default:
        return 0x20000012;
    }
}
