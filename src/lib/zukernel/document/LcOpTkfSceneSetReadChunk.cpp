/*
 * Fills a borrowed scene set from its chunk and lists the set's model references as text. The
 * summary is built from the set's current content, not from the chunk's bytes, so it shows what
 * was loaded only after a read.
 */
#include "document/LcOpTkfSceneSetReadChunk.h"

#include "document/LcOpTkfFormat.h"
#include "scene/LcOpSceneSet.h"
#include "stream/LcUReadStream.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

LcOpTkfSceneSetReadChunk::LcOpTkfSceneSetReadChunk(LcUReadChunkStream *container, LcOpSceneSet *set)
    : LcUReadChunk(container, LcOpTkfFormat::kSceneSet), m_set(set)
{}

namespace
{

constexpr LcUWideLiteral kEmpty(u"");
constexpr LcUWideLiteral kIndent(u"    ");

} // namespace

LcOpTkfSceneSetReadChunk::~LcOpTkfSceneSetReadChunk() = default;

int LcOpTkfSceneSetReadChunk::ReadContents(LcUReadStream *stream)
{
    if (!m_set)
        return 0;
    m_set->ReadContents(stream);
    return !stream->IsError();
}

void LcOpTkfSceneSetReadChunk::SummaryContents(LcUWideStringBuffer *out)
{
    // Emptied before the null check, so a missing set gives an empty text.
    out->SetString(kEmpty);
    if (!m_set)
        return;
    const LcOpSceneRefList &refs = m_set->GetSceneRefs();
    for (int i = 0; i < refs.GetSize(); ++i) {
        out->Append(kIndent);
        const unsigned short *file = refs.Get(i)->GetFilename().GetString();
        // A reference without a file name still gets its line, holding just the indent.
        out->Append(file ? file : static_cast<const unsigned short *>(kEmpty));
        out->Append((unsigned short)'\n');
    }
}
