// Helpers of the stream tests: write through a memory buffer and read back.
#pragma once

#include <cstring>
#include <functional>
#include <string>

#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"

struct StreamMode
{
    int ascii;
    int debug;
    int isDouble;
};

inline void ApplyMode(LcUStream &stream, const StreamMode &mode)
{
    stream.SetAscii(mode.ascii);
    stream.SetDebug(mode.debug);
    stream.SetDouble(mode.isDouble);
}

// The bytes a writer produces with the given configuration and body.
inline std::string WriteBytes(const StreamMode &mode, int writeConfig,
                              const std::function<void(LcUWriteStream &)> &body, int *ok = nullptr)
{
    LcUStreamBuffer buffer;
    LcUWriteStream writer(&buffer);
    ApplyMode(writer, mode);
    int begun = writer.Begin(writeConfig, 0);
    if (begun)
        body(writer);
    int ended = begun ? writer.End() : 0;
    if (ok)
        *ok = begun && ended;
    if (!buffer.GetAlignedBuffer())
        return std::string();
    return std::string(reinterpret_cast<const char *>(buffer.GetAlignedBuffer()),
                       (size_t)buffer.GetAlignedSize());
}

// Reads bytes (copied to aligned memory) with a reader that takes its
// configuration from the data or from mode.
inline int ReadBytes(const std::string &bytes, const StreamMode &mode, int readConfig,
                     const std::function<void(LcUReadStream &)> &body, int *error = nullptr, int check = 1)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(reinterpret_cast<unsigned char *>(const_cast<char *>(bytes.data())), (int)bytes.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcUReadStream reader(&buffer);
    ApplyMode(reader, mode);
    int result = 0;
    if (reader.Begin(readConfig, 0)) {
        body(reader);
        result = reader.End(check);
    }
    if (error)
        *error = reader.GetError();
    return result;
}
