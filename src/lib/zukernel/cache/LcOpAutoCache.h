// LcOpAutoCache: model cache files (".tkc") beside models that outside
// plug-ins read slowly. A cache is a published document of the model with
// one leading chunk, "LcOpDBCache", recording what it was made from (the
// model file's name, time and size, the plug-in with its settings and the
// external references); it stands in for the model only while all of that
// is unchanged and the cache is newer than the model. Caches are written
// like every published document: to an exclusive temporary file that is
// synced and then renamed over the old cache.
#pragma once

#include "cache/LcOpCacheRecordReadChunk.h"
#include "string/LcUWideString.h"

class LcOpCacheData;
class LcOpProgress;
class LcOpScene;
class LcOpScenePlugin;
class LcOpSceneValidData;
class LcOpTkdDocument;

class LcOpAutoCache
{
public:
    // Save statuses beside the writer's own.
    static constexpr int kWritten = 0;
    static constexpr int kNothingWritten = 3;
    // Load statuses of a read that found no cache to read.
    static constexpr int kNoCache = 256;
    // The settings section of cache files.
    static constexpr const char *kSection = "TKC File Format";

    // Process-wide switches, all on at start.
    static int IsWriteAutoCache();
    static void SetWriteAutoCache(int on);
    static int IsReadAutoCache();
    static void SetReadAutoCache(int on);
    static int IsCompressAutoCache();
    static void SetCompressAutoCache(int on);

    // path with its extension replaced by ".tkc" (appended when it has
    // none); empty when that is path itself: a cache has no cache.
    static LcUWideString GetCacheFilename(const unsigned short *path);

    // Writes document as the cache of modelPath: to cachePath, else to the
    // model's cache name. The record takes description, loadStatus and the
    // plug-in's own data of scene (plugin and scene may be null). 0 written,
    // 3 nothing written (switch off, no name), else the writer's failure.
    static int WriteAutoCache(const unsigned short *modelPath, const unsigned short *cachePath,
                              LcOpTkdDocument *document, const LcOpSceneValidData &description,
                              int loadStatus, LcOpScenePlugin *plugin, LcOpScene *scene,
                              LcOpProgress *progress);

    // Reads only the record of the cache file cachePath into data; 1 when
    // the record was read (data's valid flag tells whether it holds).
    static int ReadRecord(const unsigned short *cachePath, const LcOpCacheRecordReadChunk::Context &context,
                          LcOpCacheData *data);

    // 1 when the cache of modelPath (cachePath, else the model's cache
    // name) exists, is newer than the model and its record holds for the
    // model as it is now; plugin null: the installed plug-in of the record.
    static int IsCacheValid(const unsigned short *modelPath, const unsigned short *cachePath,
                            LcOpScenePlugin *plugin = nullptr);
};
