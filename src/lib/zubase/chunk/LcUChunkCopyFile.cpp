// LcUChunkCopyFile: the private temporary file a multi-chunk is copied or
// decoded into.
#include "chunk/LcUChunkCopyFile.h"

#include "chunk/LcUChunkFileHandle.h"
#include "chunk/LcUChunkFileURLHandle.h"
#include "chunk/LcUChunkStream.h"
#include "file/LcUSysFile.h"
#include "fileurl/LcUFileURL.h"
#include "stream/LcUReadStream.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"

namespace
{
constexpr LcUWideLiteral kSegmentPrefix(u"lcuseg");
constexpr LcUWideLiteral kSegmentExtension(u"tktemp");
} // namespace

LcUChunkCopyFile::LcUChunkCopyFile(LcUChunkStream *container, LcUReadStream *stream)
    : m_sink(this), m_container(container), m_stream(stream)
{}

LcUChunkCopyFile::~LcUChunkCopyFile()
{
    if (m_url && m_url_handle)
        m_url->CloseURL(m_url_handle);
    if (m_local)
        std::fclose(m_local);
    delete m_file;
    if (m_path.GetString() && m_path.GetString()[0])
        LcUSysFile::RemoveW(m_path.GetString(), 1);
    if (m_stream && m_stream->GetSink() == &m_sink)
        m_stream->SetSink(m_own_sink ? m_own_sink : m_container);
}

int LcUChunkCopyFile::Create(std::uint64_t size)
{
    if (m_file || !m_container || !m_stream || size > (std::uint64_t)INT64_MAX)
        return 0;
    // The name is made here, never from the document; the file is created
    // exclusively (no link followed) in this process's auto-delete folder,
    // whose leftovers go at the next start if this process is killed.
    LcUWideStringBuffer path;
    if (!LcUSysFile::MakeTempFileW(LcUSysFile::GetAutoDeleteDirKey(), kSegmentPrefix, kSegmentExtension,
                                   (std::int64_t)size, &path))
        return 0;
    m_path.SetString(path.GetString());
    LcUFileURLHandle *sourceHandle = nullptr;
    LcUChunkFile *source = m_container->GetFile();
    LcUFileURL *url = source ? source->GetFileURL(&sourceHandle) : nullptr;
    if (url) {
        m_url_handle =
            url->OpenURL(m_path.GetString(), LcUFileURL::eOPEN_TEMPORARY | LcUFileURL::eOPEN_NEW_CONTENTS);
        if (!m_url_handle)
            return 0;
        m_url = url;
        m_file = new LcUChunkFileURLHandle(m_url, m_url_handle);
    } else {
        // Unlinked at once: nothing is left behind whatever happens later.
        m_local = LcUSysFile::fopenTempFileW(m_path.GetString(),
                                             LcUSysFile::eDeleteOnClose | LcUSysFile::eRandomAccess);
        if (!m_local)
            return 0;
        m_file = new LcUChunkFileHandle(m_local);
    }
    m_pos = 0;
    m_sink.SetFile(this);
    m_own_sink = m_stream->GetSink();
    m_stream->SetSink(&m_sink);
    return 1;
}

int LcUChunkCopyFile::SetFilePtr(std::uint64_t pos)
{
    if (!m_file || !m_file->SetFilePtr(pos))
        return 0;
    m_pos = pos;
    return 1;
}

std::uint32_t LcUChunkCopyFile::Read(std::uint8_t *data, std::uint32_t len)
{
    if (!m_file)
        return 0;
    std::uint32_t n = m_file->Read(data, len);
    m_pos += n;
    return n;
}

LcUFileURL *LcUChunkCopyFile::GetSegmentURL(LcUFileURLHandle **out) const
{
    if (out)
        *out = m_url_handle;
    return m_url;
}
