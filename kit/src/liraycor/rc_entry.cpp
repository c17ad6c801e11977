// The ray-trace core module (module 136, "liraycor"): its entry, its
// controls and callbacks, the context every worker gets a copy of, the
// octree's start and end around a pass, and the spawning of secondary
// rays with their nesting and weight limits.
#include "rc_api.h"

#include "ligeom.h"
#include "limultit.h"
#include "rn_frame.h"

#include <cstring>
#include <new>

// The renderer frame's entry answers, in the standard renderer module.
LI_EXPORT LtStatus RlRenderEntryAnswer(const RlRenderModuleEntry *entry, LtNat32 query, LtData *answer);
struct RlShaderGlobals;
LI_EXPORT RlShaderGlobals *LiShaderGetGlobals(void);

namespace
{

constexpr LtNat32 kMultiThreadModule = 82, kStandardModule = 12, kShadowModule = 13;
constexpr LtNat32 kShadowMapControl = 0xD0002;
constexpr LtNat32 kAmbientSlot = 0xC0011, kMemoryFlagsControl = 0xC0064, kRenderStatusControl = 0x10007;
// The properties the lazy tessellation asks the expansion for.
constexpr LtNat32 kTessellationContents[14] = {516, 518, 514, 515, 267,  271,  265,
                                               262, 272, 291, 266, 1030, 1027, 1025};

RlRayTraceContext *g_master = nullptr;

template <typename T>
LtFunc Fn(T f)
{
    return reinterpret_cast<LtFunc>(f);
}

void Diagnostic(LtStatus code, LtNat32 message)
{
    LiDiagnosticBegin(code, message, kRlRayTraceModule);
    LiDiagnosticEnd();
}

bool Installed(LtNat32 module)
{
    return LiModuleIsInitialised(module, 0) == 0;
}

// The main thread is the one whose record is the master: the kit's thread
// identities answer the same number on every thread, so a worker asking
// them would take itself for the main thread and release the render
// primitive list every other worker still traces.
bool MainThread(const RlRayTraceContext *c)
{
    return c->master && LiThreadMain() == LiThreadSelf();
}

// Fetches the callbacks and pointers the core reads while it traces.
void Fetch(RlRayTraceContext *c)
{
    c->ambient = nullptr;
    c->memoryFlags = nullptr;
    if (Installed(kStandardModule)) {
        c->ambient = reinterpret_cast<RlRayAmbientFunc>(LiCallBackGet(kAmbientSlot));
        LtData flags{};
        if (LiControlGet(kMemoryFlagsControl, &flags) == 0)
            c->memoryFlags = static_cast<LtNat32 *>(flags.value.ptr);
    }
    c->globals = LiShaderGetGlobals();
    LtData word{};
    c->octree.renderStatus = LiControlGet(kRenderStatusControl, &word) == 0
                                 ? static_cast<std::atomic<uint32_t> *>(word.value.ptr)
                                 : nullptr;
}

// A worker's copy: the master's controls, limits, callbacks and shared
// records, and no octree, scene or retained references of its own. The
// copy keeps the master's edge tolerance and never touches the shared
// render status word: clearing it would wipe an interrupt pending for the
// whole render, and a tolerance of 0 would make a worker's picture differ
// from the one-thread picture along polygon edges.
LtStatus ContextCopy(void *record, void **copy)
{
    const auto *from = static_cast<const RlRayTraceContext *>(record);
    auto *c = new (std::nothrow) RlRayTraceContext;
    if (!c) {
        *copy = nullptr;
        return kRlRayNoMemory;
    }
    if (from) {
        c->octree.controls = from->octree.controls;
        c->octree.status = from->octree.status.load();
        c->octree.renderStatus = from->octree.renderStatus;
        c->octree.currentKind = from->octree.currentKind;
        c->octree.minDistanceFactor = from->octree.minDistanceFactor;
        c->interruptFirst = from->interruptFirst;
        c->interruptEvery = from->interruptEvery;
        c->storedOnly = from->storedOnly;
        std::memcpy(c->nesting, from->nesting, sizeof c->nesting);
        std::memcpy(c->maxNesting, from->maxNesting, sizeof c->maxNesting);
        std::memcpy(c->threshold, from->threshold, sizeof c->threshold);
        c->weight = from->weight;
        c->ambient = from->ambient;
        c->memoryFlags = from->memoryFlags;
        c->holder = from->holder;
        c->once = from->once;
        c->farmError = from->farmError;
        c->contents = from->contents;
        c->body = from->body;
    }
    c->globals = LiShaderGetGlobals();
    *copy = c;
    return 0;
}

void ContextRelease(RlRayTraceContext *c)
{
    RlRayTraceKeptFree(c);
    RlRayTraceOctreeTerminate(&c->octree);
    RlRayTraceSceneFree(c);
    RlOctreeFree(&c->octree, true);
}

LtStatus ContextFree(void *record)
{
    auto *c = static_cast<RlRayTraceContext *>(record);
    if (!c || c == g_master)
        return 0;
    ContextRelease(c);
    if (c->retained && c->holder)
        RlRayTraceRetainedRelease(c, false);
    delete c;
    return 0;
}

LtStatus Update();

LtStatus Initialise()
{
    if (g_master)
        return 0;
    if (!Installed(kMultiThreadModule)) {
        Diagnostic(kRlRayFailed, 826);
        return kRlRayFailed;
    }
    auto *c = new (std::nothrow) RlRayTraceContext;
    auto *holder = new (std::nothrow) RlRayTraceHolder;
    if (!c || !holder) {
        delete c;
        delete holder;
        return kRlRayNoMemory;
    }
    c->master = true;
    c->holder = holder;
    c->farmError = &holder->farmError;
    const LtStatus registered = LiContextRegister(kRlRayTraceModule, c, ContextCopy, ContextFree, nullptr);
    if (registered != 0) {
        delete c;
        delete holder;
        return registered;
    }
    g_master = c;
    c->contents = LiContentsMatch(14, kTessellationContents);
    c->once = LiMultiThreadOnceCreate();
    c->octree.status = 0;
    c->octree.currentKind = kRlRayKindEye;
    LtStatus status = Update();
    if (!c->contents)
        status |= kRlRayNoMemory;
    return status;
}

LtStatus Terminate()
{
    RlRayTraceContext *c = g_master;
    if (!c)
        return 0;
    LtStatus status = LiRayTraceTerminate();
    ContextRelease(c);
    status |= RlRayTraceRetainedRelease(c, true);
    if (c->once)
        LiMultiThreadOnceDestroy(c->once);
    LiContextUnregister(kRlRayTraceModule);
    delete c->holder;
    g_master = nullptr;
    delete c;
    return status;
}

LtStatus Update()
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (!c)
        return 0;
    Fetch(c);
    return RlRayTraceRegisterStubs();
}

LtStatus Execute(LtNat32 code)
{
    switch (code) {
    case 0x880001:
        return RlRayTraceImageRun(2, RlRayTracePreviewBody);
    case 0x880064:
        return RlRayTraceImageRun(2, RlRayTraceDepthBody);
    default:
        return kRlRayRefused;
    }
}

LtStatus ControlGet(LtNat32 code, LtData *out)
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (!c || !out)
        return kRlRayUnknownControl;
    const RlRayTraceControls &k = c->octree.controls;
    switch (code) {
    case 0x880001:
        *out = RlDataNat32(k.depth);
        return 0;
    case 0x880002:
        *out = RlDataNat32(k.leafItems);
        return 0;
    case 0x880003:
        *out = RlDataNat32(k.budget);
        return 0;
    case 0x880004:
        *out = RlDataNat32(k.enabled ? 1 : 0, LtTypeBoolean);
        return 0;
    case 0x880005:
        *out = RlDataReal(k.edgeTolerance);
        return 0;
    case 0x880006:
        *out = RlDataNat32(c->interruptFirst);
        return 0;
    case 0x880007:
        *out = RlDataNat32(c->interruptEvery);
        return 0;
    case 0x880008:
        *out = RlDataNat32(c->octree.status.load(), LtTypeStatus);
        return 0;
    case 0x880009:
        *out = RlDataReal(k.startTolerance);
        return 0;
    case 0x88000A:
        *out = RlDataReal(k.secondaryMinDistance, LtTypeFloat);
        return 0;
    case 0x88000B:
        *out = RlDataReal(k.facingThreshold);
        return 0;
    case 0x88000C:
        *out = RlDataNat32(c->storedOnly ? 1 : 0, LtTypeBoolean);
        return 0;
    default:
        return kRlRayUnknownControl;
    }
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (!c || !value)
        return kRlRayUnknownControl;
    RlRayTraceControls &k = c->octree.controls;
    switch (code) {
    case 0x880001:
        // Deeper grids than the walk takes are held at its deepest.
        k.depth = value->value.n32 > kRlOctreeMostDepth ? kRlOctreeMostDepth : value->value.n32;
        return 0;
    case 0x880002:
        k.leafItems = value->value.n32;
        return 0;
    case 0x880003:
        k.budget = value->value.n32;
        return 0;
    case 0x880004:
        k.enabled = value->value.n32 ? 1 : 0;
        return 0;
    case 0x880005:
        k.edgeTolerance = value->value.d;
        return 0;
    case 0x880006:
        c->interruptFirst = value->value.n32;
        return 0;
    case 0x880007:
        c->interruptEvery = value->value.n32;
        return 0;
    case 0x880008:
        c->octree.status = value->value.n32;
        return 0;
    case 0x880009:
        k.startTolerance = value->value.d;
        return 0;
    case 0x88000A:
        k.secondaryMinDistance = value->value.d;
        return 0;
    case 0x88000B:
        k.facingThreshold = value->value.d;
        return 0;
    case 0x88000C:
        c->storedOnly = value->value.n32 ? 1 : 0;
        return 0;
    default:
        return kRlRayUnknownControl;
    }
}

LtFunc Offered(LtNat32 code)
{
    switch (code) {
    case 0x880001:
        return Fn(LiRayTraceInitialise);
    case 0x880002:
        return Fn(LiRayTraceTerminate);
    case 0x880003:
        return Fn(LiRayTraceVisibility);
    case 0x880004:
        return Fn(LiRayTraceShade);
    case 0x880006:
        return Fn(LiRayTraceIntersect);
    case 0x880007:
        return Fn(LiRayTraceIntersectPolygon);
    case 0x880009:
        return Fn(RlRayTraceLimitSet);
    case 0x880401:
        return Fn(LiRayTraceIntersectDistance);
    case 0x880402:
        return Fn(RlRayTracePhongDirection);
    case 0x880403:
        // Eye rays shaded between the caller's distances (the
        // anti-aliasing propagation renders pixels again through it).
        return Fn(RlRayTraceShadeRange);
    case 0x880404:
        // A farmed job of another module that shades through the core
        // (the anti-aliasing propagation): the octree lent to its workers
        // before the farm starts, the lending ended after it, and each
        // worker's record pointed at its own shading globals.
        return Fn(RlRayTraceFarmLend);
    case 0x880405:
        return Fn(RlRayTraceFarmLendEnd);
    case 0x880406:
        return Fn(RlRayTraceFarmThreadBegin);
    default:
        return nullptr;
    }
}

LtStatus CallBack(int set, LtNat32 code, LtFunc *value)
{
    if (!value)
        return kRlRayRefused;
    LtFunc f = Offered(code);
    if (set || !f) {
        if (!set)
            *value = nullptr;
        return kRlRayRefused;
    }
    *value = f;
    return 0;
}

const char *ProcessName(void *process)
{
    return reinterpret_cast<uintptr_t>(process) == 2 ? "Raytrace Preview" : nullptr;
}

constexpr LtNat32 kBuildTime = 0x41751D05;

const RlRenderModuleEntry kEntry = {kRlRayTraceModule,
                                    "liraycor",
                                    RlRenderVersionCode(7, 48, 39),
                                    RL_RENDER_BANNER("7.48.39"),
                                    kBuildTime,
                                    kRlRenderQueriesAll,
                                    ControlSet,
                                    ControlGet,
                                    Initialise,
                                    Execute,
                                    Terminate,
                                    Update,
                                    CallBack,
                                    ProcessName};

// The octree build each worker runs once.
struct BuildOnce
{
    RlRayTraceContext *context;
    bool ran;
    LtStatus status;
};

LtStatus BuildOnceRun(void *argument)
{
    auto *b = static_cast<BuildOnce *>(argument);
    b->ran = true;
    b->status = RlRayTraceBuildFromHolder(b->context);
    return b->status;
}

// The standard renderer's ray limits: nesting of kinds 0 to 3 and their
// thresholds.
void CopyRayLimits(RlRayTraceContext *c)
{
    if (!Installed(kStandardModule))
        return;
    const LtNat32 nesting[4] = {0xC0013, 0xC0015, 0xC0016, 0xC0017};
    const LtNat32 threshold[4] = {0xC0014, 0xC0018, 0xC0019, 0xC001A};
    for (int k = 0; k < 4; ++k) {
        LtData v{};
        if (LiControlGet(nesting[k], &v) == 0)
            c->maxNesting[k] = v.value.n32;
        if (LiControlGet(threshold[k], &v) == 0)
            c->threshold[k] = v.value.d;
    }
}

} // namespace

RlRayTraceContext *RlRayTraceContextGet()
{
    if (!g_master)
        return nullptr;
    auto *c = static_cast<RlRayTraceContext *>(LiContext(kRlRayTraceModule));
    return c ? c : g_master;
}

LtStatus LiEntryRayTraceCore(LtNat32 query, LtData *answer)
{
    if (!answer)
        return 0;
    return RlRenderEntryAnswer(&kEntry, query, answer);
}

void RlRayTraceHoldRenderList(RlRayTraceContext *c)
{
    if (!c || !MainThread(c) || !c->holder || c->holder->held.load())
        return;
    RlFreeList *references = LiGenericReferenceGetFreeList();
    const int safe = references ? LiFreeListThreadSafetyGet(references) : 0;
    if (references)
        LiFreeListThreadSafetySet(references, 1);
    c->holder->list = reinterpret_cast<RlGenericReference *>(LiRenderPrimitiveListGet());
    if (references)
        LiFreeListThreadSafetySet(references, safe);
    c->holder->held = true;
}

void RlRayTraceOctreeLend(RlRayTraceContext *c)
{
    if (!c || !MainThread(c) || !c->holder)
        return;
    RlRayTraceState *s = &c->octree;
    c->holder->shared.store(nullptr);
    if (!s->controls.enabled || s->status)
        return;
    c->refiningForFarm = true;
    LtStatus status = s->exists ? 0 : LiRayTraceInitialise();
    // The refinement belongs to the pass about to run, so the budget may
    // grow for it as it does over a pass's first lines.
    s->linesFinished = 0;
    // An octree the last pass kept may be refined to the end already.
    if (status == 0 && s->exists && !s->status && !s->refinedToTheEnd)
        status = RlOctreeRefineAll(s, LtNat32(LiMultiThreadThreads() > 0 ? LiMultiThreadThreads() : 1));
    c->refiningForFarm = false;
    const bool stopped = s->renderStatus && s->renderStatus->load() != 0;
    if (status == 0 && s->exists && !s->status && !stopped)
        c->holder->shared.store(c, std::memory_order_release);
}

void RlRayTraceOctreeLendEnd(RlRayTraceContext *c)
{
    if (c && c->holder)
        c->holder->shared.store(nullptr);
}

LtStatus RlRayTraceFarmLend(void)
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (!c || !MainThread(c))
        return kRlRayRefused;
    RlRayTraceHoldRenderList(c);
    RlRayTraceOctreeLend(c);
    return c->octree.status;
}

LtStatus RlRayTraceFarmLendEnd(void)
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (!c || !MainThread(c))
        return kRlRayRefused;
    RlRayTraceOctreeLendEnd(c);
    return 0;
}

LtStatus RlRayTraceFarmThreadBegin(void)
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (!c)
        return kRlRayRefused;
    // The worker's copy was made before its shading context existed.
    c->globals = LiShaderGetGlobals();
    return 0;
}

LtStatus LiRayTraceInitialise(void)
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (!c)
        return kRlRayFailed;
    RlRayTraceState *s = &c->octree;
    if (!s->controls.enabled || s->exists || s->status)
        return s->status;
    if (!Installed(kMultiThreadModule)) {
        Diagnostic(kRlRayFailed, 826);
        return kRlRayFailed;
    }
    s->exists = true;
    c->shadowMapsSaved = false;
    if (Installed(kShadowModule) && LiControlGet(kShadowMapControl, &c->shadowMaps) == 0 &&
        c->shadowMaps.type == LtTypeBoolean && c->shadowMaps.value.n32) {
        c->shadowMapsSaved = true;
        const LtData off = RlDataNat32(0, LtTypeBoolean);
        LiControlSet(kShadowMapControl, &off);
    }
    s->workingBudget = s->controls.budget;
    s->memoryInUse = 0;
    s->linesFinished = 0;
    RlRayTraceHoldRenderList(c);
    BuildOnce build{c, false, 0};
    LtStatus result = LiMultiThreadWorkerOnce(BuildOnceRun, &build);
    // Without a farm the guard has no worker record and runs nothing.
    if (!build.ran)
        result = BuildOnceRun(&build);
    CopyRayLimits(c);
    s->status.fetch_or(result);
    return s->status;
}

LtStatus LiRayTraceTerminate(void)
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (!c)
        return 0;
    LtStatus status = 0;
    RlRayTraceState *s = &c->octree;
    if (s->exists) {
        if (c->shadowMapsSaved) {
            status |= LiControlSet(kShadowMapControl, &c->shadowMaps);
            c->shadowMapsSaved = false;
        }
        // The main thread's octree stays for the next pass, which takes it
        // again when the scene has not changed.
        if (!MainThread(c) || !RlRayTraceKeepScene(c)) {
            RlRayTraceOctreeTerminate(s);
            RlRayTraceSceneFree(c);
        }
        s->exists = false;
    }
    RlRayTraceHolder *holder = c->holder;
    if (holder && holder->held.load()) {
        if (!MainThread(c))
            return status | RlRayTraceRetainedRelease(c, false);
        status |= RlRayTraceRetainedRelease(c, true);
        holder->list = nullptr;
        holder->held = false;
        status |= LiRenderPrimitiveListRelease();
        status |= LiSystemPurge();
    }
    return status;
}

LtStatus RlRayTraceLimitSet(LtNat32 kind, LtNat32 nesting, LtNat32 weightLow, LtNat32 weightHigh)
{
    RlRayTraceContext *c = RlRayTraceContextGet();
    if (!c || kind >= kRlRayTraceKinds)
        return 0;
    const uint64_t bits = uint64_t{weightHigh} << 32 | weightLow;
    double weight = 0.0;
    std::memcpy(&weight, &bits, sizeof weight);
    c->nesting[kind] = nesting;
    c->weight = weight;
    return 0;
}
