/*
 * Captures what a model cache record needs and later puts it on a stream. The constructor examines
 * the model file and keeps its time and size, so the record shows the file as it was then, not
 * when WriteContents runs. The description goes out in two halves around the model fields. The
 * plug-in and the scene are kept as plain pointers and must still be alive when WriteContents is
 * called.
 */
#include "cache/LcOpCacheRecordWriteChunk.h"

#include "cache/LcOpCacheData.h"
#include "document/LcOpTkdFormat.h"
#include "file/LcUSysFile.h"
#include "plugin/LcOpScenePlugin.h"
#include "stream/LcUWriteStream.h"

LcOpCacheRecordWriteChunk::LcOpCacheRecordWriteChunk(LcUWriteChunkStream *container,
                                                     const LcOpSceneValidData &description, int loadStatus,
                                                     const unsigned short *modelPath, LcOpScenePlugin *plugin,
                                                     LcOpScene *scene)
    : LcUWriteChunk(container, LcOpTkdFormat::kCacheMarker), m_description(description),
      m_load_status(loadStatus), m_plugin(plugin), m_scene(scene)
{
    // The members are set only when Stat succeeds, so path, time and size are either all recorded
    // or all left at their defaults.
    long time = 0;
    std::uint64_t size = 0;
    if (modelPath && *modelPath && LcUSysFile::Stat(modelPath, &time, &size)) {
        m_model_path = modelPath;
        m_model_time = time;
        m_model_size = size;
    }
}

LcOpCacheRecordWriteChunk::~LcOpCacheRecordWriteChunk() = default;

int LcOpCacheRecordWriteChunk::WriteContents(LcUWriteStream *stream)
{
    static const unsigned short empty[1] = {0};
    stream->WriteInt32(LcOpCacheData::kCurrentCacheVersion);
    m_description.WriteContentsHeader(stream);
    stream->WriteBitfield((unsigned)m_load_status);
    stream->WriteWideString(m_model_path.GetString() ? m_model_path.GetString() : empty);
    stream->WriteTime(m_model_time);
    stream->WriteNat64(m_model_size);
    m_description.WriteContentsFooter(stream);
    // Written even when 0, so that a reader knows whether plug-in data follows.
    int own = m_plugin && m_plugin->ICanSaveAutoCacheData(m_scene);
    stream->WriteBoolean(own);
    // Data the plug-in cannot write makes the whole cache fail: a cache
    // without it would be taken as complete.
    if (own && !m_plugin->ISaveAutoCacheData(stream, m_scene) && !stream->IsError())
        stream->SetError(LcUStream::ePARSE_ERROR);
    return !stream->IsError();
}
