#include "document/LcOpTkdWriter.h"

#include <algorithm>
#include <memory>
#include <string>

#include "attribute/LcOaExPublishAttribute.h"
#include "chunk/LcUChunkFile.h"
#include "document/LcOpSafeFileWrite.h"
#include "document/LcOpTkdCompressWriteChunk.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdDrawOrder.h"
#include "document/LcOpTkdFileRef.h"
#include "document/LcOpTkdGeomPageFile.h"
#include "document/LcOpTkdGeometryReadChunk.h"
#include "document/LcOpTkdGeometryWriteChunk.h"
#include "document/LcOpTkdHierarchyWriteChunk.h"
#include "document/LcOpTkdReadStream.h"
#include "document/LcOpTkdReader.h"
#include "fragment/LcOaFragment.h"
#include "geometry/ZuglGeometry.h"
#include "paged/ZuglGeomRef.h"
#include "partition/LcOaPartitionPropsReadChunk.h"
#include "partition/LcOaPartitionPropsWriteChunk.h"
#include "document/LcOpTkdPartitionWriteChunk.h"
#include "document/LcOpTkdPublishWriteChunk.h"
#include "document/LcOpTkdStatsWriteChunk.h"
#include "document/LcOpTkdWriteStream.h"
#include "element/LcOpElementWriteContext.h"
#include "partition/LcOaPartition.h"
#include "progress/LcOpProgress.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "viewpoint/LcNvViewPoint.h"

LcOpTkdWriter::~LcOpTkdWriter()
{
    EndSave();
}

void LcOpTkdWriter::AddLeadingChunks(LcOpTkdWriteStream *, LcOpTkdDocument *) {}

void LcOpTkdWriter::Configure(LcOpTkdWriteStream *stream, int version, int paged) const
{
    stream->SetAscii(0);
    stream->SetDebug(0);
    stream->SetWriteVersion(version);
    stream->SetWriteExtensions(0);
    // Paged: geometry goes into its own multi-chunk and the hierarchies and
    // properties into chunks of their own; else all inside the partition.
    stream->GetArchive()->SetPaged(paged);
    stream->SetCompressed(m_settings.m_zlib_compression);
    // The chunks' deflate beside their writing, on the save's worker count.
    stream->SetWriteThreads(m_settings.GetSaveWorkers() > 1);
}

int LcOpTkdWriter::CollectGeometry(LcOpTkdDocument *document)
{
    LcOaPartition *partition = document->GetPartition();
    if (!partition)
        return 1;
    // Geometry is numbered in the order a viewer draws it from the first
    // view, so that the first frame of a document read over a network
    // needs only its first streams.
    LcNvViewPoint viewpoint;
    LcOpTkdDrawOrder::InitialViewPoint(partition, &document->GetSceneProps(), &viewpoint);
    std::vector<LcOaFragment *> fragments;
    LcOpTkdDrawOrder::Collect(partition, viewpoint, &fragments);
    for (LcOaFragment *fragment : fragments) {
        ZuglGeomRef *ref = fragment->GetGeomRef();
        if (!ref)
            continue;
        ZuglGeomPageFile *file = ref->GetPageFile();
        unsigned id = ref->GetPageId();
        int added;
        if (file && id) {
            added = m_save.remap.AddPaged(file, id);
        } else if (ref->LoadedGeometry()) {
            added = m_save.remap.AddMemory(ref->LoadedGeometry());
        } else {
            continue;
        }
        if (file &&
            std::find(m_save.old_files.begin(), m_save.old_files.end(), file) == m_save.old_files.end()) {
            file->Ref();
            m_save.old_files.push_back(file);
        }
        m_save.refs.push_back(ref);
        ref->Ref();
        if (!added)
            continue;
        // Geometry held in memory is written from there; stored geometry is
        // read from its page file while the chunk is written. Geometry that
        // cannot be read then fails the save.
        LcOpTkdGeometryWriteChunk::Source source;
        source.geometry = ref->LoadedGeometry();
        if (!source.geometry) {
            source.file = file;
            source.id = id;
        }
        m_save.geometry.push_back(source);
        m_save.fragments.push_back(fragment);
    }
    return 1;
}

void LcOpTkdWriter::RemapGeometry()
{
    // Look every new id up before any reference moves: the lookups go by
    // the old page file and id.
    std::vector<unsigned> ids;
    for (ZuglGeomRef *ref : m_save.refs) {
        ZuglGeomPageFile *file = ref->GetPageFile();
        ids.push_back(file && ref->GetPageId() ? m_save.remap.LookupPaged(file, ref->GetPageId())
                                               : m_save.remap.LookupMemory(ref->LoadedGeometry()));
    }
    for (size_t i = 0; i < m_save.refs.size(); ++i) {
        if (!ids[i])
            continue;
        m_save.refs[i]->SetPageFile(m_save.pages);
        m_save.refs[i]->SetPageId(ids[i]);
    }
    m_save.remapped = 1;
}

void LcOpTkdWriter::RestoreGeometry()
{
    if (!m_save.remapped)
        return;
    m_save.remap.BuildReverse();
    for (ZuglGeomRef *ref : m_save.refs) {
        if (ref->GetPageFile() != m_save.pages)
            continue;
        const LcUPageFile *file = nullptr;
        unsigned id = 0;
        if (!m_save.remap.Reverse(ref->GetPageId(), &file, &id))
            file = nullptr, id = 0;
        ref->SetPageFile(static_cast<ZuglGeomPageFile *>(const_cast<LcUPageFile *>(file)));
        ref->SetPageId(file ? id : 0);
    }
    m_save.remapped = 0;
}

void LcOpTkdWriter::EndSave()
{
    for (ZuglGeomRef *ref : m_save.refs)
        ref->Unref();
    for (ZuglGeomPageFile *file : m_save.old_files)
        file->Unref();
    if (m_save.pages)
        m_save.pages->Unref();
    m_save = SaveState();
}

void LcOpTkdWriter::AddDocumentChunks(LcOpTkdWriteStream *stream, LcOpTkdDocument *document)
{
    // Which chunks a document has, and in which order, is the format's one
    // plan; here each planned chunk is made.
    const int version = stream->GetWriteVersion();
    LcOaPartition *root = document->GetPartition();
    LcOaExPublishAttribute *publish = document->FindPublishAttribute();
    LcOpTkdFormat::Contents contents;
    contents.m_version = version;
    contents.m_has_publish = publish != nullptr;
    contents.m_paged = stream->GetArchive()->IsPaged();
    contents.m_has_root_partition = root != nullptr;
    contents.m_has_stats = document->HasStats();
    LcOpTkdPartitionWriteChunk *partition = nullptr;
    m_save.props = nullptr;
    for (const std::string &name : LcOpTkdFormat::PlanChunks(contents)) {
        if (name == LcOpTkdFormat::kPublish) {
            new LcOpTkdPublishWriteChunk(stream, publish);
        } else if (name == LcOpTkdFormat::kGeometryCompress) {
            new LcOpTkdCompressWriteChunk(stream, document->GetCompress(), m_settings.m_key.c_str());
        } else if (name == LcOpTkdFormat::kGeometry) {
            auto *geometry =
                new LcOpTkdGeometryWriteChunk(stream, m_save.geometry, m_settings.m_single_geom_stream);
            geometry->SetFragments(m_save.fragments);
            geometry->SetCompression(stream->GetArchive()->GetZFilter(), m_settings.m_huffman_only,
                                     m_settings.m_geom_dict);
            geometry->SetWorkers(m_settings.GetSaveWorkers());
        } else if (name == LcOpTkdFormat::kPartition) {
            partition = new LcOpTkdPartitionWriteChunk(stream, root);
        } else if (name == LcOpTkdFormat::kPartitionProps) {
            m_save.props = root->CreatePropsWriteChunk(stream);
        } else if (name == LcOpTkdFormat::kLogicalHierarchy) {
            new LcOpTkdHierarchyWriteChunk(stream, LcOpTkdHierarchyWriteChunk::eLOGICAL, root, m_save.props);
        } else if (name == LcOpTkdFormat::kFragments) {
            new LcOpTkdHierarchyWriteChunk(stream, LcOpTkdHierarchyWriteChunk::eFRAGMENTS, root);
        } else if (name == LcOpTkdFormat::kSpatialHierarchy) {
            new LcOpTkdHierarchyWriteChunk(stream, LcOpTkdHierarchyWriteChunk::eSPATIAL, root);
        } else if (name == LcOpTkdFormat::kStats) {
            new LcOpTkdStatsWriteChunk(stream, document->GetStats().GetString());
        }
        // The scene props chunk leads the element chunks, added below.
    }
    if (partition && publish && !publish->GetPassword().IsEmpty() &&
        (publish->GetFlags() & LcOpTkdFormat::ePASSWORD_PROTECTED)) {
        LcUStringBuffer key;
        LcOpTkdFormat::PasswordKey(publish->GetPassword().GetString(), &key);
        partition->SetEncryptKey(key.GetString(),
                                 (LcUChunk::EncryptVersion)LcOpTkdFormat::PasswordEncryptVersion(version));
    }
    stream->AddElementChunks(&document->EditSceneProps(), nullptr);
}

LcOpTkdWriter::Status LcOpTkdWriter::WriteTo(LcOpTkdWriteStream *stream, LcOpTkdDocument *document,
                                             LcOpProgress *progress, int version)
{
    if (stream->GetWriteVersion() != version)
        return eWRITE_FAILED;
    LcOpElementWriteContext context(stream->GetArchive(), LcOpElementRWContext::eACTION_TKD, nullptr,
                                    document->GetPartition(), &document->GetSceneProps());
    document->EditSceneProps().EditElements().PreWriteSceneOrSet(&context);
    AddLeadingChunks(stream, document);
    AddDocumentChunks(stream, document);
    if (stream->Write(progress))
        return eSAVED;
    return stream->GetError() == LcUChunkStream::eCANCELLED ? eCANCELLED : eWRITE_FAILED;
}

int LcOpTkdWriter::AttachSavedFile(const unsigned short *name, LcOpTkdDocument *document)
{
    LcOaPartition *root = document->GetPartition();
    if (!m_save.pages)
        return 1;
    document->ReleaseFile();
    LcOpTkdReader reader(m_section.c_str());
    reader.EditSettings() = m_settings;
    reader.SetReadSettings(0);
    reader.SetFileURL(m_file_url);
    LcOpTkdFileRef *ref = nullptr;
    if (reader.Open(name, document, nullptr, &ref) || !ref)
        return 0;
    LcOpTkdReadStream *stream = ref->GetStream();
    int ok = 1;
    int p = stream->FindChunk(LcOpTkdFormat::kPartitionProps);
    if (m_save.props && root) {
        auto *props = p >= 0 ? dynamic_cast<LcOaPartitionPropsReadChunk *>(stream->GetChunk(p)) : nullptr;
        ok = props && props->ReadMultiChunkContents();
        if (ok)
            root->ResetPropsPostWrite(m_save.props, props, root->IsAllPropsLoaded());
    }
    int g = stream->FindChunk(LcOpTkdFormat::kGeometry);
    auto *geometry = g >= 0 ? dynamic_cast<LcOpTkdGeometryReadChunk *>(stream->GetChunk(g)) : nullptr;
    ok = ok && geometry && geometry->ReadMultiChunkContents();
    if (ok) {
        stream->GetGeometryContext()->EditCompress() = document->GetCompress();
        stream->GetGeometryContext()->SetPaged(1);
        stream->GetGeometryContext()->SetGeomPageFile(m_save.pages);
        stream->GetBaseStreamContext()->SetPaged(1);
        stream->SetRootPartition(root);
        m_save.pages->SetDocument(ref, g);
        ok = m_save.pages->SetCacheSize((unsigned)geometry->GetNumStreams());
    }
    if (ok) {
        document->SetFileRef(ref);
        document->SetPageFile(m_save.pages);
        // Geometry still in memory is what the new file holds under its id.
        for (ZuglGeomRef *r : m_save.refs) {
            unsigned id = r->GetPageId();
            if (r->GetPageFile() == m_save.pages && id && r->LoadedGeometry() &&
                !m_save.pages->GetCache(id)) {
                m_save.pages->SetCache(id, r->LoadedGeometry());
                m_save.pages->ReadStatusHint(id, 1);
            }
        }
    }
    ref->Unref();
    return ok;
}

LcOpTkdWriter::Status LcOpTkdWriter::Save(const unsigned short *name, LcOpTkdDocument *document,
                                          LcOpProgress *progress, int version, LcUChunkFile *forced)
{
    if (!document)
        return eWRITE_FAILED;
    if (m_read_settings)
        m_settings.Read(m_section.c_str());
    ZuglCompress &compress = document->EditCompress();
    compress = m_settings.m_compress;

    // Equal geometry is stored once: merged before anything is written.
    LcOaPartition *partition = document->GetPartition();
    if (partition && m_settings.m_merge_on_save && !partition->HasMergedDuplicateGeometry()) {
        if (progress)
            progress->BeginSubOp(kMergeWeight, nullptr);
        partition->MergeDuplicateGeometry(progress);
        if (progress) {
            progress->EndSubOp(1);
            if (progress->WasCanceled())
                return eCANCELLED;
        }
    }

    int paged = LcOpTkdFormat::IsPagedWrite(document->AllowsPaging(), m_settings.m_pageable, version);
    EndSave();
    Status status = eSAVED;
    if (paged) {
        // The geometry is numbered for the new file and its references are
        // bound to a page file that gets the new file once it is written.
        m_save.pages = new LcOpTkdGeomPageFile(nullptr, 0);
        m_save.pages->Ref();
        if (!CollectGeometry(document))
            status = eWRITE_FAILED;
        else
            RemapGeometry();
    }

    // The target outlives the stream that writes into it; the stream lives
    // on after a successful write for binding to the new file.
    LcOpSafeFileWrite target;
    std::unique_ptr<LcOpTkdWriteStream> stream;
    if (status != eSAVED) {
    } else if (forced) {
        stream = std::make_unique<LcOpTkdWriteStream>(forced, LcOpElementRWContext::eACTION_TKD, partition);
        Configure(stream.get(), version, paged);
        status = WriteTo(stream.get(), document, progress, version);
    } else {
        LcUStringBuffer path;
        LcUWideString::ExtractUTF8String(name, &path);
        if (!target.Begin(path.GetString())) {
            status = eCANNOT_CREATE;
        } else {
            stream = std::make_unique<LcOpTkdWriteStream>(target.GetFile(), LcOpElementRWContext::eACTION_TKD,
                                                          partition);
            Configure(stream.get(), version, paged);
            status = WriteTo(stream.get(), document, progress, version);
            // A chunk that failed half way may still push what it holds into
            // the file as it goes: it goes before the file is closed.
            if (status != eSAVED)
                stream.reset();
            if (!target.Commit(status == eSAVED) && status == eSAVED)
                status = eCANNOT_CREATE;
        }
    }
    if (status == eSAVED && paged && (forced || m_settings.m_single_geom_stream)) {
        // A forced chunk file stays the caller's, and a single geometry
        // stream is read from its start for every id: the document keeps
        // paging from where it paged before.
        RestoreGeometry();
    } else if (status == eSAVED && paged && !AttachSavedFile(name, document)) {
        document->ReleaseFile();
        status = eNOT_BOUND;
    }
    if (status != eSAVED && status != eNOT_BOUND)
        RestoreGeometry();
    stream.reset();
    EndSave();

    // The elements hear how the save ended, through a stream configured as
    // for the save.
    LcOpTkdWriteStream after(nullptr, LcOpElementRWContext::eACTION_TKD, document->GetPartition());
    Configure(&after, version, paged);
    LcOpElementWriteContext context(after.GetArchive(), LcOpElementRWContext::eACTION_TKD, nullptr,
                                    document->GetPartition(), &document->GetSceneProps());
    LcOpPluginEnum::SaveStatus told = status == eSAVED       ? LcOpPluginEnum::eSAVE_OK
                                      : status == eCANCELLED ? LcOpPluginEnum::eSAVE_CANCELLED
                                                             : LcOpPluginEnum::eSAVE_FAILED;
    document->EditSceneProps().EditElements().PostWriteSceneOrSet(&context, told);
    return status;
}
