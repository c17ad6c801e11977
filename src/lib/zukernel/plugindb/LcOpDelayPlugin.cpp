/*
 * Stands in for a scene plug-in whose module may not be open yet. Operations that need real work
 * go through EnsureLoaded, which loads the module if necessary, and are then forwarded; without a
 * real plug-in they answer a failure value. Parameters live twice, in the proxy and in the real
 * plug-in, and the setters and SyncParams keep the two copies in step.
 */
#include "plugindb/LcOpDelayPlugin.h"

#include "plugindb/LcOpDelayPluginLibData.h"
#include "scene/LcOpScene.h"
#include "value/LcOaData.h"

namespace
{

// Reaches the protected operations of another scene plug-in through member
// pointers named by a class of its own, which the language allows.
struct Forward : LcOpScenePlugin
{
    static LcOpScene *CreateScene(LcOpScenePlugin *plugin) { return (plugin->*(&Forward::ICreateScene))(); }
    static int Load(LcOpScenePlugin *plugin, LcOpScene *scene, const LcUWideString &name,
                    LcOpProgress *progress)
    {
        return (plugin->*(&Forward::ILoad))(scene, name, progress);
    }
    static int ResolveXRef(LcOpScenePlugin *plugin, const unsigned short *documentName,
                           const LcUWideString &baseName, LcUWideString *reference)
    {
        return (plugin->*(&Forward::IResolveXRef))(documentName, baseName, reference);
    }
};

} // namespace

// Capability bits, name and version given to the base here are what the real plug-in is later
// compared with, so they must match what the module reports.
LcOpDelayPlugin::LcOpDelayPlugin(const char *name, const LcOpConfigParser &config, int index,
                                 LcOpDelayPluginLibData *libData)
    : LcOpScenePlugin(config.GetCapBits(), name, config.GetVersion()), m_impl(index, libData)
{
    LcOpScenePlugin::SetDefaultConfig(&config);
    m_impl.Init(this, config);
}

LcOpScenePlugin *LcOpDelayPlugin::EnsureScenePlugin()
{
    LcOpPlugin *plugin = m_impl.EnsureLoaded();
    // EnsureLoaded may have answered null, so IsA has to accept null.
    return LcOpScenePlugin::IsA(plugin) ? static_cast<LcOpScenePlugin *>(plugin) : nullptr;
}

int LcOpDelayPlugin::Activate()
{
    LcOpPlugin *plugin = m_impl.EnsureLoaded();
    if (!plugin || !LcOpScenePlugin::Activate())
        return 0;
    // The real plug-in gains a reference after the proxy's own activation succeeds; Deactivate
    // gives it back. A call that answers 0 leaves the count alone.
    plugin->Ref();
    return 1;
}

int LcOpDelayPlugin::Deactivate()
{
    LcOpPlugin *plugin = m_impl.EnsureLoaded();
    if (!plugin || !LcOpScenePlugin::Deactivate())
        return 0;
    plugin->Unref();
    return 1;
}

void LcOpDelayPlugin::IDoCustomOption()
{
    if (LcOpPlugin *plugin = m_impl.EnsureLoaded())
        plugin->DoCustomOption();
}

int LcOpDelayPlugin::GetOwnParameter(int index, LcOaData *value)
{
    if (index < 0 || index >= GetNumParameters())
        return 0;
    // The base is named explicitly. The virtual IGetParameter would call EnsureLoaded, and during
    // ExtractPlugin the module is loaded but the plug-in not yet taken over, so the two would call
    // each other without end.
    LcOpScenePlugin::IGetParameter(index, value);
    return 1;
}

int LcOpDelayPlugin::SetOwnParameter(int index, const LcOaData &value)
{
    return LcOpScenePlugin::ISetParameter(index, value);
}

const unsigned short *LcOpDelayPlugin::IGetParameter(int index, LcOaData *value)
{
    // Reading a parameter does not open the module. If another proxy has already opened it, this
    // call takes over the real plug-in of this position; if that fails, the proxy's own value is
    // answered.
    if (m_impl.GetLibData() && m_impl.GetLibData()->IsLibLoaded())
        if (LcOpPlugin *plugin = m_impl.EnsureLoaded())
            return plugin->GetParameter(index, value);
    return LcOpScenePlugin::IGetParameter(index, value);
}

int LcOpDelayPlugin::ISetParameter(int index, const LcOaData &value)
{
    if (index < 0 || index >= GetNumParameters())
        return 0;
    LcOaData current;
    LcOpScenePlugin::IGetParameter(index, &current);
    // Setting the value the proxy already holds succeeds without reaching the real plug-in.
    if (value == current)
        return 1;
    // GetLoadedPlugin is used because it never loads; ExtractPlugin passes on values set earlier.
    // The real plug-in is asked first, so its refusal leaves the proxy's value unchanged too.
    if (LcOpPlugin *plugin = m_impl.GetLoadedPlugin())
        if (!plugin->SetParameter(index, value))
            return 0;
    // A value of another type than the parameter's is refused, not
    // reported as stored.
    return LcOpScenePlugin::ISetParameter(index, value);
}

int LcOpDelayPlugin::Load(LcOpScene *scene, const LcUWideString &name, LcOpProgress *progress)
{
    // A scene of another creator is turned away before the module is opened for it.
    if (!scene || scene->GetCreator() != static_cast<LcOpSceneCreator *>(this))
        return kLoadNotMine;
    LcOpScenePlugin *plugin = EnsureScenePlugin();
    if (!plugin)
        return kLoadNoLoader;
    // The real plug-in loads only scenes it names as their creator.
    scene->SetCreator(plugin);
    int status = plugin->Load(scene, name, progress);
    // The creator is put back whatever the status, since a later Load through this proxy checks
    // for it.
    scene->SetCreator(this);
    // Loading may change the real plug-in's parameters, so they are copied back.
    m_impl.SyncParams();
    return status;
}

int LcOpDelayPlugin::ICanSaveAutoCacheData(LcOpScene *scene)
{
    LcOpScenePlugin *plugin = EnsureScenePlugin();
    return plugin ? plugin->ICanSaveAutoCacheData(scene) : 0;
}

int LcOpDelayPlugin::ISaveAutoCacheData(LcUWriteStream *stream, LcOpScene *scene)
{
    LcOpScenePlugin *plugin = EnsureScenePlugin();
    return plugin ? plugin->ISaveAutoCacheData(stream, scene) : 0;
}

int LcOpDelayPlugin::ILoadAutoCacheData(LcUReadStream *stream, const LcOpCacheData *data)
{
    LcOpScenePlugin *plugin = EnsureScenePlugin();
    return plugin ? plugin->ILoadAutoCacheData(stream, data) : 0;
}

int LcOpDelayPlugin::IResolveXRef(const unsigned short *documentName, const LcUWideString &baseName,
                                  LcUWideString *reference)
{
    LcOpScenePlugin *plugin = EnsureScenePlugin();
    // ResolveXRef goes through Forward because the operation is protected in the base; without a
    // real plug-in the reference is left untouched.
    return plugin ? Forward::ResolveXRef(plugin, documentName, baseName, reference) : eXREF_FAILED;
}

LcOpScene *LcOpDelayPlugin::ICreateScene()
{
    LcOpScenePlugin *plugin = EnsureScenePlugin();
    return plugin ? Forward::CreateScene(plugin) : nullptr;
}

// Unlike Load, this leaves the scene's creator as it is and calls the real plug-in's protected
// ILoad directly.
int LcOpDelayPlugin::ILoad(LcOpScene *scene, const LcUWideString &name, LcOpProgress *progress)
{
    LcOpScenePlugin *plugin = EnsureScenePlugin();
    if (!plugin)
        return kLoadNoLoader;
    int status = Forward::Load(plugin, scene, name, progress);
    m_impl.SyncParams();
    return status;
}
