#include "document/LcOpTkdReader.h"

#include <cstdio>
#include <ctime>

#include "attribute/LcOaExPublishAttribute.h"
#include "chunk/LcUChunkFileHandle.h"
#include "chunk/LcUChunkFileURLHandle.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdDocumentReadStream.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdPartitionReadChunk.h"
#include "document/LcOpTkdPublishReadChunk.h"
#include "fileurl/LcUFileURL.h"
#include "partition/LcOaPartition.h"
#include "progress/LcOpProgress.h"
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

int LcOpTkdReader::ReadDocument(LcOpTkdDocumentReadStream *stream, LcOpProgress *progress)
{
    // Geometry is read by reference exactly when the document pages it.
    int paged = stream->FindChunk(LcOpTkdFormat::kGeometry) >= 0;
    stream->GetBaseStreamContext()->SetPaged(paged);
    stream->GetGeometryContext()->SetPaged(paged);
    stream->SetProgressTotal((double)stream->GetTotalSize(0));
    stream->SetProgressPosition(0.0);

    LcOaExPublishAttribute *publish = nullptr;
    int encryptVersion = 0;
    int p = stream->FindChunk(LcOpTkdFormat::kPublish);
    if (p >= 0) {
        if (!stream->ReadChunkWithProgress(p, progress))
            return 0;
        auto *chunk = static_cast<LcOpTkdPublishReadChunk *>(stream->GetChunk(p));
        publish = chunk->GetAttribute();
        if (!publish)
            return 0;
        unsigned flags = publish->GetFlags();
        if ((flags & LcOpTkdFormat::eEXPIRES) && Now() > publish->GetExpiryDate()) {
            if (progress)
                progress->ProgressError(kExpiredErrorCode, kEmpty, 1);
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
        if (++prompts > kMaxPasswordPrompts || !progress->ProgressPublished(shown, &password)) {
            stream->SetError(LcUChunkStream::eCANCELLED);
            return 0;
        }
        LcUStringBuffer key;
        LcOpTkdFormat::PasswordKey(password.GetString() ? password.GetString() : kEmpty, &key);
        stream->GetChunk(part)->SetEncryptKey(key.GetString(), (LcUChunk::EncryptVersion)encryptVersion);
        stream->SetError(LcUChunkStream::eNO_ERROR);
    }
    LcOaPartition *root = static_cast<LcOpTkdPartitionReadChunk *>(stream->GetChunk(part))->GetPartition();
    if (!root)
        return 0;
    stream->GetDocument()->SetPartition(root);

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

    double position = stream->GetProgressPosition();
    int ok = stream->ReadAllChunks(progress, position, position < 1.0 ? 1.0 - position : 0.0);
    int s = stream->FindChunk(LcOpTkdFormat::kStats);
    if (s >= 0 && stream->GetChunk(s)->IsLoaded())
        stream->GetDocument()->SetHasStats(1);
    stream->GetBaseStreamContext()->Clear();
    return ok;
}

int LcOpTkdReader::Read(const unsigned short *name, LcOpTkdDocument *document, LcOpProgress *progress,
                        LcUChunkFile *forced)
{
    if (!document)
        return LcOpFileStatus::eNO_LOADER;
    if (m_read_settings)
        m_settings.Read(m_section.c_str());

    FILE *opened = nullptr;
    LcUChunkFileHandle handle;
    LcUFileURLHandle *url = nullptr;
    LcUChunkFileURLHandle urlFile;
    LcUChunkFile *file = forced;
    if (!file && m_file_url) {
        url = name ? m_file_url->OpenURL(name, LcUFileURL::eOPEN_READ_ONLY) : nullptr;
        if (!url)
            return LcOpFileStatus::eCANNOT_OPEN;
        urlFile.SetManager(m_file_url);
        urlFile.SetHandle(url);
        file = &urlFile;
    } else if (!file) {
        // Without file access only local paths can be opened.
        if (!name || LcUFileURL::CrackURL(name) != LcUFileURL::eLOCAL)
            return LcOpFileStatus::eCANNOT_OPEN;
        LcUStringBuffer path;
        LcUWideString::ExtractUTF8String(name, &path);
        opened = path.GetString() ? std::fopen(path.GetString(), "rb") : nullptr;
        if (!opened)
            return LcOpFileStatus::eCANNOT_OPEN;
        handle.SetFile(opened);
        file = &handle;
    }

    int result;
    {
        LcOpTkdDocumentReadStream stream(file, document, m_settings.m_key.c_str());
        if (!stream.ReadContents()) {
            result = StatusForError(stream.GetError());
        } else if (!stream.CheckStream() || stream.FindChunk(LcOpTkdFormat::kGeometry) >= 0 ||
                   stream.FindChunk(LcOpTkdFormat::kLogicalHierarchy) >= 0) {
            result = LcOpFileStatus::eCANNOT_READ;
        } else {
            int unknown = stream.ReportUnknownChunks() ? LcOpFileStatus::eUNKNOWN_CHUNKS : 0;
            if (ReadDocument(&stream, progress)) {
                result = unknown;
            } else {
                int error = stream.GetError();
                if (error == LcUChunkStream::eSEGMENT_ERROR)
                    result = LcOpFileStatus::eNO_SEGMENT_STORE | unknown;
                else if (error == LcUChunkStream::eCANCELLED || error == LcUChunkStream::eNO_KEY)
                    result = LcOpFileStatus::eOUT_OF_MEMORY | unknown;
                else
                    result = LcOpFileStatus::eNO_LOADER | unknown;
            }
        }
    }
    if (opened)
        std::fclose(opened);
    if (url)
        m_file_url->CloseURL(url);
    return result;
}
