// LcOpTkdDocument: what a published document holds, as its writer takes it
// and its reader fills it: the root partition (with its publish attribute,
// when it was published), the geometry compression record, the statistics
// text of the scene and the scene props with the review elements.
//
// A paged document stays open while it is shown: the document holds the
// open file (LcOpTkdFileRef) and the geometry page file that pages geometry
// out of it; the partition's geometry references hold the page file too, so
// the file stays open as long as one of them needs it.
#pragma once

#include "compress/ZuglCompress.h"
#include "scene/LcOpSceneProps.h"
#include "string/LcUWideString.h"

class LcOaExPublishAttribute;
class LcOaPartition;
class LcOpTkdFileRef;
class LcOpTkdGeomPageFile;

class LcOpTkdDocument
{
public:
    LcOpTkdDocument() = default;
    ~LcOpTkdDocument();
    LcOpTkdDocument(const LcOpTkdDocument &) = delete;
    LcOpTkdDocument &operator=(const LcOpTkdDocument &) = delete;

    // One reference is held; null empties it.
    void SetPartition(LcOaPartition *partition);
    LcOaPartition *GetPartition() const { return m_partition; }
    // The root partition's stored publish attribute, or null.
    LcOaExPublishAttribute *FindPublishAttribute() const;

    // The open document and its geometry page file (one reference each
    // held; null releases). ReleaseFile lets both go and detaches the open
    // document's stream from this document's props and partition.
    void SetFileRef(LcOpTkdFileRef *file);
    LcOpTkdFileRef *GetFileRef() const { return m_file; }
    void SetPageFile(LcOpTkdGeomPageFile *pages);
    LcOpTkdGeomPageFile *GetPageFile() const { return m_page_file; }
    void ReleaseFile();

    // The scene's paging switch: whether the document may be written paged.
    int AllowsPaging() const { return m_allow_paging; }
    void SetAllowsPaging(int allow) { m_allow_paging = allow ? 1 : 0; }

    const ZuglCompress &GetCompress() const { return m_compress; }
    ZuglCompress &EditCompress() { return m_compress; }

    int HasStats() const { return m_has_stats; }
    const LcUWideString &GetStats() const { return m_stats; }
    void SetStats(const unsigned short *text)
    {
        m_stats = text;
        m_has_stats = 1;
    }
    void ClearStats()
    {
        m_stats = LcUWideString();
        m_has_stats = 0;
    }
    LcUWideString &EditStats() { return m_stats; }
    void SetHasStats(int has) { m_has_stats = has ? 1 : 0; }

    const LcOpSceneProps &GetSceneProps() const { return m_props; }
    LcOpSceneProps &EditSceneProps() { return m_props; }

private:
    LcOaPartition *m_partition = nullptr;
    LcOpTkdFileRef *m_file = nullptr;
    LcOpTkdGeomPageFile *m_page_file = nullptr;
    int m_allow_paging = 1;
    ZuglCompress m_compress;
    int m_has_stats = 0;
    LcUWideString m_stats;
    LcOpSceneProps m_props;
};
