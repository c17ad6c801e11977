// The session manager's module entry: its answers to the registry's
// queries, its controls, render actions and callback query, and its four
// steps, each of which runs one step of every component in a fixed order.
// A component that has no such step is skipped; the orders name every
// component of the session manager, so each one added later takes its
// place without the orders changing.
#include "lisesman.h"
#include "sn_appl.h"
#include "sn_vmstb.h"
#include "sn_api.h"
#include "sn_arciv.h"
#include "sn_class.h"
#include "sn_decal.h"
#include "sn_emask.h"
#include "sn_fgbg.h"
#include "sn_geom.h"
#include "sn_icon.h"
#include "sn_dir.h"
#include "sn_envmp.h"
#include "sn_mat.h"
#include "sn_light.h"
#include "sn_listu.h"
#include "sn_lprim.h"
#include "sn_msgs.h"
#include "sn_notfy.h"
#include "sn_orien.h"
#include "sn_plug.h"
#include "sn_prim.h"
#include "sn_radio.h"
#include "sn_ref.h"
#include "sn_rpcnt.h"
#include "sn_scene.h"
#include "sn_schem.h"
#include "sn_shdes.h"
#include "sn_shidx.h"
#include "sn_stlay.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_strng.h"
#include "sn_style.h"
#include "sn_texsp.h"
#include "sn_tree.h"
#include "sn_udata.h"
#include "sn_utils.h"
#include "sn_vars.h"
#include "sn_plist.h"
#include "sn_view.h"
#include "sn_vwcfg.h"
#include "sn_svupd.h"
#include "sn_thumb.h"
#include "ss_entry.h"

#include "limemman.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr LtNat32 kVersion = 0x07048328;
constexpr LtNat32 kBuildTime = 0x418110A5;

struct Component
{
    const char *name;
    LtStepFunc initialise, start, purge, terminate;
};

LtStatus NothingToDo()
{
    return 0;
}

// A class's lifecycle step, given the class's place in the state.
template <LtStatus (*Step)(RlFreeList **), LtNat32 Number>
LtStatus ClassStep()
{
    return Step(&g_snState->classLists[Number]);
}

const Component kComponents[] = {
    {"sn_thred", RlSessionThreadInitialise, nullptr, nullptr, RlSessionThreadTerminate},
    {"sn_notfy", RlSessionNotifyInitialise, nullptr, RlSessionNotifyPurge, RlSessionNotifyTerminate},
    {"sn_strng", RlSessionStringsInitialise, nullptr, RlSessionStringsPurge, RlSessionStringsTerminate},
    {"sn_udata", RlUserDataModuleInitialise, nullptr, RlUserDataModulePurge, RlUserDataModuleTerminate},
    {"sn_orien", RlOrientationModuleInitialise, nullptr, RlOrientationModulePurge,
     RlOrientationModuleTerminate},
    {"sn_shdes", RlShaderDescInitialise, nullptr, RlShaderDescPurge, RlShaderDescTerminate},
    {"sn_shade", RlShaderIndexInitialise, RlShaderIndexStart, RlShaderIndexPurge, RlShaderIndexTerminate},
    {"sn_journ", NothingToDo, NothingToDo, NothingToDo, NothingToDo},
    {"sn_geom", RlGeometryInitialise, nullptr, RlGeometryPurge, RlGeometryTerminate},
    {"sn_utils", RlSessionUtilsInitialise, RlSessionUtilsStart, RlSessionUtilsPurge, RlSessionUtilsTerminate},
    {"sn_emask", RlEntityMaskInitialise, nullptr, RlEntityMaskPurge, RlEntityMaskTerminate},
    {"sn_msgs", RlMessagesInitialise, RlMessagesStart, RlMessagesPurge, RlMessagesTerminate},
    {"sn_tree", RlEntityTreeInitialise, RlEntityTreeStart, RlEntityTreePurge, RlEntityTreeTerminate},
    {"sn_dir", RlDirectoryClassInitialise, nullptr, RlDirectoryClassPurge, RlDirectoryClassTerminate},
    {"sn_lprim", RlLightPrimitiveModuleInitialise, nullptr, RlLightPrimitiveModulePurge,
     RlLightPrimitiveModuleTerminate},
    {"sn_sess", RlSessionsInitialise, nullptr, RlSessionsPurge, RlSessionsTerminate},
    {"sn_schem", RlSchemeClassInitialise, RlSchemeClassStart, RlSchemeClassPurge, RlSchemeClassTerminate},
    {"sn_scene", RlSceneClassInitialise, RlSceneClassStart, RlSceneClassPurge, RlSceneClassTerminate},
    {"sn_view", RlSessionViewsInitialise, nullptr, RlSessionViewsPurge, RlSessionViewsTerminate},
    {"sn_plist", RlPrimitiveListsInitialise, RlPrimitiveListsStart, RlPrimitiveListsPurge,
     RlPrimitiveListsTerminate},
    {"sn_vars", nullptr, nullptr, RlSessionVarsPurge, nullptr},
    {"sn_arciv", RlArchiveClassInitialise, nullptr, RlArchiveClassPurge, RlArchiveClassTerminate},
    {"sn_ref", RlReferenceClassInitialise, nullptr, RlReferenceClassPurge, RlReferenceClassTerminate},
    {"sn_mat", RlMaterialClassesInitialise, RlMaterialClassesStart, RlMaterialClassesPurge,
     RlMaterialClassesTerminate},
    {"sn_prim", RlPrimitiveClassInitialise, RlPrimitiveClassStart, RlPrimitiveClassPurge,
     RlPrimitiveClassTerminate},
    {"sn_light", RlLightClassInitialise, RlLightClassStart, RlLightClassPurge, RlLightClassTerminate},
    {"sn_style", ClassStep<RlRenderStyleClassInitialise, kRlRenderStyleClass>, nullptr,
     ClassStep<RlRenderStyleClassPurge, kRlRenderStyleClass>,
     ClassStep<RlRenderStyleClassTerminate, kRlRenderStyleClass>},
    {"sn_texsp", RlTextureSpaceClassInitialise, nullptr, RlTextureSpaceClassPurge,
     RlTextureSpaceClassTerminate},
    {"sn_decal", RlDecalClassInitialise, nullptr, RlDecalClassPurge, RlDecalClassTerminate},
    {"sn_fgbg", RlForegroundBackgroundClassInitialise, nullptr, RlForegroundBackgroundClassPurge,
     RlForegroundBackgroundClassTerminate},
    {"sn_rpcnt", RlRpcObjectClassInitialise, RlRpcObjectClassStart, RlRpcObjectClassPurge,
     RlRpcObjectClassTerminate},
    {"sn_vwcfg", RlViewConfigClassInitialise, RlViewConfigClassStart, RlViewConfigClassPurge,
     RlViewConfigClassTerminate},
    {"sn_plug", RlPlugInClassInitialise, nullptr, RlPlugInClassPurge, RlPlugInClassTerminate},
    {"sn_envmp", RlEnvironmentClassInitialise, nullptr, RlEnvironmentClassPurge, RlEnvironmentClassTerminate},
    {"sn_radio", RlRadiosityClassInitialise, RlRadiosityClassStart, RlRadiosityClassPurge,
     RlRadiosityClassTerminate},
    {"sn_sview", RlSessionViewUpdateInitialise, RlSessionViewUpdateStart, RlSessionViewUpdatePurge,
     RlSessionViewUpdateTerminate},
    {"sn_mouse", RlMouseInitialise, RlMouseStart, RlMousePurge, RlMouseTerminate},
    {"sn_thumb", RlThumbnailsInitialise, RlThumbnailsStart, RlThumbnailsPurge, RlThumbnailsTerminate},
    {"sn_vmstb", nullptr, RlSessionManagerRegisterStubs, nullptr, nullptr},
    {"sn_appl", RlApplicationInitialise, RlApplicationStartStep, RlApplicationPurge, RlApplicationTerminate},
};

const char *const kInitialiseOrder[] = {
    "sn_thred", "sn_notfy", "sn_strng", "sn_journ", "sn_geom",  "sn_udata", "sn_msgs",  "sn_plist",
    "sn_shade", "sn_appl",  "sn_utils", "sn_orien", "sn_emask", "sn_tree",  "sn_shdes", "sn_lprim",
    "sn_dir",   "sn_prim",  "sn_sess",  "sn_schem", "sn_view",  "sn_sview", "sn_mouse", "sn_arciv",
    "sn_ref",   "sn_mat",   "sn_light", "sn_fgbg",  "sn_scene", "sn_texsp", "sn_envmp", "sn_style",
    "sn_radio", "sn_decal", "sn_thumb", "sn_rpcnt", "sn_vwcfg", "sn_plug"};
const char *const kStartOrder[] = {"sn_msgs",  "sn_plist", "sn_shade", "sn_utils", "sn_tree",  "sn_prim",
                                   "sn_sview", "sn_mouse", "sn_mat",   "sn_light", "sn_scene", "sn_radio",
                                   "sn_thumb", "sn_rpcnt", "sn_vwcfg", "sn_vmstb", "sn_appl"};
const char *const kTerminateOrder[] = {
    "sn_plug",  "sn_vwcfg", "sn_rpcnt", "sn_thumb", "sn_decal", "sn_radio", "sn_style", "sn_envmp",
    "sn_texsp", "sn_scene", "sn_fgbg",  "sn_light", "sn_mat",   "sn_ref",   "sn_arciv", "sn_mouse",
    "sn_sview", "sn_view",  "sn_schem", "sn_sess",  "sn_prim",  "sn_dir",   "sn_lprim", "sn_shdes",
    "sn_tree",  "sn_orien", "sn_emask", "sn_utils", "sn_appl",  "sn_shade", "sn_plist", "sn_msgs",
    "sn_udata", "sn_geom",  "sn_journ", "sn_strng", "sn_notfy", "sn_thred"};

std::vector<std::string> *g_stepLog = nullptr;

const Component *Find(const char *name)
{
    for (const Component &c : kComponents)
        if (std::strcmp(c.name, name) == 0)
            return &c;
    return nullptr;
}

enum Step
{
    Initialise,
    Start,
    Purge,
    Terminate
};

template <size_t N>
LtStatus RunSteps(const char *const (&order)[N], Step step)
{
    static const char *const kStepNames[] = {"initialise", "start", "purge", "terminate"};
    for (const char *name : order) {
        const Component *c = Find(name);
        if (!c)
            continue;
        LtStepFunc f = step == Initialise ? c->initialise
                       : step == Start    ? c->start
                       : step == Purge    ? c->purge
                                          : c->terminate;
        if (!f)
            continue;
        if (g_stepLog)
            g_stepLog->push_back(std::string(kStepNames[step]) + " " + name);
        LtStatus status = f();
        if (status & 2)
            return status;
    }
    return 0;
}

// Runs a step under its guard bit: 0 at once when it is already running.
template <typename F>
LtStatus Guarded(LtNat32 bit, F body)
{
    RlSessionManagerState *st = g_snState;
    if (st->guard & bit)
        return 0;
    const LtNat32 before = st->guard;
    st->guard |= bit;
    LtStatus status = body();
    st->guard = before;
    return status;
}

LtStatus RlSessionManagerInitialiseStep()
{
    for (LtNat32 module : {9u, 79u, 112u, 150u})
        if (LtStatus status = LiModuleIsInitialised(module, 1))
            return status;
    if (LtStatus status = RlSessionVarsCreate())
        return status;
    if (g_snState->guard & kRlGuardInitialise)
        return 0;
    LtStatus status = Guarded(kRlGuardInitialise, [] { return RunSteps(kInitialiseOrder, Initialise); });
    if (!(status & 2)) {
        // The session shaders; a light studio without its shader makes no
        // interface, so the step does not fail for it.
        RlLightStudioShaderRegister();
        g_snState->initialised = 1;
    }
    return status & 2 ? status : 0;
}

LtStatus RlSessionManagerStartStep()
{
    if (!g_snState || !g_snState->managerOpen)
        return 0;
    LtStatus status = Guarded(kRlGuardStart, [] { return RunSteps(kStartOrder, Start); });
    return status & 2 ? status : 0;
}

LtStatus RlSessionManagerPurgeStep()
{
    if (!g_snState || !g_snState->managerOpen)
        return 0;
    LtStatus status = Guarded(kRlGuardPurge, [] {
        LtStatus s = RlSessionVarsPurge();
        return s & 2 ? s : RunSteps(kInitialiseOrder, Purge);
    });
    return status & 2 ? status : 0;
}

LtStatus RlSessionManagerTerminateStep()
{
    RlSessionManagerState *st = g_snState;
    if (!st)
        return 0;
    st->managerOpen = 0;
    LtStatus status = Guarded(kRlGuardTerminate, [] {
        RlSessionAccessOverride() = 0x3FF;
        // The preview scenes hold lights, scenes and views of classes that
        // terminate before the classes that own the scenes.
        RlPreviewScenesRelease();
        // So does the application's data archive.
        RlApplicationDataRelease();
        return RunSteps(kTerminateOrder, Terminate);
    });
    if (st->guard & kRlGuardTerminate)
        return 0;
    LtStatus released = RlSessionVarsRelease();
    if (released & 2)
        return released;
    return status & 2 ? status : 0;
}

LtStatus RlSessionManagerExecute(LtNat32 code)
{
    switch (code) {
    case 0x170001:
        return LiExecute(LiModuleIsInitialised(136, 0) == 0 ? 0x200004 : 0x200001);
    case 0x170002:
        return LiExecute(0x200002);
    case 0x170003:
        return LiExecute(LiModuleIsInitialised(137, 0) == 0 ? 0x890001 : 0x200002);
    default:
        return 0x20000012;
    }
}

char *Duplicate(const char *text)
{
    if (!text)
        return nullptr;
    size_t n = std::strlen(text) + 1;
    char *copy = static_cast<char *>(LiAllocate(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

bool Empty(const LtData *value)
{
    return !value->value.str || !*value->value.str;
}

// Joins a directory and further path parts with "/".
std::string Path(const char *directory, std::initializer_list<const char *> parts)
{
    std::string path = directory;
    for (const char *p : parts) {
        path += '/';
        path += p;
    }
    return path;
}

LtStatus SetDataDirectory(RlSessionManagerState *st, const LtData *value)
{
    if (Empty(value) || st->dataDirectory)
        return 0x20000012;
    st->dataDirectory = Duplicate(value->value.str);
    if (!st->dataDirectory)
        return 0x20000006;
    const char *d = value->value.str;
    RlSessionAddSearchPath(0, d, 0x10000, nullptr);
    RlSessionAddSearchPath(1, Path(d, {"archives"}).c_str(), 0x10000, nullptr);
    RlSessionAddSearchPath(2, Path(d, {"textures", "trees"}).c_str(), 0x10000, nullptr);
    // The conversion hands back its argument when the encodings agree, so
    // the folder's text must outlive the control set below.
    const std::string folder = Path(d, {"plugins"});
    const char *plugins = RlSessionStringConvert(folder.c_str(), RlEncodingCurrent, RlEncodingMultiByte);
    LtData text{};
    text.type = LtTypeString;
    text.value.str = plugins;
    if (plugins && LiModuleIsInitialised(148, 0) == 0)
        LiControlSet(0x940002, &text);
    return 0;
}

LtStatus RlSessionManagerControlSet(LtNat32 code, const LtData *value)
{
    RlSessionManagerState *st = g_snState;
    if (!st || !value)
        return 0x20000012;
    switch (code) {
    case 0x170001:
        st->entityDefaultModes = value->value.n32;
        return 0;
    case 0x170002:
        if (Empty(value))
            return 0x20000012;
        return RlSessionAddSearchPath(0, value->value.str, 1, nullptr);
    case 0x170003:
        return RlSessionSetMessageHandler(nullptr, value->value.func);
    case 0x170005:
        // The application's identity: its name, user, group, password,
        // language and text encoding.
        return Empty(value) ? 0x20000012 : RlApplicationSetIdentity(value->value.str);
    case 0x170006:
        if (Empty(value))
            return 0x20000012;
        st->catalogueName = value->value.str;
        return RlApplicationGet() ? RlApplicationSetLanguage(value->value.str) : 0;
    case 0x170007:
        return SetDataDirectory(st, value);
    case 0x170008: {
        RlFlagsUpdate(&st->optionFlags, value->value.n32);
        LtNat32 derived = 0;
        if (value->value.n32 & 0x4)
            derived |= 0x9;
        if (value->value.n32 & 0x10)
            derived |= 0x30;
        if (value->value.n32 & 0x40)
            derived |= 0x20;
        if (derived)
            RlFlagsUpdate(&st->mouseOptions, derived | (value->value.n32 & 0xC0000000u));
        return 0;
    }
    case 0x170009:
        st->createDevice = value->value.func;
        return 0;
    case 0x17000A:
        st->destroyDevice = value->value.func;
        return 0;
    case 0x17000B: {
        // The role tables of primitive bindings follow the mask.
        LtStatus status = RlPrimitiveRoleTablesSet(static_cast<_LtEntityMask *>(value->value.ptr), 0);
        if (!(status & 2))
            st->trackingMask = value->value.ptr;
        return status;
    }
    case 0x170010:
        return RlShaderIndexSetFileName(Empty(value) ? nullptr : value->value.str);
    case 0x170012:
        return RlSessionSetFlags(value->value.n32);
    case 0x170032:
        RlFlagsUpdate(&st->mouseOptions, value->value.n32);
        return 0;
    default:
        return 0x20000012;
    }
}

LtStatus RlSessionManagerControlGet(LtNat32 code, LtData *value)
{
    RlSessionManagerState *st = g_snState;
    if (!st || !value)
        return 0x20000012;
    auto word = [value](LtNat32 type, LtNat32 v) {
        value->type = type;
        value->value.n32 = v;
        return LtStatus(0);
    };
    auto text = [value](const char *t) {
        value->type = LtTypeString;
        value->value.str = t;
        return LtStatus(0);
    };
    auto function = [value](LtFunc f) {
        value->type = LtTypeFunc;
        value->value.func = f;
        return LtStatus(0);
    };
    switch (code) {
    case 0x170001:
        return word(LtTypeBitfield, st->entityDefaultModes);
    case 0x170002:
        return text(nullptr);
    case 0x170003:
        return function(RlSessionGetMessageHandler(nullptr));
    case 0x170004:
        return word(LtTypeNat32, st->shaderIndexDefault);
    case 0x170005:
        return text("unknown");
    case 0x170006:
        return text(st->catalogueName.c_str());
    case 0x170007:
        return text(st->dataDirectory);
    case 0x170008:
        return word(LtTypeBitfield, st->optionFlags);
    case 0x170009:
        return function(st->createDevice);
    case 0x17000A:
        return function(st->destroyDevice);
    case 0x17000B:
        value->type = LtTypeGenericPtr;
        value->value.ptr = st->trackingMask;
        return 0;
    case 0x170010:
        // The answer is a new session string the caller frees; a read for
        // the type alone makes none.
        return text(RlControlReadForType() ? nullptr : RlShaderIndexGetFileName());
    case 0x170012:
        return word(LtTypeBitfield, RlSessionGetFlags());
    case 0x170032:
        return word(LtTypeBitfield, st->mouseOptions);
    default:
        return 0x20000012;
    }
}

// The name of the material entity bound to a primitive; none gives none.
LtStatus DefaultMaterialName(void *primitive, char **name)
{
    if (name)
        *name = nullptr;
    return primitive ? RlPrimitiveMaterialName(static_cast<LtPrimitive>(primitive), nullptr, name) : 0;
}

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

LtFunc PublicFunction(LtNat32 code)
{
    switch (code) {
    case 0x170400:
        return Fn(LiSessionTextOutput);
    case 0x170401:
        return Fn(LiSessionTextInput);
    case 0x170402:
        return Fn(LiSessionDestroyDevice);
    case 0x170403:
        return Fn(LiSessionCreateDevice);
    case 0x170408:
        return Fn(LiSesmanAssert);
    case 0x17040B:
        return Fn(LiApplicationModifyPath);
    case 0x17040C:
        return Fn(LiMessageIdGetGString);
    case 0x17040D:
        return Fn(LiGStringDestroy);
    case 0x17040E:
        return Fn(LiGStringCreate);
    case 0x17040F:
        return Fn(LiEntityCreateReference);
    case 0x170410:
        return Fn(LiEntityCreateDirectory);
    case 0x170411:
        return Fn(LiEntityClassGetType);
    case 0x170412:
        return Fn(LiEntityClassGetAttribute);
    case 0x170413:
        return Fn(LiEntityClassSetAttribute);
    case 0x170414:
        return Fn(LiEntityClassSetCallBack);
    case 0x170415:
        return Fn(LiEntityClassDestroy);
    case 0x170416:
        return Fn(LiEntityClassCreate);
    case 0x170417:
        return Fn(LiEntityDebug);
    case 0x170418:
        return Fn(LiEntityRead);
    case 0x170419:
        return Fn(LiEntityRestore);
    case 0x17041A:
        return Fn(LiEntityWrite);
    case 0x17041B:
        return Fn(LiEntitySave);
    case 0x17041C:
        return Fn(LiEntityAction);
    case 0x170422:
        return Fn(LiEntityGetType);
    case 0x170423:
        return Fn(LiEntityIsType);
    case 0x170424:
        return Fn(LiEntityIsLeaf);
    case 0x170429:
        return Fn(LiEntityDestroy);
    case 0x17042A:
        return Fn(LiEntityAssign);
    case 0x17042B:
        return Fn(LiEntityLink);
    case 0x17042C:
        return Fn(LiEntityCopy);
    case 0x17042D:
        return Fn(LiEntityCreateCopy);
    case 0x17042E:
        return Fn(LiEntityCreate);
    case 0x17042F:
        return Fn(LiEntityMaskGetFlags);
    case 0x170430:
        return Fn(LiEntityMaskOperation);
    case 0x170431:
        return Fn(LiEntityMaskFlagOperation);
    case 0x170432:
        return Fn(LiEntityRefDestroy);
    case 0x170433:
        return Fn(LiEntityRefPrepend);
    case 0x170438:
        return Fn(LiShaderStringGetIndex);
    case 0x170439:
        return Fn(LiShaderIndexGetString);
    case 0x17043A:
        return Fn(LiShaderEnumGetIndices);
    case 0x17043B:
        return Fn(LiShaderEnquireByIndex);
    case 0x17043C:
        return Fn(LiShaderGetIndex);
    case 0x17043D:
        return Fn(LiShaderQueryArgByIndex);
    case 0x17043E:
        return Fn(LiShaderSetArgByIndex);
    case 0x17043F:
        return Fn(LiShaderCreateByIndex);
    case 0x170440:
        return Fn(LiShaderClassGetIndices);
    case 0x170441:
        return Fn(LiPrimitiveGetEntity);
    case 0x170442:
        return Fn(LiPrimitiveSetEntity);
    case 0x170443:
        return Fn(LiEntityCreatePrimitive);
    case 0x170444:
        return Fn(LiEntityCreateRadiosityControl);
    case 0x170445:
        return Fn(LiEntityCreateRadiosityRef);
    case 0x170446:
        return Fn(LiEntityCreateEnvironment);
    case 0x170447:
        return Fn(LiEntityCreateScenery);
    case 0x170448:
        return Fn(LiEntityCreateBackground);
    case 0x170449:
        return Fn(LiEntityCreateForeground);
    case 0x17044A:
        return Fn(LiEntityCreateScene);
    case 0x17044B:
        return Fn(LiEntityCreateLight);
    case 0x17044C:
        return Fn(LiEntityCreateLightStudio);
    case 0x17044D:
        return Fn(LiEntityCreateArchive);
    case 0x17044E:
        return Fn(LiEntityCreateTextureSpace);
    case 0x170450:
        return Fn(LiEntityCreateShader);
    case 0x170451:
        return Fn(LiEntityCreateMaterial);
    case 0x170452:
        return Fn(LiEntityCreateRenderStyle);
    case 0x170453:
        return Fn(LiSessionViewSetSession);
    case 0x170454:
        return Fn(LiEntityCreateSessionView);
    case 0x170455:
        return Fn(LiSessionNotify);
    case 0x170456:
        return Fn(LiSessionGet);
    case 0x170457:
        return Fn(LiSessionSet);
    case 0x170458:
        return Fn(LiSessionLookup);
    case 0x170459:
        return Fn(LiEntityCreateSession);
    case 0x17045A:
        return Fn(LiEntityCreateScheme);
    case 0x17045B:
        return Fn(LiSessionManagerTerminate);
    case 0x17045C:
        return Fn(LiSessionManagerInitialise);
    case 0x17045E:
        return Fn(LiEntityCreatePlugIn);
    case 0x1704B0:
        return Fn(RlShaderIndexRegisterPrototype);
    case 0x1704B1:
        return Fn(RlSessionStringFromMultiByte);
    default:
        return nullptr;
    }
}

LtStatus RlSessionManagerCallBack(int set, LtNat32 code, LtFunc *value)
{
    RlSessionManagerState *st = g_snState;
    if (!st || !value)
        return 0x20000012;
    if (set) {
        if (code != 0x170001)
            return 0x20000012;
        st->materialName = *value ? reinterpret_cast<RlMaterialNameFunc>(*value) : nullptr;
        return 0;
    }
    if (code == 0x170001) {
        *value = st->materialName ? reinterpret_cast<LtFunc>(st->materialName) : Fn(DefaultMaterialName);
        return 0;
    }
    LtFunc f = PublicFunction(code);
    if (!f)
        return 0x20000012;
    *value = f;
    return 0;
}

} // namespace

void RlSessionManagerStepLog(std::vector<std::string> *log)
{
    g_stepLog = log;
}

LtStatus LiEntrySessionManager(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = RlSessionManagerControlSet,
        .controlGet = RlSessionManagerControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kRlSessionModule},
        .initialise = RlSessionManagerInitialiseStep,
        .name = "lisesman",
        .execute = RlSessionManagerExecute,
        .terminate = RlSessionManagerTerminateStep,
        .start = RlSessionManagerStartStep,
        .text = "KIVO 7.48.40 (release)   Built for intel\\nt4\\msoft60",
        .callBacks = RlSessionManagerCallBack,
        .version = {LtTypeNat32, kVersion},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, kBuildTime},
        .multithreaded = {LtTypeBoolean, 0},
    };
    // The purge step has no member in the shared description.
    if (query == 7) {
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(RlSessionManagerPurgeStep);
        return 0;
    }
    return RlModuleEntryAnswer(kEntry, query, answer);
}

LtStatus LiSessionManagerInitialise(LtNat32 flags)
{
    RlSessionFuncLock *lock = rl_sn_func_begin(0x170002, 0);
    if (!lock) {
        rl_sn_func_end(lock);
        return 0x40000082;
    }
    LtStatus status = 0x20000082;
    if (g_snState && g_snState->initialised && g_snState->managerOpen) {
        status = 0;
    } else if (g_snState && g_snState->initialised) {
        // Opening the manager: the kit's progress reaches the session
        // notifications, its start step runs with the manager open inside
        // a progress level of its own, the kit is no longer starting, and
        // the manager stays open.
        // The message catalogue comes first, so that everything the
        // opening tells (the shader index load among it) has its text; the
        // start step finds it loaded. A failure to set it up fails the
        // opening.
        if (LtStatus messages = RlMessagesStart(); messages & 2) {
            rl_sn_func_end(lock);
            return messages;
        }
        // The session's own shaders come before the shader index that
        // names them; one that cannot be made is simply absent.
        RlUvLayoutShaderRegister();
        RlStLayoutShaderRegister();
        RlConcatenateShaderRegister();
        // The shader index is loaded (or, with flag 0x10, compiled) before
        // the classes start; a failed load fails the opening.
        LtStatus loaded = RlShaderIndexLoad(flags & 0x10);
        if (loaded & 2) {
            rl_sn_func_end(lock);
            return loaded;
        }
        LtStatus hooked = RlSessionNotifyHookProgress();
        LtStatus level = RlProgressBegin(nullptr, 0x170100, (flags & 0x8) ? 0x9 : 0x10009, 606, nullptr, 0);
        g_snState->managerOpen = 1;
        g_snState->openFlags = flags;
        status = RlSessionManagerStartStep() | hooked;
        LiSystemSetStarting(0);
        if (level == 0)
            RlProgressEnd(nullptr, 0x170100);
    }
    rl_sn_func_end(lock);
    return status;
}

LtStatus LiSessionManagerTerminate(void)
{
    RlSessionFuncLock *lock = rl_sn_func_begin(0x170003, 0);
    rl_sn_func_end(lock);
    return lock ? 0 : 0x40000082;
}

int LiApplicationGetThreadID(void)
{
    RlSessionFuncLock *lock = rl_sn_func_begin(0x170905, 0);
    int kind = lock ? RlThreadGetKind() : -1;
    rl_sn_func_end(lock);
    return kind;
}

LtStatus LiSesmanAssert(const char *text1, int number, const char *text2)
{
    LtData arguments[3] = {};
    arguments[0].type = LtTypeString;
    arguments[0].value.str = RlNarrowStringConvert(text1, RlSessionGetTextEncoding() == RlEncodingCurrent
                                                              ? RlEncodingNarrow
                                                              : RlSessionGetTextEncoding());
    arguments[1].type = LtTypeInt32;
    arguments[1].value.i32 = number;
    arguments[2].type = LtTypeString;
    arguments[2].value.str = RlNarrowStringConvert(text2, RlSessionGetTextEncoding() == RlEncodingCurrent
                                                              ? RlEncodingNarrow
                                                              : RlSessionGetTextEncoding());
    return static_cast<LtStatus>(RlSessionNotifyDispatch(nullptr, 0, 9, nullptr, arguments, 3));
}
