/*
 * Writes, reads and checks cache files by steering the published-document writer and reader with a
 * record chunk placed ahead of the document. Writing a scene converts a foreign one to a native
 * one, then passes a CacheWriter to the save, which puts the record in front. Reading makes an
 * empty native scene and passes a CacheReader, which judges the record before the document is
 * read. RecordStream serves ReadRecord, and through it IsCacheValid, where the record alone is
 * wanted. A conversion deletes the caller's scene and replaces it through the pointer passed in,
 * so other copies of the old pointer must not be used afterwards.
 */
#include "cache/LcOpAutoCache.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "cache/LcOpCacheData.h"
#include "cache/LcOpCacheRecordWriteChunk.h"
#include "chunk/LcUChunkFileHandle.h"
#include "docplugin/LcOpSceneQel.h"
#include "document/LcOpTkdDocumentReadStream.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdReadStream.h"
#include "document/LcOpTkdReader.h"
#include "document/LcOpTkdWriteStream.h"
#include "document/LcOpTkdWriter.h"
#include "element/LcOpElement.h"
#include "element/LcOpElementList.h"
#include "document/LcOpScratchPageFile.h"
#include "error/LcUError.h"
#include "file/LcUSysFile.h"
#include "fileurl/LcUFileURL.h"
#include "paged/ZuglGeomRef.h"
#include "platform/LcUSysFilePosix.h"
#include "partition/LcOaPartition.h"
#include "plugin/LcOpPlugin.h"
#include "plugin/LcOpScenePlugin.h"
#include "plugindb/LcOpDB.h"
#include "progress/LcOpProgress.h"
#include "scene/LcOpScene.h"
#include "scene/LcOpTarnwickScene.h"
#include "standard/LcOpCurrentViewElement.h"
#include "status/LcOpFileStatus.h"
#include "viewpoint/LcNvViewPoint.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Asked by both WriteAutoCache overloads; WriteTarnwickData saves whatever it says.
int g_write = 1;
// Asked by ReadAutoCache alone: ReadAutoCacheEx, ReadRecord and IsCacheValid work with the switch
// off too.
int g_read = 1;
int g_compress = 1;

// Carries its own dot, since GetCacheFilename cuts an old extension away together with its dot.
constexpr LcUWideLiteral kSuffix(u".tkc");

// The published-document writer of caches: its settings come from the
// caches' own section and the record leads the document's chunks.
class CacheWriter : public LcOpTkdWriter
{
public:
    CacheWriter(const LcOpSceneValidData &description, int loadStatus, const unsigned short *modelPath,
                LcOpScenePlugin *plugin, LcOpScene *scene)
        : LcOpTkdWriter(LcOpAutoCache::kSection), m_description(description), m_load_status(loadStatus),
          m_model_path(modelPath), m_plugin(plugin), m_scene(scene)
    {}

protected:
    void AddLeadingChunks(LcOpTkdWriteStream *stream, LcOpTkdDocument *) override
    {
        // The container owns the chunks made on it.
        new LcOpCacheRecordWriteChunk(stream, m_description, m_load_status, m_model_path, m_plugin, m_scene);
    }

private:
    // A reference, not a copy, and the pointers below are borrowed as well: the description, the
    // path, the plug-in and the scene must all live until the save has returned.
    const LcOpSceneValidData &m_description;
    int m_load_status;
    const unsigned short *m_model_path;
    LcOpScenePlugin *m_plugin;
    LcOpScene *m_scene;
};

// A chunk container that knows only the record; every other chunk stays
// unread.
class RecordStream : public LcOpTkdReadStream
{
public:
    RecordStream(LcUChunkFile *file, const LcOpCacheRecordReadChunk::Context &context, LcOpCacheData *data)
        : LcOpTkdReadStream(file, nullptr, LcOpElementRWContext::eACTION_TKD), m_context(context),
          m_data(data)
    {}
    // The chunks go here because this body runs while the members and overrides of this class
    // still exist; in the base destructor they would already be gone.
    ~RecordStream() override { DeleteChunks(); }
    LcUReadChunk *CreateChunk(const char *name) override
    {
        if (!name || std::strcmp(name, LcOpTkdFormat::kCacheMarker) != 0)
            return nullptr;
        // The format version comes from the opened stream, so it cannot be set in the constructor;
        // the record's Check compares it with the current version.
        m_context.m_archive_version = ConfigStream()->GetFormatVersion();
        m_record = new LcOpCacheRecordReadChunk(this, m_context, m_data);
        return m_record;
    }
    LcOpCacheRecordReadChunk *GetRecord() const { return m_record; }

private:
    LcOpCacheRecordReadChunk::Context m_context;
    LcOpCacheData *m_data;
    // Stays null until a chunk with the marker name is met, so users of GetRecord must test it.
    LcOpCacheRecordReadChunk *m_record = nullptr;
};

// The published-document reader of caches: the record chunk leads the
// document, and the document is read only when the record was read and,
// when checking, holds for the model.
class CacheReader : public LcOpTkdReader
{
public:
    CacheReader(const LcOpCacheRecordReadChunk::Context &context, int check, LcOpCacheData *data)
        : LcOpTkdReader(LcOpAutoCache::kSection), m_context(context), m_check(check), m_data(data)
    {}

    LcUReadChunk *CreateLeadingChunk(LcOpTkdDocumentReadStream *stream, const char *name) override
    {
        if (!name || std::strcmp(name, LcOpTkdFormat::kCacheMarker) != 0)
            return nullptr;
        // A local copy takes the version of this stream, which leaves the reader's own context as
        // the caller gave it.
        LcOpCacheRecordReadChunk::Context context = m_context;
        context.m_archive_version = stream->ConfigStream()->GetFormatVersion();
        m_record = new LcOpCacheRecordReadChunk(stream, context, m_data);
        return m_record;
    }

protected:
    int CheckLeadingChunks(LcOpTkdDocumentReadStream *stream) override
    {
        // Reading the chunk runs LcOpCacheRecordReadChunk::ReadContents, which fills m_data; the
        // tests below depend on that having happened.
        int index = stream->FindChunk(LcOpTkdFormat::kCacheMarker);
        // A published document without a record is no cache.
        if (index < 0 || !m_record)
            return LcOpFileStatus::eCANNOT_READ;
        stream->ReadChunk(index, nullptr);
        // Whether the record was read is asked of the chunk itself, as the result of ReadChunk is
        // not used. A refused load status or another record format ends here too.
        if (!m_record->IsRecordRead())
            return LcOpFileStatus::eCANNOT_READ;
        // A record that was read but does not hold stops the read only when checking is on; with
        // check 0 the document is read all the same.
        if (m_check && !m_data->IsValid())
            return LcOpAutoCache::kNoCache;
        return 0;
    }

private:
    LcOpCacheRecordReadChunk::Context m_context;
    int m_check;
    LcOpCacheData *m_data;
    LcOpCacheRecordReadChunk *m_record = nullptr;
};

// Null for a null scene and for one whose creator is not a scene plug-in, so callers test the
// result before using it.
LcOpScenePlugin *PluginOf(LcOpScene *scene)
{
    return scene ? dynamic_cast<LcOpScenePlugin *>(scene->GetCreator()) : nullptr;
}

// Null text is treated as an empty string, which lets callers pass an absent model path.
void Narrow(const unsigned short *text, LcUStringBuffer *out)
{
    static const unsigned short empty[1] = {0};
    LcUWideString::ExtractMultiString(text ? text : empty, out);
}

} // namespace

int LcOpAutoCache::IsWriteAutoCache()
{
    return g_write;
}

void LcOpAutoCache::SetWriteAutoCache(int on)
{
    g_write = on;
}

int LcOpAutoCache::IsReadAutoCache()
{
    return g_read;
}

void LcOpAutoCache::SetReadAutoCache(int on)
{
    g_read = on;
}

int LcOpAutoCache::IsCompressAutoCache()
{
    return g_compress;
}

void LcOpAutoCache::SetCompressAutoCache(int on)
{
    g_compress = on;
}

// Models that differ only in extension share one cache name: "a/m.x" and "a/m.y" both give
// "a/m.tkc". The file name stored in the record is what keeps one from being served the cache of
// the other.
LcUWideString LcOpAutoCache::GetCacheFilename(const unsigned short *path)
{
    if (!path || !*path)
        return LcUWideString();
    std::u16string name;
    for (const unsigned short *c = path; *c; ++c)
        name.push_back((char16_t)*c);
    size_t slash = name.find_last_of(u"/\\");
    // A dot counts only behind the last separator. In "v1.2/model" the dot is at 2 and the slash
    // at 4, so nothing is cut and the result is "v1.2/model.tkc"; in "v1/model.x" the dot at 8
    // lies behind the slash at 2 and ".x" is dropped.
    size_t dot = name.find_last_of(u'.');
    if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash))
        name.erase(dot);
    for (const unsigned short *c = kSuffix; *c; ++c)
        name.push_back((char16_t)*c);
    // Without this test a cache path would be returned as its own cache, and a writer could
    // overwrite the file it was given as the model.
    if (LcUWideString::Equal(reinterpret_cast<const unsigned short *>(name.c_str()), path))
        return LcUWideString();
    return LcUWideString(reinterpret_cast<const unsigned short *>(name.c_str()));
}

int LcOpAutoCache::IsLocalName(const unsigned short *name)
{
    return name && *name && LcUFileURL::CrackURL(name) == LcUFileURL::eLOCAL ? 1 : 0;
}

LcOpTarnwickScene *LcOpAutoCache::MakeTarnwickScene(LcOaPartition *partition, LcOpState *state)
{
    // A missing plug-in and a scene of an unexpected class both end as null; in the second case
    // the scene is deleted first, so nothing is left for the caller to free.
    LcOpScenePlugin *native = LcOpDB::GetTarnwickPlugin();
    LcOpScene *made = native ? native->CreateScene(state) : nullptr;
    auto *scene = dynamic_cast<LcOpTarnwickScene *>(made);
    if (!scene) {
        delete made;
        return nullptr;
    }
    // The partition may be null: ReadAutoCacheEx starts that way and expects the read to supply
    // one.
    scene->SetPartition(partition);
    return scene;
}

LcOpTarnwickScene *LcOpAutoCache::MakeTarnwickScene(LcOpScene *scene)
{
    LcOaPartition *partition = scene ? scene->GetPartition() : nullptr;
    if (!partition)
        return nullptr;
    // This extra reference keeps the partition alive while it is made explicit and handed over; it
    // is given back on success and failure alike, once the new scene has taken its own.
    partition->Ref();
    partition->MakeExplicit();
    scene->PostMakeExplicit();
    LcOpTarnwickScene *made = MakeTarnwickScene(partition, scene->GetState());
    partition->Unref();
    if (!made)
        return nullptr;
    // From here on the old scene is emptied step by step. The null return above comes before that,
    // so after a failed conversion the caller's scene still has its scratch geometry, properties
    // and sub-scenes.
    made->TakeScratchGeomPageFile(scene);
    made->SetFilename(scene->GetFilename().GetString());
    made->SetLoadStatus(scene->GetLoadStatus());

    LcOpScenePlugin *plugin = PluginOf(scene);
    // The first view and the statistics are asked of the old scene before the swaps below, while
    // it still has its properties and sub-scenes.
    const int initialView = plugin && (plugin->GetCapBits() & LcOpPlugin::eCAP_INITIAL_VIEW);
    LcNvViewPoint viewpoint;
    if (initialView)
        scene->InitializeViewPoint(&viewpoint);
    LcUWideStringBuffer stats;
    if (scene->SceneStats(&stats))
        made->ISetSceneStats(LcUWideString(stats.GetString()));
    // Swaps, not copies: the old scene is left with what the new one held and is then fit only for
    // deletion.
    made->SwapProps(scene->EditProps());
    made->SwapSubScenes(scene);

    // The plug-in's first view becomes the current view; clip planes that
    // came with the review stay.
    int viewIndex = LcOpElement::FindElement(LcOpCurrentViewElement::kClassName);
    if (initialView && viewIndex >= 0) {
        LcOpElementList &elements = made->EditProps().EditElements();
        // Must be noted before RequireElement, which makes a missing element. A new one is first
        // reset to a default view, while an existing one keeps all but its viewpoint.
        const int had = elements.GetElement(viewIndex) != nullptr;
        if (auto *current = static_cast<LcOpCurrentViewElement *>(elements.RequireElement(viewIndex))) {
            if (!had)
                *current->Edit() = LcOpAnonView();
            *current->Edit()->EditViewPoint() = viewpoint;
        }
    }
    return made;
}

int LcOpAutoCache::WriteAutoCache(const unsigned short *modelPath, const unsigned short *cachePath,
                                  LcOpProgress *progress, LcOpScene **scene)
{
    if (!g_write || !scene || !*scene || !(*scene)->GetPartition())
        return kNothingWritten;
    long time = 0;
    std::uint64_t size = 0;
    // Only the success of Stat matters here; time and size are dropped. A model that cannot be
    // examined is still cached when a cache path is given, but the record then gets a null model
    // path.
    const int examined = IsLocalName(modelPath) && LcUSysFile::Stat(modelPath, &time, &size);
    LcUWideString name = cachePath && *cachePath  ? LcUWideString(cachePath)
                         : IsLocalName(modelPath) ? GetCacheFilename(modelPath)
                                                  : LcUWideString();
    // Caches are files beside local models only.
    if (name.IsEmpty() || !IsLocalName(name.GetString()))
        return kNothingWritten;

    LcOpScene *given = *scene;
    // A scene that is already native is written as it is, and *scene then keeps its value.
    LcOpTarnwickScene *native = given->IsTarnwickScene() ? static_cast<LcOpTarnwickScene *>(given) : nullptr;
    if (!native)
        native = MakeTarnwickScene(given);
    auto *qel = dynamic_cast<LcOpSceneQel *>(native);
    // Remains the answer when the conversion failed or the native scene cannot write itself.
    int status = LcOpScenePlugin::kSaveNoSaver;
    if (qel) {
        LcOpScenePlugin *plugin = PluginOf(given);
        LcOpSceneValidData description;
        given->Describe(&description);
        description.UpdateResolvedData(plugin);
        LcUStringBuffer model, cache;
        Narrow(modelPath, &model);
        Narrow(name.GetString(), &cache);
        LcUError::Log("Cache %s as %s\n", model.GetString() ? model.GetString() : "",
                      cache.GetString() ? cache.GetString() : "");
        // The writer borrows the description and the given scene, which is why the old scene is
        // deleted only after Write has returned.
        CacheWriter writer(description, given->GetLoadStatus(), examined ? modelPath : nullptr, plugin,
                           given);
        status = qel->Write(name.GetString(), progress, LcOpTkdFormat::kCurrentVersion, nullptr, kSection,
                            &writer);
    }
    // The status plays no part: once converted, the old scene has given up its contents, so it is
    // replaced even when the write failed.
    if (native && native != given) {
        delete given;
        *scene = native;
    }
    return status;
}

int LcOpAutoCache::WriteTarnwickData(const unsigned short *fileName, LcOpProgress *progress,
                                     LcOpScene **scene)
{
    if (!scene || !*scene)
        return LcOpScenePlugin::kSaveNoSaver;
    LcUWideString working;
    // Progress is split in two sub-operations, one for completing the scene and one for the save.
    // The second is still open when the code below runs.
    if (progress) {
        progress->BeginSubOp(0.75, nullptr);
    }
    (*scene)->InitialUpdate(progress);
    if (progress) {
        progress->EndSubOp(1);
        working = progress->GetWorkingFilename();
        progress->BeginSubOp(1.0, nullptr);
        progress->SetWorkingFilename(fileName);
    }
    // Each return from here on goes through finish, which closes the second sub-operation and puts
    // the caller's working file name back; a plain return would leave both changed.
    auto finish = [&](int status) {
        if (progress) {
            progress->SetWorkingFilename(working.GetString());
            progress->EndSubOp(1);
        }
        return status;
    };
    // Asked before the conversion, so a cancelled call leaves *scene pointing to the same scene.
    if (progress && progress->WasCanceled())
        return finish(kCancelled);
    LcOpScenePlugin *native = LcOpDB::GetTarnwickPlugin();
    if (!native)
        return finish(LcOpScenePlugin::kSaveNoSaver);
    LcOpScenePlugin *plugin = PluginOf(*scene);
    if (plugin && plugin->IsTarnwickPlugin())
        return finish(plugin->Save(*scene, LcUWideString(fileName), progress));
    LcOpTarnwickScene *made = MakeTarnwickScene(*scene);
    if (!made)
        return finish(LcOpScenePlugin::kSaveNoSaver);
    // The converted scene replaces the old one whether or not the save succeeded, since the old
    // one was emptied by the conversion.
    int status = native->Save(made, LcUWideString(fileName), progress);
    delete *scene;
    *scene = made;
    return finish(status);
}

int LcOpAutoCache::ReadAutoCacheEx(const unsigned short *path, LcOpProgress *progress,
                                   LcOpScenePlugin *plugin, LcOpState *state, LcOpTarnwickScene **scene,
                                   int rejectMask, int check, LcOpCacheData *data)
{
    // Gives the reader a place for the record when the caller wants none, as the load status and
    // source name are needed below.
    LcOpCacheData local;
    if (!data)
        data = &local;
    if (scene)
        *scene = nullptr;
    if (!scene || !IsLocalName(path))
        return kNoCache;
    LcUWideString cache, model;
    // For a path that is itself a cache, model stays empty: the time comparison is skipped and the
    // record is checked against the model path it stores.
    if (LcUSysFile::HasFileExtensionW(path, kSuffix)) {
        cache = path;
    } else {
        cache = GetCacheFilename(path);
        if (cache.IsEmpty())
            return kNoCache;
        model = path;
    }
    if (!model.IsEmpty() && check) {
        // The cache must be strictly newer than a model that can be
        // examined; a model that cannot be examined leaves it to the record.
        long cacheTime = 0, modelTime = 0;
        std::uint64_t size = 0;
        if (!LcUSysFile::Stat(cache.GetString(), &cacheTime, &size))
            return kNoCache;
        // Equal times are refused: with both at 100, the model may have been saved again after the
        // cache within the same clock tick.
        if (LcUSysFile::Stat(model.GetString(), &modelTime, &size) && cacheTime <= modelTime)
            return kNoCache;
    }
    LcOpTarnwickScene *made = MakeTarnwickScene(nullptr, state);
    auto *qel = dynamic_cast<LcOpSceneQel *>(made);
    if (!qel) {
        delete made;
        return LcOpFileStatus::eNO_LOADER;
    }
    LcOpCacheRecordReadChunk::Context context;
    context.m_reject_mask = rejectMask;
    context.m_plugin = plugin;
    context.m_model_path = model;
    CacheReader reader(context, check, data);
    // As a plug-in's scene: geometry the cache holds in memory gets a
    // scratch page file (dropped when the cache pages from itself).
    if (!qel->GetScratchGeomPageFile())
        qel->SetScratchGeomPageFile(new LcOpScratchPageFile);
    // The scratch page file is a static setting, so it is pointed at this scene only for the read
    // and restored before the status is looked at, on failure as well.
    ZuglGeomPageFile *previous = ZuglGeomRef::GetScratchPageFile();
    ZuglGeomRef::SetScratchPageFile(qel->GetScratchGeomPageFile());
    int status = qel->Read(cache.GetString(), progress, nullptr, &reader);
    ZuglGeomRef::SetScratchPageFile(previous);
    // The reader gives the status of its chunk stream's error itself.
    if (status & kFailureBits) {
        // *scene was cleared at the start, so after a failure the caller sees null and not the
        // deleted scene.
        delete qel;
        return status;
    }
    qel->GetPartition()->SetPreciseFragmentTransformOverrideFlags(1);
    LcUStringBuffer cacheText, pathText;
    Narrow(cache.GetString(), &cacheText);
    Narrow(path, &pathText);
    LcUError::Log("Read Cache %s for %s\n", cacheText.GetString() ? cacheText.GetString() : "",
                  pathText.GetString() ? pathText.GetString() : "");
    qel->SetLoadStatus(data->GetLoadStatus());
    // The scene bears the model's name, not the cache's; when only the cache was named, the
    // recorded source name stands in.
    qel->SetFilename(model.IsEmpty() ? data->GetSourceFilename().GetString() : model.GetString());
    *scene = qel;
    return data->GetLoadStatus();
}

int LcOpAutoCache::ReadAutoCache(const unsigned short *path, LcOpProgress *progress, LcOpScenePlugin *plugin,
                                 LcOpState *state, LcOpTarnwickScene **scene, int rejectMask)
{
    // Cleared before the switch is tested, so the caller gets null even when reading is off.
    if (scene)
        *scene = nullptr;
    if (!g_read)
        return kNoCache;
    LcOpCacheData data;
    return ReadAutoCacheEx(path, progress, plugin, state, scene, rejectMask, 1, &data);
}

// Here the document is ready, so no scene is converted or deleted; the scene is only passed on to
// the record and stays the caller's.
int LcOpAutoCache::WriteAutoCache(const unsigned short *modelPath, const unsigned short *cachePath,
                                  LcOpTkdDocument *document, const LcOpSceneValidData &description,
                                  int loadStatus, LcOpScenePlugin *plugin, LcOpScene *scene,
                                  LcOpProgress *progress)
{
    if (!g_write || !document)
        return kNothingWritten;
    LcUWideString name = cachePath && *cachePath ? LcUWideString(cachePath) : GetCacheFilename(modelPath);
    if (name.IsEmpty())
        return kNothingWritten;
    LcUStringBuffer model, cache;
    Narrow(modelPath, &model);
    Narrow(name.GetString(), &cache);
    LcUError::Log("Cache %s as %s\n", model.GetString() ? model.GetString() : "",
                  cache.GetString() ? cache.GetString() : "");
    CacheWriter writer(description, loadStatus, modelPath, plugin, scene);
    return writer.Save(name.GetString(), document, progress, LcOpTkdFormat::kCurrentVersion);
}

int LcOpAutoCache::ReadRecord(const unsigned short *cachePath,
                              const LcOpCacheRecordReadChunk::Context &context, LcOpCacheData *data)
{
    if (!cachePath || !data)
        return 0;
    // Only a regular file: a FIFO or a device of that name would block or
    // never end.
    LcUStringBuffer path;
    LcUWideString::ExtractUTF8String(cachePath, &path);
    long long length = 0;
    FILE *file = LcUSysFilePosix::OpenRegularFileForReading(path.GetString(), &length);
    if (!file)
        return 0;
    const std::uint64_t size = (std::uint64_t)length;
    LcUChunkFileHandle handle(file);
    // Set only after the container and the record have both been read, so any earlier stop answers
    // 0.
    int read = 0;
    {
        // The inner block ends the stream's life before the file is closed, so its destructor
        // still finds the file open.
        RecordStream stream(&handle, context, data);
        // A cache cut short after its record is damaged all the same: the
        // container must end within the file.
        if (stream.ReadContents() && stream.GetEndFilePtr() <= size) {
            int index = stream.FindChunk(LcOpTkdFormat::kCacheMarker);
            if (index >= 0 && stream.GetRecord()) {
                stream.ReadChunk(index, nullptr);
                read = stream.GetRecord()->IsRecordRead();
            }
        }
    }
    std::fclose(file);
    // Clears a valid flag that data may hold from earlier use, since a failure can come before the
    // record chunk has touched it.
    if (!read)
        data->SetValid(0);
    return read;
}

// Makes the cheap time comparison first and opens the cache only if that passes. A model that
// cannot be examined passes here but fails in the record's own check.
int LcOpAutoCache::IsCacheValid(const unsigned short *modelPath, const unsigned short *cachePath,
                                LcOpScenePlugin *plugin)
{
    LcUWideString name = cachePath && *cachePath ? LcUWideString(cachePath) : GetCacheFilename(modelPath);
    if (name.IsEmpty())
        return 0;
    // The cache must be strictly newer than a model that can be examined.
    if (modelPath && *modelPath) {
        long modelTime = 0, cacheTime = 0;
        std::uint64_t size = 0;
        if (!LcUSysFile::Stat(name.GetString(), &cacheTime, &size))
            return 0;
        if (LcUSysFile::Stat(modelPath, &modelTime, &size) && cacheTime <= modelTime)
            return 0;
    }
    LcOpCacheRecordReadChunk::Context context;
    context.m_plugin = plugin;
    context.m_model_path = modelPath;
    LcOpCacheData data;
    // Both are needed: a record can be read in full and still not hold for the model.
    return ReadRecord(name.GetString(), context, &data) && data.IsValid();
}
