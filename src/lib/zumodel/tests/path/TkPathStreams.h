// Document streams in memory for the path tests, benchmark and fuzz seeds:
// write with a callback at a format version, read the bytes back with
// another.
#pragma once

#include <functional>
#include <vector>

#include "archive/LcOaArchive.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"

inline std::vector<unsigned char>
TkWriteDocument(int version, const std::function<void(LcUWriteStream *)> &write, int ascii = 0)
{
    LcUStreamBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        archive.SetCompressed(0);
        archive.SetAscii(ascii);
        archive.SetWriteVersion(version);
        archive.BeginWrite(0);
        write(&archive);
        archive.EndWrite();
    }
    const unsigned char *data = buffer.GetAlignedBuffer();
    return std::vector<unsigned char>(data, data + buffer.GetAlignedUsed());
}

// Calls read with the read stream; 0 when the document does not open.
inline int TkReadDocument(const std::vector<unsigned char> &bytes,
                          const std::function<void(LcUReadStream *)> &read)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    if (!archive.BeginRead(0))
        return 0;
    read(archive.GetReadStream());
    archive.EndRead(0);
    return 1;
}
