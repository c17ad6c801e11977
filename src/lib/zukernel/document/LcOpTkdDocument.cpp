/*
 * Manages the counted references a document holds on its partition, open file and page file. Each
 * setter counts the new object before it lets the old one go, so setting the object already held
 * cannot drop its last count in between.
 */
#include "document/LcOpTkdDocument.h"

#include "document/LcOpTkdFileRef.h"
#include "document/LcOpTkdGeomPageFile.h"
#include "document/LcOpTkdReadStream.h"

#include "attribute/LcOaExPublishAttribute.h"
#include "partition/LcOaPartition.h"

LcOpTkdDocument::~LcOpTkdDocument()
{
    // The file goes before the partition, so that its stream has let go of the partition and props
    // pointers while both still exist.
    ReleaseFile();
    SetPartition(nullptr);
}

void LcOpTkdDocument::SetFileRef(LcOpTkdFileRef *file)
{
    if (file)
        file->Ref();
    if (m_file) {
        // The stream may outlive this document through the page file: it
        // must not read into it any more.
        if (LcOpTkdReadStream *stream = m_file->GetStream()) {
            stream->SetSceneProps(nullptr);
            stream->SetRootPartition(nullptr);
        }
        m_file->Unref();
    }
    m_file = file;
}

void LcOpTkdDocument::SetPageFile(LcOpTkdGeomPageFile *pages)
{
    if (pages)
        pages->Ref();
    if (m_page_file)
        m_page_file->Unref();
    m_page_file = pages;
}

void LcOpTkdDocument::ReleaseFile()
{
    SetPageFile(nullptr);
    SetFileRef(nullptr);
}

void LcOpTkdDocument::SetPartition(LcOaPartition *partition)
{
    if (partition)
        partition->Ref();
    if (m_partition)
        m_partition->Unref();
    m_partition = partition;
}

LcOaExPublishAttribute *LcOpTkdDocument::FindPublishAttribute() const
{
    // Without a partition or a registered attribute type there is nothing to search for, and the
    // answer is null, as for a document that was not published.
    if (!m_partition || !LcOaExPublishAttribute::GetClassType())
        return nullptr;
    return static_cast<LcOaExPublishAttribute *>(
        m_partition->FindAttribute(LcOaExPublishAttribute::GetClassType()));
}
