// LcOpCacheRecordWriteChunk: the record of a model cache file
// ("LcOpDBCache"), written ahead of the document's own chunks: the record
// version, the description's header, the load status of the cached scene,
// the model file it was made from with that file's time and size, the
// description's footer and, when the plug-in keeps data of its own, that
// data. A model file that cannot be examined is recorded as an empty path
// with time and size 0.
#pragma once

#include <cstdint>

#include "cache/LcOpSceneValidData.h"
#include "chunk/LcUWriteChunk.h"
#include "string/LcUWideString.h"

class LcOpScene;
class LcOpScenePlugin;
class LcUWriteChunkStream;

class LcOpCacheRecordWriteChunk : public LcUWriteChunk
{
public:
    // plugin and scene may be null (no plug-in data); modelPath may be null.
    LcOpCacheRecordWriteChunk(LcUWriteChunkStream *container, const LcOpSceneValidData &description,
                              int loadStatus, const unsigned short *modelPath, LcOpScenePlugin *plugin,
                              LcOpScene *scene);
    ~LcOpCacheRecordWriteChunk() override;

    int WriteContents(LcUWriteStream *stream) override;

private:
    LcOpSceneValidData m_description;
    int m_load_status;
    LcUWideString m_model_path;
    long m_model_time = 0;
    std::uint64_t m_model_size = 0;
    LcOpScenePlugin *m_plugin;
    LcOpScene *m_scene;
};
