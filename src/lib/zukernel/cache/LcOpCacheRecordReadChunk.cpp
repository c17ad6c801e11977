/*
 * Reads the record chunk of a cache and decides whether it holds for the model. ReadContents takes
 * the fields in their stored order into the caller's LcOpCacheData, then calls Check, which
 * compares them with the file on disk and the plug-in. "Read" and "valid" are separate results: a
 * complete record can be out of date.
 */
#include "cache/LcOpCacheRecordReadChunk.h"

#include "cache/LcOpCacheData.h"
#include "document/LcOpTkdFormat.h"
#include "file/LcUSysFile.h"
#include "plugin/LcOpScenePlugin.h"
#include "plugindb/LcOpDB.h"
#include "stream/LcUReadStream.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The file name of a path without its folders ('/' and '\\' both end one).
const unsigned short *BaseName(const unsigned short *path)
{
    // "a/b\c.x" gives "c.x", a path ending in a separator gives an empty string, and null stays
    // null.
    const unsigned short *base = path;
    for (const unsigned short *c = path; c && *c; ++c)
        if (*c == '/' || *c == '\\')
            base = c + 1;
    return base;
}

} // namespace

LcOpCacheRecordReadChunk::LcOpCacheRecordReadChunk(LcUReadChunkStream *container, const Context &context,
                                                   LcOpCacheData *data)
    : LcUReadChunk(container, LcOpTkdFormat::kCacheMarker), m_context(context), m_data(data)
{}

LcOpCacheRecordReadChunk::~LcOpCacheRecordReadChunk() = default;

int LcOpCacheRecordReadChunk::ReadContents(LcUReadStream *stream)
{
    m_record_read = 0;
    if (!m_data)
        return 0;
    // Cleared first, so that each early return below leaves the data marked as not valid.
    m_data->SetValid(0);
    int version = stream->ReadInt32();
    if (stream->IsError())
        return 0;
    m_data->SetCacheVersion(version);
    // The layout of the remaining fields depends on this number, so nothing further is read from
    // another format.
    if (version != LcOpCacheData::kCurrentCacheVersion)
        return 0;
    m_data->EditValidData().ReadContentsHeader(stream);
    if (stream->IsError())
        return 0;
    int status = (int)stream->ReadBitfield();
    // One shared bit is enough to refuse: status 6 with mask 4 gives 4. The refused status is not
    // stored.
    if (stream->IsError() || (status & m_context.m_reject_mask))
        return 0;
    m_data->SetLoadStatus(status);
    LcUWideStringBuffer path;
    stream->ReadWideString(&path);
    long time = stream->ReadTime();
    std::uint64_t size = stream->ReadNat64();
    m_data->EditValidData().ReadContentsFooter(stream);
    if (stream->IsError())
        return 0;
    // Stored only after the error test, so a record cut short leaves no partial source details.
    m_data->SetSourceFilename(path.GetString());
    m_data->SetSourceTime(time);
    m_data->SetSourceSize(size);
    int own = stream->ReadBoolean();
    if (stream->IsError())
        return 0;
    m_data->SetHasPluginData(own);
    // Set before Check, whose outcome changes only the valid flag.
    m_record_read = 1;
    // The plug-in's data is its own to read; whatever it leaves unread is
    // no fault of the record.
    if (own)
        SetSyncNeeded(0);
    // Check may let the plug-in read on from this stream position, so nothing may be read in
    // between.
    m_data->SetValid(Check(stream));
    return 1;
}

int LcOpCacheRecordReadChunk::Check(LcUReadStream *stream)
{
    // A cache of another document version is read but never trusted.
    if (m_context.m_archive_version != LcOpTkdFormat::kCurrentVersion)
        return 0;
    LcOpScenePlugin *plugin = m_context.m_plugin;
    if (!plugin) {
        LcOpPlugin *named = LcOpDB::GetPluginByName(m_data->GetValidData().GetPluginName());
        plugin = LcOpScenePlugin::IsA(named) ? static_cast<LcOpScenePlugin *>(named) : nullptr;
    }
    m_data->SetPluginFound(plugin != nullptr);
    LcUWideString model = m_context.m_model_path;
    const unsigned short *stored = m_data->GetSourceFilename().GetString();
    if (!model.IsEmpty()) {
        // Only the file name counts, so that a model moved together with its
        // cache keeps it.
        if (!LcUWideString::Equal(BaseName(model.GetString()), BaseName(stored)))
            return 0;
    } else {
        if (!plugin || !stored || !*stored)
            return 0;
        model = stored;
    }
    long time = 0;
    std::uint64_t size = 0;
    // Any difference counts, so a model replaced by an older file is refused too.
    if (!LcUSysFile::Stat(model.GetString(), &time, &size) || time != m_data->GetSourceTime() ||
        size != m_data->GetSourceSize())
        return 0;
    LcOpSceneValidData::ResolvedValid valid =
        m_data->GetValidData().CheckResolvedValid(nullptr, model.GetString(), plugin);
    if (valid == LcOpSceneValidData::eFILES_CHANGED)
        return 0;
    // Reached also when something other than the files changed; the references then count as
    // unchanged though the record does not hold.
    m_data->SetReferencesValid(1);
    if (valid != LcOpSceneValidData::eVALID)
        return 0;
    if (!m_data->HasPluginData())
        return 1;
    if (!plugin)
        return 0;
    plugin->Ref();
    // The plug-in has the last word, and the reference taken above keeps it alive during the call.
    int accepted = plugin->ILoadAutoCacheData(stream, m_data);
    plugin->Unref();
    return accepted ? 1 : 0;
}
