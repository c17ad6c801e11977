// Helpers of the multi-chunk tests and fuzz target: a multi-chunk that
// writes a list of sub-streams, its reader, and a document of one plain
// chunk and one multi-chunk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chunk/LcUMultiReadChunk.h"
#include "chunk/LcUMultiWriteChunk.h"
#include "tests/chunk/ChunkTestUtil.h"

// Builds and reads back a document that holds one plain chunk followed by one multi-chunk, both
// driven by a MultiSpec. WriteMultiDoc attaches the two chunks to a writer, whose Write call
// reaches TestMultiWriter::WriteContents and stores the listed texts as sub-streams.
// TestMultiDocReader picks the reading class by chunk name, and TestMultiReader collects the texts
// in m_read. Writer and reader must get the same key and filter setting, since the reader takes
// both from its own MultiSpec.
struct MultiSpec
{
    int version = 6;
    int ascii = 0;
    std::uint32_t segment = 0;
    int declare = 1;                  // pass the count to Begin
    int filtered = 0;                 // through TestXorFilter
    std::string key;                  // enciphered when not empty
    std::vector<std::string> streams; // an empty text: nothing written
};

// Texts grow by 13 bytes per index, and indices 3, 8, 13 and so on are empty. With count 5 and
// size 100 the lengths are 100, 113, 126, 0 and 152.
inline std::vector<std::string> MakeStreams(int count, size_t size)
{
    std::vector<std::string> streams;
    for (int i = 0; i < count; ++i)
        streams.push_back(i % 5 == 3 ? std::string()
                                     : MakePayload("s" + std::to_string(i), size + (size_t)i * 13));
    return streams;
}

class TestMultiWriter : public LcUMultiWriteChunk
{
public:
    TestMultiWriter(LcUWriteChunkStream *container, const MultiSpec &spec, TestXorFilter *filter)
        : LcUMultiWriteChunk(container, "multi"), m_spec(spec)
    {
        if (spec.filtered)
            ConfigStream()->AddActiveFilter(filter);
        if (!spec.key.empty())
            SetEncryptKey(spec.key.c_str());
        SetSegmentSize(spec.segment);
    }
    // The stream passed in is ignored: the content goes through Begin, then OpenStream and
    // CloseStream for one sub-stream at a time, then End.
    int WriteContents(LcUWriteStream *) override
    {
        // Without declare the count passed is 0. Otherwise m_extra_declared can make it differ
        // from the real number: 4 texts and 1 extra declare 5.
        if (!Begin(m_spec.declare ? (int)m_spec.streams.size() + m_extra_declared : 0))
            return 0;
        for (size_t i = 0; i < m_spec.streams.size() + (size_t)m_extra_opened; ++i) {
            LcUWriteStream *stream = OpenStream();
            if (!stream)
                return 0;
            // Sub-streams opened beyond the list repeat the last text, so the list must not be
            // empty when m_extra_opened is positive.
            const std::string &s = i < m_spec.streams.size() ? m_spec.streams[i] : m_spec.streams.back();
            // An empty text writes not even its length, which leaves the sub-stream at size 0;
            // ReadSub relies on that.
            if (!s.empty()) {
                stream->WriteInt32((int)s.size());
                stream->WriteNat8Array((const unsigned char *)s.data(), (long)s.size());
            }
            // CloseStream returns the index of the sub-stream, which must match the order of
            // opening.
            if (CloseStream(stream) != (int)i)
                return 0;
        }
        return End();
    }
    int m_extra_declared = 0;
    int m_extra_opened = 0;

private:
    MultiSpec m_spec;
};

class TestMultiReader : public LcUMultiReadChunk
{
public:
    TestMultiReader(LcUReadChunkStream *container) : LcUMultiReadChunk(container, "multi") {}
    int ReadAllSubChunks() override
    {
        // Sized from the stored number of streams, not from the spec, so m_read shows what the
        // file really holds.
        m_read.assign((size_t)GetNumStreams(), std::string());
        for (int i = 0; i < GetNumStreams(); ++i)
            if (!ReadSub(i, &m_read[(size_t)i]))
                return 0;
        return 1;
    }
    // Reads sub-stream i; 0 on failure.
    int ReadSub(int i, std::string *out, int wait = 1, int *wouldBlock = nullptr)
    {
        LcUReadStream *stream = OpenStream(i, wait, wouldBlock);
        if (!stream)
            return 0;
        out->clear();
        // A sub-stream of size 0 has no length word to read, so out stays empty.
        if (GetStreamSize(i) > 0) {
            int n = stream->ReadInt32();
            // The length comes from the file and is checked before any memory is taken: it may not
            // be negative or exceed the sub-stream's size. The stream is closed on this way out as
            // well.
            if (stream->IsError() || n < 0 || (std::uint64_t)n > GetStreamSize(i)) {
                CloseStream(stream);
                return 0;
            }
            out->assign((size_t)n, '\0');
            stream->ReadNat8Array((unsigned char *)out->data(), n);
        }
        return CloseStream(stream);
    }
    std::vector<std::string> m_read;
};

class TestMultiDocReader : public LcUReadChunkStream
{
public:
    // Reads from the start of the file.
    TestMultiDocReader(LcUChunkFile *file, const MultiSpec &spec) : LcUReadChunkStream(file), m_spec(spec)
    {
        // WriteMultiDoc leaves the file position behind the document, so reading has to go back to
        // the start.
        file->SetFilePtr(0);
        ConfigStream()->AddAvailableFilter(&m_filter);
    }
    LcUReadChunk *CreateChunk(const char *name) override
    {
        if (std::string(name) == "plain")
            return new TestReadChunk(this, name);
        if (std::string(name) != "multi")
            return nullptr;
        TestMultiReader *chunk = new TestMultiReader(this);
        if (!m_spec.key.empty()) {
            chunk->SetEncryptKey(m_spec.key.c_str());
            // Only an enciphered chunk in a binary file gets its filter set here; otherwise the
            // filter made available in the constructor is enough.
            if (m_spec.filtered && !GetStream()->IsAscii())
                chunk->ConfigStream()->AddActiveFilter(&m_filter);
        }
        return chunk;
    }
    // Null when the directory has no such chunk. The cast holds because CreateChunk makes a
    // TestMultiReader for this name.
    TestMultiReader *Multi()
    {
        int i = FindChunk("multi");
        return i < 0 ? nullptr : static_cast<TestMultiReader *>(GetChunk(i));
    }

private:
    MultiSpec m_spec;
    TestXorFilter m_filter;
};

// Writes a plain chunk and the multi-chunk into file; 1 on success.
inline int WriteMultiDoc(LcUChunkFile *file, const MultiSpec &spec, int *error = nullptr,
                         int extraDeclared = 0, int extraOpened = 0)
{
    // Declared before the writer so that it outlives the writer and the chunks that refer to it.
    TestXorFilter filter;
    LcUWriteChunkStream writer(file);
    writer.SetVersion((LcUChunkStream::Version)spec.version);
    writer.ConfigStream()->SetAscii(spec.ascii);
    ChunkSpec plain{"plain", MakePayload("plain", 300), 0, ""};
    new TestWriteChunk(&writer, plain, &filter);
    TestMultiWriter *multi = new TestMultiWriter(&writer, spec, &filter);
    // Both counts are read in WriteContents, so they must be set before Write runs.
    multi->m_extra_declared = extraDeclared;
    multi->m_extra_opened = extraOpened;
    int ok = writer.Write(nullptr);
    if (error)
        *error = writer.GetError();
    return ok;
}
