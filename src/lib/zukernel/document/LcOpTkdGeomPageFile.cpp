#include "document/LcOpTkdGeomPageFile.h"

#include "document/LcOpTkdFileRef.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdGeometryReadChunk.h"
#include "document/LcOpTkdReadStream.h"
#include "fileurl/LcUFileURL.h"
#include "geometry/ZuglGeometry.h"
#include "paged/ZuglGeomRef.h"
#include "stream/LcUZFilter.h"

LcOpTkdGeomPageFile::LcOpTkdGeomPageFile(LcOpTkdFileRef *document, int chunkIndex) : m_chunk_index(chunkIndex)
{
    SetDocument(document, chunkIndex);
}

LcOpTkdGeomPageFile::~LcOpTkdGeomPageFile()
{
    if (m_document)
        m_document->Unref();
}

void LcOpTkdGeomPageFile::SetDocument(LcOpTkdFileRef *document, int chunkIndex)
{
    if (document)
        document->Ref();
    if (m_document)
        m_document->Unref();
    m_document = document;
    m_chunk_index = chunkIndex;
}

LcOpTkdGeometryReadChunk *LcOpTkdGeomPageFile::GetChunk() const
{
    LcOpTkdReadStream *stream = m_document ? m_document->GetStream() : nullptr;
    if (!stream || m_chunk_index < 0 || m_chunk_index >= stream->GetNumChunks())
        return nullptr;
    // Only a chunk of the geometry's name was made by its reader.
    LcUReadChunk *chunk = stream->GetChunk(m_chunk_index);
    if (!chunk || chunk->IsUnknown() || !chunk->IsMultiChunk() ||
        !chunk->GetName().Equal(LcOpTkdFormat::kGeometry))
        return nullptr;
    return static_cast<LcOpTkdGeometryReadChunk *>(chunk);
}

unsigned LcOpTkdGeomPageFile::GetNumEntries() const
{
    LcOpTkdGeometryReadChunk *chunk = GetChunk();
    return chunk ? (unsigned)chunk->GetNumStreams() : 0u;
}

void LcOpTkdGeomPageFile::PrepareRead(unsigned id)
{
    if (LcOpTkdGeometryReadChunk *chunk = id ? GetChunk() : nullptr)
        chunk->PrepareReadStream((int)id - 1);
}

void LcOpTkdGeomPageFile::CancelPrepared()
{
    if (m_document && m_document->GetStream())
        m_document->GetStream()->CancelPreparedRequests();
}

void LcOpTkdGeomPageFile::ReadStatusHint(unsigned id, int hint)
{
    if (LcOpTkdGeometryReadChunk *chunk = id ? GetChunk() : nullptr)
        chunk->ReadStatusHint((int)id - 1, hint);
}

void LcOpTkdGeomPageFile::Pump()
{
    if (m_document && m_document->GetFileURL())
        m_document->GetFileURL()->Pump();
}

void LcOpTkdGeomPageFile::FinishedWaiting()
{
    if (m_document && m_document->GetFileURL())
        m_document->GetFileURL()->FinishedWaiting();
}

void LcOpTkdGeomPageFile::GeometryEdited(ZuglGeomRef *ref)
{
    if (!ref)
        return;
    ref->SetPageId(0);
    ref->SetPageFile(nullptr);
}

void *LcOpTkdGeomPageFile::IRead(unsigned id, Type type, Status *status)
{
    *status = 2;
    // A document written with one geometry stream holds geometry 1, 2, ...
    // one after the other in stream 0: id k is the k-th object there.
    unsigned entries = GetNumEntries();
    int single = entries == 1;
    if (id == 0 || (id > entries && !single))
        return nullptr;
    LcOpTkdGeometryReadChunk *chunk = GetChunk();
    if (!chunk || !chunk->BeginRead(nullptr))
        return nullptr;
    // Geometry streams may be deflated against a preset dictionary of zeros;
    // it is offered only while geometry is read.
    static const unsigned char kZeros[LcOpTkdFormat::kGeometryDictionarySize] = {};
    LcUZFilter *filter = m_document->GetStream()->GetZFilter();
    filter->SetDictionary(kZeros, (int)sizeof kZeros);
    int wouldBlock = 0;
    LcUReadStream *stream = chunk->OpenStream(single ? 0 : (int)id - 1, type == 0 ? 1 : 0, &wouldBlock);
    ZuglNode *node = nullptr;
    if (stream) {
        // The geometry ahead of it in a single stream is read and dropped;
        // the stream's data bounds how far that goes.
        for (unsigned skip = single ? id - 1 : 0; skip > 0 && !stream->IsError(); --skip) {
            ZuglNode *ahead = ZuglNode::ReadChecked(stream, ZuglGeometry::GetClassType());
            if (!ahead) {
                stream->SetError(LcUStream::ePARSE_ERROR);
                break;
            }
            ahead->Ref();
            ahead->Unref();
        }
        if (!stream->IsError())
            node = ZuglNode::ReadChecked(stream, ZuglGeometry::GetClassType());
        if (node)
            node->Ref();
        if (!chunk->CloseStream(stream) && node) {
            node->Unref();
            node = nullptr;
        }
    } else if (wouldBlock) {
        *status = 1;
    }
    filter->ClearDictionary();
    chunk->EndRead();
    if (!node)
        return nullptr;
    // The caller takes the reference of the object read.
    node->UnrefNoDelete();
    *status = 0;
    return static_cast<ZuglGeometry *>(node);
}
