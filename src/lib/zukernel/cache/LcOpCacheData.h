// LcOpCacheData: the record of one cache file of a model: what the cache
// depends on, the record's format number, the model's load status when the
// cache was written, what the cache reader concluded (usable, references
// unchanged, plug-in installed), the model file the cache was made from
// with its time and size, and whether the plug-in's own data follows.
#pragma once

#include <cstdint>

#include "cache/LcOpSceneValidData.h"
#include "string/LcUWideString.h"

class LcOpCacheData
{
public:
    // The current record format.
    static constexpr int kCurrentCacheVersion = 5;
    // The load status before a cache was read: a scene plug-in's default.
    static constexpr int kNoLoadStatus = 1024;

    LcOpCacheData() = default;
    LcOpCacheData(const LcOpCacheData &other) = default;
    LcOpCacheData &operator=(const LcOpCacheData &other) = default;

    const LcOpSceneValidData &GetValidData() const { return m_valid_data; }
    LcOpSceneValidData &EditValidData() { return m_valid_data; }
    int GetCacheVersion() const { return m_cache_version; }
    void SetCacheVersion(int version) { m_cache_version = version; }
    int GetLoadStatus() const { return m_load_status; }
    void SetLoadStatus(int status) { m_load_status = status; }
    int IsValid() const { return m_valid; }
    void SetValid(int valid) { m_valid = valid; }
    int IsReferencesValid() const { return m_references_valid; }
    void SetReferencesValid(int valid) { m_references_valid = valid; }
    int IsPluginFound() const { return m_plugin_found; }
    void SetPluginFound(int found) { m_plugin_found = found; }
    const LcUWideString &GetSourceFilename() const { return m_source_filename; }
    void SetSourceFilename(const unsigned short *name) { m_source_filename = name; }
    long GetSourceTime() const { return m_source_time; }
    void SetSourceTime(long time) { m_source_time = time; }
    std::uint64_t GetSourceSize() const { return m_source_size; }
    void SetSourceSize(std::uint64_t size) { m_source_size = size; }
    int HasPluginData() const { return m_has_plugin_data; }
    void SetHasPluginData(int has) { m_has_plugin_data = has; }

private:
    LcOpSceneValidData m_valid_data;
    int m_cache_version = -1;
    int m_load_status = kNoLoadStatus;
    int m_valid = 0;
    int m_references_valid = 0;
    int m_plugin_found = 0;
    LcUWideString m_source_filename;
    long m_source_time = 0;
    std::uint64_t m_source_size = 0;
    int m_has_plugin_data = 0;
};
