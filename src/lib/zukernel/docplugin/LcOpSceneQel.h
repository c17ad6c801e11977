// LcOpSceneQel: the scene of a published document (.tkd), created by the
// published-document plug-in. It holds the document as the reader left it:
// the open file and the geometry page file of a paged document (so geometry
// is paged in from the file while the model is drawn), the compression
// record, the paging switch and the statistics text. The partition and the
// review elements move to the scene itself once the document is read, and
// back into the document for the time of a save.
//
// A failed read always leaves the scene without an open document.
#pragma once

#include "document/LcOpTkdDocument.h"
#include "scene/LcOpTarnwickScene.h"
#include "string/LcUWideString.h"

class LcOpProgress;
class LcOpTkdReader;
class LcOpTkdWriter;
class LcUChunkFile;
class LcUFileURL;

class LcOpSceneQel : public LcOpTarnwickScene
{
public:
    // The scene name the published-document plug-in recognises.
    static constexpr const char *kSceneName = "zupqelscene";

    LcOpSceneQel();
    // Releases the document, then the base.
    ~LcOpSceneQel() override;

    // Reads name (or the forced chunk file, read from where it stands) with
    // the published-document reader: the file status of the reader (0, or
    // LcOpFileStatus::eUNKNOWN_CHUNKS when chunks were skipped, else the
    // failure). On success the scene holds the partition, the elements and
    // the statistics; a paged document stays open. reader: a reader of a
    // document kind of its own (a model cache) to read with instead of the
    // plain one; the oldest documents without a container are then refused.
    int Read(const unsigned short *name, LcOpProgress *progress, LcUChunkFile *forced,
             LcOpTkdReader *reader = nullptr);
    // Writes the scene as a published document at archive version into
    // name (or the forced chunk file) under the settings of section; the
    // writer's save status. After a paged save the scene pages from the new
    // file. writer: a writer of a document kind of its own (a model cache)
    // to write with instead of one of section.
    int Write(const unsigned short *name, LcOpProgress *progress, int version, LcUChunkFile *forced,
              const char *section, LcOpTkdWriter *writer = nullptr);

    // Lets the open document, its page file and the sub-scenes go, and
    // forgets the document's name.
    void ReleaseFile();
    // 1 while the scene pages geometry from its open document.
    int IsDocumentOpen() const { return m_document.GetFileRef() != nullptr; }
    // The archive version of the document last read; 0 before.
    int GetReadVersion() const { return m_read_version; }
    const LcUWideString &GetDocumentName() const { return m_document_name; }

    const LcOpTkdDocument &GetDocument() const { return m_document; }
    LcOpTkdDocument &EditDocument() { return m_document; }

    // Whether the scene may be written paged (1 at construction).
    int GetPaging() const { return m_document.AllowsPaging(); }
    void SetPaging(int paging) { m_document.SetAllowsPaging(paging); }

    // Stores the statistics text and marks it present.
    void SetSceneStats(const LcUWideString &stats) { ISetSceneStats(stats); }
    void ISetSceneStats(const LcUWideString &stats) override;

protected:
    // Copies the statistics text when there is one; 0 when not.
    int ISceneStats(LcUWideStringBuffer *out) override;

private:
    // The review state's file access: names may then be URLs.
    LcUFileURL *GetStateFileURL() const;
    // A local file without the container's header, read as the oldest
    // documents were written: one object archive of the partition and the
    // review records. 0, 128 when damaged, 512 for a newer archive.
    int ReadSingleArchive(const unsigned short *name, LcOpProgress *progress);
    // Moves the document's elements and saved name into the scene and back.
    void TakeDocumentProps();
    void GiveDocumentProps();

    LcOpTkdDocument m_document;
    LcUWideString m_document_name;
    int m_read_version = 0;
};
