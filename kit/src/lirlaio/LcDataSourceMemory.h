// A data source over a growable buffer it owns; one direction is open at
// a time.
#pragma once

#include "LcDataSource.h"
#include "LcGrowBuffer.h"

class LcDataSourceMemory : public LcDataSource
{
public:
    // The constructor makes the buffer at once, so both directions work on the same block of
    // bytes.
    explicit LcDataSourceMemory(int textForm = 0);
    ~LcDataSourceMemory() override;
    LtStatus Reset() override;
    LtNat32 NotePosition() override;
    LcDataSourceAddress *NewAddress() override;
    LtStatus Read(void *bytes, LtNat32 length) override;
    LtStatus Write(const void *bytes, LtNat32 length) override;
    LtStatus Seek(uint64_t offset) override;
    LtNat32 KindNumber() const override { return 3; }
    LtNat32 Capabilities() const override { return kCanSeek | kCanOpen | kCanClose; }
    LtStatus OpenForReading() override;
    LtStatus OpenForWriting() override;
    LcGrowBuffer *Buffer() const { return m_buffer; }

private:
    // Must outlive the pager, which may still write pages into it while it is deleted.
    LcGrowBuffer *m_buffer;
    // Set by NotePosition and handed out by NewAddress when no pager is used.
    LtNat32 m_noted = 0;
};
