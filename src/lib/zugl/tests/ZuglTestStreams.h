// Helpers of the drawing-layer tests: a stream format that plays the
// archive's class registry, and writing and reading through memory.
#pragma once

#include <functional>
#include <string>

#include "node/ZuglDB.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUStreamFormat.h"
#include "stream/LcUWriteStream.h"

// The registry: every registered class becomes an entry of one format.
inline LcUStreamFormat &TestFormat()
{
    static LcUStreamFormat format("zugltest", 0);
    return format;
}

inline int TestRegister(const char *name, ZuglNode::WriteCallback write, ZuglNode::CreateFunction create,
                        ZuglNode::ReadCallback read, int)
{
    LcUStreamFormat &format = TestFormat();
    if (format.GetNumEntries() == 0) {
        // Entry 0 is nobody's: the layer reads 0 as "abstract".
        format.SetNumEntries(1);
    }
    int entry = format.GetNumEntries();
    format.SetNumEntries(entry + 1);
    format.SetEntry(entry, write, create, read, name, LcUStreamFormatEntry::ePARENT_BASE);
    return entry;
}

inline void TestUnregister(int entry)
{
    LcUStreamFormatEntry *e = TestFormat().EditEntry(entry);
    e->m_write = nullptr;
    e->m_create = nullptr;
    e->m_read = nullptr;
}

// Starts the drawing layer for a test and stops it afterwards.
struct ZuglLayer
{
    ZuglLayer() { ZuglDB::Initialise(&TestRegister, &TestUnregister); }
    ~ZuglLayer() { ZuglDB::Terminate(); }
};

inline std::string WriteWith(const std::function<void(LcUWriteStream &)> &body, int version = 72,
                             int *ok = nullptr)
{
    LcUStreamBuffer buffer;
    LcUWriteStream writer(&buffer);
    writer.SetFormat(&TestFormat());
    writer.SetFormatVersion(version);
    int good = writer.Begin(0, 0);
    if (good)
        body(writer);
    good = writer.End() && good;
    if (ok)
        *ok = good;
    if (!buffer.GetAlignedBuffer())
        return std::string();
    return std::string(reinterpret_cast<const char *>(buffer.GetAlignedBuffer()),
                       (size_t)buffer.GetAlignedSize());
}

// Runs body on a reader of bytes; the stream's error afterwards.
inline int ReadWith(const std::string &bytes, const std::function<void(LcUReadStream &)> &body,
                    int version = 72)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(reinterpret_cast<unsigned char *>(const_cast<char *>(bytes.data())), (int)bytes.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcUReadStream reader(&buffer);
    reader.SetFormat(&TestFormat());
    reader.SetFormatVersion(version);
    if (!reader.Begin(0, 0))
        return -1;
    reader.SetCurrentReadVersion(version);
    body(reader);
    int error = reader.GetError();
    reader.End(0);
    return error;
}
