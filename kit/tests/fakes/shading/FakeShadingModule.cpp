#include "FakeShadingModule.h"
#include "FakeShaderConstructors.h"
#include "limemman.h"
#include "ss_entry.h"
#include "sh_state.h"
#include "sh_span.h"
#include "sh_rayrq.h"
#include "si_aautl.h"
#include "si_tex.h"

#include <string>

namespace
{

LtStatus DefaultPipeline(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    return RlPipelineRunFull(g);
}

LtStatus SimplePipeline(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    LiPipelineExecuteColour(g);
    return LiPipelineExecuteReflectance(g);
}

LtStatus Nothing(LtShaderPrototype, RlShaderGlobals *, void *)
{
    return 0;
}

LtStatus NothingAtVertex(LtShaderPrototype, RlShaderGlobals *, void *, void *)
{
    return 0;
}

FakeShaderDefinition Built(LtNat32 shaderClass, const char *name, LtFunc entry)
{
    return {.shaderClass = shaderClass, .name = name, .entries = {{2, entry}, {3, entry}}};
}

LtStatus Initialise()
{
    LtStatus status = RlShadingContextInitialise();
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return status;
    status |= RlShaderGlobalsInitialise(c);
    status |= FakeShadingImageStepsInitialise();
    // Anti-aliasing, after the events its handler joins.
    status |= RlAAInitialise();
    status |= RlMaterialInitialise();
    status |= RlModelStateInitialise();
    status |= RlLightGroupInitialise();
    status |= RlLightPoolCreate(&c->lightGroups);
    status |= RlReflectanceClassesInitialise();
    // Textures.
    status |= RlTextureInitialise();
    return status;
}

LtStatus Start()
{
    LtStatus status = FakeBuiltInPipelines();
    RlShadingContext *c = RlShadingContextGet();
    if (c && !c->defaultVertexShader) {
        c->defaultVertexShader = LiShaderCreate(kRlVertexClass, "default");
        if (c->defaultVertexShader)
            status |= RlVertexShaderSet(c->defaultVertexShader);
    }
    return status | RlPipelineShadersStart();
}

LtStatus Terminate()
{
    LtStatus status = RlReflectanceClassesTerminate();
    status |= RlModelStateTerminate();
    if (RlShadingContext *c = RlShadingContextGet()) {
        status |= RlLightGroupTerminate();
        status |= RlLightPoolDestroy(&c->lightGroups);
    }
    status |= RlVertexShaderDestroy();
    status |= RlPipelineShadersDestroy();
    status |= RlMaterialTerminate();
    status |= RlAATerminate();
    // Textures.
    status |= RlTextureTerminate();
    status |= FakeShadingImageStepsTerminate();
    if (RlShadingContext *c = RlShadingContextGet())
        status |= RlShaderGlobalsTerminate(c);
    return status | RlShadingContextTerminate();
}

// The texture and anti-aliasing quality and mode controls.
struct TextureControl
{
    LtNat32 code;
    LtControlSetFunc set;
    LtControlGetFunc get;
};
const TextureControl *TextureControlOf(LtNat32 code)
{
    static constexpr TextureControl kControls[] = {
        {0x50015, RlTextureSharpnessSet, RlTextureSharpnessGet},
        {0x50017, RlImageSearchPathSet, RlImageSearchPathGet},
        {0x50018, RlImageSearchPathSet, RlImageSearchPathGet},
        {0x5001B, RlAAQualitySet, RlAAQualityGet},
        {0x5001C, RlAAModeSet, RlAAModeGet},
        {0x50020, RlTextureUnshareOnDestroySet, RlTextureUnshareOnDestroyGet},
    };
    for (const TextureControl &c : kControls)
        if (c.code == code)
            return &c;
    return nullptr;
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    if (code >= 0x50001 && code <= 0x50004)
        return RlMaterialControlSet(code, value);
    if (code == 0x50023 || code == 0x50024)
        return RlPipelineControlSet(code, value);
    if (code == 0x50016)
        return RlRefractionTrackingSet(code, value);
    if (FakeShadingImageControl(code))
        return RlToneControlSet(code, value);
    if (code == 0x50019 || code == 0x5001A)
        return RlSaturationControlSet(code, value);
    if (const TextureControl *t = TextureControlOf(code))
        return t->set(code, value);
    return 2;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    if (code >= 0x50001 && code <= 0x50004)
        return RlMaterialControlGet(code, value);
    if (code == 0x50023 || code == 0x50024)
        return RlPipelineControlGet(code, value);
    if (code == 0x50016)
        return RlRefractionTrackingGet(code, value);
    if (FakeShadingImageControl(code))
        return RlToneControlGet(code, value);
    if (code == 0x50019 || code == 0x5001A)
        return RlSaturationControlGet(code, value);
    if (const TextureControl *t = TextureControlOf(code))
        return t->get(code, value);
    return 2;
}

LtStatus CallBacks(int flags, LtNat32 code, LtFunc *value)
{
    if (code == 0x50008)
        return RlRayTraceCallBacks(flags, code, value);
    if (flags || !value)
        return 0x20000012;
    switch (code) {
    case 0x50001:
        *value = reinterpret_cast<LtFunc>(RlMaterialOverrideGet);
        return 0;
    case 0x50002:
        *value = reinterpret_cast<LtFunc>(RlMaterialOverrideSet);
        return 0;
    case 0x50003:
        *value = reinterpret_cast<LtFunc>(RlGlobalOverrideGet);
        return 0;
    case 0x50004:
        *value = reinterpret_cast<LtFunc>(RlGlobalOverrideSet);
        return 0;
    default:
        return 0x20000012;
    }
}

} // namespace

LtStatus FakeBuiltInPipelines(void)
{
    LtStatus status = 0;
    struct
    {
        LtNat32 shaderClass;
        const char *name;
        LtFunc entry;
    } const built[] = {
        {kRlPipelineClass, "default", reinterpret_cast<LtFunc>(DefaultPipeline)},
        {kRlPipelineClass, "simple", reinterpret_cast<LtFunc>(SimplePipeline)},
        {kRlPipelineClass, "shadow map", reinterpret_cast<LtFunc>(Nothing)},
        {kRlVertexClass, "default", reinterpret_cast<LtFunc>(NothingAtVertex)},
    };
    for (const auto &b : built)
        if (!LiShaderPrototypeFindFromName(b.shaderClass, b.name))
            status |= FakeShaderConstruct(Built(b.shaderClass, b.name, b.entry));
    return status;
}

LtStatus FakeShadingEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 5},
        .initialise = Initialise,
        .name = "lishader",
        .terminate = Terminate,
        .start = Start,
        .callBacks = CallBacks,
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// The record and its slot-5 registration; a second initialise keeps the
// record and its settings.
LtStatus RlShadingContextInitialise(void)
{
    if (auto *existing = RlShadingContextGet()) {
        LiContextUnregister(kRlShadingContextSlot);
        return LiContextRegister(kRlShadingContextSlot, existing, RlShadingContextCopy, RlShadingContextFree,
                                 reinterpret_cast<LtFunc>(RlShadingContextReset));
    }
    auto *c = static_cast<RlShadingContext *>(LiAllocate(sizeof(RlShadingContext)));
    if (!c)
        return 0x20000006;
    RlShadingContextDefaults(c);
    if (LtStatus status =
            LiContextRegister(kRlShadingContextSlot, c, RlShadingContextCopy, RlShadingContextFree,
                              reinterpret_cast<LtFunc>(RlShadingContextReset))) {
        LiDeallocate(c);
        return status;
    }
    c->scratchBuffer = LiAllocate(512);
    return c->scratchBuffer ? 0 : 0x20000006;
}

LtStatus RlShadingContextTerminate(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return 0;
    LiDeallocate(c->scratchBuffer);
    if (c->zPlaneTextureSpaceShader)
        LiShaderDestroy(c->zPlaneTextureSpaceShader);
    if (c->defaultTextureSpaceShader)
        LiShaderDestroy(c->defaultTextureSpaceShader);
    LiDeallocate(c);
    return LiContextUnregister(kRlShadingContextSlot);
}

LtStatus LiShadeContextGetS(LtShadeContext context, double *s)
{
    *s = context->s;
    return 0;
}

LtStatus LiShadeContextGetT(LtShadeContext context, double *t)
{
    *t = context->t;
    return 0;
}

LtStatus LiShadeContextGetXo(LtShadeContext context, double *xo)
{
    *xo = context->xo;
    return 0;
}

LtStatus LiShadeContextGetYo(LtShadeContext context, double *yo)
{
    *yo = context->yo;
    return 0;
}

LtStatus LiShadeContextGetNg(LtShadeContext context, double *ng)
{
    for (int i = 0; i < 3; ++i)
        ng[i] = context->ng[i];
    return 0;
}

LtStatus LiShadeContextSetNg(LtShadeContext context, const double *ng)
{
    for (int i = 0; i < 3; ++i)
        context->ng[i] = ng[i];
    return 0;
}

LtStatus LiShadeContextGetVert(LtShadeContext context, void **vertex)
{
    *vertex = context->hasVertex ? context : nullptr;
    return 0;
}

LtStatus RlShadeContextInterpolateVertex(LtShadeContext context, LtShadeContext const members[4],
                                         const double weights[4])
{
    context->interpolatedFrom.assign(members, members + 4);
    context->interpolatedWeights.assign(weights, weights + 4);
    return 0;
}

LtStatus LiShadeContextGetPw(LtShadeContext context, double *pw)
{
    for (int i = 0; i < 3; ++i)
        pw[i] = context->pw[i];
    return 0;
}

// The model-state class callbacks.

FakeModelStateScene &FakeModelState()
{
    static FakeModelStateScene scene;
    return scene;
}

namespace
{

long *NewItem(long value)
{
    ++FakeModelState().liveItems;
    return new long(value);
}

long *NewItem(LtNat32 classId, LtNat32 objectId)
{
    const auto &live = FakeModelState().live[classId];
    auto found = live.find(objectId);
    return NewItem(found == live.end() ? 0 : found->second);
}

void ReleaseItem(LtModelStateObject object)
{
    if (object->item) {
        --FakeModelState().liveItems;
        delete static_cast<long *>(object->item);
        object->item = nullptr;
    }
}

const char *Label(LtNat32 classId)
{
    switch (classId) {
    case kRlClassMaterials:
        return "MATERIALS";
    case kRlClassGeometry:
        return "GEOMETRY";
    case kRlClassToneShaders:
        return "TONE SHADERS";
    case kRlClassLights:
        return "LIGHTS";
    case kRlClassLightGroups:
        return "LIGHT GROUPS";
    case kRlClassTextureSpaces:
        return "TEXTURE SPACES";
    default:
        return "";
    }
}

LtStatus ClassStore(void *record, LtNat32, const LtData *)
{
    auto *instance = static_cast<LtModelStateClass>(record);
    if (instance->status != kRlModelStateCreated) {
        LtFunc purge = nullptr;
        LiModelStateClassGetCallBack(instance->classId, kRlModelStateDestroy, &purge);
        if (LtStatus status = purge ? reinterpret_cast<RlModelStateDestroyFunc>(purge)(instance) : 0) {
            instance->status = kRlModelStateStoreFailed;
            return status;
        }
        instance->status = kRlModelStateCreated;
    }
    if (FakeModelState().failingStores.count(instance->classId)) {
        LiDiagnosticBegin(0x20000000, 1167, 5);
        LiDiagnosticString(Label(instance->classId));
        LiDiagnosticEnd();
        instance->status = kRlModelStateStoreFailed;
        return 0x28000000;
    }
    for (const auto &[id, value] : FakeModelState().live[instance->classId]) {
        LtModelStateObject object = LiModelStateObjectCreateInstance(instance, id);
        if (!object)
            return 0x40000006;
        object->item = NewItem(value);
        if (LiModelStateClassGetObject(instance, id) || LiModelStateClassAddObject(instance, object) != 0) {
            ReleaseItem(object);
            LiModelStateObjectDestroyInstance(object);
        }
    }
    instance->status = kRlModelStateStored;
    return 0;
}

LtStatus ObjectStore(void *record, LtNat32, const LtData *)
{
    auto *object = static_cast<LtModelStateObject>(record);
    ReleaseItem(object);
    object->item = NewItem(object->classId, object->id);
    return 0;
}

LtStatus ObjectUpdate(void *record, LtNat32, LtNat32, void *)
{
    return ObjectStore(record, 0, nullptr);
}

LtStatus ObjectEnquire(void *record, LtNat32, LtNat32, void *, LtData *result)
{
    *result = RlDataPointer(static_cast<LtModelStateObject>(record)->item);
    return 0;
}

LtStatus ObjectCompare(void *first, void *second, LtNat32, LtNat32, const LtData *, LtData *result)
{
    auto *a = static_cast<LtModelStateObject>(first);
    auto *b = static_cast<LtModelStateObject>(second);
    if (!a || !b) {
        *result = RlDataNat32(kRlModelStateNotComparable, LtTypeEnum);
        return 0x40000012;
    }
    const bool same = a->item && b->item && *static_cast<long *>(a->item) == *static_cast<long *>(b->item);
    *result = RlDataNat32(same ? kRlModelStateSame : kRlModelStateDifferent, LtTypeEnum);
    return 0;
}

LtStatus ObjectDestroy(void *record)
{
    ReleaseItem(static_cast<LtModelStateObject>(record));
    return 0;
}

} // namespace

LtFunc RlModelStateClassCallbacks(LtNat32, int objectLevel, LtNat32 kind)
{
    if (!objectLevel) {
        if (kind == kRlModelStateStore)
            return reinterpret_cast<LtFunc>(ClassStore);
        if (kind == kRlModelStateDestroy)
            return reinterpret_cast<LtFunc>(RlModelStateClassPurge);
        return nullptr;
    }
    switch (kind) {
    case kRlModelStateStore:
        return reinterpret_cast<LtFunc>(ObjectStore);
    case kRlModelStateUpdate:
        return reinterpret_cast<LtFunc>(ObjectUpdate);
    case kRlModelStateEnquire:
        return reinterpret_cast<LtFunc>(ObjectEnquire);
    case kRlModelStateCompare:
        return reinterpret_cast<LtFunc>(ObjectCompare);
    case kRlModelStateDestroy:
        return reinterpret_cast<LtFunc>(ObjectDestroy);
    default:
        return nullptr;
    }
}

// The light list.

RlGenericReference *&FakeShadingLightList()
{
    static RlGenericReference *list = nullptr;
    return list;
}

LtShaderReference *LiLightListGet(void)
{
    return reinterpret_cast<LtShaderReference *>(FakeShadingLightList());
}

// The light-kind callback triples: three distinct functions per kind, so a
// test can tell which kind's triple a light took.
namespace
{

template <int kind, int slot>
LtStatus KindCallback(void)
{
    return 0;
}

template <int kind>
void Triple(LtFunc callbacks[3])
{
    callbacks[0] = reinterpret_cast<LtFunc>(KindCallback<kind, 0>);
    callbacks[1] = reinterpret_cast<LtFunc>(KindCallback<kind, 1>);
    callbacks[2] = reinterpret_cast<LtFunc>(KindCallback<kind, 2>);
}

} // namespace

LtStatus RlLightKindCallbacksGet(const char *kind, LtFunc callbacks[3])
{
    const std::string k = kind ? kind : "";
    if (k == "point")
        Triple<0>(callbacks);
    else if (k == "spot")
        Triple<1>(callbacks);
    else if (k == "goniometric")
        Triple<2>(callbacks);
    else if (k == "projector")
        Triple<3>(callbacks);
    else if (k == "area")
        Triple<4>(callbacks);
    else
        return 0x20000012;
    return 0;
}

// The event table, background, foreground, shading manager and tone steps:
// the event table comes before the materials and goes after them.
LtStatus FakeShadingImageStepsInitialise(void)
{
    LtStatus status = RlEventInitialise();
    status |= RlBackgroundInitialise();
    status |= RlForegroundInitialise();
    status |= RlShadingManagerInitialise();
    return status | RlToneInitialise();
}

LtStatus FakeShadingImageStepsTerminate(void)
{
    LtStatus status = RlToneTerminate();
    status |= RlShadingManagerTerminate();
    status |= RlForegroundTerminate();
    status |= RlBackgroundTerminate();
    return status | RlEventTerminate();
}

bool FakeShadingImageControl(LtNat32 code)
{
    return code == 0x50008 || (code >= 0x5000E && code <= 0x50012);
}
