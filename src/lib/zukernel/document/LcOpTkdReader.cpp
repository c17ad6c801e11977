#include "document/LcOpTkdReader.h"
#include "platform/LcUSysFilePosix.h"

#include <cstdio>
#include <ctime>

#include "attribute/LcOaExPublishAttribute.h"
#include "chunk/LcUChunkFileHandle.h"
#include "chunk/LcUChunkFileURLHandle.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdDocumentReadStream.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdFileRef.h"
#include "document/LcOpTkdGeomPageFile.h"
#include "document/LcOpTkdGeometryReadChunk.h"
#include "document/LcOpTkdHierarchyReadChunk.h"
#include "document/LcOpTkdPartitionReadChunk.h"
#include "fragment/LcOaFragment.h"
#include "paged/ZuglGeomRef.h"
#include "partition/LcOaPartitionPropsReadChunk.h"
#include "document/LcOpTkdPublishReadChunk.h"
#include "fileurl/LcUFileURL.h"
#include "partition/LcOaPartition.h"
#include "progress/LcOpProgress.h"
#include "resource/LcUResource.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

const unsigned short kEmpty[1] = {0};

} // namespace

LcOpTkdReader::~LcOpTkdReader() = default;

long LcOpTkdReader::Now() const
{
    return (long)std::time(nullptr);
}

// A read that failed because the document's server failed (no connection,
// an error answer, a stall, a file changed since the open) did not find the
// file damaged: it could not be opened, as for a server that does not
// answer at all.
int LcOpTkdReader::StatusForRemoteFailure(LcOpTkdReadStream *stream, int status)
{
    LcUChunkFile *file = stream ? stream->GetFile() : nullptr;
    LcUFileURLHandle *handle = nullptr;
    if (!(status & LcOpFileStatus::eCANNOT_READ) || !file || !file->GetFileURL(&handle) ||
        LcUFileURL::GetRemoteFailure(handle) == LcUFileURL::eREMOTE_OK)
        return status;
    return (status & ~LcOpFileStatus::eCANNOT_READ) | LcOpFileStatus::eCANNOT_OPEN;
}

int LcOpTkdReader::StatusForError(int error)
{
    switch (error) {
    case LcUChunkStream::eNEWER_VERSION:
        return LcOpFileStatus::eWRONG_FORMAT;
    case LcUChunkStream::eCANCELLED:
    case LcUChunkStream::eNO_KEY:
        return LcOpFileStatus::eOUT_OF_MEMORY;
    case LcUChunkStream::eSEGMENT_ERROR:
        return LcOpFileStatus::eNO_SEGMENT_STORE;
    default:
        return LcOpFileStatus::eCANNOT_READ;
    }
}

int LcOpTkdReader::ReadDocument(LcOpTkdDocumentReadStream *stream, LcOpProgress *progress,
                                LcOpTkdGeomPageFile *kept, LcOpTkdGeomPageFile *pages, LcOpTkdFileRef *file)
{
    // Geometry is read by reference exactly when the document pages it.
    int paged = stream->FindChunk(LcOpTkdFormat::kGeometry) >= 0;
    stream->GetBaseStreamContext()->SetPaged(paged);
    stream->GetGeometryContext()->SetPaged(paged);
    // What stays in the file to be paged in later is no part of reading,
    // unless it is copied ahead so that the file can close early: then it
    // is the last part.
    const double whole = (double)stream->GetTotalSize(0);
    double total = whole;
    int p = stream->FindChunk(LcOpTkdFormat::kPartitionProps);
    int g = stream->FindChunk(LcOpTkdFormat::kGeometry);
    const int closeEarly = m_settings.m_close_file_asap && (p >= 0 || g >= 0) && file && file->CanCloseFile();
    if (kept) {
        if (g >= 0)
            total -= (double)stream->GetChunk(g)->GetSize();
        if (p >= 0)
            total -= (double)stream->GetChunk(p)->GetSize();
    }
    double end = 1.0;
    if (closeEarly && whole > 0.0) {
        end = total > 0.0 ? total / whole : 0.0;
        total = whole;
    }
    stream->SetProgressTotal(total > 0.0 ? total : 1.0);
    stream->SetProgressPosition(0.0);

    LcOaExPublishAttribute *publish = nullptr;
    int encryptVersion = 0;
    int pub = stream->FindChunk(LcOpTkdFormat::kPublish);
    if (pub >= 0) {
        if (!stream->ReadChunkWithProgress(pub, progress))
            return 0;
        auto *chunk = static_cast<LcOpTkdPublishReadChunk *>(stream->GetChunk(pub));
        publish = chunk->GetAttribute();
        if (!publish)
            return 0;
        unsigned flags = publish->GetFlags();
        if ((flags & LcOpTkdFormat::eEXPIRES) && Now() > publish->GetExpiryDate()) {
            // The report names the reason; a missing text still reports the code.
            if (progress)
                progress->ProgressError(kExpiredErrorCode, LcUResource::FindString(kExpiredTextKey, kEmpty),
                                        1);
            return 0;
        }
        encryptVersion = LcOpTkdFormat::PasswordEncryptVersion(chunk->GetStream()->GetCurrentReadVersion());
        if (!(flags & LcOpTkdFormat::ePASSWORD_PROTECTED) && (flags & LcOpTkdFormat::eDISPLAY_ON_OPEN) &&
            progress && !progress->ProgressPublished(publish, nullptr)) {
            stream->SetError(LcUChunkStream::eCANCELLED);
            return 0;
        }
    }
    int protectedDoc = publish && (publish->GetFlags() & LcOpTkdFormat::ePASSWORD_PROTECTED);

    int c = stream->FindChunk(LcOpTkdFormat::kGeometryCompress);
    if (c >= 0 && !stream->ReadChunkWithProgress(c, progress))
        return 0;

    int part = stream->FindChunk(LcOpTkdFormat::kPartition);
    if (part < 0)
        return 0;
    LcUWideStringBuffer password;
    int prompts = 0;
    while (!stream->ReadChunkWithProgress(part, progress)) {
        if (!protectedDoc || !progress || stream->GetError() == LcUChunkStream::eCANCELLED)
            return 0;
        const LcOaExPublishAttribute *shown =
            (publish->GetFlags() & LcOpTkdFormat::eDISPLAY_AT_PASSWORD) ? publish : nullptr;
        if (++prompts > kMaxPasswordPrompts) {
            // Every answer was wrong: the key is missing, and the report
            // says the password was not accepted rather than cancelled.
            progress->SetError(LcOpProgress::kPasswordErrorCode, nullptr);
            stream->SetError(LcUChunkStream::eNO_KEY);
            return 0;
        }
        if (!progress->ProgressPublished(shown, &password)) {
            stream->SetError(LcUChunkStream::eCANCELLED);
            return 0;
        }
        LcUStringBuffer key;
        LcOpTkdFormat::PasswordKey(password.GetString() ? password.GetString() : kEmpty, &key);
        stream->GetChunk(part)->SetEncryptKey(key.GetString(), (LcUChunk::EncryptVersion)encryptVersion);
        stream->SetError(LcUChunkStream::eNO_ERROR);
    }
    auto *partChunk = static_cast<LcOpTkdPartitionReadChunk *>(stream->GetChunk(part));
    LcOaPartition *root = partChunk->GetPartition();
    if (!root)
        return 0;
    stream->GetDocument()->SetPartition(root);
    partChunk->ReleasePartition();
    m_read_version = partChunk->GetStream() ? partChunk->GetStream()->GetCurrentReadVersion() : 0;

    if (protectedDoc) {
        // The password that opened the document stays with it, so that it
        // is saved protected again.
        if (auto *own = static_cast<LcOaExPublishAttribute *>(
                root->FindAttribute(LcOaExPublishAttribute::GetClassType()))) {
            own->SetPassword(password.GetString() ? password.GetString() : kEmpty);
            own->AddFlag(LcOaPublishAttribute::ePASSWORD_PROTECTED);
        }
        if ((publish->GetFlags() & LcOpTkdFormat::eDISPLAY_ON_OPEN) && progress &&
            !progress->ProgressPublished(publish, nullptr)) {
            stream->SetError(LcUChunkStream::eCANCELLED);
            return 0;
        }
    }
    stream->SetRootPartition(root);
    // A document's first pages decode while it is read when the decoding
    // threads read it themselves: a local file that stays open. A remote
    // document's pages are fetched once its first frame asks for them, so
    // that the hierarchy, which that frame needs first, is not kept waiting
    // behind them.
    const int leading = kept && file && !closeEarly && file->IsLocalFile();
    if (!ReadPagedChunks(stream, progress, root, kept, pages, leading))
        return 0;

    double position = stream->GetProgressPosition();
    int ok = stream->ReadAllChunks(progress, position, position < end ? end - position : 0.0);
    if (ok && closeEarly)
        CloseFileEarly(stream, progress, file, end);
    int s = stream->FindChunk(LcOpTkdFormat::kStats);
    if (s >= 0 && stream->GetChunk(s)->IsLoaded())
        stream->GetDocument()->SetHasStats(1);
    stream->GetBaseStreamContext()->Clear();
    return ok;
}

int LcOpTkdReader::CloseFileEarly(LcOpTkdDocumentReadStream *stream, LcOpProgress *progress,
                                  LcOpTkdFileRef *file, double start)
{
    const double whole = (double)stream->GetTotalSize(0);
    if (whole <= 0.0)
        return 0;
    const LcUChunkStream::ErrorId error = (LcUChunkStream::ErrorId)stream->GetError();
    int converted = 1;
    // The properties are copied only when the logical hierarchy read them
    // by reference; the geometry always, and without it nothing closes.
    int p = stream->FindChunk(LcOpTkdFormat::kPartitionProps);
    int l = stream->FindChunk(LcOpTkdFormat::kLogicalHierarchy);
    if (p >= 0 && l >= 0) {
        auto *props = dynamic_cast<LcOaPartitionPropsReadChunk *>(stream->GetChunk(p));
        const double share = (double)stream->GetChunk(p)->GetSize() / whole;
        converted = props && props->PreConvertSegments(progress, start, share);
        start += share;
    }
    int g = stream->FindChunk(LcOpTkdFormat::kGeometry);
    auto *geometry = g >= 0 ? dynamic_cast<LcOpTkdGeometryReadChunk *>(stream->GetChunk(g)) : nullptr;
    if (converted && geometry &&
        geometry->PreConvertSegments(progress, start, (double)stream->GetChunk(g)->GetSize() / whole))
        return file->CloseFile();
    // A copy that could not be made leaves the document open and readable
    // as before; it is no failure of the read.
    stream->SetError(error);
    return 0;
}

int LcOpTkdReader::ReadPagedChunks(LcOpTkdDocumentReadStream *stream, LcOpProgress *progress,
                                   LcOaPartition *root, LcOpTkdGeomPageFile *kept, LcOpTkdGeomPageFile *pages,
                                   int leading)
{
    int p = stream->FindChunk(LcOpTkdFormat::kPartitionProps);
    int l = stream->FindChunk(LcOpTkdFormat::kLogicalHierarchy);
    int g = stream->FindChunk(LcOpTkdFormat::kGeometry);
    // Only chunks of the names this reader made are taken (a chunk nobody
    // claimed stays unknown).
    auto *props = p >= 0 ? dynamic_cast<LcOaPartitionPropsReadChunk *>(stream->GetChunk(p)) : nullptr;
    if (p >= 0 && !props)
        return 0;
    auto *geometry = g >= 0 ? dynamic_cast<LcOpTkdGeometryReadChunk *>(stream->GetChunk(g)) : nullptr;
    // The geometry directory of a paged document whose first pages decode
    // meanwhile comes first: they decode on the decoding threads while the
    // hierarchy is read here.
    auto readGeometryDirectory = [&] {
        return geometry && pages && geometry->ReadMultiChunkContents() &&
               pages->SetCacheSize((unsigned)geometry->GetNumStreams());
    };
    const int early = g >= 0 && kept && leading;
    if (early) {
        if (!readGeometryDirectory())
            return 0;
        pages->DecodeLeadingPages();
    }
    if (l >= 0) {
        auto *logical = dynamic_cast<LcOpTkdHierarchyReadChunk *>(stream->GetChunk(l));
        if (!logical || (props && !props->ReadMultiChunkContents()))
            return 0;
        logical->SetPartition(root);
        logical->SetProps(props);
        int ok = stream->ReadChunkWithProgress(l, progress);
        logical->SetPartition(nullptr);
        logical->SetProps(nullptr);
        if (!ok)
            return 0;
        if (props && !kept)
            root->LoadAllProps();
    } else if (p >= 0) {
        return 0;
    }
    for (const char *name : {LcOpTkdFormat::kFragments, LcOpTkdFormat::kSpatialHierarchy}) {
        int i = stream->FindChunk(name);
        if (i < 0)
            continue;
        auto *chunk = dynamic_cast<LcOpTkdHierarchyReadChunk *>(stream->GetChunk(i));
        if (!chunk)
            return 0;
        chunk->SetPartition(root);
        int ok = stream->ReadChunkWithProgress(i, progress);
        chunk->SetPartition(nullptr);
        if (!ok)
            return 0;
    }
    if (g < 0)
        return 1;
    if (!early && !readGeometryDirectory())
        return 0;
    if (kept)
        return 1;
    // Read without paging: every geometry now, each shared one once.
    std::vector<LcOaFragment *> fragments;
    root->GetFragments(&fragments);
    for (LcOaFragment *fragment : fragments) {
        ZuglGeomRef *ref = fragment->GetGeomRef();
        if (!ref || ref->LoadedGeometry() || ref->GetPageFile() != pages || ref->GetPageId() == 0)
            continue;
        if (!ref->RequestGeometry(LcUPage::eACTION_NO_PAGE_OUT, ZuglGeomRef::eREQUEST_WAIT, nullptr) ||
            !ref->LoadedGeometry()) {
            geometry->SetError();
            stream->SetError(LcUChunkStream::eCHUNK_ERROR);
            return 0;
        }
    }
    return 1;
}

int LcOpTkdReader::Open(const unsigned short *name, LcOpTkdDocument *document, LcUChunkFile *forced,
                        LcOpTkdFileRef **out)
{
    *out = nullptr;
    FILE *opened = nullptr;
    LcUFileURLHandle *url = nullptr;
    LcUChunkFile *file = nullptr;
    if (!forced && m_file_url) {
        url = name ? m_file_url->OpenURL(name, LcUFileURL::eOPEN_READ_ONLY) : nullptr;
        if (!url)
            return LcOpFileStatus::eCANNOT_OPEN;
        auto *urlFile = new LcUChunkFileURLHandle;
        urlFile->SetManager(m_file_url);
        urlFile->SetHandle(url);
        file = urlFile;
    } else if (!forced) {
        // Without file access only local paths can be opened.
        if (!name || LcUFileURL::CrackURL(name) != LcUFileURL::eLOCAL)
            return LcOpFileStatus::eCANNOT_OPEN;
        LcUStringBuffer path;
        LcUWideString::ExtractUTF8String(name, &path);
        opened = LcUSysFilePosix::OpenRegularFileForReading(path.GetString());
        if (!opened)
            return LcOpFileStatus::eCANNOT_OPEN;
        auto *handle = new LcUChunkFileHandle;
        handle->SetFile(opened);
        file = handle;
    }
    // A forced chunk file stays the caller's.
    auto *stream = new LcOpTkdDocumentReadStream(forced ? forced : file, document, m_settings.m_key.c_str());
    stream->SetReader(this);
    auto *ref = new LcOpTkdFileRef(stream, file, opened, url ? m_file_url : nullptr, url);
    ref->Ref();
    if (!stream->ReadContents()) {
        m_container_error = stream->GetError();
        m_stream_error = m_container_error;
        int result = StatusForRemoteFailure(stream, StatusForError(stream->GetError()));
        ref->Unref();
        return result;
    }
    *out = ref;
    return 0;
}

int LcOpTkdReader::Read(const unsigned short *name, LcOpTkdDocument *document, LcOpProgress *progress,
                        LcUChunkFile *forced)
{
    if (!document)
        return LcOpFileStatus::eNO_LOADER;
    if (m_read_settings)
        m_settings.Read(m_section.c_str());
    document->ReleaseFile();
    m_read_version = 0;
    m_container_error = 0;
    m_stream_error = 0;

    LcOpTkdFileRef *ref = nullptr;
    int opened = Open(name, document, forced, &ref);
    if (!ref)
        return opened;
    auto *stream = static_cast<LcOpTkdDocumentReadStream *>(ref->GetStream());
    if (int refused = CheckLeadingChunks(stream)) {
        m_stream_error = stream->GetError();
        refused = StatusForRemoteFailure(stream, refused);
        ref->Unref();
        return refused;
    }
    int unknown = stream->ReportUnknownChunks() ? LcOpFileStatus::eUNKNOWN_CHUNKS : 0;

    // Geometry stays in the file and is paged in while drawing, unless
    // paging is off: then it is all read now and the file closes after.
    int paging = (!forced || m_page_forced) && !m_settings.m_disable_paged_read;
    int g = stream->FindChunk(LcOpTkdFormat::kGeometry);
    LcOpTkdGeomPageFile *pages = nullptr;
    if (g >= 0) {
        pages = new LcOpTkdGeomPageFile(ref, g);
        pages->Ref();
        stream->GetGeometryContext()->SetGeomPageFile(pages);
        if (paging) {
            document->SetFileRef(ref);
            document->SetPageFile(pages);
        }
    }

    int result;
    if (ReadDocument(stream, progress, paging ? pages : nullptr, pages, ref)) {
        result = unknown;
    } else {
        m_stream_error = stream->GetError();
        result = StatusForRemoteFailure(stream, StatusForError(m_stream_error)) | unknown;
        document->ReleaseFile();
    }
    if (pages && !document->GetPageFile())
        DetachGeometry(document->GetPartition(), pages);
    stream->GetGeometryContext()->SetGeomPageFile(document->GetPageFile());
    if (pages)
        pages->Unref();
    ref->Unref();
    return result;
}

LcUReadChunk *LcOpTkdReader::CreateLeadingChunk(LcOpTkdDocumentReadStream *, const char *)
{
    return nullptr;
}

int LcOpTkdReader::CheckLeadingChunks(LcOpTkdDocumentReadStream *stream)
{
    return stream->CheckStream() ? 0 : (int)LcOpFileStatus::eCANNOT_READ;
}

void LcOpTkdReader::DetachGeometry(LcOaPartition *partition, LcOpTkdGeomPageFile *pages)
{
    if (!partition)
        return;
    std::vector<LcOaFragment *> fragments;
    partition->GetFragments(&fragments);
    for (LcOaFragment *fragment : fragments) {
        ZuglGeomRef *ref = fragment->GetGeomRef();
        if (ref && ref->GetPageFile() == pages) {
            ref->SetPageFile(nullptr);
            ref->SetPageId(0);
        }
    }
}
