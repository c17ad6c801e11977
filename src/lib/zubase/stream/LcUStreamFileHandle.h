// LcUStreamFileHandle: a block sink over an open C stream, in 64 KiB blocks.
// The handle is not closed by this class.
#pragma once

#include <cstdio>

#include "stream/LcUStreamBlockSink.h"

class LcUStreamFileHandle : public LcUStreamBlockSink
{
public:
    explicit LcUStreamFileHandle(FILE *file);
    ~LcUStreamFileHandle() override;

    FILE *GetHandle() const { return m_file; }
    void SetHandle(FILE *file) { m_file = file; }

    int WriteFlush() override;

protected:
    int WriteBlock(const unsigned char *data, int size) override;
    int ReadBlock(unsigned char *data, int *size) override;

private:
    FILE *m_file;
};
