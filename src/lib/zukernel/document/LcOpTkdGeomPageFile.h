// LcOpTkdGeomPageFile: the geometry of an open published document, paged in
// on demand: page id k is sub-stream k - 1 of the document's geometry
// multi-chunk, read as one drawing-layer geometry; id 0 is no entry. A
// document written with a single geometry stream holds all of them one
// after the other in sub-stream 0, where id k is the k-th geometry.
//
// Read status: 0 read, 1 not there yet (a remote document still fetching;
// ask again), 2 failed. Read type 0 waits for the data, any other does not.
// A page file made for a save has no document until the save binds it:
// it has no entries and every read fails.
#pragma once

#include "paged/ZuglGeomPageFile.h"

class LcOpTkdFileRef;
class LcOpTkdGeometryReadChunk;

class LcOpTkdGeomPageFile : public ZuglGeomPageFile
{
public:
    // Takes a reference to the document (may be null); chunkIndex: the
    // directory index of the geometry chunk in it.
    LcOpTkdGeomPageFile(LcOpTkdFileRef *document, int chunkIndex);
    ~LcOpTkdGeomPageFile() override;

    // Binds the page file to a document (a save's new file); the old one is
    // released.
    void SetDocument(LcOpTkdFileRef *document, int chunkIndex);
    LcOpTkdFileRef *GetDocument() const { return m_document; }
    // The geometry chunk's number of sub-streams; 0 without a document.
    unsigned GetNumEntries() const;

    void *GetStoreInfo() override { return nullptr; }
    void PrepareRead(unsigned id) override;
    void CancelPrepared() override;
    void ReadStatusHint(unsigned id, int hint) override;
    void Pump() override;
    void FinishedWaiting() override;
    // The reference about to be edited leaves the document: id 0, no page
    // file.
    void GeometryEdited(ZuglGeomRef *ref) override;

protected:
    void *IRead(unsigned id, Type type, Status *status) override;

private:
    LcOpTkdGeometryReadChunk *GetChunk() const;

    LcOpTkdFileRef *m_document = nullptr;
    int m_chunk_index;
};
