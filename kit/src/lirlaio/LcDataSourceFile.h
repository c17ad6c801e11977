// A data source over a C stream: reads and writes exactly what is asked,
// seeks from the start. Opening and closing are the caller's.
#pragma once

#include "LcDataSource.h"

#include <cstdio>

class LcDataSourceFile : public LcDataSource
{
public:
    LcDataSourceFile(FILE *stream, LtNat32 openKind, int textForm = 0);
    ~LcDataSourceFile() override;
    LtStatus Reset() override;
    LtStatus Read(void *bytes, LtNat32 length) override;
    LtStatus Write(const void *bytes, LtNat32 length) override;
    LtStatus Seek(uint64_t offset) override;
    LtNat32 KindNumber() const override { return 2; }
    LtNat32 Capabilities() const override { return kCanSeek; }
    LtStatus OpenForReading() override { return 0; }
    LtStatus OpenForWriting() override { return 256; }
    LtStatus CloseReading() override { return 0; }
    LtStatus CloseWriting() override { return 256; }
    FILE *Stream() const { return m_stream; }
    LtNat32 OpenKind() const { return m_openKind; }

private:
    FILE *m_stream;
    LtNat32 m_openKind;
};
