// Element streams in memory for the module's tests: the bytes of a typed
// stream written at a document version, and a read of such bytes at one.
#pragma once

#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"

#include <functional>
#include <string>

// The bytes body wrote into a binary stream of write version version; empty
// when the stream could not begin or end.
inline std::string WriteStreamBytes(int version, const std::function<void(LcUWriteStream *)> &body)
{
    LcUStreamBuffer buffer;
    LcUWriteStream writer(&buffer);
    writer.SetFormatVersion(version);
    if (!writer.Begin(0, 0))
        return std::string();
    body(&writer);
    if (!writer.End())
        return std::string();
    return std::string(reinterpret_cast<const char *>(buffer.GetAlignedBuffer()),
                       size_t(buffer.GetAlignedSize()));
}

// Reads bytes at read version version through body; the stream's error
// after it.
inline int ReadStreamBytes(const std::string &bytes, int version,
                           const std::function<void(LcUReadStream *)> &body)
{
    LcUStreamBuffer buffer;
    std::string copy = bytes;
    buffer.SetBuffer(reinterpret_cast<unsigned char *>(copy.data()), int(copy.size()),
                     LcUStreamBuffer::eHINT_COPY);
    LcUReadStream reader(&buffer);
    if (!reader.Begin(0, 0))
        return -1;
    reader.SetCurrentReadVersion(version);
    body(&reader);
    const int error = reader.GetError();
    reader.End(0);
    return error;
}
