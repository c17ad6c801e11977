// Typed document streams in memory for the scene, scene-set and cache
// tests: bytes written at a document version, and read back at one.
#pragma once

#include <functional>
#include <string>

#include "object/LcOaBase.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"

namespace SceneTest
{

// The bytes of a document stream written at version.
inline std::string WriteBytes(int version, const std::function<void(LcUWriteStream *)> &body)
{
    LcUStreamBuffer buffer;
    LcUWriteStream writer(&buffer);
    writer.SetFormat(LcOaBase::GetStreamFormat());
    writer.SetFormatVersion(version);
    if (!writer.Begin(0, 0))
        return std::string();
    body(&writer);
    if (!writer.End())
        return std::string();
    return std::string(reinterpret_cast<const char *>(buffer.GetAlignedBuffer()),
                       size_t(buffer.GetAlignedSize()));
}

// Reads bytes at version; the stream's error after the body.
inline int ReadBytes(const std::string &bytes, int version, const std::function<void(LcUReadStream *)> &body)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(reinterpret_cast<unsigned char *>(const_cast<char *>(bytes.data())), int(bytes.size()),
                     LcUStreamBuffer::eHINT_COPY);
    LcUReadStream reader(&buffer);
    reader.SetFormat(LcOaBase::GetStreamFormat());
    if (!reader.Begin(0, 0))
        return -1;
    reader.SetCurrentReadVersion(version);
    body(&reader);
    int error = reader.GetError();
    reader.End(0);
    return error;
}

} // namespace SceneTest
