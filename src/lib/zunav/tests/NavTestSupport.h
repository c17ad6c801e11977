// Helpers of the zunav tests: typed streams in memory at a chosen format
// version, XML documents through the real writer and reader, and the capture
// of posted warnings.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "TkTestPostCapture.h"
#include "document/LcXReader.h"
#include "document/LcXWriter.h"
#include "error/LcUError.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"

namespace NavTest
{

// The bytes of a binary double stream written at the format version.
inline std::string WriteBytes(int version, const std::function<void(LcUWriteStream *)> &body)
{
    LcUStreamBuffer buffer;
    LcUWriteStream writer(&buffer);
    writer.SetDouble(1);
    writer.SetFormatVersion(version);
    if (!writer.Begin(0, 0))
        return std::string();
    body(&writer);
    writer.End();
    return std::string(reinterpret_cast<const char *>(buffer.GetAlignedBuffer()),
                       size_t(buffer.GetAlignedSize()));
}

// Reads the bytes at the version; returns the stream's error code after the
// body (the end check is not part of it).
inline int ReadBytes(const std::string &bytes, int version, const std::function<void(LcUReadStream *)> &body)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(reinterpret_cast<unsigned char *>(const_cast<char *>(bytes.data())), int(bytes.size()),
                     LcUStreamBuffer::eHINT_COPY);
    LcUReadStream reader(&buffer);
    reader.SetDouble(1);
    if (!reader.Begin(0, 0))
        return -1;
    reader.SetCurrentReadVersion(version);
    body(&reader);
    int error = reader.GetError();
    reader.End(0);
    return error;
}

inline std::string WriteXML(const std::function<void(LcUXMLStream *)> &body)
{
    LcXWriter writer;
    writer.SetWriteSchemaLocation(0);
    body(&writer);
    std::string text;
    if (!writer.WriteToBuffer(&text))
        return std::string();
    return text;
}

// 1 when the document parsed and the description left the reader without error.
inline int ReadXML(const std::string &text, const std::function<void(LcUXMLStream *)> &body)
{
    LcXReader reader;
    if (!reader.ReadMemory(text.data(), text.size()))
        return 0;
    body(&reader);
    return reader.IsError() ? 0 : 1;
}

using PostCapture = TkTestPostCapture;

} // namespace NavTest
