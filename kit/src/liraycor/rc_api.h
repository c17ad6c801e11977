// The ray-trace core module's context and exports: the per-worker record
// the kit's context service copies for every worker (the octree state, the
// ray limits, the fetched callbacks and the kit primitives the octree
// reads), the primitive-list holder the workers share, and the LiRayTrace
// functions other modules and shaders call.
#pragma once

#include "rc_oct.h"

#include <atomic>

struct _LtContents;
struct _LtPrimitive;
struct _LtShader;
struct _LtView;
struct RlGenericReference;
struct RlMultiThreadOnceRecord;
struct RlShaderGlobals;
struct RlRayTraceContext;

inline constexpr LtNat32 kRlRayTraceKinds = 6;
// Statuses of the module's entry.
inline constexpr LtStatus kRlRayUnknownControl = 18, kRlRayRefused = 0x20000012;

// The render primitive list the main thread takes at the first initialise,
// shared by every worker, and the references to primitives the workers
// expanded, handed back when they terminate.
struct RlRayTraceHolder
{
    std::atomic<bool> held{false};
    RlGenericReference *list = nullptr;
    RlGenericReference *retained = nullptr;
    LtNat32 count = 0;
    // The farm's error word: what a worker remembers for the run's result.
    std::atomic<uint32_t> farmError{0};
    // While a farmed pass runs: the main thread's record, whose octree is
    // refined to the end and traced read-only by every worker (none: each
    // worker builds its own).
    std::atomic<RlRayTraceContext *> shared{nullptr};
};

// The kit primitives one worker's octree reads (defined in rc_api.cpp).
struct RlRayKitScene;

// The ambient-term callback of the standard renderer: (kind, nesting count
// before the ray, weight, colour out).
typedef LtStatus (*RlRayAmbientFunc)(LtNat32 kind, LtNat32 count, double weight, double *colour);

// A driver line output: (line, pixels from the window's first column).
typedef LtStatus (*RlRayLineOutputFunc)(LtInt32 line, const void *data);
// A pass body run by the image driver.
typedef LtStatus (*RlRayPassBodyFunc)(void);

// One worker's image state: the output format's pixel size and line
// output, the line buffer, the oversampling factor with the kept view, its
// scaled copy and the accumulation buffer, the driver callbacks of the
// pass, and whether image begin ran (so image end undoes what it did).
struct RlRayImageState
{
    LtNat32 bytesPerPixel = 3;
    LtNat32 format = 0;
    RlRayLineOutputFunc lineOutput = nullptr;
    RlRayLineOutputFunc formatOutput = nullptr;
    unsigned char *lineBuffer = nullptr;
    LtNat32 factor = 1;
    _LtView *keptView = nullptr;
    _LtView *scaledView = nullptr;
    LtNat32 outputWidth = 0;
    void *accumulation = nullptr;
    LtNat32 accumulated = 0;
    bool begun = false;
    bool driverBegun = false;
    // Set while the farmer, unable to start workers from its thread, runs
    // the sub-tasks itself into the image it began whole: a sub-task's
    // begin and end then leave the driver's image as it is.
    bool bandOfImage = false;
    // The evaluated view's resolution and sub-image (x0, x1, y0, y1).
    LtNat32 width = 0, height = 0;
    LtNat32 rect[4] = {0, 0, 0, 0};
    LtNat32 process = 2;
    // The background and foreground shaders of the image, each kept only
    // when it has an image entry (2).
    _LtShader *background = nullptr;
    _LtShader *foreground = nullptr;
    // The driver's callbacks, fetched at image begin.
    LtStatus (*imageBegin)(LtInt32, LtInt32, LtInt32, LtInt32) = nullptr;
    LtStatus (*imageEnd)(void) = nullptr;
    LtStatus (*imageType)(LtInt32) = nullptr;
    LtStatus (*scanBytes)(LtInt32, const unsigned char *) = nullptr;
    LtStatus (*scanDoubles)(LtInt32, const double *) = nullptr;
    LtStatus (*scanRGBA)(LtInt32, const double *) = nullptr;
    LtStatus (*interrupt)(void) = nullptr;
};

// One worker's record (the master's belongs to the thread that installed
// the module).
struct RlRayTraceContext
{
    RlRayTraceState octree;
    bool master = false;

    // The controls the octree state does not hold.
    LtNat32 interruptFirst = 0; // 0x880006
    LtNat32 interruptEvery = 1; // 0x880007
    LtBoolean storedOnly = 0;   // 0x88000C

    // Ray limits per kind and the current contribution weight.
    LtNat32 nesting[kRlRayTraceKinds] = {0, 0, 0, 0, 0, 0};
    LtNat32 maxNesting[kRlRayTraceKinds] = {16, 16, 16, 16, 16, 16};
    double threshold[kRlRayTraceKinds] = {0.05, 0.05, 0.05, 0.05, 0.05, 0.05};
    double weight = 1.0;

    // Fetched by the update function: the ambient term, the standard
    // renderer's memory-exhausted flags word and the shading globals.
    RlRayAmbientFunc ambient = nullptr;
    LtNat32 *memoryFlags = nullptr;
    RlShaderGlobals *globals = nullptr;

    // Module 13's control 0xD0002 while the octree exists.
    bool shadowMapsSaved = false;
    LtData shadowMaps{};

    // Shared by every copy: the holder, the worker-once record and the
    // farm's error word.
    RlRayTraceHolder *holder = nullptr;
    RlMultiThreadOnceRecord *once = nullptr;
    std::atomic<uint32_t> *farmError = nullptr;

    // The contents the lazy tessellation asks for.
    _LtContents *contents = nullptr;

    // This worker's primitives and polygons, and the references to the
    // primitives it expanded (contracted at terminate).
    RlRayKitScene *scene = nullptr;
    RlGenericReference *retained = nullptr;
    // The main thread's scene while this worker traces its octree.
    const RlRayKitScene *sharedScene = nullptr;
    // The main thread's octree and scene kept from the last pass, with the
    // kit's pointers let go (but those of the primitives their change stamps
    // cover, used only once a stamp says they still hold), the octree's
    // memory count and controls then.
    // The next build takes them again when the primitives it reads yield
    // the same boxes and polygons; octreesKept counts the builds that did,
    // primitivesCarried the primitives whose copies those builds took on
    // their change stamps, without tessellating them again.
    RlRayKitScene *keptScene = nullptr;
    uint64_t keptMemory = 0;
    RlRayTraceControls keptControls;
    LtNat32 octreesKept = 0;
    LtNat32 primitivesCarried = 0;
    // Set while the main thread refines its octree for the workers: the
    // tessellation then leaves the driver's interrupt test to the workers'
    // lines (the render status word still stops it).
    bool refiningForFarm = false;

    // The image pass this worker runs, and the body the farm's workers run.
    RlRayImageState image;
    RlRayPassBodyFunc body = nullptr;
};

// The calling worker's record (none while the module is not initialised).
RlRayTraceContext *RlRayTraceContextGet();

// The main thread's record takes the kit's render primitive list into the
// holder, once, for the workers to build from; nothing on other threads.
void RlRayTraceHoldRenderList(RlRayTraceContext *context);
// On the main thread, before a farmed pass: builds the octree when none
// exists, refines it to the end and lends it to the workers through the
// holder. Nothing is lent when that fails; the workers then build their
// own.
void RlRayTraceOctreeLend(RlRayTraceContext *context);
// Ends the lending of the main thread's octree (after the farm ended).
void RlRayTraceOctreeLendEnd(RlRayTraceContext *context);
// Another module's farmed job that shades through the core: on the main
// thread, hold the render list and lend the refined octree to the job's
// workers (its status; the workers build their own when nothing is lent),
// and end the lending after the farm; on a worker, once its shading
// context exists, point its record at that context's globals.
LI_EXPORT LtStatus RlRayTraceFarmLend(void);
LI_EXPORT LtStatus RlRayTraceFarmLendEnd(void);
LI_EXPORT LtStatus RlRayTraceFarmThreadBegin(void);
// Builds the calling worker's octree from the holder's list, or takes the
// octree the main thread lends: 914 and 2 when the holder holds none.
LtStatus RlRayTraceBuildFromHolder(RlRayTraceContext *context);
// Frees the worker's octree, its primitives and polygons; the retained
// references stay for the terminate steps.
void RlRayTraceSceneFree(RlRayTraceContext *context);
// At terminate on the main thread: keeps the octree and the scene's copies
// of the polygons for the next build, after letting go of the kit's
// expansions (as a free does) and handing the retained references on.
// Answers false, keeping nothing, for a worker, a borrowed or interrupted
// octree, or an octree whose build or refinement failed.
bool RlRayTraceKeepScene(RlRayTraceContext *context);
// Frees a kept octree and scene, if any.
void RlRayTraceKeptFree(RlRayTraceContext *context);
// Contracts and destroys the retained references of the worker (and, on
// the main thread, those the workers handed to the holder).
LtStatus RlRayTraceRetainedRelease(RlRayTraceContext *context, bool mainThread);

// The memory-exhausted policy of material resets: non-zero to continue.
int RlRayTraceMaterialMemoryPolicy(RlRayTraceContext *context, LtStatus status);

// What a cast hands the shading service for an eye ray: the eye flag, a
// second flag and two reals.
struct RlRayEyeRecord
{
    LtNat32 eye;
    LtNat32 second;
    double first;
    double last;
};

// Casts one ray: the nearest polygon between near and far (leaving the
// given primitive and polygon) is shaded into colour, a miss shades the
// empty pixel. Answers 1 for a hit, else 0.
LtStatus RlRayTraceCast(RlRayTraceContext *context, double *colour, const double *origin,
                        const double *direction, double nearDistance, double farDistance,
                        _LtPrimitive *leftPrimitive, void *leftPolygon, const RlRayEyeRecord *eye);

// The kit primitive and polygon behind an item; false for none.
bool RlRayTraceItemKit(RlRayTraceState *state, RlRayHandle handle, _LtPrimitive **primitive, void **polygon);
// The copy of a kit polygon this worker's octree traces, or none.
const RlRayPolygon *RlRayTracePolygonOf(RlRayTraceContext *context, const void *polygon);
// The record of a kit primitive this worker's octree traces, or none.
const RlRayPrimitive *RlRayTracePrimitiveOf(RlRayTraceContext *context, const _LtPrimitive *primitive);

// The interpreter names: the table as written (count rows) and its
// registration, once per interpreter registry.
struct RlVmTableRow;
const RlVmTableRow *RlRayTraceStubRows(size_t *count);
LtStatus RlRayTraceRegisterStubs(void);

// The image driver: runs a pass body (shading mode 2 for the core's own
// passes) on this thread or over the farm's workers; every body opens with
// image begin and closes with image end.
LtStatus RlRayTraceImageRun(LtInt32 mode, RlRayPassBodyFunc body);
LtStatus RlRayTraceImageBegin(LtInt32 mode);
LtStatus RlRayTraceImageEnd(void);
// Selects the line output and pixel size of the output format.
void RlRayTraceOutputSelect(LtNat32 *bytesPerPixel);
// 64 (and 0x40 in the render status word) when the driver reports an
// interrupt, else 0.
LtStatus RlRayTraceInterruptTest(void);
LtStatus RlRayTraceProgress(LtNat32 module, LtNat32 process, double percentage);
// Frees the octree and the render primitive list and builds both again.
LtStatus RlRayTraceRebuild(void);
unsigned char *RlRayTraceLineBuffer(void);
RlRayLineOutputFunc RlRayTraceLineOutput(void);
// The pass bodies of actions 0x880001 (shaded preview) and 0x880064
// (depth image).
LtStatus RlRayTracePreviewBody(void);
LtStatus RlRayTraceDepthBody(void);

// The shadow bias of the shadows module (its default while the module is
// not initialised).
double RlRayTraceShadowBias();

// The full ray tracer's pass body ("Raytrace Full", shading mode 3).
LtStatus RlRayTraceFullRender(void);

// The exports.
LI_EXPORT LtStatus LiEntryRayTraceCore(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiRayTraceInitialise(void);
LI_EXPORT LtStatus LiRayTraceTerminate(void);
LI_EXPORT void *LiRayTraceVisibility(const double *origin, const double *direction, double nearDistance,
                                     double farDistance, void *skipPolygon);
LI_EXPORT LtStatus LiRayTraceIntersect(_LtPrimitive **primitive, void **polygon, double *point);
LI_EXPORT void *LiRayTraceIntersectPolygon(void);
LI_EXPORT _LtPrimitive *LiRayTraceIntersectPrimitive(void);
LI_EXPORT double LiRayTraceIntersectDistance(void);
LI_EXPORT LtStatus LiRayTraceShade(double *colour, LtInt32 type, const double *origin,
                                   const double *direction, double weight);
// LiRayTraceShade over a caller's distance range; the range and the
// weight come as two 32-bit halves each.
LI_EXPORT LtStatus RlRayTraceShadeRange(double *colour, LtInt32 type, const double *origin,
                                        const double *direction, LtNat32 nearLow, LtNat32 nearHigh,
                                        LtNat32 farLow, LtNat32 farHigh, LtNat32 weightLow,
                                        LtNat32 weightHigh);
// A random unit direction around the unit axis in a Phong lobe of the
// exponent; the axis is left scaled by the cosine of the drawn angle.
LI_EXPORT double *RlRayTracePhongDirection(double *axis, double exponent, double *result);
// Shadow rays (module 138's callbacks 0x8A0001 and 0x8A0002): 1.0 when a
// blocker lies along the ray between the distances, else 0.0.
LI_EXPORT LtStatus LiEntryRayTraceShadows(LtNat32 query, LtData *answer);
// The full ray tracer (module 137).
LI_EXPORT LtStatus LiEntryRayTraceFull(LtNat32 query, LtData *answer);
LI_EXPORT double LiRayTraceShadow(const double *origin, const double *direction, double start,
                                  double farDistance, void *polygon);
LI_EXPORT double LiRayTraceShadowNext(const double *origin, const double *direction, double nearDistance,
                                      double farDistance, void *polygon);
LI_EXPORT LtStatus RlRayTraceLimitSet(LtNat32 kind, LtNat32 nesting, LtNat32 weightLow, LtNat32 weightHigh);
