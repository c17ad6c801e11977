// Helpers of the chunk-file tests: a byte-transforming filter standing in for
// a compressor, chunks that write and check a payload, and a reader that
// knows a set of chunk names.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "chunk/LcUChunkFileBuffer.h"
#include "chunk/LcUReadChunkStream.h"
#include "chunk/LcUWriteChunkStream.h"
#include "stream/LcUStreamFilter.h"

// A reversible byte transform that plugs in as a named stream filter, the
// way a compressing filter does.
class TestXorFilter : public LcUStreamFilter
{
public:
    const char *GetName() const override { return "litestxor"; }
    int WriteLock(unsigned char **block, int *size) override
    {
        if (!GetSink() || !GetSink()->WriteLock(block, size))
            return 0;
        m_write_block = *block;
        return 1;
    }
    int WriteProcess(int count) override
    {
        for (int i = 0; i < count; ++i)
            m_write_block[i] ^= 0x5A;
        return GetSink()->WriteProcess(count);
    }
    int ReadLock(const unsigned char **block, int *size) override
    {
        const unsigned char *b = nullptr;
        int s = 0;
        if (!GetSink() || !GetSink()->ReadLock(&b, &s))
            return 0;
        if (!b || s <= 0) {
            *block = nullptr;
            *size = 0;
            return 1;
        }
        if (s > (int)sizeof m_buffer)
            s = (int)sizeof m_buffer;
        for (int i = 0; i < s; ++i)
            m_buffer[i] = b[i] ^ 0x5A;
        *block = m_buffer;
        *size = s;
        return 1;
    }
    int ReadProcess(int count) override { return GetSink()->ReadProcess(count); }

private:
    unsigned char *m_write_block = nullptr;
    alignas(8) unsigned char m_buffer[65536];
};

// What one chunk holds and how it is stored.
struct ChunkSpec
{
    std::string name;
    std::string payload;
    int filtered = 0; // through TestXorFilter
    std::string key;  // enciphered when not empty
};

inline std::string MakePayload(const std::string &seed, size_t size)
{
    std::string s;
    s.reserve(size);
    for (size_t i = 0; i < size; ++i)
        s.push_back((char)(seed[i % seed.size()] + (char)(i * 7)));
    return s;
}

class TestWriteChunk : public LcUWriteChunk
{
public:
    TestWriteChunk(LcUWriteChunkStream *container, const ChunkSpec &spec, TestXorFilter *filter)
        : LcUWriteChunk(container, spec.name.c_str()), m_payload(spec.payload)
    {
        if (spec.filtered)
            ConfigStream()->AddActiveFilter(filter);
        if (!spec.key.empty())
            SetEncryptKey(spec.key.c_str());
    }
    int WriteContents(LcUWriteStream *stream) override
    {
        stream->WriteString(GetName().GetString());
        stream->WriteInt32((int)m_payload.size());
        stream->WriteNat8Array((const unsigned char *)m_payload.data(), (long)m_payload.size());
        return !stream->IsError();
    }
    std::uint64_t EstimateSize() override { return m_payload.size() + 64; }
    int m_fail = 0;

private:
    std::string m_payload;
};

class TestReadChunk : public LcUReadChunk
{
public:
    TestReadChunk(LcUReadChunkStream *container, const char *name) : LcUReadChunk(container, name) {}
    int ReadContents(LcUReadStream *stream) override
    {
        LcUStringBuffer name;
        stream->ReadString(&name);
        int n = stream->ReadInt32();
        // Never trust a length: no more than a test payload can hold.
        if (stream->IsError() || n < 0 || n > (1 << 24))
            return 0;
        m_payload.assign((size_t)n, '\0');
        stream->ReadNat8Array((unsigned char *)m_payload.data(), n);
        m_name_read = name.GetString() ? name.GetString() : "";
        return !stream->IsError();
    }
    std::string m_payload;
    std::string m_name_read;
};

// Knows the names of the test chunks; reads enciphered chunks with each chunk's key
// unless keys are withheld.
class TestChunkReader : public LcUReadChunkStream
{
public:
    TestChunkReader(LcUChunkFile *file, const std::vector<ChunkSpec> &specs, int giveKeys = 1)
        : LcUReadChunkStream(file), m_specs(specs), m_give_keys(giveKeys)
    {
        ConfigStream()->AddAvailableFilter(&m_filter);
    }
    LcUReadChunk *CreateChunk(const char *name) override
    {
        for (const ChunkSpec &spec : m_specs) {
            if (spec.name != name)
                continue;
            TestReadChunk *chunk = new TestReadChunk(this, name);
            // An enciphered chunk shares the directory's configuration, so
            // the reader sets up its other filters itself.
            if (!spec.key.empty() && spec.filtered && !GetStream()->IsAscii())
                chunk->ConfigStream()->AddActiveFilter(&m_filter);
            if (m_give_keys && !spec.key.empty())
                chunk->SetEncryptKey(spec.key.c_str());
            return chunk;
        }
        return nullptr;
    }
    TestReadChunk *Chunk(int i) { return static_cast<TestReadChunk *>(GetChunk(i)); }

private:
    std::vector<ChunkSpec> m_specs;
    int m_give_keys;
    TestXorFilter m_filter;
};

// Writes a document into file; 1 on success, the writer's error in *error.
inline int WriteChunkDoc(LcUChunkFile *file, const std::vector<ChunkSpec> &specs, int version, int ascii,
                         int *error = nullptr, LcUProgress *progress = nullptr)
{
    TestXorFilter filter;
    LcUWriteChunkStream writer(file);
    writer.SetVersion((LcUChunkStream::Version)version);
    writer.ConfigStream()->SetAscii(ascii);
    for (const ChunkSpec &spec : specs)
        new TestWriteChunk(&writer, spec, &filter);
    int ok = writer.Write(progress);
    if (error)
        *error = writer.GetError();
    return ok;
}

inline std::string BufferBytes(const LcUChunkFileBuffer &buffer, std::uint64_t used)
{
    return std::string((const char *)buffer.GetSink(), (size_t)used);
}
