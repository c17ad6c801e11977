// Anti-aliasing contexts: how much of the surface and of its s-t texture
// space the sample being shaded covers, for the shaders that filter.
//
// Each shading context holds one anti-aliasing state with eight context
// slots, one per kind of shading under way (screen sample, reflected ray,
// refracted ray, other secondary ray, light loop, texture-map baking, patch
// evaluation; slot 0 is "none"). An event handler follows the shading
// events and keeps the active kind on a small per-thread stack, so that
// LiAAContextGet always answers the context of the shading running now. A
// context is a record of callbacks that a sampler fills; this file owns the
// record, the state, the default slots, the event handling and the public
// calls, and reaches the samplers through their configure steps.
//
// The state belongs to the shading context's aaState. A render thread's
// copy of the shading context gets its own state copy (RlAAStateCopy), in
// which every slot holds a context of its own; a thread start (event 1)
// gives the copy its kind stack and a thread end (event 2) takes it away.
// Nothing here takes a lock: every thread works on its own state.
#pragma once

#include "lisystem.h"
#include "sh_event.h"

struct RlShadingContext;
struct LtShadeContextReference;
struct LiAAContext;
struct RlAAState;

// Callbacks a sampler installs on a context. The argument value is a kit
// typed value: type 2 an integer, 3 a real, 8 three reals, 11 the address
// of an array of points, 14 the address of an array of reals.
typedef LtStatus (*LiAAArgSetFunc)(LiAAContext *context, LtNat32 argument, const LtData *value);
typedef LtStatus (*LiAAArgGetFunc)(LiAAContext *context, LtNat32 argument, LtData *value);
typedef LtStatus (*LiAADestroyPrivateFunc)(LiAAContext *context);
// Answers a new private record for a copy, or null when memory runs out.
typedef void *(*LiAACopyPrivateFunc)(void *privateData);
typedef LtStatus (*LiAAProjectFunc)(const double *world, double *screen, void *privateData);
// Vertices of three reals each (s, t and a third real).
typedef LtStatus (*LiAASTAreaPolyFunc)(LiAAContext *context, LtInt32 code, LtInt32 *count, double **vertices);
// Boxes of six reals each: s minimum, s maximum, t minimum, t maximum and
// two reals of no meaning.
typedef LtStatus (*LiAADecomposedSTAreaFunc)(LiAAContext *context, LtInt32 mode, double threshold,
                                             LtInt32 clamp, LtInt32 *count, double **boxes);
typedef LtStatus (*LiAAUpdateFunc)(RlShadingContext *shading, LiAAContext *context, LtNat32 event, void *data,
                                   LtInt32 kind);
typedef LtShadeContextReference *(*LiAAPPAreaPolyFunc)(LiAAContext *context, LtInt32 code);
typedef LtStatus (*LiAACoordsFunc)(LiAAContext *context, LtInt32 *count, double **points);
typedef LtStatus (*LiAACoordsNFunc)(LiAAContext *context, LtInt32 *count, double **points, double **normals);
// The s-t range methods per purpose (range: s minimum, s maximum, t
// minimum, t maximum; the extended form adds the ranges of t - s and t + s).
typedef LtStatus (*RlAASTRangeFunc)(RlShadingContext *shading, double *range);
typedef LtStatus (*RlAASTRangeExtendedFunc)(RlShadingContext *shading, double *range, double *diagonal);

// Sampler types of samplerType.
constexpr LtInt32 kRlAANoSampler = 9999;

struct LiAAContext
{
    LiAAContext *next;
    LtInt32 enabled;
    void *privateData;
    double softness;
    double workingSoftness;
    double softnessEpsilon;
    double workingEpsilon;
    LiAAArgSetFunc ppSetArg;
    LiAAArgSetFunc stSetArg;
    LiAAArgGetFunc ppGetArg;
    LiAAArgGetFunc stGetArg;
    LiAADestroyPrivateFunc destroyPrivate;
    LiAACopyPrivateFunc copyPrivate;
    LiAAProjectFunc project;
    LiAASTAreaPolyFunc stAreaPoly;
    LiAADecomposedSTAreaFunc decomposedSTArea;
    LiAAUpdateFunc update;
    LiAAPPAreaPolyFunc ppAreaPoly;
    LiAACoordsFunc sppCoordsPw;
    LiAACoordsNFunc sppCoordsPwN;
    LiAACoordsFunc sppCoordsP;
    LiAAPPAreaPolyFunc savedAreaPoly;
    LiAACoordsFunc savedCoordsPw;
    LiAACoordsFunc savedCoordsP;
    LiAACoordsNFunc savedCoordsPwN;
    LtInt32 samplerType;
};

// Slots, and the kinds that make them active.
constexpr LtInt32 kRlAASlotCount = 8;
enum RlAAKind : LtInt32
{
    kRlAAKindNone,
    kRlAAKindScreenSample,
    kRlAAKindReflectedRay,
    kRlAAKindRefractedRay,
    kRlAAKindSecondaryRay,
    kRlAAKindLightLoop,
    kRlAAKindBaking,
    kRlAAKindPatch
};
// Entries of the kind stack beyond the renderer's ray-bounce limit.
constexpr LtInt32 kRlAAKindStackSpare = 10;

struct RlAAState
{
    LiAAContext *contexts[kRlAASlotCount];
    LtInt32 activeKind;
    RlEventHandler *eventHandler;
    LiAAContext *pushStack;
    LtInt32 *kindStack;
    LtInt32 kindDepth;
    // Room in kindStack, and the pushes refused on a full stack whose ends
    // are still to come (each such end is refused too, so the kinds below
    // stay paired with their own ends).
    LtInt32 kindCapacity;
    LtInt32 kindOverflow;
    double halfPixelX, halfPixelY;
    double sampleHalfX, sampleHalfY;
    double shadingNormal[3];
    LtInt32 quality;
    LtInt32 sampleCounts[3];
    LtInt32 areaValid;
    RlAASTRangeFunc stRange[4];
    RlAASTRangeExtendedFunc stRangeExtended[4];
    LtFunc textureFilters[8];
    LtInt32 contextsOn;
    LtInt32 alphaSample;
    double eyeToImage[3];
    void *shadowLight;
    double minHalfS, minHalfT;
};

// Contexts.
LI_EXPORT LiAAContext *LiAAContextCreate(void);
LI_EXPORT LtStatus LiAAContextDestroy(LiAAContext *context);
LI_EXPORT LiAAContext *LiAAContextCopy(LiAAContext *context);
LI_EXPORT LtStatus LiAAContextPPConfigure(LiAAContext *context, LtInt32 type, LtInt32 kind);
LI_EXPORT LtStatus LiAAContextSTConfigure(LiAAContext *context, LtInt32 type, LtInt32 kind);
LI_EXPORT LtStatus LiAAContextPPSetArg(LiAAContext *context, LtNat32 argument, const LtData *value);
LI_EXPORT LtStatus LiAAContextSTSetArg(LiAAContext *context, LtNat32 argument, const LtData *value);
LI_EXPORT LtStatus LiAAContextPPGetArg(LiAAContext *context, LtNat32 argument, LtData *value);
LI_EXPORT LtStatus LiAAContextSTGetArg(LiAAContext *context, LtNat32 argument, LtData *value);
LI_EXPORT LtStatus LiAAContextSetSoftness(LiAAContext *context, double softness);
LI_EXPORT LtStatus LiAAContextSetShadingContext(LiAAContext *context, LtInt32 slot);
LI_EXPORT LiAAContext *LiAAContextGetShadingContext(LtInt32 slot);
LI_EXPORT LtStatus LiAAContextSetDefaults(void);
LI_EXPORT LiAAContext *LiAAContextGet(void);
LI_EXPORT LtStatus LiAAContextSet(LiAAContext *context);
LI_EXPORT LtInt32 LiAAContextSetEnabled(LiAAContext *context, LtInt32 enabled);
LI_EXPORT LtInt32 LiAAContextGetEnabled(LiAAContext *context);
LI_EXPORT LtStatus LiAAContextPush(LiAAContext *context);
LI_EXPORT LiAAContext *LiAAContextPop(void);

// Footprint queries: 0x20000102 (or null) when the context is disabled or
// its sampler has no answer.
LI_EXPORT LtStatus LiAAContextGetSTAreaPoly(LiAAContext *context, LtInt32 code, LtInt32 *count,
                                            double **vertices);
LI_EXPORT LtStatus LiAAContextGetDecomposedSTArea(LiAAContext *context, LtInt32 mode, double threshold,
                                                  LtInt32 clamp, LtInt32 *count, double **boxes);
LI_EXPORT LtShadeContextReference *LiAAContextGetPPAreaPoly(LiAAContext *context, LtInt32 code);
LI_EXPORT LtStatus LiAAContextGetSPPCoordsP(LiAAContext *context, LtInt32 *count, double **points);
LI_EXPORT LtStatus LiAAContextGetSPPCoordsPw(LiAAContext *context, LtInt32 *count, double **points);
LI_EXPORT LtStatus LiAAContextGetSPPCoordsPwN(LiAAContext *context, LtInt32 *count, double **points,
                                              double **normals);

// Telling a context's sampler of a screen sample (box: x minimum, x
// maximum, y minimum, y maximum; the argument before it is not read), of a
// secondary ray, and of resets.
LI_EXPORT LtStatus LiAAContextSetForScreenSample(LiAAContext *context, void *unused, const double *box);
LI_EXPORT LtStatus LiAAContextUpdateForReflectedRay(LiAAContext *context, void *ray, const double *direction);
LI_EXPORT LtStatus LiAAContextUpdateForRefractedRay(LiAAContext *context, void *ray, const double *direction);
LI_EXPORT LtStatus LiAAContextUpdateForUndefSecondaryRay(LiAAContext *context, void *ray,
                                                         const double *direction);
LI_EXPORT LtStatus LiAAContextPReset(LiAAContext *context);
LI_EXPORT LtStatus LiAAContextSTReset(LiAAContext *context);
// Calls kept for the shaders that make them: they do nothing.
LI_EXPORT LtStatus LiAAContextUpdateForFiltering(LiAAContext *context, void *first, void *second);
LI_EXPORT LtStatus LiAAContextUpdateForShadowTest(LiAAContext *context, void *first, void *second,
                                                  double value);
LI_EXPORT void *LiAAContextViewReset(LiAAContext *context);

// Event handlers, as the handler of RlAAInitialise binds them: (shading
// context, event code, event data). Each answers 0 but thread start and
// end, which answer the samplers' statuses.
LI_EXPORT LtStatus LiAAContextInitThread(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextTermThread(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextFrontSampleBegin(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextFrontSampleEnd(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextBackSampleBegin(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextBackSampleEnd(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextReflectedRayBegin(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextReflectedRayEnd(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextRefractedRayBegin(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextRefractedRayEnd(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextSecondaryRayBegin(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextSecondaryRayEnd(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextLightsBegin(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextLightsEnd(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextStReset(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextShadowBegin(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextShadowEnd(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextFilteringBegin(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextFilteringEnd(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextVertexShadeBegin(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextVertexShadeEnd(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextPolygonInitialise(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextPwReset(RlShadingContext *shading, LtNat32 event, void *data);
LI_EXPORT LtStatus LiAAContextScnReset(RlShadingContext *shading, LtNat32 event, void *data);

// Module steps. Initialise makes the state of the current shading context
// (a state already there is kept) and terminate destroys it; the handler
// is registered at the start of an image shaded with method 3 and
// unregistered at its end.
LI_EXPORT LtStatus RlAAInitialise(void);
LI_EXPORT LtStatus RlAATerminate(void);
// Marks the current sample's s-t area as not worked out (the state's
// areaValid), so that the next footprint asked for is computed afresh; the
// light loop calls it before each light. A context without a state is
// left alone.
LI_EXPORT void RlAAStateClearMark(RlShadingContext *context);
LI_EXPORT LtStatus RlAAEventHandlerRegister(void);
LI_EXPORT LtStatus RlAAEventHandlerUnregister(void);
LI_EXPORT LiAAContext *RlAAContextGetActive(RlShadingContext *shading);
// A render thread's copy of a state: every slot a context of its own (a
// slot whose copy cannot be made stays empty), no push stack and no kind
// stack until the thread starts. 0x20000006 and a null copy when the state
// itself cannot be made. Free takes a copy (or null).
LI_EXPORT LtStatus RlAAStateCopy(const RlAAState *state, RlAAState **copy);
LI_EXPORT LtStatus RlAAStateFree(RlAAState *state);
// While RlAAStateCopy copies the private records, the state they are
// copied into (null otherwise): a sampler's copyPrivate sets its record's
// owner from it.
LI_EXPORT RlAAState *RlAAStateCopyTarget(void);

// Anti-aliasing modes: control 0x5001C (code, typed value), whose set
// advances the shader change counter when the flags change and installs
// the methods they choose (RlAAModeApply, declared with the image set-up).
// Each bit picks the context-based form of one method of the kit or its
// simpler form; bits 0x8, 0x10, 0x200 and 0x800 pick the s-t range methods
// of the pixel-polygon, default, light-loop and baking purposes.
LI_EXPORT LtStatus RlAAModeSet(LtNat32 code, const LtData *value);
LI_EXPORT LtStatus RlAAModeGet(LtNat32 code, LtData *value);
// The s-t range methods: from the active anti-aliasing context, or from
// the renderer's pixel polygon; 0x20000102 when there is neither.
LI_EXPORT LtStatus RlAASTRangeFromContext(RlShadingContext *shading, double *range);
LI_EXPORT LtStatus RlAASTRangeExtendedFromContext(RlShadingContext *shading, double *range, double *diagonal);
LI_EXPORT LtStatus RlAASTRangeFromPixelPolygon(RlShadingContext *shading, double *range);
LI_EXPORT LtStatus RlAASTRangeExtendedFromPixelPolygon(RlShadingContext *shading, double *range,
                                                       double *diagonal);

// The standard renderer's ray-bounce limit (control 0xC0013), 0 without
// the renderer and at most 65536: the samplers size their per-thread bounce
// lists from it.
LI_EXPORT LtInt32 RlAABounceLimit(void);
