#include "document/LcOpTkdWriter.h"

#include "attribute/LcOaExPublishAttribute.h"
#include "chunk/LcUChunkFile.h"
#include "document/LcOpSafeFileWrite.h"
#include "document/LcOpTkdCompressWriteChunk.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdPartitionWriteChunk.h"
#include "document/LcOpTkdPublishWriteChunk.h"
#include "document/LcOpTkdStatsWriteChunk.h"
#include "document/LcOpTkdWriteStream.h"
#include "element/LcOpElementWriteContext.h"
#include "partition/LcOaPartition.h"
#include "progress/LcOpProgress.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"

LcOpTkdWriter::~LcOpTkdWriter() = default;

void LcOpTkdWriter::AddLeadingChunks(LcOpTkdWriteStream *, LcOpTkdDocument *) {}

void LcOpTkdWriter::Configure(LcOpTkdWriteStream *stream, int version) const
{
    stream->SetAscii(0);
    stream->SetDebug(0);
    stream->SetWriteVersion(version);
    stream->SetWriteExtensions(0);
    // Geometry goes inline into the partition chunk.
    stream->GetArchive()->SetPaged(0);
    stream->SetCompressed(m_settings.m_zlib_compression);
}

void LcOpTkdWriter::AddDocumentChunks(LcOpTkdWriteStream *stream, LcOpTkdDocument *document)
{
    int version = stream->GetWriteVersion();
    LcOaExPublishAttribute *publish = document->FindPublishAttribute();
    if (version >= LcOpTkdFormat::kPublishVersion && publish)
        new LcOpTkdPublishWriteChunk(stream, publish);
    if (version >= LcOpTkdFormat::kGeometryCompressVersion)
        new LcOpTkdCompressWriteChunk(stream, document->GetCompress(), m_settings.m_key.c_str());
    LcOpTkdPartitionWriteChunk *partition = new LcOpTkdPartitionWriteChunk(stream, document->GetPartition());
    if (publish && !publish->GetPassword().IsEmpty() &&
        (publish->GetFlags() & LcOpTkdFormat::ePASSWORD_PROTECTED)) {
        LcUStringBuffer key;
        LcOpTkdFormat::PasswordKey(publish->GetPassword().GetString(), &key);
        partition->SetEncryptKey(key.GetString(),
                                 (LcUChunk::EncryptVersion)LcOpTkdFormat::PasswordEncryptVersion(version));
    }
    if (document->HasStats())
        new LcOpTkdStatsWriteChunk(stream, document->GetStats().GetString());
    stream->AddElementChunks(&document->EditSceneProps(), nullptr);
}

LcOpTkdWriter::Status LcOpTkdWriter::WriteTo(LcUChunkFile *file, LcOpTkdDocument *document,
                                             LcOpProgress *progress, int version)
{
    LcOpTkdWriteStream stream(file, LcOpElementRWContext::eACTION_TKD, document->GetPartition());
    Configure(&stream, version);
    if (stream.GetWriteVersion() != version)
        return eWRITE_FAILED;
    LcOpElementWriteContext context(stream.GetArchive(), LcOpElementRWContext::eACTION_TKD, nullptr,
                                    document->GetPartition(), &document->GetSceneProps());
    document->EditSceneProps().EditElements().PreWriteSceneOrSet(&context);
    AddLeadingChunks(&stream, document);
    AddDocumentChunks(&stream, document);
    if (stream.Write(progress))
        return eSAVED;
    return stream.GetError() == LcUChunkStream::eCANCELLED ? eCANCELLED : eWRITE_FAILED;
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

    Status status;
    if (forced) {
        status = WriteTo(forced, document, progress, version);
    } else {
        LcUStringBuffer path;
        LcUWideString::ExtractUTF8String(name, &path);
        LcOpSafeFileWrite target;
        if (!target.Begin(path.GetString()))
            return eCANNOT_CREATE;
        status = WriteTo(target.GetFile(), document, progress, version);
        if (!target.Commit(status == eSAVED) && status == eSAVED)
            status = eCANNOT_CREATE;
    }

    // The elements hear how the save ended, through a stream configured as
    // for the save.
    LcOpTkdWriteStream after(nullptr, LcOpElementRWContext::eACTION_TKD, document->GetPartition());
    Configure(&after, version);
    LcOpElementWriteContext context(after.GetArchive(), LcOpElementRWContext::eACTION_TKD, nullptr,
                                    document->GetPartition(), &document->GetSceneProps());
    LcOpPluginEnum::SaveStatus told = status == eSAVED       ? LcOpPluginEnum::eSAVE_OK
                                      : status == eCANCELLED ? LcOpPluginEnum::eSAVE_CANCELLED
                                                             : LcOpPluginEnum::eSAVE_FAILED;
    document->EditSceneProps().EditElements().PostWriteSceneOrSet(&context, told);
    return status;
}
