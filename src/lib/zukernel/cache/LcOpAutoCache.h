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

class LcOaPartition;
class LcOpCacheData;
class LcOpProgress;
class LcOpScene;
class LcOpScenePlugin;
class LcOpSceneValidData;
class LcOpState;
class LcOpTarnwickScene;
class LcOpTkdDocument;

class LcOpAutoCache
{
public:
    // Save statuses beside the writer's own.
    static constexpr int kWritten = 0;
    static constexpr int kNothingWritten = 3;
    static constexpr int kCancelled = 5;
    // Load statuses of a read that found no cache to read, and the failing
    // bits of a load status.
    static constexpr int kNoCache = 256;
    static constexpr int kFailureBits = 0xffc0;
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

    // A new scene of the native published-document plug-in for state over
    // partition (one reference taken); null when that plug-in is missing.
    static LcOpTarnwickScene *MakeTarnwickScene(LcOaPartition *partition, LcOpState *state);
    // Converts a scene that any plug-in loaded into a native scene: the
    // partition is made explicit, and the new scene takes the scratch
    // geometry, the statistics, the review elements and the sub-scenes; a
    // plug-in that proposes a first view has it in the current view. The
    // caller deletes the old scene. Null when scene has no partition or
    // the native plug-in is missing.
    static LcOpTarnwickScene *MakeTarnwickScene(LcOpScene *scene);

    // Writes *scene as the cache of the local model file modelPath (to
    // cachePath when given, else to the model's cache name), its record
    // describing the scene as given. A scene of another plug-in is
    // converted and *scene becomes the native one (the old one deleted)
    // whenever the cache was attempted. 0 written, 3 nothing written (the
    // switch off, no local name), else the writer's failure.
    static int WriteAutoCache(const unsigned short *modelPath, const unsigned short *cachePath,
                              LcOpProgress *progress, LcOpScene **scene);
    // Saves any loaded scene as a published document, converting it (and
    // *scene) to a native scene first when it is not one. 5 when progress
    // was cancelled while the scene completed, else the save status.
    static int WriteTarnwickData(const unsigned short *fileName, LcOpProgress *progress, LcOpScene **scene);

    // Reads the cache of path (path itself when it names a ".tkc" file; no
    // model is then known) into a new native scene for state (*scene on
    // success). check: the cache must be newer than the model and its
    // record must hold for the model, plugin (null: the recorded one) and
    // its settings. A load status with a bit of rejectMask is refused.
    // data receives the record (may be null). Answers the recorded load
    // status, or a failure: 256 no cache to read or not valid, 128 damaged,
    // 512 written by a newer version, 2048 cancelled or a key missing.
    // Remote names have no cache.
    static int ReadAutoCacheEx(const unsigned short *path, LcOpProgress *progress, LcOpScenePlugin *plugin,
                               LcOpState *state, LcOpTarnwickScene **scene, int rejectMask, int check,
                               LcOpCacheData *data);
    // 256 when reading caches is switched off; else the checked read.
    static int ReadAutoCache(const unsigned short *path, LcOpProgress *progress, LcOpScenePlugin *plugin,
                             LcOpState *state, LcOpTarnwickScene **scene, int rejectMask);

    // 1 when name is a local path, the only kind of name that has a cache.
    static int IsLocalName(const unsigned short *name);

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
