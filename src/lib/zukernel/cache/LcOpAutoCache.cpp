#include "cache/LcOpAutoCache.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "cache/LcOpCacheData.h"
#include "cache/LcOpCacheRecordWriteChunk.h"
#include "chunk/LcUChunkFileHandle.h"
#include "document/LcOpTkdReadStream.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdWriteStream.h"
#include "document/LcOpTkdWriter.h"
#include "error/LcUError.h"
#include "file/LcUSysFile.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

int g_write = 1;
int g_read = 1;
int g_compress = 1;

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
    ~RecordStream() override { DeleteChunks(); }
    LcUReadChunk *CreateChunk(const char *name) override
    {
        if (!name || std::strcmp(name, LcOpTkdFormat::kCacheMarker) != 0)
            return nullptr;
        m_context.m_archive_version = ConfigStream()->GetFormatVersion();
        m_record = new LcOpCacheRecordReadChunk(this, m_context, m_data);
        return m_record;
    }
    LcOpCacheRecordReadChunk *GetRecord() const { return m_record; }

private:
    LcOpCacheRecordReadChunk::Context m_context;
    LcOpCacheData *m_data;
    LcOpCacheRecordReadChunk *m_record = nullptr;
};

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

LcUWideString LcOpAutoCache::GetCacheFilename(const unsigned short *path)
{
    if (!path || !*path)
        return LcUWideString();
    std::u16string name;
    for (const unsigned short *c = path; *c; ++c)
        name.push_back((char16_t)*c);
    size_t slash = name.find_last_of(u"/\\");
    size_t dot = name.find_last_of(u'.');
    if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash))
        name.erase(dot);
    for (const unsigned short *c = kSuffix; *c; ++c)
        name.push_back((char16_t)*c);
    if (LcUWideString::Equal(reinterpret_cast<const unsigned short *>(name.c_str()), path))
        return LcUWideString();
    return LcUWideString(reinterpret_cast<const unsigned short *>(name.c_str()));
}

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
    long time = 0;
    std::uint64_t size = 0;
    if (!LcUSysFile::Stat(cachePath, &time, &size))
        return 0;
    FILE *file = LcUSysFile::fopenW(cachePath, "rb");
    if (!file)
        return 0;
    LcUChunkFileHandle handle(file);
    int read = 0;
    {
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
    if (!read)
        data->SetValid(0);
    return read;
}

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
    return ReadRecord(name.GetString(), context, &data) && data.IsValid();
}
