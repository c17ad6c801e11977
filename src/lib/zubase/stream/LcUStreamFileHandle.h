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
    // For the sinks that open and close their own file. BeginOwned* take the
    // file just opened (null when opening failed) as the handle and begin the
    // block sink, closing the file again when that fails; EndOwned* end and
    // close it (0 when either fails); CloseOwned closes a file left open.
    int BeginOwnedWrite(FILE *file, const LcUWriteStream *stream);
    int BeginOwnedRead(FILE *file, const LcUReadStream *stream);
    int EndOwnedWrite();
    int EndOwnedRead();
    void CloseOwned();
    // The fopen mode of a text or binary stream: "w"/"wb", "r"/"rb".
    static const char *WriteMode(const LcUWriteStream *stream);
    static const char *ReadMode(const LcUReadStream *stream);

    int WriteBlock(const unsigned char *data, int size) override;
    int ReadBlock(unsigned char *data, int *size) override;

private:
    FILE *m_file;
};
