/*
 * Runs the loading and saving of file sets through overridable I-methods, with cancellation taking
 * precedence over their statuses. The context that ILoadBegin hands out travels through the caller
 * back to ILoadEnd, so the two calls must be paired. The defaults form chains: ILoadBegin falls
 * back to ILoadSet and ISaveSetComplex to ISaveSet, so a simple plug-in overrides only the last
 * link. Cross-references are first resolved to a name and then, if wanted, to a local file.
 */
#include "plugin/LcOpSceneSetPlugin.h"

#include "error/LcUComponent.h"
#include "fileurl/LcUFileURL.h"
#include "progress/LcOpProgress.h"
#include "scene/LcOpXrefResolver.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

LcUComponent s_component;

int Cancelled(LcOpProgress *progress)
{
    return progress && progress->WasCanceled();
}

} // namespace

LcOpSceneSetPlugin::LcOpSceneSetPlugin(unsigned bits, const char *name, int version)
    : LcOpScenePropsPlugin(ePLUGIN_SET, bits, name, version)
{}

int LcOpSceneSetPlugin::CanSave(const LcOpSceneSet *set)
{
    return (GetCapBits() & eCAP_SAVE) && ICanSave(set) ? 1 : 0;
}

int LcOpSceneSetPlugin::LoadBegin(const LcUWideString &name, LcOpSceneSet *set, void **context,
                                  LcOpProgress *progress)
{
    // ILoadBegin may have filled the context even when kLoadCancelled is returned, so a cancelled
    // start still needs its LoadEnd.
    int status = ILoadBegin(name, set, context, progress);
    return Cancelled(progress) ? kLoadCancelled : status;
}

int LcOpSceneSetPlugin::LoadEnd(void *context, LcOpSceneSet *set, LcOaPartition *partition,
                                LcOpProgress *progress)
{
    // The plug-in sees only whether a set was given, not the set itself; what it needs from the
    // set must already be in the context.
    int status = ILoadEnd(context, set != nullptr ? 1 : 0, partition, progress);
    return Cancelled(progress) ? kLoadCancelled : status;
}

int LcOpSceneSetPlugin::SaveSet(const LcUWideString &name, const LcOpSceneSet *set,
                                const LcOaPartition *partition, LcOpProgress *progress)
{
    int status = ISaveSetComplex(name, set, partition, progress);
    return Cancelled(progress) ? kSaveCancelled : status;
}

int LcOpSceneSetPlugin::ResolveXRefNoDownload(const unsigned short *documentName,
                                              const LcUWideString &baseName, LcUWideString *reference)
{
    // A set opened from a web address: only the resolution confined to its
    // origin, never the plug-in's own search of local folders.
    bool remote = LcOpXrefResolver::IsRemote(baseName.GetString()) ||
                  (baseName.IsEmpty() && LcOpXrefResolver::IsRemote(documentName));
    // A local set whose plug-in has the capability gets the answer of IResolveXRef as it stands,
    // with no second try through the application.
    if (!remote && (GetCapBits() & eCAP_RESOLVE_XREFS))
        return IResolveXRef(documentName, baseName, reference);
    // The 1 asks for no download. Statuses other than eXREF_RESOLVED are folded into
    // eXREF_NOT_FOUND, so callers cannot tell a failed lookup from a missing file here.
    return ResolveXRefApp(documentName, baseName.GetString(), reference, 1) == eXREF_RESOLVED
               ? eXREF_RESOLVED
               : eXREF_NOT_FOUND;
}

int LcOpSceneSetPlugin::ResolveXRef(const unsigned short *documentName, const LcUWideString &baseName,
                                    LcUWideString *reference)
{
    int status = ResolveXRefNoDownload(documentName, baseName, reference);
    if (status != eXREF_RESOLVED)
        return status;
    LcUWideStringBuffer local;
    // Only this step can answer eXREF_FAILED after a name was found; the reference then keeps that
    // name, because the local one is written on success only.
    if (!LcUFileURL::ResolveURLName(reference->GetString(), &local))
        return eXREF_FAILED;
    *reference = local.GetString();
    return eXREF_RESOLVED;
}

int LcOpSceneSetPlugin::IsTarnwickSetPlugin() const
{
    return 0;
}

int LcOpSceneSetPlugin::ILoadBegin(const LcUWideString &name, LcOpSceneSet *set, void **context,
                                   LcOpProgress *progress)
{
    // The default keeps nothing between the two halves, so the context is cleared to give LoadEnd
    // a defined null instead of whatever the caller's variable held.
    if (context)
        *context = nullptr;
    return ILoadSet(name, set, progress);
}

int LcOpSceneSetPlugin::ILoadEnd(void *, int, LcOaPartition *, LcOpProgress *)
{
    return 0;
}

int LcOpSceneSetPlugin::ILoadSet(const LcUWideString &, LcOpSceneSet *, LcOpProgress *)
{
    return kLoadNoLoader;
}

int LcOpSceneSetPlugin::ISaveSetComplex(const LcUWideString &name, const LcOpSceneSet *set,
                                        const LcOaPartition *, LcOpProgress *progress)
{
    // The partition is dropped here: a plug-in that needs it for saving must override
    // ISaveSetComplex, not ISaveSet.
    return ISaveSet(name, set, progress);
}

int LcOpSceneSetPlugin::ISaveSet(const LcUWideString &, const LcOpSceneSet *, LcOpProgress *)
{
    return kSaveNoSaver;
}

int LcOpSceneSetPlugin::IResolveXRef(const unsigned short *, const LcUWideString &, LcUWideString *)
{
    return eXREF_NOT_FOUND;
}

int LcOpSceneSetPlugin::ICanSave(const LcOpSceneSet *)
{
    // Accepts any set, null included, so by default the eCAP_SAVE bit alone decides CanSave.
    return 1;
}

int LcOpSceneSetPlugin::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpSceneSetPlugin", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpScenePropsPlugin::Initialise();
    return 1;
}

int LcOpSceneSetPlugin::Terminate()
{
    // The base is stopped only after this component's own Terminate succeeds, the reverse of the
    // order in Initialise.
    if (!s_component.Terminate())
        return 0;
    LcOpScenePropsPlugin::Terminate();
    return 1;
}

int LcOpSceneSetPlugin::IsInitialised()
{
    return s_component.IsInitialised();
}
