#include "docplugin/LcOpSceneQel.h"

#include "document/LcOpTkdReader.h"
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
    to.EditElements().Swap(from.EditElements());
    from.EditElements().Clear();
    to.EditSavedFilename() = from.GetSavedFilename();
    to.EditNextCommentId() = from.GetNextCommentId();
}

void LcOpSceneQel::GiveDocumentProps()
{
    LcOpSceneProps &from = EditProps();
    LcOpSceneProps &to = m_document.EditSceneProps();
    to.EditElements().Swap(from.EditElements());
    to.EditSavedFilename() = from.GetSavedFilename();
    to.EditNextCommentId() = from.GetNextCommentId();
}

int LcOpSceneQel::Read(const unsigned short *name, LcOpProgress *progress, LcUChunkFile *forced)
{
    ReleaseFile();
    LcOpTkdReader reader;
    reader.SetFileURL(GetStateFileURL());
    int status = reader.Read(name, &m_document, progress, forced);
    m_read_version = reader.GetReadVersion();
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
                        const char *section)
{
    LcOpTkdWriter writer(section ? section : LcOpTkdFormatSettings::kSection);
    writer.SetFileURL(GetStateFileURL());
    m_document.SetPartition(GetPartition());
    GiveDocumentProps();
    int status = writer.Save(name, &m_document, progress, version, forced);
    TakeDocumentProps();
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
    if (out)
        out->SetString(m_document.GetStats().GetString());
    return 1;
}
