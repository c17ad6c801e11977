// A data source whose reading, writing, seeking, opening and closing are
// caller functions. The caller word is a block of kit memory the source
// takes over and frees.
#pragma once

#include "LcDataSource.h"

typedef LtStatus (*LtArchiveReadFunc)(void *buffer, LtNat32 length, void *handle);
typedef LtStatus (*LtArchiveWriteFunc)(const void *bytes, LtNat32 length, void *handle);
typedef LtStatus (*LtArchiveSeekFunc)(LtNat32 offset, void *handle);
typedef void *(*LtArchiveOpenFunc)(void *callerWord, LtNat32 kind);
typedef LtStatus (*LtArchiveCloseFunc)(void *handle);

class LcDataSourceUser : public LcDataSource
{
public:
    LcDataSourceUser(LtArchiveReadFunc read, LtArchiveWriteFunc write, LtArchiveSeekFunc seek,
                     LtArchiveOpenFunc open, LtArchiveCloseFunc close, void *handle, void *callerWord);
    ~LcDataSourceUser() override;
    LtStatus Reset() override;
    LtStatus Read(void *bytes, LtNat32 length) override;
    LtStatus Write(const void *bytes, LtNat32 length) override;
    LtStatus Seek(uint64_t offset) override;
    LtNat32 KindNumber() const override { return 1; }
    LtNat32 Capabilities() const override;
    LtStatus OpenForReading() override { return Open(1); }
    LtStatus OpenForWriting() override { return Open(2); }
    LtStatus CloseReading() override { return Close(1); }
    LtStatus CloseWriting() override { return Close(2); }
    // Replaces one function by the IO manager's code 0x950001 to 0x950005.
    LtStatus SetCallBack(LtNat32 code, LtFunc function);
    void *Handle() const { return m_handle; }

private:
    LtStatus Open(LtNat32 kind);
    LtStatus Close(LtNat32 kind);
    LtArchiveReadFunc m_read;
    LtArchiveWriteFunc m_write;
    LtArchiveSeekFunc m_seek;
    LtArchiveOpenFunc m_openFunc;
    LtArchiveCloseFunc m_close;
    void *m_handle;
    void *m_callerWord;
};
