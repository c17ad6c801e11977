/*
 * Copies an opaque value by writing it into memory with SaveObject and reading it back with
 * LoadObject, so a copy holds just what those two carry.
 */
#include "pathset/LcOaObjectProtocol.h"

#include <vector>

#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"

void *LcOaObjectProtocol::CopyObject(const void *value) const
{
    if (!value)
        return nullptr;
    LcUStreamBuffer out;
    {
        LcUWriteStream stream(&out);
        stream.Begin(1, 0);
        SaveObject(&stream, value);
        stream.End();
    }
    // Taken only after the inner scope has ended and destroyed the writer.
    const unsigned char *data = out.GetAlignedBuffer();
    std::vector<unsigned char> bytes(data, data + out.GetAlignedUsed());
    LcUStreamBuffer in;
    in.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
    LcUReadStream stream(&in);
    if (!stream.Begin(1, 0))
        return nullptr;
    void *copy = LoadObject(&stream);
    stream.End(0);
    return copy;
}
