// Write-only sink that checksums the bytes of a stream.
#include "checksum/LcUChecksumSink.h"

LcUChecksumSink::LcUChecksumSink() : LcUStreamBlockSink(4096, 0) {}

LcUChecksumSink::~LcUChecksumSink() = default;

int LcUChecksumSink::WriteBegin(const LcUWriteStream *stream)
{
    m_running.Begin();
    // A stream that fails later must not leave the previous stream's sum.
    m_checksum = 0;
    return LcUStreamBlockSink::WriteBegin(stream);
}

int LcUChecksumSink::WriteBlock(const unsigned char *data, int size)
{
    m_running.AddBytes(data, size);
    return 1;
}

int LcUChecksumSink::WriteFlush()
{
    int count = 0;
    const unsigned char *pending = FlushProcessedBlock(&count);
    if (pending)
        m_running.AddBytes(pending, count);
    return 1;
}

int LcUChecksumSink::WriteEnd()
{
    if (!LcUStreamBlockSink::WriteEnd())
        return 0;
    m_checksum = m_running.End();
    return 1;
}

int LcUChecksumSink::ReadBegin(const LcUReadStream *)
{
    return 0;
}

int LcUChecksumSink::ReadBlock(unsigned char *, int *size)
{
    *size = 0;
    return 0;
}

int LcUChecksumSink::ReadEnd()
{
    return 0;
}
