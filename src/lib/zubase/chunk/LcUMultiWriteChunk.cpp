// LcUMultiWriteChunk: writes a multi-chunk's leading part, its sub-streams
// and its tables in the layout of the container version.
#include "chunk/LcUMultiWriteChunk.h"

#include "chunk/LcUSegmentWriteFile.h"
#include "chunk/LcUWriteChunkStream.h"
#include "stream/LcUWriteStream.h"

LcUMultiWriteChunk::LcUMultiWriteChunk(LcUWriteChunkStream *container, const char *name)
    : LcUWriteChunk(container, name)
{
    SetMultiChunk(1);
}

LcUMultiWriteChunk::~LcUMultiWriteChunk()
{
    delete m_segment_writer;
}

int LcUMultiWriteChunk::BeginWrite(int writeConfig, int writeExtensions)
{
    m_write_config = writeConfig;
    m_write_extensions = writeExtensions;
    return 1;
}

int LcUMultiWriteChunk::EndWrite()
{
    // A write that stopped before End leaves the segments' chain begun: it
    // is ended now, while the container and file it was begun on are still
    // the ones the chunk writes through.
    if (m_segment_writer) {
        EndSegmentWriter();
        delete m_segment_writer;
        m_segment_writer = nullptr;
    }
    return m_ok;
}

int LcUMultiWriteChunk::Version() const
{
    return (int)GetContainer()->GetVersion();
}

int LcUMultiWriteChunk::Fail()
{
    m_ok = 0;
    return 0;
}

int LcUMultiWriteChunk::WriteNat32(std::uint32_t value)
{
    return GetContainer()->WriteRawNat32(value);
}

int LcUMultiWriteChunk::WriteFilePtr(std::uint64_t value)
{
    // Versions 0 and 1 hold 32-bit pointers: a larger one is refused rather
    // than stored cut short.
    if (Version() < 2 && value > 0xffffffffu)
        return 0;
    return GetContainer()->WriteRawFilePtr(value);
}

int LcUMultiWriteChunk::Seek(std::uint64_t pos)
{
    return GetContainer()->GetFile()->SetFilePtr(pos);
}

int LcUMultiWriteChunk::Begin(int count)
{
    LcUWriteChunkStream *container = GetContainer();
    LcUChunkFile *file = container ? container->GetFile() : nullptr;
    m_declared_count = count;
    m_starts.clear();
    m_ok = 1;
    if (!file || count < 0)
        return Fail();
    m_starts.reserve((size_t)count);
    int v = Version();
    if (v <= 4) {
        if (!WriteNat32((std::uint32_t)count))
            return Fail();
        if (count == 0)
            return m_ok;
    }
    if (v <= 3) {
        m_table_pos = file->GetFilePtr();
        if (v <= 2) {
            for (int i = 0; i < count; ++i)
                if (!WriteFilePtr(0))
                    return Fail();
        } else {
            if (!WriteFilePtr(0))
                return Fail();
            for (int i = 0; i < count; ++i)
                if (!WriteNat32(0))
                    return Fail();
        }
    }
    if (v == 6 && !WriteNat32(m_segment_size))
        return Fail();
    LcUWriteStream *stream = ConfigStream();
    if (m_write_config) {
        std::uint64_t pointer = 0;
        if (v == 4 || v == 5) {
            pointer = file->GetFilePtr();
            if (!WriteFilePtr(0))
                return Fail();
        }
        if (!stream->Begin(m_write_config, m_write_extensions) || !stream->End())
            return Fail();
        if (v == 4 || v == 5) {
            std::uint64_t end = file->GetFilePtr();
            if (!Seek(pointer) || !WriteFilePtr(end) || !Seek(end))
                return Fail();
        }
    }
    delete m_segment_writer;
    m_segment_writer = nullptr;
    if (v >= 3) {
        if (v == 4 || v == 5) {
            m_table_pos = file->GetFilePtr();
            if (!WriteFilePtr(0))
                return Fail();
        }
        if (v <= 5 && !WriteNat32(m_segment_size))
            return Fail();
        if (m_segment_size > 0) {
            if (v == 3) {
                m_segment_table_pos = file->GetFilePtr();
                if (!WriteFilePtr(0))
                    return Fail();
            }
            m_segment_writer = new LcUSegmentWriteFile(container, stream, file, m_segment_size);
            m_segment_writer->SetWorkers(m_workers);
            if (!m_segment_writer->Start()) {
                delete m_segment_writer;
                m_segment_writer = nullptr;
                return Fail();
            }
        }
    }
    m_data_start = file->GetFilePtr();
    std::uint64_t header = m_data_start - GetStartFilePtr();
    SetHeader(header > 0xffffffffu ? 0xffffffffu : (std::uint32_t)header);
    return m_ok;
}

LcUWriteStream *LcUMultiWriteChunk::OpenStream()
{
    if (!m_ok)
        return nullptr;
    if (Version() <= 4 && (int)m_starts.size() >= m_declared_count) {
        Fail();
        return nullptr;
    }
    m_starts.push_back(m_segment_writer ? m_segment_writer->GetFilePtr()
                                        : GetContainer()->GetFile()->GetFilePtr());
    LcUWriteStream *stream = ConfigStream();
    if (!stream->Begin(0, 0)) {
        Fail();
        return nullptr;
    }
    return stream;
}

int LcUMultiWriteChunk::AppendStream(const unsigned char *bytes, std::size_t size)
{
    if (!m_ok)
        return -1;
    if (!m_segment_writer || (Version() <= 4 && (int)m_starts.size() >= m_declared_count) ||
        size > 0xffffffffu) {
        Fail();
        return -1;
    }
    m_starts.push_back(m_segment_writer->GetFilePtr());
    if (size > 0 && !m_segment_writer->Write(bytes, (std::uint32_t)size)) {
        Fail();
        return -1;
    }
    return (int)m_starts.size() - 1;
}

std::uint64_t LcUMultiWriteChunk::GetDataPosition() const
{
    return m_segment_writer ? m_segment_writer->GetFilePtr() : GetContainer()->GetFile()->GetFilePtr();
}

int LcUMultiWriteChunk::CloseStream(LcUWriteStream *stream)
{
    if (!m_ok)
        return -1;
    if (stream != ConfigStream() || !stream->End()) {
        Fail();
        return -1;
    }
    return (int)m_starts.size() - 1;
}

int LcUMultiWriteChunk::EndSegmentWriter()
{
    if (!m_segment_writer)
        return 1;
    return m_segment_writer->Finish();
}

int LcUMultiWriteChunk::End()
{
    if (!m_ok)
        return 0;
    int v = Version();
    if (v <= 4 && (int)m_starts.size() != m_declared_count) {
        // Leave the stream as it was before failing.
        EndSegmentWriter();
        return Fail();
    }
    if (v <= 4 && m_declared_count == 0)
        return 1;
    LcUWriteChunkStream *container = GetContainer();
    LcUChunkFile *file = container->GetFile();
    std::uint64_t logicalEnd = m_segment_writer ? m_segment_writer->GetFilePtr() : 0;
    if (!EndSegmentWriter())
        return Fail();
    std::uint64_t a = file->GetFilePtr();
    int n = (int)m_starts.size();
    // Sub-stream sizes: each start to the next; the last one to the end of the data.
    std::vector<std::uint32_t> sizes((size_t)n);
    for (int i = 0; i < n; ++i) {
        std::uint64_t next = i + 1 < n ? m_starts[(size_t)i + 1] : (m_segment_writer ? logicalEnd : a);
        std::uint64_t size = next - m_starts[(size_t)i];
        if (next < m_starts[(size_t)i] || size > 0xffffffffu)
            return Fail();
        sizes[(size_t)i] = (std::uint32_t)size;
    }
    if (v <= 3) {
        std::uint64_t g = a;
        if (m_segment_writer) {
            const LcUInt32Vector &segments = m_segment_writer->GetSegmentSizes();
            for (int k = 0; k < segments.Size(); ++k)
                if (!WriteNat32((std::uint32_t)segments[k]))
                    return Fail();
        }
        std::uint64_t end = file->GetFilePtr();
        if (!Seek(m_table_pos))
            return Fail();
        if (v <= 2) {
            for (int i = 0; i < n; ++i)
                if (!WriteFilePtr(m_starts[(size_t)i]))
                    return Fail();
        } else {
            if (!WriteFilePtr(m_data_start))
                return Fail();
            for (int i = 0; i < n; ++i)
                if (!WriteNat32(sizes[(size_t)i]))
                    return Fail();
        }
        if (m_segment_writer) {
            if (!Seek(m_segment_table_pos) || !WriteFilePtr(g))
                return Fail();
            delete m_segment_writer;
            m_segment_writer = nullptr;
        }
        if (!Seek(end))
            return Fail();
    } else {
        if (v == 4 || v == 5) {
            if (!Seek(m_table_pos) || !WriteFilePtr(a) || !Seek(a))
                return Fail();
        }
        LcUWriteStream *stream = ConfigStream();
        if (!stream->Begin(0, 0))
            return Fail();
        if (v >= 5)
            stream->WriteInt32(n);
        if (n > 0 || v == 4) {
            if (m_segment_writer) {
                const LcUInt32Vector &segments = m_segment_writer->GetSegmentSizes();
                stream->WriteInt32(segments.Size());
                for (int k = 0; k < segments.Size(); ++k)
                    stream->WriteNat32((std::uint32_t)segments[k]);
            }
            for (int i = 0; i < n; ++i)
                stream->WriteNat32(sizes[(size_t)i]);
        }
        delete m_segment_writer;
        m_segment_writer = nullptr;
        if (!stream->End())
            return Fail();
    }
    std::uint64_t footer = file->GetFilePtr() - a;
    SetFooter(footer > 0xffffffffu ? 0xffffffffu : (std::uint32_t)footer);
    return m_ok;
}
