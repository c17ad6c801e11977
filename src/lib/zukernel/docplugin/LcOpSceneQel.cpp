/*
 * Keeps a scene and its m_document in step around reading and writing. The reader fills
 * m_document, after which the scene takes over the partition and the properties; for a write the
 * properties are lent back, the writer runs, and they are taken again. After either call succeeds,
 * the elements are therefore held by the scene and not by m_document. Read drops the earlier file
 * first, and can fall back to a single-archive layout for local documents.
 */
#include "docplugin/LcOpSceneQel.h"
#include "platform/LcUSysFilePosix.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "archive/LcOaArchive.h"
#include "chunk/LcUChunkStream.h"
#include "document/LcOpQelLegacy.h"
#include "document/LcOpTkdReader.h"
#include "fileurl/LcUFileURL.h"
#include "progress/LcOpProgress.h"
#include "stream/LcUStreamFileHandle.h"
#include "string/LcUStringBuffer.h"
#include "document/LcOpTkdWriter.h"
#include "partition/LcOaPartition.h"
#include "state/LcOpState.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUWideStringBuffer.h"

LcOpSceneQel::LcOpSceneQel() : LcOpTarnwickScene(kSceneName) {}

LcOpSceneQel::~LcOpSceneQel()
{
    ReleaseFile();
    m_document.SetPartition(nullptr);
}

LcUFileURL *LcOpSceneQel::GetStateFileURL() const
{
    return GetState() ? GetState()->GetFileURL() : nullptr;
}

void LcOpSceneQel::TakeDocumentProps()
{
    LcOpSceneProps &from = m_document.EditSceneProps();
    LcOpSceneProps &to = EditProps();
    // The swap leaves the scene's former elements in m_document, and the Clear after it drops
    // them.
    to.EditElements().Swap(from.EditElements());
    from.EditElements().Clear();
    to.EditSavedFilename() = from.GetSavedFilename();
    to.EditNextCommentId() = from.GetNextCommentId();
}

void LcOpSceneQel::GiveDocumentProps()
{
    LcOpSceneProps &from = EditProps();
    LcOpSceneProps &to = m_document.EditSceneProps();
    // An exchange, not a copy: the scene is without its elements until TakeDocumentProps brings
    // them back. As a take leaves m_document empty, the scene normally receives an empty set here.
    to.EditElements().Swap(from.EditElements());
    to.EditSavedFilename() = from.GetSavedFilename();
    to.EditNextCommentId() = from.GetNextCommentId();
}

int LcOpSceneQel::Read(const unsigned short *name, LcOpProgress *progress, LcUChunkFile *forced,
                       LcOpTkdReader *given)
{
    ReleaseFile();
    LcOpTkdReader plain;
    LcOpTkdReader &reader = given ? *given : plain;
    reader.SetFileURL(GetStateFileURL());
    int status = reader.Read(name, &m_document, progress, forced);
    // Noted before the status is examined, so a failed read sets it too; ReadSingleArchive
    // replaces it when it succeeds.
    m_read_version = reader.GetReadVersion();
    // The oldest documents have no container: one archive, read whole.
    if (LcOpFileStatus::IsFailure(status) && !forced && !given &&
        reader.GetContainerError() == LcUChunkStream::eBAD_HEADER && name &&
        LcUFileURL::CrackURL(name) == LcUFileURL::eLOCAL)
        status = ReadSingleArchive(name, progress);
    // Also covers a read that reports no failure but yields no partition, which comes back as
    // eNOTHING_USABLE. Whatever a partial read left in m_document is dropped; the scene's own
    // partition and properties have not been replaced at this point.
    if (LcOpFileStatus::IsFailure(status) || !m_document.GetPartition()) {
        m_document.ReleaseFile();
        m_document.SetPartition(nullptr);
        m_document.EditSceneProps().EditElements().Clear();
        return LcOpFileStatus::IsFailure(status) ? status : (int)LcOpFileStatus::eNOTHING_USABLE;
    }
    m_document_name = name;
    SetPartition(m_document.GetPartition());
    TakeDocumentProps();
    // Geometry of a paged document comes from the document itself.
    if (m_document.GetPageFile())
        SetScratchGeomPageFile(nullptr);
    return status;
}

int LcOpSceneQel::Write(const unsigned short *name, LcOpProgress *progress, int version, LcUChunkFile *forced,
                        const char *section, LcOpTkdWriter *given)
{
    LcOpTkdWriter plain(section ? section : LcOpTkdFormatSettings::kSection);
    LcOpTkdWriter &writer = given ? *given : plain;
    writer.SetFileURL(GetStateFileURL());
    m_document.SetPartition(GetPartition());
    GiveDocumentProps();
    int status = writer.Save(name, &m_document, progress, version, forced);
    // Must run whatever status Save gave: a return before it would leave the elements in
    // m_document and the scene without them.
    TakeDocumentProps();
    // After a failed save or one into a forced file, the scene keeps the document name it had.
    if (status == LcOpTkdWriter::eSAVED && !forced)
        m_document_name = name;
    return status;
}

void LcOpSceneQel::ReleaseFile()
{
    m_document.ReleaseFile();
    m_document_name = LcUWideString();
    DeleteSubScenes();
}

void LcOpSceneQel::ISetSceneStats(const LcUWideString &stats)
{
    m_document.SetStats(stats.GetString());
}

int LcOpSceneQel::ISceneStats(LcUWideStringBuffer *out)
{
    if (!m_document.HasStats())
        return 0;
    // A null out merely asks whether there are statistics.
    if (out)
        out->SetString(m_document.GetStats().GetString());
    return 1;
}

namespace
{

int ForwardProgress(double fraction, void *data)
{
    // data is the LcOpProgress handed to the archive together with this function. The function is
    // registered only when that pointer is not null, so it needs no test here.
    return static_cast<LcOpProgress *>(data)->Progress(fraction);
}

} // namespace

int LcOpSceneQel::ReadSingleArchive(const unsigned short *name, LcOpProgress *progress)
{
    constexpr int kDamaged = 128;
    constexpr int kNewerFormat = 512;
    LcUStringBuffer path;
    LcUWideString::ExtractUTF8String(name, &path);
    FILE *file = LcUSysFilePosix::OpenRegularFileForReading(path.GetString());
    if (!file)
        return LcOpFileStatus::eCANNOT_OPEN;
    // The archive reads the file through its stream in blocks, however
    // large the file is; the size only scales the progress.
    struct Close
    {
        FILE *m_file;
        // Runs on every return below. As close is declared before stream and archive, it is
        // destroyed after them, so the file stays open for as long as they exist.
        ~Close() { std::fclose(m_file); }
    } close{file};
    struct stat st;
    // An empty file counts as damaged. Ruling out negative sizes also lets the cast below keep the
    // value.
    if (fstat(fileno(file), &st) != 0 || st.st_size <= 0)
        return kDamaged;
    const std::uint64_t size = (std::uint64_t)st.st_size;
    LcUStreamFileHandle stream(file);
    LcOaArchive archive(&stream, progress ? &ForwardProgress : nullptr, progress);
    // The archive counts its progress in 32 bits: a larger file reports its
    // first 4 GiB.
    if (!archive.BeginRead((unsigned)std::min<std::uint64_t>(size, std::numeric_limits<unsigned>::max())))
        return archive.GetReadStream()->GetError() == LcUStream::eUNKNOWN_CONFIG ? kNewerFormat : kDamaged;
    LcOaPartition *partition = nullptr;
    LcUWideStringBuffer statistics;
    int hasStatistics = 0;
    int status = LcOpQelLegacy::ReadSingleArchive(
        &archive, &partition, &m_document.EditSceneProps().EditElements(), &statistics, &hasStatistics);
    // Holds the partition through EndRead and until m_document has been given it; the Unref near
    // the end balances this on success and failure alike.
    if (partition)
        partition->Ref();
    // EndRead stands first in the test so that it runs even after a failed read. Its own failure
    // turns a status of 0 into 128 but leaves an earlier error code as it is.
    if (!archive.EndRead(1) && status == 0)
        status = kDamaged;
    // Partition, statistics and version are passed on only when both the read and EndRead
    // succeeded. The elements went straight into m_document during the read, and Read clears them
    // when this method reports a failure.
    if (status == 0) {
        m_document.SetPartition(partition);
        if (hasStatistics) {
            m_document.SetStats(statistics.GetString());
            m_document.SetHasStats(1);
        }
        m_read_version = archive.GetReadStream()->GetCurrentReadVersion();
    }
    if (partition)
        partition->Unref();
    return status;
}
