// LcOpDelayPluginImpl: the part of a delay-loaded plug-in's proxy that loads
// the module on first use and takes over the real plug-in of the proxy's
// position.
//
// EnsureLoaded opens the module through the database (once per module),
// checks that it hands over as many plug-ins as there are configuration
// files, and then checks the real plug-in against the proxy - kind, name,
// capability bits, version, parameter count and ids - before the proxy
// forwards to it. Values set on the proxy before the module was loaded
// carry over to the real plug-in. Any difference marks the whole module as
// failed. The loaded plug-in is owned here.
#pragma once

#include "config/LcOpConfigParser.h"

class LcOpDelayPlugin;
class LcOpDelayPluginLibData;
class LcOpPlugin;

class LcOpDelayPluginImpl
{
public:
    LcOpDelayPluginImpl(int index, LcOpDelayPluginLibData *libData) : m_lib_data(libData), m_index(index) {}
    LcOpDelayPluginImpl(const LcOpDelayPluginImpl &other) = delete;
    LcOpDelayPluginImpl &operator=(const LcOpDelayPluginImpl &other) = delete;
    ~LcOpDelayPluginImpl();

    // Keeps the proxy and a copy of its configuration.
    void Init(LcOpDelayPlugin *proxy, const LcOpConfigParser &config);

    LcOpPlugin *GetLoadedPlugin() const { return m_loaded_plugin; }
    int GetIndex() const { return m_index; }
    LcOpDelayPluginLibData *GetLibData() const { return m_lib_data; }
    const LcOpConfigParser &GetConfig() const { return m_config; }

    // The real plug-in, loading the module and taking it over when needed;
    // null when the module cannot be loaded or does not match.
    LcOpPlugin *EnsureLoaded();
    // Checks the real plug-in of this position against the proxy and takes
    // it over when they match; otherwise the module is marked failed.
    void ExtractPlugin(int unused);
    // Parameters the real plug-in changed (same type, other value) are
    // copied to the proxy.
    void SyncParams();

private:
    // Posts the error of a mismatch and marks the module as failed.
    void Fail(const char *what, int parameter = -1);

    LcOpDelayPluginLibData *m_lib_data;
    LcOpPlugin *m_loaded_plugin = nullptr;
    int m_index;
    LcOpDelayPlugin *m_proxy = nullptr;
    LcOpConfigParser m_config;
};
