// LcOpDelayPluginLibData: what the proxies of one delay-loaded plug-in module
// share: the library's path, the database's record of the module once it is
// loaded, the number of plug-ins the configuration files promised, and the
// real plug-ins the module handed over until each proxy takes its own.
//
// The library path is emptied when loading or checking the module fails,
// which marks the module as failed for the rest of the process: no proxy
// opens the library again. The data lives for the process (LcOpDelayLoad
// keeps every one), as the module it describes stays mapped; real plug-ins
// that no proxy took stay with it.
#pragma once

#include <vector>

#include "string/LcUWideString.h"

class LcOpPlugin;
struct LcOpPluginList;

class LcOpDelayPluginLibData
{
public:
    explicit LcOpDelayPluginLibData(const unsigned short *path) : m_library_path(path) {}
    // Shallow: the record and the real plug-ins are shared.
    LcOpDelayPluginLibData(const LcOpDelayPluginLibData &other) = default;
    LcOpDelayPluginLibData &operator=(const LcOpDelayPluginLibData &other) = default;
    ~LcOpDelayPluginLibData() = default;

    const LcUWideString &GetLibraryPath() const { return m_library_path; }
    int IsFailed() const { return m_library_path.IsEmpty(); }
    void MarkFailed() { m_library_path = LcUWideString(); }

    int GetNumPluginsExpected() const { return m_num_plugins_expected; }
    void SetNumPluginsExpected(int count) { m_num_plugins_expected = count; }

    int IsLibLoaded() const { return m_module_record != nullptr; }
    LcOpPluginList *GetModuleRecord() const { return m_module_record; }
    // Keeps the record and the plug-ins it holds.
    void SetModuleRecord(LcOpPluginList *record);
    // The real plug-in of a position, not yet taken by its proxy; null
    // when there is none.
    LcOpPlugin *GetPlugin(int index) const;
    // The proxy of the position takes its plug-in over.
    void TakePlugin(int index);

private:
    LcUWideString m_library_path;
    LcOpPluginList *m_module_record = nullptr;
    int m_num_plugins_expected = 0;
    std::vector<LcOpPlugin *> m_plugins;
};
