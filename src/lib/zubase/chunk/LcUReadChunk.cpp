// Read chunk: one chunk's typed stream, confined to the chunk's bytes.
#include "chunk/LcUReadChunk.h"

#include "chunk/LcUChunkFile.h"
#include "chunk/LcUReadChunkStream.h"
#include "fileurl/LcUFileURL.h"
#include "stream/LcUBlowfishFilter.h"
#include "string/LcUWideStringBuffer.h"
#include "string/LcUWideLiteral.h"

LcUReadChunk::LcUReadChunk(LcUReadChunkStream *container, const char *name)
    : LcUChunk(name), m_container(container), m_stream(container)
{
    if (container)
        m_stream.CopyConfig(*container->GetStream());
}

LcUReadChunk::~LcUReadChunk()
{
    DropDecipherFilter();
}

void LcUReadChunk::DropDecipherFilter()
{
    if (!m_decipher)
        return;
    int n = m_stream.GetNumActiveFilters();
    if (n > 0 && m_stream.GetActiveFilter(n - 1) == m_decipher)
        m_stream.PopActiveFilter();
    delete m_decipher;
    m_decipher = nullptr;
}

const LcUStreamFilter *LcUReadChunk::GetDecipherFilter() const
{
    return m_decipher;
}

void LcUReadChunk::SummaryHeader(LcUWideStringBuffer *out)
{
    if (!out)
        return;
    // %hs: the name is an 8-bit text.
    static constexpr LcUWideLiteral kPlain(u"Chunk %hs, %d bytes\n");
    static constexpr LcUWideLiteral kFramed(u"Chunk %hs, %d bytes (%d header, %d footer)\n");
    if (GetHeader() || GetFooter())
        out->Format(kFramed, GetName().GetString(), (int)m_size, (int)GetHeader(), (int)GetFooter());
    else
        out->Format(kPlain, GetName().GetString(), (int)m_size);
}

void LcUReadChunk::SummaryContents(LcUWideStringBuffer *out)
{
    if (out) {
        static constexpr LcUWideLiteral kEmpty(u"");
        out->SetString(kEmpty);
    }
}

int LcUReadChunk::IBeginRead(int readConfig, int needFormat)
{
    return m_stream.Begin(readConfig, needFormat);
}

void LcUReadChunk::ICancelPreparedRequests() {}

int LcUReadChunk::IEndRead(int sync)
{
    return m_stream.End(sync);
}

void LcUReadChunk::PrepareReadChunk()
{
    if (!m_container || m_prepared || IsMultiChunk())
        return;
    LcUFileURLHandle *handle = nullptr;
    LcUChunkFile *file = m_container->GetFile();
    LcUFileURL *url = file ? file->GetFileURL(&handle) : nullptr;
    if (!url || !handle)
        return;
    url->PrepareRead(handle, GetStartFilePtr(), (std::uint32_t)m_size);
    m_prepared = 1;
}

int LcUReadChunk::EnsureLoaded()
{
    return m_loaded ? 1 : ReadChunk(nullptr);
}

int LcUReadChunk::BeginChunkRead()
{
    LcUReadChunkStream *c = m_container;
    c->SetReadRange(m_size);
    if (!c->GetFile()->SetFilePtr(GetStartFilePtr())) {
        c->SetError(LcUChunkStream::eFILE_ERROR);
        return 0;
    }
    std::uint32_t flags = GetFlags();
    if (flags & eENCRYPTED) {
        if (!(flags & eSHARED_CONFIG)) {
            c->SetError(LcUChunkStream::eBAD_DATA);
            return 0;
        }
        if (!HasEncryptKey()) {
            c->SetError(LcUChunkStream::eNO_KEY);
            c->SetErrorChunk(this);
            return 0;
        }
        DropDecipherFilter();
        m_decipher = new LcUBlowfishFilter(GetEncryptKeyLength(), GetEncryptKey().GetString());
        m_stream.AddActiveFilter(m_decipher);
    }
    if (!IBeginRead((flags & eSHARED_CONFIG) == 0, c->GetNeedFormat())) {
        DropDecipherFilter();
        c->SetError(LcUChunkStream::eCHUNK_ERROR);
        c->SetErrorChunk(this);
        return 0;
    }
    if (flags & eSHARED_CONFIG)
        m_stream.SetCurrentReadVersion(c->GetStream()->GetCurrentReadVersion());
    return 1;
}

int LcUReadChunk::ReadChunk(LcUProgress *progress, double start, double scale)
{
    if (m_loaded)
        return 1;
    LcUReadChunkStream *c = m_container;
    if (!c || !c->GetFile()) {
        if (c)
            c->SetError(LcUChunkStream::eNO_FILE);
        return 0;
    }
    PrepareReadChunk();
    c->SetProgress(progress, start, scale);
    c->SetCancelled(0);
    if (!BeginChunkRead())
        return 0;
    // A multi-chunk reads its parts through the filters on its own terms.
    const int threads = c->GetReadThreads() && !IsMultiChunk();
    if (threads)
        for (int f = 0; f < m_stream.GetNumActiveFilters(); ++f)
            m_stream.GetActiveFilter(f)->SetReadThread(1);
    int contents = ReadContents(&m_stream);
    int ended = IEndRead(m_sync_needed);
    if (threads)
        for (int f = 0; f < m_stream.GetNumActiveFilters(); ++f)
            m_stream.GetActiveFilter(f)->SetReadThread(0);
    DropDecipherFilter();
    if (c->IsCancelled()) {
        c->SetError(LcUChunkStream::eCANCELLED);
        return 0;
    }
    if (!contents || !ended) {
        c->SetError(LcUChunkStream::eCHUNK_ERROR);
        c->SetErrorChunk(this);
        return 0;
    }
    m_loaded = 1;
    return 1;
}
