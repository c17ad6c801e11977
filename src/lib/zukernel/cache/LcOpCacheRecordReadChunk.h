// LcOpCacheRecordReadChunk: reads the record of a model cache file
// ("LcOpDBCache") into an LcOpCacheData and decides whether the cache may
// stand in for its model. The record counts as read once everything up to
// the plug-in-data flag was read; it is valid only when, besides, it was
// written at the current document version and the model file has the recorded name (not directory), time and size, the
// description still holds and the plug-in accepts its own data. A load
// status with a bit of the reject mask is never read.
#pragma once

#include "chunk/LcUReadChunk.h"
#include "string/LcUWideString.h"

class LcOpCacheData;
class LcOpScenePlugin;
class LcUReadChunkStream;

class LcOpCacheRecordReadChunk : public LcUReadChunk
{
public:
    struct Context
    {
        int m_reject_mask = 0;
        // The plug-in expected to have made the cache; null: the installed
        // plug-in of the recorded name.
        LcOpScenePlugin *m_plugin = nullptr;
        // The model file the cache stands in for; empty: the recorded one.
        LcUWideString m_model_path;
        // The document version the cache file was written at.
        int m_archive_version = 0;
    };

    // data receives what was read; it must outlive the chunk.
    LcOpCacheRecordReadChunk(LcUReadChunkStream *container, const Context &context, LcOpCacheData *data);
    ~LcOpCacheRecordReadChunk() override;

    int IsRecordRead() const { return m_record_read; }

protected:
    int ReadContents(LcUReadStream *stream) override;

private:
    // The checks after the record was read; 1 when the cache is valid.
    int Check(LcUReadStream *stream);

    Context m_context;
    LcOpCacheData *m_data;
    int m_record_read = 0;
};
