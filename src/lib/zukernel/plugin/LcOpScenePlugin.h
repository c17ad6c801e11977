// LcOpScenePlugin: the plug-in kind that reads a model file into a scene and
// may save it. It creates its scenes (each holding one activation reference
// on it), loads with the scene's scratch geometry file current, resolves the
// cross-references of its models through the application's callback, its
// own resolution or the built-in search, and may add data of its own to the
// automatic model cache.
//
// It is also the scene creator that scenes, file sets and cache records
// name, so their records find it in the plug-in database by name.
#pragma once

#include "plugin/LcOpScenePropsPlugin.h"
#include "scene/LcOpSceneCreator.h"

class LcOpCacheData;
class LcOpProgress;
class LcOpScene;
class LcOpVistrelInterface;
class LcUReadStream;
class LcUWriteStream;

class LcOpScenePlugin : public LcOpScenePropsPlugin, public LcOpSceneCreator
{
public:
    // Load status bits that the kind answers itself.
    static constexpr int kLoadNotMine = 256;
    static constexpr int kLoadNoLoader = 1024;
    static constexpr int kLoadCancelled = 2048;
    // Save statuses that the kind answers itself.
    static constexpr int kSaveNoSaver = 4;
    static constexpr int kSaveCancelled = 5;

    static int IsA(const LcOpPlugin *plugin) { return plugin && plugin->GetType() == ePLUGIN_SCENE; }
    static LcOpVistrelInterface *GetVistrelInterface();
    static void SetVistrelInterface(LcOpVistrelInterface *vistrel);

    int CanLoad(LcOpScene *scene);
    int CanSave(LcOpScene *scene);
    // A new scene of this plug-in for state, holding one activation
    // reference on its plug-in; null when activation fails or the kind
    // makes none.
    LcOpScene *CreateScene(LcOpState *state);

    virtual int Load(LcOpScene *scene, const LcUWideString &name, LcOpProgress *progress);
    virtual int Save(LcOpScene *scene, const LcUWideString &name, LcOpProgress *progress);
    virtual int ResolveXRef(const unsigned short *documentName, const LcUWideString &baseName,
                            LcUWideString *reference, int noDownload);
    virtual int ResolveXRefNoDownload(const unsigned short *documentName, const LcUWideString &baseName,
                                      LcUWideString *reference, int noDownload);
    virtual int ICanSaveAutoCacheData(LcOpScene *scene);
    virtual int ISaveAutoCacheData(LcUWriteStream *stream, LcOpScene *scene);
    virtual int ILoadAutoCacheData(LcUReadStream *stream, const LcOpCacheData *data);
    int IsTarnwickPlugin() const override;

    // The scene creator's view of the plug-in.
    const char *GetName() const override { return LcOpPlugin::GetName(); }
    int GetVersion() const override { return LcOpPlugin::GetVersion(); }
    int GetNumParameters() const override { return LcOpPlugin::GetNumParameters(); }
    using LcOpPlugin::GetParameter;
    const unsigned short *GetParameter(int index, LcOaData *value) const override;
    int ResolveXRef(const unsigned short *documentName, const unsigned short *baseName,
                    LcUWideString *reference, int noDownload) override;
    void Ref() override { LcOpPlugin::Ref(); }
    void Unref() override { LcOpPlugin::Unref(); }

    // Component "LcOpScenePlugin"; starts LcOpScenePropsPlugin.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

protected:
    LcOpScenePlugin(unsigned bits, const char *name, int version);

    // eXREF_NOT_FOUND by default.
    virtual int IResolveXRef(const unsigned short *documentName, const LcUWideString &baseName,
                             LcUWideString *reference);
    virtual LcOpScene *ICreateScene();
    virtual int ILoad(LcOpScene *scene, const LcUWideString &name, LcOpProgress *progress);
    virtual int ISave(LcOpScene *scene, const LcUWideString &name, LcOpProgress *progress);
    // By default a plug-in loads and saves only its own scenes.
    virtual int ICanLoad(LcOpScene *scene);
    virtual int ICanSave(LcOpScene *scene);
};
