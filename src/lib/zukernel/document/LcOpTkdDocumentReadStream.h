// LcOpTkdDocumentReadStream: the read stream of a published document: the
// chunk factory that makes the readers of the publish, compression,
// partition and statistics chunks (filling an LcOpTkdDocument) besides the
// shared scene props and element chunks.
#pragma once

#include <string>

#include "document/LcOpTkdReadStream.h"

class LcOpTkdDocument;
class LcOpTkdReader;

class LcOpTkdDocumentReadStream : public LcOpTkdReadStream
{
public:
    // key: the document key of the compression chunk.
    LcOpTkdDocumentReadStream(LcUChunkFile *file, LcOpTkdDocument *document, const char *key);
    ~LcOpTkdDocumentReadStream() override;

    LcUReadChunk *CreateChunk(const char *name) override;
    // 1 when the file is a published document: it has no cache marker chunk.
    int CheckStream() const;

    LcOpTkdDocument *GetDocument() const { return m_document; }
    // The reader asked first for every chunk (not owned; may be null).
    void SetReader(LcOpTkdReader *reader) { m_reader = reader; }

private:
    LcOpTkdDocument *m_document;
    std::string m_key;
    LcOpTkdReader *m_reader = nullptr;
};
