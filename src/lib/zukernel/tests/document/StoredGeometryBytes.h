// A geometry's own stored form, for tests that compare geometry read in
// different ways byte for byte; empty when it cannot be written.
#pragma once

#include <vector>

#include "compress/ZuglStreamContext.h"
#include "node/ZuglDB.h"
#include "object/LcOaBase.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"

inline std::vector<unsigned char> StoredGeometryBytes(const ZuglNode *node)
{
    if (!node)
        return {};
    LcUStreamBuffer buffer;
    ZuglStreamContext context;
    LcUWriteStream writer(&buffer);
    writer.SetFormat(LcOaBase::GetStreamFormat());
    writer.SetFormatVersion(72);
    ZuglDB::SetStreamContext(&writer, &context);
    if (!writer.Begin(0, 0))
        return {};
    ZuglNode::Write(&writer, node);
    if (!writer.End())
        return {};
    const unsigned char *data = buffer.GetAlignedBuffer();
    return std::vector<unsigned char>(data, data + buffer.GetAlignedSize());
}
