// LcOpDelayPlugin: the proxy that the plug-in database registers for each
// scene plug-in of a delay-loaded module, in place of the real one.
//
// A module of file-reading plug-ins that its configuration files describe
// completely is not loaded at start-up: each proxy answers every descriptive
// question (display name, format, suffix, filter, description, understanding
// a file, parameters) from its configuration, so file dialogs, options pages
// and the choice of a plug-in for a file work without the module. The first
// activation or real work (creating a scene, loading, resolving references,
// the custom option, automatic-cache data) loads the module; the proxy then
// forwards to its real plug-in, which is never registered itself. A module
// that cannot be loaded or does not match its configuration leaves every
// proxy answering as if no plug-in existed: 1024 for loads, null scenes, 0
// for activation. Setting a parameter never loads the module.
#pragma once

#include "plugin/LcOpScenePlugin.h"
#include "plugindb/LcOpDelayPluginImpl.h"

class LcOaData;
class LcOpDelayPluginLibData;

class LcOpDelayPlugin : public LcOpScenePlugin
{
public:
    LcOpDelayPlugin(const char *name, const LcOpConfigParser &config, int index,
                    LcOpDelayPluginLibData *libData);
    ~LcOpDelayPlugin() override = default;

    int Activate() override;
    int Deactivate() override;
    int Load(LcOpScene *scene, const LcUWideString &name, LcOpProgress *progress) override;
    int ICanSaveAutoCacheData(LcOpScene *scene) override;
    int ISaveAutoCacheData(LcUWriteStream *stream, LcOpScene *scene) override;
    int ILoadAutoCacheData(LcUReadStream *stream, const LcOpCacheData *data) override;

    const LcOpDelayPluginImpl &GetImpl() const { return m_impl; }
    LcOpPlugin *GetLoadedPlugin() const { return m_impl.GetLoadedPlugin(); }

    // The proxy's own parameters, whether or not a plug-in is loaded.
    int GetOwnParameter(int index, LcOaData *value);
    int SetOwnParameter(int index, const LcOaData &value);

protected:
    void IDoCustomOption() override;
    const unsigned short *IGetParameter(int index, LcOaData *value) override;
    int ISetParameter(int index, const LcOaData &value) override;
    int IResolveXRef(const unsigned short *documentName, const LcUWideString &baseName,
                     LcUWideString *reference) override;
    LcOpScene *ICreateScene() override;
    int ILoad(LcOpScene *scene, const LcUWideString &name, LcOpProgress *progress) override;

private:
    // The loaded plug-in as a scene plug-in; null when there is none.
    LcOpScenePlugin *EnsureScenePlugin();

    LcOpDelayPluginImpl m_impl;
};
