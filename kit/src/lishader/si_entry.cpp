// The shading module's entry: the answers to the kit core's queries, the
// module-5 controls with their transfer types and defaults, the callbacks
// function (hooks installed into the main shading context, the shading API
// handed out by code), the action function and the lifecycle lists.
#include "si_entry.h"
#include "si_bump.h"
#include "si_tex.h"
#include "si_entry_list.h"
#include "si_aautl.h"
#include "si_noise.h"
#include "si_vars.h"
#include "sh_image.h"
#include "sh_rayrq.h"
#include "sh_state.h"
#include "sh_tone.h"
#include "limemman.h"
#include "ss_entry.h"

#include <cstdint>
#include <cstring>

// Services of the module built in their own files.
LI_EXPORT LtStatus RlStringTableInitialise(void);
LI_EXPORT LtStatus RlStringTableTerminate(void);
LI_EXPORT LtStatus RlLightListInitialise(void);
LI_EXPORT LtStatus RlLightListStart(void);
LI_EXPORT LtStatus RlLightListTerminate(void);
LI_EXPORT LtStatus RlShaderReferenceInitialise(void);
LI_EXPORT LtStatus RlShaderReferenceTerminate(void);
LI_EXPORT LtStatus RlPrimitivePropertiesInitialise(void);
LI_EXPORT LtStatus RlPrimitivePropertiesTerminate(void);
LI_EXPORT LtStatus RlShadowInitialise(void);
LI_EXPORT LtStatus RlShadowTerminate(void);
LI_EXPORT LtStatus RlRayShadeInitialise(void);
LI_EXPORT LtStatus RlRayShadeTerminate(void);
LI_EXPORT LtStatus RlTextureInitialise(void);
LI_EXPORT LtStatus RlTextureTerminate(void);
LI_EXPORT LtStatus RlEnvironmentInitialise(void);
LI_EXPORT LtStatus RlEnvironmentTerminate(void);
// These two take the context as an argument, so the step lambdas test Context() and call them
// directly instead of going through Optional.
LI_EXPORT LtStatus RlShadeContextInitialise(RlShadingContext *context);
LI_EXPORT LtStatus RlShadeContextTerminate(RlShadingContext *context);
LI_EXPORT LtStatus RlReflectanceClassTableInitialise(void);
LI_EXPORT LtStatus RlReflectanceClassTableTerminate(void);
LI_EXPORT LtStatus RlMaterialCompareInitialise(void);
LI_EXPORT LtStatus RlMaterialCompareTerminate(void);
LI_EXPORT LtStatus RlPluginLightsTerminate(void);
LI_EXPORT LtStatus rls_default_pipeline(void);
LI_EXPORT LtStatus rls_simple_pipeline(void);
LI_EXPORT LtStatus rls_default_vertex(void);
LI_EXPORT LtStatus RlShaderApiBindingsRegister(void);
LI_EXPORT LtStatus RlShadowMapPassExecute(void);
namespace
{

// Both codes contain bit 2 (0x12 = 0x10 + 2, 0x102 = 0x100 + 2), the bit that callers such as
// si_env.cpp test with "& 2". It survives when Run ORs the results of several steps together.
constexpr LtStatus kBad = 0x20000012, kUnavailable = 0x20000102;

LtData Number(LtNat32 value, LtTypeCode type)
{
    return RlDataNat32(value, type);
}

// The texture and anti-aliasing controls, kept by their services.
struct DelegatedControl
{
    LtNat32 code;
    // Both functions receive the control code as well as the value, so one pair can serve several
    // codes, as the search path pair does for 0x50017 and 0x50018.
    LtStatus (*set)(LtNat32, const LtData *);
    LtStatus (*get)(LtNat32, LtData *);
};

const DelegatedControl *DelegatedControlOf(LtNat32 code)
{
    static constexpr DelegatedControl kControls[] = {
        {0x50015, RlTextureSharpnessSet, RlTextureSharpnessGet},
        {0x50017, RlImageSearchPathSet, RlImageSearchPathGet},
        {0x50018, RlImageSearchPathSet, RlImageSearchPathGet},
        {0x5001B, RlAAQualitySet, RlAAQualityGet},
        {0x5001C, RlAAModeSet, RlAAModeGet},
        {0x50020, RlTextureUnshareOnDestroySet, RlTextureUnshareOnDestroyGet},
    };
    for (const DelegatedControl &d : kControls)
        if (d.code == code)
            return &d;
    // Null sends the caller on to ContextSet or ContextGet, which look for the code among the
    // fields of the shading context.
    return nullptr;
}

// A control of the shading context alone: stores the value and answers 0,
// or 2 when the code is not one of these.
LtStatus ContextSet(RlShadingContext *c, LtNat32 code, const LtData &v)
{
    // No type is checked here: RlShaderControlSet has already matched the value's type to the
    // code, so each case may read its union member directly. A new case needs a type in
    // RlShaderControlType too, or the code is refused before it gets here.
    switch (code) {
    case 0x50005:
        c->shadowsEnabled = static_cast<LtInt32>(v.value.n32);
        return 0;
    case 0x50006:
        c->rayShadowsAllowed = static_cast<LtInt32>(v.value.n32);
        return 0;
    case 0x50007:
        c->shadowFlags = static_cast<LtInt32>(v.value.n32);
        return 0;
    case 0x50013:
        c->pixelPolygonEnabled = static_cast<LtInt32>(v.value.n32);
        return 0;
    case 0x50014:
        c->reservedMode = static_cast<LtInt32>(v.value.n32);
        return 0;
    case 0x50064:
        c->spareFlags = v.value.n32;
        return 0;
    case 0x50065:
        // The transfer type of this control is LtTypeFloat, yet the number travels in the double
        // member of the union, not in a 32-bit one.
        c->shadowMapOpacityThreshold = v.value.d;
        return 0;
    default:
        return 2;
    }
}

// Mirrors ContextSet field by field. Signed fields are cast back to unsigned, so a control set to
// 0xFFFFFFFF and stored as -1 is passed on as 0xFFFFFFFF again. For an unknown code v is left
// untouched and the answer is 2.
LtStatus ContextGet(const RlShadingContext *c, LtNat32 code, LtData *v)
{
    switch (code) {
    case 0x50005:
        *v = Number(static_cast<LtNat32>(c->shadowsEnabled), LtTypeBoolean);
        return 0;
    case 0x50006:
        *v = Number(static_cast<LtNat32>(c->rayShadowsAllowed), LtTypeBoolean);
        return 0;
    case 0x50007:
        *v = Number(static_cast<LtNat32>(c->shadowFlags), LtTypeBitfield);
        return 0;
    case 0x50013:
        *v = Number(static_cast<LtNat32>(c->pixelPolygonEnabled), LtTypeBoolean);
        return 0;
    case 0x50014:
        *v = Number(static_cast<LtNat32>(c->reservedMode), LtTypeEnum);
        return 0;
    case 0x50064:
        *v = Number(c->spareFlags, LtTypeBitfield);
        return 0;
    case 0x50065:
        *v = RlDataReal(c->shadowMapOpacityThreshold, LtTypeFloat);
        return 0;
    default:
        return 2;
    }
}

bool ToneControl(LtNat32 code)
{
    // The range takes in 0x5000E, 0x5000F, 0x50010, 0x50011 and 0x50012. Codes 0x50009 and 0x5000A
    // lie between the two parts of the test and belong to the noise services.
    return code == 0x50008 || (code >= 0x5000E && code <= 0x50012);
}

// The hook field a hook entry of the hand-out table reads, by its code.
LtFunc *HookField(RlShadingContext *c, LtNat32 code)
{
    // Callback codes are numbered apart from control codes: 0x50005 is shadowsEnabled as a control
    // but polygonSetUpHook here. The address of the field is returned so that RlShaderCallBacks
    // can both write a hook and read it back through this one table.
    switch (code) {
    case 0x50005:
        return &c->polygonSetUpHook;
    case 0x5000F:
        return &c->lightShadingBeginHook;
    case 0x50010:
        return &c->emptyPixelShadeHook;
    case 0x50011:
        return &c->materialNameHook;
    case 0x50012:
        return &c->shadowMapSampleHook;
    case 0x50019:
        return &c->imageReduceHook;
    case 0x5001A:
        return &c->reducedImageReleaseHook;
    default:
        return nullptr;
    }
}

LtStatus Run(const RlShaderStep *steps, size_t count)
{
    // Because results are ORed, the total is 0 exactly when each step that ran answered 0, but
    // different failures merge: kBad and kUnavailable together give 0x20000112. Test bits of the
    // total rather than comparing it with one code.
    LtStatus status = 0;
    for (size_t i = 0; i < count; ++i)
        if (steps[i].run)
            status |= steps[i].run();
    return status;
}

template <typename F>
LtStatus Optional(F step)
{
    // A step function whose address is null counts as done and answers 0, so an absent service
    // does not make the whole list report failure.
    return step ? step() : 0;
}

RlShadingContext *Context()
{
    // Looked up on every call instead of being kept, because the lambdas below are set up before
    // the "shading context" step has run and must see the context as it is when they run.
    return RlShadingContextGet();
}

LtStatus Nothing()
{
    // Stands in for steps that do no work but keep their named place in the order, such as
    // "pipeline" and "entry".
    return 0;
}

// Order matters: the steps that fetch the context come after "shading context", and "vertex
// shader" comes last because it looks up a prototype and creates a shader. Without a context the
// "shader globals" and "image shader table" steps report kUnavailable, while "shade contexts"
// answers 0. The array is not const, since a step's run function may be swapped through
// RlShaderInitialiseSteps.
RlShaderStep g_initialise[] = {
    {"shading context", RlShadingContextInitialise},
    {"shader globals", [] { return Context() ? RlShaderGlobalsInitialise(Context()) : kUnavailable; }},
    {"shading events", RlEventInitialise},
    {"anti-aliasing", RlAAInitialise},
    {"string tables", [] { return Optional(RlStringTableInitialise); }},
    {"materials", RlMaterialInitialise},
    {"light list", [] { return Optional(RlLightListInitialise); }},
    {"pipeline", Nothing},
    {"shader references", [] { return Optional(RlShaderReferenceInitialise); }},
    {"primitive properties", [] { return Optional(RlPrimitivePropertiesInitialise); }},
    {"background", RlBackgroundInitialise},
    {"foreground", RlForegroundInitialise},
    {"noise", RlNoiseInitialise},
    {"shadows", [] { return Optional(RlShadowInitialise); }},
    {"ray shading", [] { return Optional(RlRayShadeInitialise); }},
    {"textures", [] { return Optional(RlTextureInitialise); }},
    {"shading manager", RlShadingManagerInitialise},
    {"environment maps", [] { return Optional(RlEnvironmentInitialise); }},
    {"bump maps", RlBumpInitialise},
    {"tone", RlToneInitialise},
    {"shade contexts", [] { return Context() ? RlShadeContextInitialise(Context()) : 0; }},
    {"entry", Nothing},
    {"light groups", RlLightGroupInitialise},
    {"image shader table",
     [] { return Context() ? RlImageShaderTableInitialise(&Context()->imageShaderTable) : kUnavailable; }},
    {"reflectance class table", [] { return Optional(RlReflectanceClassTableInitialise); }},
    {"reflectance classes", RlReflectanceClassesInitialise},
    {"model state", RlModelStateInitialise},
    {"material comparison", [] { return Optional(RlMaterialCompareInitialise); }},
    {"built-in pipelines", [] { return Optional(rls_default_pipeline) | Optional(rls_simple_pipeline); }},
    {"vertex shader", RlVertexShaderInitialise},
};

RlShaderStep g_start[] = {
    {"shading", RlShadingStart},
    {"light list", [] { return Optional(RlLightListStart); }},
    {"pipeline shaders", RlPipelineShadersStart},
    {"shading API bindings", [] { return Optional(RlShaderApiBindingsRegister); }},
};

// Runs roughly backwards through the initialise list, with the shading context last because
// earlier steps still fetch it. It is not an exact mirror: "anti-aliasing" goes before "shade
// contexts", "materials" still precedes "light list", "pipeline shaders" undoes a start step, and
// "plug-in lights" has no initialise step. A missing context answers 0 here, as there is nothing
// to take down.
RlShaderStep g_terminate[] = {
    {"vertex shader", RlVertexShaderDestroy},
    {"pipeline shaders", RlPipelineShadersDestroy},
    {"material comparison", [] { return Optional(RlMaterialCompareTerminate); }},
    {"model state", RlModelStateTerminate},
    {"reflectance classes", RlReflectanceClassesTerminate},
    {"reflectance class table", [] { return Optional(RlReflectanceClassTableTerminate); }},
    {"image shader table",
     [] { return Context() ? RlImageShaderTableTerminate(&Context()->imageShaderTable) : 0; }},
    {"light groups", RlLightGroupTerminate},
    {"entry", Nothing},
    {"anti-aliasing", RlAATerminate},
    {"shade contexts", [] { return Context() ? RlShadeContextTerminate(Context()) : 0; }},
    {"tone", RlToneTerminate},
    {"bump maps", RlBumpTerminate},
    {"environment maps", [] { return Optional(RlEnvironmentTerminate); }},
    {"shading manager", RlShadingManagerTerminate},
    {"textures", [] { return Optional(RlTextureTerminate); }},
    {"ray shading", [] { return Optional(RlRayShadeTerminate); }},
    {"shadows", [] { return Optional(RlShadowTerminate); }},
    {"noise", RlNoiseTerminate},
    {"foreground", RlForegroundTerminate},
    {"background", RlBackgroundTerminate},
    {"primitive properties", [] { return Optional(RlPrimitivePropertiesTerminate); }},
    {"shader references", [] { return Optional(RlShaderReferenceTerminate); }},
    {"pipeline", Nothing},
    {"materials", RlMaterialTerminate},
    {"light list", [] { return Optional(RlLightListTerminate); }},
    {"string tables", [] { return Optional(RlStringTableTerminate); }},
    {"plug-in lights", [] { return Optional(RlPluginLightsTerminate); }},
    {"shading events", RlEventTerminate},
    {"shader globals", [] { return Context() ? RlShaderGlobalsTerminate(Context()) : 0; }},
    {"shading context", RlShadingContextTerminate},
};

// N is deduced from the array, so the reported count follows the table when steps are added or
// removed. The count pointer is written without a test and must not be null.
template <size_t N>
RlShaderStep *Steps(RlShaderStep (&steps)[N], size_t *count)
{
    *count = N;
    // This is the live table, not a copy: a run function swapped through the pointer is what the
    // next Run calls, until it is put back.
    return steps;
}

} // namespace

LtTypeCode RlShaderControlType(LtNat32 code)
{
    // This switch decides which codes exist as controls: both RlShaderControlSet and
    // RlShaderControlGet refuse a code of type LtTypeNull, for example 0x5000B. Each code typed
    // here also needs an owner in their routing; one without would fall through to the context
    // functions and answer 2.
    switch (code) {
    case 0x50001:
    case 0x50002:
    case 0x50003:
    case 0x50004:
    case 0x50017:
    case 0x50018:
        return LtTypeString;
    case 0x50005:
    case 0x50006:
    case 0x50008:
    case 0x50013:
    case 0x50019:
    case 0x50020:
        return LtTypeBoolean;
    case 0x50007:
    case 0x5001C:
    case 0x50064:
        return LtTypeBitfield;
    case 0x50009:
    case 0x50011:
    case 0x50012:
    case 0x50014:
    case 0x50016:
    case 0x5001B:
        return LtTypeEnum;
    case 0x5000A:
        return LtTypeNat32;
    case 0x5000E:
    case 0x5000F:
    case 0x50010:
        return LtTypeDouble;
    case 0x50015:
    case 0x50065:
        return LtTypeFloat;
    case 0x5001A:
        return LtTypeColour;
    case 0x50023:
    case 0x50024:
        return LtTypeShader;
    default:
        return LtTypeNull;
    }
}

LtStatus RlShaderControlSet(LtNat32 code, const LtData *value)
{
    const LtTypeCode type = RlShaderControlType(code);
    // The value is read by the control's transfer type, so a value of
    // another type would be read as something it is not (a string control
    // given an integer would take it for a pointer): it changes nothing.
    if (type == LtTypeNull || !value || value->type != type)
        return kBad;
    // The code and the value are checked before the context, so a wrong request answers kBad even
    // when there is no context. The context is required for every control, including those kept by
    // other services.
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kUnavailable;
    // No lower bound is needed: codes below 0x50001 have no transfer type and were refused above,
    // so this matches 0x50001 to 0x50004.
    if (code <= 0x50004)
        return RlMaterialControlSet(code, value);
    if (ToneControl(code))
        return RlToneControlSet(code, value);
    if (code == 0x50016)
        return RlRefractionTrackingSet(code, value);
    if (code == 0x50009)
        return RlNoiseTypeSet(code, value);
    if (code == 0x5000A)
        return RlSparseConvSetImpulses(code, value);
    if (code == 0x50019 || code == 0x5001A)
        return RlSaturationControlSet(code, value);
    if (code == 0x50023 || code == 0x50024)
        return RlPipelineControlSet(code, value);
    if (const DelegatedControl *d = DelegatedControlOf(code))
        return d->set(code, value);
    // What remains are the plain context fields: 0x50005 to 0x50007, 0x50013, 0x50014, 0x50064 and
    // 0x50065.
    return ContextSet(c, code, *value);
}

LtStatus RlShaderControlGet(LtNat32 code, LtData *value)
{
    const LtTypeCode type = RlShaderControlType(code);
    // Unlike in RlShaderControlSet, the type already in value is not looked at, so the caller may
    // pass a blank LtData.
    if (type == LtTypeNull || !value)
        return kBad;
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kUnavailable;
    LtStatus status;
    // The tests follow the same order as in RlShaderControlSet, so that a control is read from the
    // service that stored it. Change the two chains together.
    if (code <= 0x50004)
        status = RlMaterialControlGet(code, value);
    else if (ToneControl(code))
        status = RlToneControlGet(code, value);
    else if (code == 0x50016)
        status = RlRefractionTrackingGet(code, value);
    else if (code == 0x50009)
        status = RlNoiseTypeGet(code, value);
    else if (code == 0x5000A)
        status = RlSparseConvGetImpulses(code, value);
    else if (code == 0x50019 || code == 0x5001A)
        status = RlSaturationControlGet(code, value);
    else if (code == 0x50023 || code == 0x50024)
        status = RlPipelineControlGet(code, value);
    else if (const DelegatedControl *d = DelegatedControlOf(code))
        status = d->get(code, value);
    else
        status = ContextGet(c, code, value);
    // Every control answers under its transfer type, whoever keeps it.
    if (status == 0)
        value->type = type;
    // On failure the type is not stamped, so the caller must check the status before reading
    // value.
    return status;
}

LtStatus RlShaderExecute(LtNat32 code)
{
    // Action codes are numbered apart from controls: the same 0x50064 names spareFlags in
    // ContextSet, but here it starts the shadow map pass.
    if (code != 0x50064)
        return kBad;
    return RlShadowMapPassExecute();
}

// One slot serves both directions. With install non-zero, *slot is read and stored in the context;
// with install zero, *slot receives the function for the code. A refused request made here leaves
// *slot as it was.
LtStatus RlShaderCallBacks(int install, LtNat32 code, LtFunc *slot)
{
    if (!slot)
        return kBad;
    // Both directions of this code go to the ray tracing service, before the context is looked up.
    if (code == 0x50008)
        return RlRayTraceCallBacks(install, code, slot);
    // A null context is not refused yet: handing out a plain function from the table does not need
    // one, whereas installing and reading a hook do.
    RlShadingContext *c = RlShadingContextGet();
    if (install) {
        if (!c)
            return kUnavailable;
        if (code >= 0x50009 && code <= 0x5000E) {
            // The six codes map to indices 0 to 5, for example 0x5000B - 0x50009 = 2, so the noise
            // array must keep at least six entries. A null function is stored like any other.
            c->noise[code - 0x50009] = *slot;
            return 0;
        }
        LtFunc *field = HookField(c, code);
        // Installing null clears a hook, except for 0x50010: emptyPixelShadeHook refuses null and
        // keeps its present function.
        if (!field || (code == 0x50010 && !*slot))
            return kBad;
        *field = *slot;
        return 0;
    }
    const RlHandOutEntry *entry = RlHandOutFind(code);
    if (!entry)
        return kBad;
    LtFunc function = entry->function;
    // For a hook entry the table's own address is ignored and the context field is read now, so
    // the caller gets the hook installed at this moment. With no context, or no field for the
    // code, nothing can be handed out.
    if (entry->hook) {
        LtFunc *field = c ? HookField(c, code) : nullptr;
        function = field ? *field : nullptr;
    }
    // Covers both a table entry without a function and a hook that is not installed; callers get
    // kBad rather than a null function.
    if (!function)
        return kBad;
    *slot = function;
    return 0;
}

const char *RlShaderProcessString(void *process)
{
    // The argument is a small number carried in a pointer and is compared, not dereferenced. For
    // numbers other than 1 the answer is null, which callers must expect.
    return reinterpret_cast<intptr_t>(process) == 1 ? "Create Texture" : nullptr;
}

LtStatus RlShaderInitialise(void)
{
    return Run(g_initialise, sizeof(g_initialise) / sizeof(g_initialise[0]));
}

LtStatus RlShaderStart(void)
{
    return Run(g_start, sizeof(g_start) / sizeof(g_start[0]));
}

LtStatus RlShaderTerminate(void)
{
    return Run(g_terminate, sizeof(g_terminate) / sizeof(g_terminate[0]));
}

RlShaderStep *RlShaderInitialiseSteps(size_t *count)
{
    return Steps(g_initialise, count);
}

RlShaderStep *RlShaderStartSteps(size_t *count)
{
    return Steps(g_start, count);
}

RlShaderStep *RlShaderTerminateSteps(size_t *count)
{
    return Steps(g_terminate, count);
}

LtStatus RlVertexShaderInitialise(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kUnavailable;
    LtStatus status = 0;
    // The prototype is registered only if the name is not found yet, so running this step again
    // does not register it twice.
    if (!LiShaderPrototypeFindFromName(kRlVertexClass, "default"))
        status = rls_default_vertex();
    // The prototype is looked up again because the registration just above may have failed. A
    // default vertex shader already in the context is kept, so a repeated call does not create
    // another.
    if (!c->defaultVertexShader && LiShaderPrototypeFindFromName(kRlVertexClass, "default")) {
        c->defaultVertexShader = LiShaderCreate(kRlVertexClass, "default");
        if (c->defaultVertexShader)
            status |= RlVertexShaderSet(c->defaultVertexShader);
    }
    return status;
}

// This function and the next forward to the overrides of one material; the two Default functions
// below use the global overrides and so take no material.
LtShader RlMaterialGetClassShader(LtMaterial material, LtNat32 shaderClass)
{
    return RlMaterialOverrideGet(material, shaderClass);
}

LtStatus RlMaterialSetClassShader(LtMaterial material, LtNat32 shaderClass, LtShader shader)
{
    return RlMaterialOverrideSet(material, shaderClass, shader);
}

LtShader RlMaterialDefaultGetClassShader(LtNat32 shaderClass)
{
    return RlGlobalOverrideGet(shaderClass);
}

LtStatus RlMaterialDefaultSetClassShader(LtNat32 shaderClass, LtShader shader)
{
    return RlGlobalOverrideSet(shaderClass, shader);
}

LtNat32 RlShaderPrototypeLatestVersionGet(LtShaderPrototype prototype)
{
    return RlShaderPrototypeLatestVersion(prototype);
}

LtStatus LiEntryShader(LtNat32 query, LtData *answer)
{
    // A null answer is not an error: the query is ignored and 0 is returned.
    if (!answer)
        return 0;
    // Answered here and not through kEntry. The function is stored as the generic LtFunc, so the
    // receiver must cast it back to the signature of RlShaderProcessString before calling it.
    if (query == 20) {
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(RlShaderProcessString);
        return 0;
    }
    // Being static, the table outlives the call, so a pointer into it would stay valid. The
    // designated initialisers must stay in the order in which RlModuleEntry declares its members,
    // or the code does not compile.
    static constexpr RlModuleEntry kEntry{
        .controlSet = RlShaderControlSet,
        .controlGet = RlShaderControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, 5},
        .initialise = RlShaderInitialise,
        .name = "lishader",
        .execute = RlShaderExecute,
        .terminate = RlShaderTerminate,
        .start = RlShaderStart,
        .text = "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60",
        .callBacks = RlShaderCallBacks,
        .version = {LtTypeNat32, 0x07048326},
        .tag = "zurtkit",
        .buildTime = {LtTypeNat32, 0x4164DFBE},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
