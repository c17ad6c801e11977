/*
 * Wraps the overridable I-methods of scene plug-ins in public calls that test capability bits,
 * switch shared state and turn cancellation into a status. CreateScene records the creator in the
 * scene, and the default ICanLoad and ICanSave later compare against it. Load runs ILoad only
 * after that check has passed. ResolveXRef builds on ResolveXRefNoDownload, which picks who
 * resolves a name, and then turns the name found into a local one.
 */
#include "plugin/LcOpScenePlugin.h"

#include "error/LcUComponent.h"
#include "fileurl/LcUFileURL.h"
#include "paged/ZuglGeomRef.h"
#include "progress/LcOpProgress.h"
#include "scene/LcOpScene.h"
#include "scene/LcOpXrefResolver.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

LcUComponent s_component;

// Set by the materials-lighting module when it starts.
LcOpVistrelInterface *s_vistrel_interface = nullptr;

} // namespace

LcOpScenePlugin::LcOpScenePlugin(unsigned bits, const char *name, int version)
    : LcOpScenePropsPlugin(ePLUGIN_SCENE, bits, name, version)
{}

LcOpVistrelInterface *LcOpScenePlugin::GetVistrelInterface()
{
    return s_vistrel_interface;
}

void LcOpScenePlugin::SetVistrelInterface(LcOpVistrelInterface *vistrel)
{
    s_vistrel_interface = vistrel;
}

int LcOpScenePlugin::CanLoad(LcOpScene *scene)
{
    // The capability bit is tested first, so ICanLoad is not asked when the plug-in declares no
    // loading.
    return (GetCapBits() & eCAP_LOAD) && ICanLoad(scene) ? 1 : 0;
}

int LcOpScenePlugin::CanSave(LcOpScene *scene)
{
    return (GetCapBits() & eCAP_SAVE) && ICanSave(scene) ? 1 : 0;
}

LcOpScene *LcOpScenePlugin::CreateScene(LcOpState *state)
{
    // Keeps the plug-in active while ICreateScene runs. The scene's own reference is taken before
    // the Unref below, so the count does not drop to zero in between when this plug-in is the
    // creator.
    Ref();
    if (!IsActive())
        return nullptr;
    LcOpScene *scene = ICreateScene();
    if (scene) {
        // A creator that ICreateScene has already set is kept, and the scene's reference then goes
        // to that creator instead of this plug-in.
        if (!scene->GetCreator())
            scene->SetCreator(this);
        scene->SetState(state);
        // The scene releases the creator it names when it goes, so that one
        // holds the scene's reference.
        scene->GetCreator()->Ref();
    }
    Unref();
    return scene;
}

int LcOpScenePlugin::Load(LcOpScene *scene, const LcUWideString &name, LcOpProgress *progress)
{
    // A refused load returns before the scene's filename or load status is touched.
    if (!scene || !CanLoad(scene))
        return kLoadNotMine;
    LcUWideString working;
    if (progress) {
        working = progress->GetWorkingFilename();
        progress->SetWorkingFilename(name.GetString());
    }
    scene->SetFilename(name.GetString());
    // The current scratch page file is set through ZuglGeomRef and not passed to ILoad, so the
    // previous one must be put back afterwards; a load nested in another would otherwise leave the
    // outer one with the wrong file.
    ZuglGeomPageFile *previous = ZuglGeomRef::GetScratchPageFile();
    ZuglGeomRef::SetScratchPageFile(scene->GetScratchGeomPageFile());
    int status = ILoad(scene, name, progress);
    ZuglGeomRef::SetScratchPageFile(previous);
    if (progress) {
        progress->SetWorkingFilename(working.GetString());
        // Cancellation replaces whatever ILoad answered, even success, and is also what the scene
        // records.
        if (progress->WasCanceled())
            status = kLoadCancelled;
    }
    scene->SetLoadStatus(status);
    return status;
}

int LcOpScenePlugin::Save(LcOpScene *scene, const LcUWideString &name, LcOpProgress *progress)
{
    int status = ISave(scene, name, progress);
    // Cancellation outranks the status of ISave and leaves the scene's filename as it was; the new
    // name is taken over only with status 0.
    if (progress && progress->WasCanceled())
        return kSaveCancelled;
    if (status == 0 && scene)
        scene->SetFilename(name.GetString());
    return status;
}

int LcOpScenePlugin::ResolveXRefNoDownload(const unsigned short *documentName, const LcUWideString &baseName,
                                           LcUWideString *reference, int noDownload)
{
    ResolveAction action = eRESOLVE_CALLBACK;
    void *data = nullptr;
    ResolveXRefCB callback = GetResolveXRefCB(&action, &data);
    // A document opened from a web address: only the resolution confined to
    // its origin, never the plug-in's own search of local folders.
    if (LcOpXrefResolver::IsRemote(baseName.GetString()) ||
        (baseName.IsEmpty() && LcOpXrefResolver::IsRemote(documentName)))
        return ResolveXRefApp(documentName, baseName.GetString(), reference, noDownload);
    // For local documents the action ranks the callback. With eRESOLVE_CALLBACK it comes first and
    // its answer is final, even when it finds nothing.
    if (callback && action == eRESOLVE_CALLBACK)
        return callback(documentName, baseName, reference, noDownload, data);
    // A plug-in with this capability has the last word: when IResolveXRef finds nothing, neither
    // the built-in search nor the callback is tried.
    if (GetCapBits() & eCAP_RESOLVE_XREFS)
        return IResolveXRef(documentName, baseName, reference);
    // This action skips the built-in search, but still comes after the plug-in's own resolution.
    if (callback && action == eRESOLVE_CALLBACK_ONLY)
        return callback(documentName, baseName, reference, noDownload, data);
    if (ResolveXRefDefault(documentName, baseName.GetString(), reference) == eXREF_RESOLVED)
        return eXREF_RESOLVED;
    // With any other action the callback is the last resort, asked once the built-in search has
    // failed.
    return callback ? callback(documentName, baseName, reference, noDownload, data) : eXREF_NOT_FOUND;
}

int LcOpScenePlugin::ResolveXRef(const unsigned short *documentName, const LcUWideString &baseName,
                                 LcUWideString *reference, int noDownload)
{
    int status = ResolveXRefNoDownload(documentName, baseName, reference, noDownload);
    if (status != eXREF_RESOLVED)
        return status;
    LcUWideStringBuffer local;
    // The result goes to a separate buffer, so on eXREF_FAILED the reference still holds the name
    // that was resolved but not made local.
    if (!LcUFileURL::ResolveURLName(reference->GetString(), &local))
        return eXREF_FAILED;
    *reference = local.GetString();
    return eXREF_RESOLVED;
}

int LcOpScenePlugin::ResolveXRef(const unsigned short *documentName, const unsigned short *baseName,
                                 LcUWideString *reference, int noDownload)
{
    return ResolveXRef(documentName, LcUWideString(baseName), reference, noDownload);
}

const unsigned short *LcOpScenePlugin::GetParameter(int index, LcOaData *value) const
{
    // The cast lets the creator's const call use the plug-in's own GetParameter, and the qualified
    // name goes straight to the base class.
    return const_cast<LcOpScenePlugin *>(this)->LcOpPlugin::GetParameter(index, value);
}

int LcOpScenePlugin::ICanSaveAutoCacheData(LcOpScene *)
{
    return 0;
}

int LcOpScenePlugin::ISaveAutoCacheData(LcUWriteStream *, LcOpScene *)
{
    return 0;
}

int LcOpScenePlugin::ILoadAutoCacheData(LcUReadStream *, const LcOpCacheData *)
{
    return 0;
}

int LcOpScenePlugin::IsTarnwickPlugin() const
{
    return 0;
}

int LcOpScenePlugin::IResolveXRef(const unsigned short *, const LcUWideString &, LcUWideString *)
{
    return eXREF_NOT_FOUND;
}

LcOpScene *LcOpScenePlugin::ICreateScene()
{
    return nullptr;
}

int LcOpScenePlugin::ILoad(LcOpScene *, const LcUWideString &, LcOpProgress *)
{
    return kLoadNoLoader;
}

int LcOpScenePlugin::ISave(LcOpScene *, const LcUWideString &, LcOpProgress *)
{
    return kSaveNoSaver;
}

int LcOpScenePlugin::ICanLoad(LcOpScene *scene)
{
    // The class has two bases, so this is converted to its LcOpSceneCreator part before the
    // comparison with the creator in the scene. A null scene or one from another creator answers
    // 0.
    return scene && scene->GetCreator() == static_cast<LcOpSceneCreator *>(this) ? 1 : 0;
}

int LcOpScenePlugin::ICanSave(LcOpScene *scene)
{
    return scene && scene->GetCreator() == static_cast<LcOpSceneCreator *>(this) ? 1 : 0;
}

int LcOpScenePlugin::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpScenePlugin", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpScenePropsPlugin::Initialise();
    return 1;
}

int LcOpScenePlugin::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpScenePropsPlugin::Terminate();
    return 1;
}

int LcOpScenePlugin::IsInitialised()
{
    return s_component.IsInitialised();
}
