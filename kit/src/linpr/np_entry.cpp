// The NPR module's entry, its controls, executes and callback table, and
// its initialise, start and terminate.
#include "np_state.h"

#include "np_proto.h"

#include "lishaddb.h"
#include "limemman.h"
#include "rn_frame.h"
#include "ss_vmstb.h"

#include <cstring>
#include <new>

namespace
{

// The one state of the module, null before Initialise and after Terminate. Functions that use it
// test for null first.
RlNPRState *g_state = nullptr;

constexpr LtNat32 kSettingsListId = 0x600001, kEdgeListId = 0x600002;
constexpr LtNat32 kColourClass = 0x50001, kReflectanceClass = 0x50002;
constexpr LtNat32 kFullPass = 0x200002, kPreviewPass = 0x200001;
// The diagnostic of a shader the module could not construct.
constexpr LtNat32 kShaderMissing = 1;

// Builds the material for edges when no other is set. "z colour" must be registered by then, which
// is why Initialise constructs the shaders before the state.
void MakeDefaultMaterial(RlNPRState *s)
{
    // Without a material the module still starts: StateCreate does not look at the outcome.
    LtMaterial m = LiMaterialCreate();
    if (!m)
        return;
    LiMaterialSetShaderByPrototype(m, kColourClass, "z colour");
    if (LtShader colour = LiMaterialGetShader(m, kColourClass)) {
        LtData white{};
        white.type = LtTypeColour;
        white.value.v[0] = white.value.v[1] = white.value.v[2] = 1.0;
        // Both distances are 0 and both colours white, so the edge is white at any depth: at
        // distance 5, 5 <= 0 fails and 5 >= 0 picks "far colour".
        const LtData zero = RlDataReal(0.0, LtTypeFloat);
        LiShaderSetArg(colour, "near colour", &white);
        LiShaderSetArg(colour, "far colour", &white);
        LiShaderSetArg(colour, "near z", &zero);
        LiShaderSetArg(colour, "far z", &zero);
    }
    LiMaterialSetShaderByPrototype(m, kReflectanceClass, "constant");
    // Two fields, because control 0x600004 can replace defaultMaterial with a caller's material,
    // while builtInMaterial keeps the one Terminate must destroy.
    s->builtInMaterial = s->defaultMaterial = m;
}

LtStatus StateCreate()
{
    void *memory = LiAllocate(sizeof(RlNPRState));
    if (!memory)
        return 6;
    // The state is built in kit memory by placement new, so it has to end with an explicit
    // destructor call and LiDeallocate, not with delete.
    RlNPRState *s = new (memory) RlNPRState();
    g_state = s;
    MakeDefaultMaterial(s);
    s->settingsRecords = LiFreeListCreate(kSettingsListId, sizeof(RlNPRSettings));
    // The second list is tried only when the first exists; a failure of either one fails the
    // start.
    if (s->settingsRecords)
        s->edgeRecords = LiFreeListCreate(kEdgeListId, sizeof(RlNPREdge));
    if (!s->settingsRecords || !s->edgeRecords)
        return kRlNPRFailed;
    return 0;
}

// Registers the module's shaders; one whose constructor fails is left out
// and a diagnostic names it.
void ConstructShaders()
{
    // A prototype is identified by class and name together: "shadow" stands here twice, once under
    // 0x50003 and once under 0x50002.
    static const struct
    {
        LtNat32 shaderClass;
        const char *name;
        LtStatus (*construct)();
    } kShaders[] = {{0x50007, "buffered image", RlNPRBufferedImageConstruct},
                    {0x50001, "z colour", RlNPRZColourConstruct},
                    {0x50002, "phong cartoon", RlNPRPhongCartoonConstruct},
                    {0x50002, "phong cartoon 3", RlNPRPhongCartoon3Construct},
                    {0x50003, "edge", RlNPREdgeTransparencyConstruct},
                    {0x50002, "3band mphong", RlNPRThreeBandConstruct},
                    {0x50002, "technical", RlNPRTechnicalConstruct},
                    {0x50001, "npr simple wood", RlNPRSimpleWoodConstruct},
                    {0x50001, "npr blue marble", RlNPRBlueMarbleConstruct},
                    {0x50007, "npr image", RlNPRImageBackgroundConstruct},
                    {0x50006, "two shaders", RlNPRTwoShadersConstruct},
                    {0x50006, "npr atmospheric", RlNPRAtmosphericConstruct},
                    // The post-process and shadow shaders of the sketch styles.
                    {0x440001, "line integral convolution", RlNPRLineIntegralConvolutionConstruct},
                    {0x440001, "lowpass filter", RlNPRLowpassFilterConstruct},
                    {0x50001, "pencil seed", RlNPRPencilSeedConstruct},
                    {0x440001, "random grid", RlNPRRandomGridConstruct},
                    {0x440001, "painting", RlNPRPaintingConstruct},
                    {0x440001, "random stipple", RlNPRRandomStippleConstruct},
                    {0x440001, "pen", RlNPRPenConstruct},
                    {0x50003, "shadow", RlNPRShadowTransparencyConstruct},
                    {0x50002, "shadow", RlNPRShadowReflectanceConstruct}};
    // A module started again in a running kit finds its prototypes there
    // still: they are kept, not made a second time.
    for (const auto &shader : kShaders)
        if (RlShaderPrototypeExists(shader.shaderClass, shader.name))
            continue;
        else if (LtStatus status = shader.construct()) {
            // The loop goes on after a failure and nothing is returned, so a missing shader does
            // not stop Initialise.
            LiDiagnosticBegin(status, kShaderMissing, kRlNPRModule);
            LiDiagnosticString(shader.name);
            LiDiagnosticEnd();
        }
}

LtStatus Initialise()
{
    // A repeated call succeeds without touching the running state, so controls already set keep
    // their values.
    if (g_state)
        return 0;
    ConstructShaders();
    const LtStatus status = StateCreate();
    if (status)
        return status;
    RlNPRState *s = g_state;
    s->strokeAtEdgeDepth = 1;
    // Any failure is folded into kRlNPRFailed, but the remaining defaults are still set before it
    // is returned.
    LtStatus units = RlNPRPropertiesInitialise() ? kRlNPRFailed : 0;
    s->continuous = 1;
    s->minStrokeWidth = 1.0;
    return units;
}

// Takes the state apart in order of dependence: list nodes, point blocks, settings, record lists,
// material, and last the state itself. Without a state it does nothing and succeeds.
LtStatus Terminate()
{
    RlNPRState *s = g_state;
    if (!s)
        return 0;
    // Every edge still alive goes, wherever a caller keeps it; the nodes
    // of the module's own lists are the kit's and are given back.
    LiGenericReferenceDestroy(s->edges, nullptr);
    LiGenericReferenceDestroy(s->collecting, nullptr);
    // Only the point blocks are freed here. LiNPREdgeDestroy would erase from liveEdges during the
    // loop and invalidate its iterator; the records themselves go with edgeRecords below.
    for (RlNPREdge *e : s->liveEdges)
        if (e->points)
            LiDeallocate(e->points);
    s->liveEdges.clear();
    // The settings are released while their record list still exists.
    RlNPRSettingsReleaseAll(s);
    // Either list can be null if StateCreate stopped early.
    if (s->settingsRecords)
        LiFreeListDestroy(s->settingsRecords);
    if (s->edgeRecords)
        LiFreeListDestroy(s->edgeRecords);
    // defaultMaterial is not destroyed, since it may belong to a caller.
    if (s->builtInMaterial)
        LiMaterialDestroy(s->builtInMaterial);
    s->~RlNPRState();
    LiDeallocate(s);
    g_state = nullptr;
    return 0;
}

// ---- Controls ----------------------------------------------------------------

bool Known(LtNat32 code)
{
    // Both ends are included, which makes 25 codes. Each is handled by exactly one of the three
    // lookups below or by the switch in ControlSet and ControlGet, so a new code needs a place
    // there and in this range.
    return code >= 0x600001 && code <= 0x600019;
}

// Gives the address of the field, so that setting and getting share one table; null means the code
// is not of this kind. Code 0x600019 is also a real but is left to the switches, because it is
// reported as LtTypeDouble and these as LtTypeFloat.
double *RealControl(RlNPRState *s, LtNat32 code)
{
    switch (code) {
    case 0x600005:
        return &s->nearZ;
    case 0x600006:
        return &s->nearZSize;
    case 0x600007:
        return &s->farZ;
    case 0x600008:
        return &s->farZSize;
    case 0x600009:
        return &s->silhouetteMul;
    case 0x60000B:
        return &s->thinMul;
    case 0x60000D:
        return &s->interval;
    case 0x60000E:
        return &s->noise1Amplitude;
    case 0x60000F:
        return &s->noise2Amplitude;
    case 0x600010:
        return &s->noise1Scale;
    case 0x600011:
        return &s->noise2Scale;
    case 0x600012:
        return &s->random;
    case 0x600014:
        return &s->joinTolerance;
    case 0x600015:
        return &s->noiseOffset;
    default:
        return nullptr;
    }
}

// These controls are single bits of defaultFlags and have no address of their own, so the mask is
// returned instead; 0 means the code is not a flag.
LtNat32 FlagBit(LtNat32 code)
{
    switch (code) {
    case 0x60000A:
        return kRlNPRFlagSketchy;
    case 0x60000C:
        return kRlNPRFlagWobble;
    case 0x600013:
        return kRlNPRFlagObject;
    default:
        return 0;
    }
}

LtBoolean *BooleanControl(RlNPRState *s, LtNat32 code)
{
    switch (code) {
    case 0x600002:
        return &s->strokeAtEdgeDepth;
    case 0x600003:
        return &s->continuous;
    case 0x600016:
        return &s->userFlag;
    case 0x600017:
        return &s->join;
    default:
        return nullptr;
    }
}

// Tries the lookups in turn and then the switch. The value's type is not checked: the code alone
// decides which member of the union is read, so the caller must fill in the matching one.
LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    RlNPRState *s = g_state;
    if (!Known(code))
        return kRlNPRFailed;
    if (!s || !value)
        return kRlNPRFailed;
    if (double *real = RealControl(s, code)) {
        *real = value->value.d;
        return 0;
    }
    // Any nonzero value is stored as 1.
    if (LtBoolean *flag = BooleanControl(s, code)) {
        *flag = value->value.n32 != 0;
        return 0;
    }
    if (const LtNat32 bit = FlagBit(code)) {
        // Only the one bit changes; the other flags keep their state.
        s->defaultFlags = value->value.n32 ? (s->defaultFlags | bit) : (s->defaultFlags & ~bit);
        return 0;
    }
    switch (code) {
    case 0x600001: {
        auto *list = static_cast<RlNPREdgeList *>(value->value.ptr);
        // The module takes over the new list and destroys the old one with its edges. Setting the
        // current list again must change nothing, or s->edges would point at freed nodes.
        if (list != s->edges) {
            LiNPREdgeReferenceDestroy(s->edges, 1);
            s->edges = list;
        }
        return 0;
    }
    case 0x600004:
        // The caller keeps ownership of the material it gives.
        s->defaultMaterial = static_cast<LtMaterial>(value->value.ptr);
        return 0;
    case 0x600018:
        s->userBits = value->value.n32;
        return 0;
    case 0x600019:
        s->minStrokeWidth = value->value.d;
        return 0;
    default:
        return kRlNPRFailed;
    }
}

// Mirrors ControlSet, with each value carrying the type it is reported as. An unknown code, a
// missing state or a null out fails with nothing written.
LtStatus ControlGet(LtNat32 code, LtData *out)
{
    RlNPRState *s = g_state;
    if (!Known(code) || !s || !out)
        return kRlNPRFailed;
    if (const double *real = RealControl(s, code)) {
        *out = RlDataReal(*real, LtTypeFloat);
        return 0;
    }
    if (const LtBoolean *flag = BooleanControl(s, code)) {
        *out = RlDataNat32(*flag ? 1 : 0, LtTypeBoolean);
        return 0;
    }
    if (const LtNat32 bit = FlagBit(code)) {
        *out = RlDataNat32((s->defaultFlags & bit) ? 1 : 0, LtTypeBoolean);
        return 0;
    }
    // The list and the material are given as the module's own pointers. The list stays the
    // module's, and a full or preview render destroys it.
    switch (code) {
    case 0x600001:
        *out = RlDataPointer(s->edges);
        return 0;
    case 0x600004:
        *out = RlDataPointer(s->defaultMaterial);
        return 0;
    case 0x600018:
        *out = RlDataNat32(s->userBits, LtTypeBitfield);
        return 0;
    case 0x600019:
        *out = RlDataReal(s->minStrokeWidth, LtTypeDouble);
        return 0;
    default:
        return kRlNPRFailed;
    }
}

// ---- Executes ------------------------------------------------------------------

LtStatus Execute(LtNat32 code)
{
    RlNPRState *s = g_state;
    if (!s)
        return kRlNPRFailed;
    switch (code) {
    case kRlNPRCollect:
        return RlNPRCollectEdges();
    case kRlNPRProcess:
        return RlNPRProcessEdges();
    case kRlNPRDraw:
        // The pass is set before drawing starts; a draw on its own counts as a full pass.
        s->rendererPass = kFullPass;
        return RlNPRDrawEdges();
    case kRlNPRRenderFull:
    case kRlNPRRenderPreview: {
        s->rendererPass = code == kRlNPRRenderFull ? kFullPass : kPreviewPass;
        LtStatus status = RlNPRCollectEdges();
        // The first step that fails stops the chain, and its status is what the caller gets.
        if (status == 0)
            status = RlNPRProcessEdges();
        if (status == 0)
            status = RlNPRDrawEdges();
        // Runs after a failure too, so no edges carry over into the next render. The pointer is
        // passed by value, hence the separate reset to null.
        LiNPREdgeReferenceDestroy(s->edges, 1);
        s->edges = nullptr;
        return status;
    }
    default:
        return kRlNPRUnknownExecute;
    }
}

// ---- Callback table -------------------------------------------------------------

#define RL_NPR_FN(f) reinterpret_cast<LtFunc>(f)
// The position is the interface: entry i answers code 0x600400 + i, so the order must not change
// and a new function belongs at the end. The cast drops the signature, and a caller must cast back
// to the real one before calling.
const LtFunc kCallBacks[] = {
    RL_NPR_FN(LiNPRBackgroundSample),
    RL_NPR_FN(LiNPRBackgroundDestroy),
    RL_NPR_FN(LiNPRBackgroundCreate),
    RL_NPR_FN(LiPrimitiveSetNPREdgeGroup),
    RL_NPR_FN(LiPrimitiveGetNPREdgeGroup),
    RL_NPR_FN(LiPrimitiveSetNPRWobbleUseObjCoors),
    RL_NPR_FN(LiPrimitiveGetNPRWobbleUseObjCoors),
    RL_NPR_FN(LiPrimitiveSetNPRWobbleNoise2),
    RL_NPR_FN(LiPrimitiveGetNPRWobbleNoise2),
    RL_NPR_FN(LiPrimitiveSetNPRWobbleNoise1),
    RL_NPR_FN(LiPrimitiveGetNPRWobbleNoise1),
    RL_NPR_FN(LiPrimitiveSetNPRWobbleInterval),
    RL_NPR_FN(LiPrimitiveGetNPRWobbleInterval),
    RL_NPR_FN(LiPrimitiveSetNPRWobbleRandom),
    RL_NPR_FN(LiPrimitiveGetNPRWobbleRandom),
    RL_NPR_FN(LiPrimitiveSetNPRWobbleEnabled),
    RL_NPR_FN(LiPrimitiveGetNPRWobbleEnabled),
    RL_NPR_FN(LiPrimitiveSetNPREdgeEnabled),
    RL_NPR_FN(LiPrimitiveGetNPREdgeEnabled),
    RL_NPR_FN(LiPrimitiveSetNPREdgeSketchyThinMul),
    RL_NPR_FN(LiPrimitiveGetNPREdgeSketchyThinMul),
    RL_NPR_FN(LiPrimitiveSetNPREdgeSketchyFlag),
    RL_NPR_FN(LiPrimitiveGetNPREdgeSketchyFlag),
    RL_NPR_FN(LiPrimitiveSetNPREdgeSilhouetteMul),
    RL_NPR_FN(LiPrimitiveGetNPREdgeSilhouetteMul),
    RL_NPR_FN(LiPrimitiveSetNPREdgeFarZSize),
    RL_NPR_FN(LiPrimitiveGetNPREdgeFarZSize),
    RL_NPR_FN(LiPrimitiveSetNPREdgeFarZ),
    RL_NPR_FN(LiPrimitiveGetNPREdgeFarZ),
    RL_NPR_FN(LiPrimitiveSetNPREdgeNearZSize),
    RL_NPR_FN(LiPrimitiveGetNPREdgeNearZSize),
    RL_NPR_FN(LiPrimitiveSetNPREdgeNearZ),
    RL_NPR_FN(LiPrimitiveGetNPREdgeNearZ),
    RL_NPR_FN(LiPrimitiveSetNPREdgeMaterial),
    RL_NPR_FN(LiPrimitiveGetNPREdgeMaterial),
    RL_NPR_FN(LiNPRResetHintPoints),
    RL_NPR_FN(LiNPRAddHintPoint),
    RL_NPR_FN(LiNPREdgeReferenceDebug),
    RL_NPR_FN(LiNPREdgeReferenceRemove),
    RL_NPR_FN(LiNPREdgeReferenceAppend),
    RL_NPR_FN(LiNPREdgeReferenceDestroy),
    RL_NPR_FN(LiNPREdgeReferenceCopy),
    RL_NPR_FN(LiNPREdgeReferenceCreate),
    RL_NPR_FN(LiNPREdgeDebug),
    RL_NPR_FN(LiNPREdgeCopy),
    RL_NPR_FN(LiNPREdgeDestroy),
    RL_NPR_FN(LiNPREdgeCreateFromPoints),
    RL_NPR_FN(LiNPREdgeCreateFromVerts),
    RL_NPR_FN(LiNPREdgeCreateFromHPoints),
};
#undef RL_NPR_FN
// Catches an entry added or lost, but not two that were swapped.
static_assert(std::size(kCallBacks) == 0x31);

// The table can only be read; a request to set an entry is refused.
LtStatus CallBack(int set, LtNat32 code, LtFunc *value)
{
    if (set)
        return kRlNPRRefused;
    if (!value)
        return kRlNPRRefused;
    // The lower bound is tested first, as the unsigned subtraction would wrap for smaller codes.
    // Code 0x600423 gives index 35, LiNPRResetHintPoints; the last valid code is 0x600430.
    if (code >= 0x600400 && code - 0x600400 < std::size(kCallBacks)) {
        *value = kCallBacks[code - 0x600400];
        return 0;
    }
    *value = nullptr;
    return kRlNPRRefused;
}

// ---- Start: the interpreter's names ----------------------------------------------

LtStatus Start()
{
    return RlNPRRegisterInterpreterNames();
}

constexpr LtNat32 kBuildTime = 0x4164EA58;

// The fields are matched by position. The version stands here twice, as numbers and as banner
// text, and the two have to be changed together.
const RlRenderModuleEntry kEntry = {kRlNPRModule,
                                    "linpr",
                                    RlRenderVersionCode(7, 48, 38),
                                    RL_RENDER_BANNER("7.48.38"),
                                    kBuildTime,
                                    RlRenderQueries(1, 6) | RlRenderQueries(8, 16),
                                    ControlSet,
                                    ControlGet,
                                    Initialise,
                                    Execute,
                                    Terminate,
                                    Start,
                                    CallBack,
                                    nullptr};

} // namespace

// Gives the module's other sources access to the state; the pointer must not be kept past
// Terminate.
RlNPRState *RlNPRStateGet()
{
    return g_state;
}

LtStatus LiEntryNPR(LtNat32 query, LtData *answer)
{
    // The common answer comes first, so that the text for query 14 replaces whatever it wrote. The
    // status returned is still that of the common call.
    const LtStatus status = RlRenderEntryAnswer(&kEntry, query, answer);
    // The module's own build tag.
    if (answer && query == 14)
        *answer = RlDataText("dud_");
    return status;
}
