// Light groups, generic light records, light contexts, light samples and
// photon emitters.
//
// A light group gathers light shaders under one intensity and colour. The
// shading context points at the application's list of groups and keeps a
// default group for every light no group claims, plus the list of active
// groups (those that can contribute light). Setting the group list binds
// each light of the light list to exactly one group and files it in that
// group's chain for its kind.
//
// Every light shader carries a generic light record: its kind, shadow and
// fall-off settings, a table of 29 method functions and the point being
// lit. Render threads work on aliases, per-thread copies of the records
// that the thread's copies of the groups chain, so they keep per-light
// state without locks; contexts and samples come from per-thread pools.
#pragma once

#include "lishaddb.h"

struct _LtLightGroup;
typedef _LtLightGroup *LtLightGroup;
struct _LtGenericLight;
typedef _LtGenericLight *LtGenericLight;
struct RlShaderGlobals;

// Lists of light shaders (LtShaderReference) and of light groups
// (LtLightGroupReference) are generic reference rings, {next, member},
// known by their handle (the member appended last).
struct LtShaderReference;
struct LtLightGroupReference;

// The group chains: type 1 with second type word 8, type 1 with 16, type 2,
// type 4, and the data chain.
enum RlLightChain
{
    kRlChainType1Word8,
    kRlChainType1Word16,
    kRlChainType2,
    kRlChainType4,
    kRlChainData,
    kRlChainCount
};

// A member of a group's data chain: the instance data record of one
// shader-valued argument of one of the group's lights.
struct RlLightDataLink
{
    RlLightDataLink *next;
    LtShader shader;
    void *data;
};

struct _LtLightGroup
{
    RlGenericReference *lights;
    LtGenericLight chains[4];
    RlLightDataLink *dataChain;
    double intensity;
    double colour[3];
    double scaledColour[3];
    LtNat32 active;
    LtNat32 nonDefault;
    LtNat32 spare;
    LtNat32 id;
    // Light shading of the current point: the samples its lights gave, and
    // the kinds (bits 0x1, 0x2, 0x4, ...) already evaluated.
    struct _LtLightSample *visibleSamples;
    LtNat32 evaluatedMask;
};
constexpr LtNat32 kRlGroupColourNotWhite = 0x1, kRlGroupIntensityNotOne = 0x2;

// The light groups' and light pools' words of one shading context (the
// main one or a render thread's copy).
struct RlLightGroupContext
{
    RlGenericReference *groups; // the caller's list, not owned
    RlGenericReference *active; // owned
    RlFreeList *groupFreeList;  // the main context's, shared by copies
    LtLightGroup defaultGroup;
    LtNat32 nextId;
    LtNat32 isThreadCopy;            // the context works on copied light state
    RlGenericReference *ownedGroups; // a thread copy's own list of group copies
    RlFreeList *contextPool, *samplePool, *generator;
};

// Light samples: bookkeeping words, the visible-ring link, the colour and
// further vectors, fall-off distances, the shadow factor.
struct _LtLightSample
{
    void *bookkeeping[3];
    _LtLightSample *visible;
    double colour[3];
    double direction[3];
    double diffuse;
    double distance[2];
    double shadowFactor;
    double secondFactor;
    _LtLightSample *chain; // the next sample of a type-4 light's chain
};
typedef _LtLightSample *LtLightSample;

// Light contexts.
struct _LtLightContext
{
    LtGenericLight light;
    LtNat32 tag;
    LtNat32 shadows;
    LtNat32 shadowType, lightFlags, shadowFlags;
    LtNat32 words[2];
    double point[3];
    double direction[3];
    LtNat32 noDirection;
    double reserved;
    // The light's intensity and colour, as its shader left them.
    double intensity;
    double colour[3];
};
typedef _LtLightContext *LtLightContext;

// What a light's prepare method (slot 0) answers: the state of one
// sampling, whose first word is the sample (or the chain of a type-4 light).
struct RlLightSampleState
{
    LtLightSample samples;
};

// Method forms.
typedef LtStatus (*RlLightPrepareFunc)(void *stateBlock, RlLightSampleState **state);
typedef LtStatus (*RlLightEndFunc)(void *stateBlock, RlLightSampleState *state);
typedef LtStatus (*RlLightNextSampleFunc)(void *stateBlock, RlLightSampleState *state, LtLightSample *sample,
                                          LtNat32 *more);
typedef LtStatus (*RlLightPowerFunc)(LtGenericLight light, double *colour, LtNat32 *word);
typedef LtStatus (*RlLightPrimitiveFunc)(LtGenericLight light, void **primitive);
typedef LtStatus (*RlLightDestroyShadowFunc)(LtGenericLight light);
typedef LtStatus (*RlLightShadowFunc)(LtGenericLight light, void *state, LtLightSample sample,
                                      LtNat32 *visible);
typedef double (*RlLightFallOffFunc)(LtNat32 type, void *data, double distance, double squaredDistance);
typedef LtStatus (*RlLightSampleFunc)(LtGenericLight light, LtNat32 shadows, double u, double v,
                                      const double *point, const double *normal, LtLightSample *ring);

constexpr LtNat32 kRlLightMethodCount = 29;

struct _LtGenericLight
{
    RlShaderGlobals *globals;
    LtNat32 type, secondType, thirdType;
    LtNat32 flags;
    LtShader shader;
    LtGenericLight chainLink;
    LtLightGroup group;
    LtNat32 castsShadows;
    LtNat32 shadowType;
    LtNat32 shadowFlagsSource;
    LtNat32 lightFlags;
    LtNat32 fallOffType;
    void *fallOffData;
    void *shadowMap;
    void *aliasWord;
    void *instanceData;
    LtFunc shadowEvaluator, shadowSecond, shadowThird;
    LtFunc fallOff, inverseFallOff;
    // The state block: what method 0 receives.
    struct
    {
        LtGenericLight record;
        LtNat32 initialised, shadowsInEvaluation, effectiveShadowType, effectiveLightFlags,
            effectiveShadowFlags;
        double parameters[2];
        double point[3];
        double normal[3];
        LtNat32 noNormal;
        LtNat32 levelFive;
        LtNat32 perImage[3];
        LtFunc rayData;
        // The approximate shadow test's decision for the current point (0:
        // none yet) and the transmission it gave; cleared with each point.
        LtInt32 approximateState;
        double approximateTransmission;
    } state;
    LtFunc methods[kRlLightMethodCount];
    // The light's own light context (none when the light keeps none), and
    // the colour of a constant ambient light (type 1, second type 8).
    _LtLightContext *lightContext;
    double ambientColour[3];
    // Light media: the ray data the light's create-ray-data method made.
    struct RlLightRayData *rayDataRecord;
};
constexpr LtNat32 kRlLightUsesRayData = 0x1, kRlLightUsesKindCallbacks = 0x4;
constexpr LtNat32 kRlLightDestroyedMark = 0xDEADBEE;

// Services of the shading services and the fall-off module that the
// records install.
LI_EXPORT LtStatus LiLightEvaluateSoftShadow(LtGenericLight, void *, LtLightSample, LtNat32 *);
LI_EXPORT LtStatus LiLightEvaluateHardShadow(LtGenericLight, void *, LtLightSample, LtNat32 *);
LI_EXPORT LtStatus LiLightEvaluateTransparentSoftShadow(LtGenericLight, void *, LtLightSample, LtNat32 *);
LI_EXPORT LtStatus LiLightEvaluateTransparentHardShadow(LtGenericLight, void *, LtLightSample, LtNat32 *);
LI_EXPORT LtStatus LiLightApproximateHardShadow(LtGenericLight, void *, LtLightSample, LtNat32 *);
LI_EXPORT double LiLightFallOff(LtNat32 type, void *data, double distance, double squaredDistance);
LI_EXPORT double LiLightInverseFallOff(LtNat32 type, void *data, double level);
struct _LtLightMedium;
LI_EXPORT LtStatus LiLightGenericRayDataCreate(LtGenericLight light, _LtLightMedium *medium, double, double,
                                               double);
LI_EXPORT void *LiLightGenericRayDataDestroy(LtGenericLight light);
LI_EXPORT LtStatus RlLightRayIntegrate(LtGenericLight light, const double *origin, const double *direction,
                                       double t0, double t1, _LtLightMedium *medium, double q1, double q2,
                                       double threshold, double *colour);

// Light groups.
LI_EXPORT LtStatus RlLightGroupInitialise(void);
LI_EXPORT LtStatus RlLightGroupTerminate(void);
LI_EXPORT LtStatus RlLightGroupStateDuplicate(const RlLightGroupContext *main, RlLightGroupContext *copy);
LI_EXPORT LtStatus RlLightGroupStateRelease(RlLightGroupContext *copy);
LI_EXPORT RlLightGroupContext *RlLightGroupContextGet(void);
LI_EXPORT LtLightGroup LiLightGroupCreate(void);
LI_EXPORT LtLightGroup LiLightGroupCopy(LtLightGroup group);
LI_EXPORT LtStatus LiLightGroupDestroy(LtLightGroup group);
LI_EXPORT LtStatus LiLightGroupAddLights(LtLightGroup group, LtShaderReference *lights);
LI_EXPORT LtStatus LiLightGroupSetId(LtLightGroup group, LtNat32 id);
LI_EXPORT LtNat32 LiLightGroupGetId(LtLightGroup group);
LI_EXPORT LtShaderReference *LiLightGroupGetLights(LtLightGroup group);
LI_EXPORT LtStatus LiLightGroupSetArg(LtLightGroup group, LtNat32 index, const LtData *value);
LI_EXPORT LtStatus LiLightGroupGetArg(LtLightGroup group, LtNat32 index, LtData *value);
LI_EXPORT LtStatus LiLightGroupListSet(LtLightGroupReference *groups);
LI_EXPORT LtLightGroupReference *LiLightGroupListGet(void);
LI_EXPORT LtLightGroupReference *LiLightGroupReferenceCreate(LtLightGroup group);
LI_EXPORT LtLightGroupReference *LiLightGroupReferenceAppend(LtLightGroupReference *list,
                                                             LtLightGroupReference *other);
LI_EXPORT LtLightGroupReference *LiLightGroupReferenceRemove(LtLightGroupReference *list,
                                                             LtLightGroupReference **removed);
LI_EXPORT LtLightGroupReference *LiLightGroupReferenceListCreate(LtNat32 count, LtLightGroup *groups);
LI_EXPORT LtLightGroupReference *LiLightGroupReferenceCopy(LtLightGroupReference *list, LtNat32 copyGroups);
LI_EXPORT LtLightGroupReference *LiLightGroupReferenceDestroy(LtLightGroupReference *list,
                                                              LtNat32 destroyGroups);
// The active list: the default group first when active, then the active
// groups of the list.
LI_EXPORT RlGenericReference *RlLightGroupActiveListGet(void);
LI_EXPORT LtLightGroup RlLightGroupDefaultGet(void);

// Light pools of a shading context (the main one and each thread copy).
LI_EXPORT LtStatus RlLightPoolCreate(RlLightGroupContext *context);
LI_EXPORT LtStatus RlLightPoolDestroy(RlLightGroupContext *context);

// Generic light records.
LI_EXPORT LtGenericLight LiLightGenericLightCreate(LtNat32 type, LtNat32 secondType);
LI_EXPORT LtGenericLight LiLightGenericLightDestroy(LtGenericLight light);
LI_EXPORT LtStatus LiLightGenericLightInitialise(LtGenericLight light);
LI_EXPORT LtGenericLight LiLightAliasCreate(LtGenericLight light);
LI_EXPORT void LiLightAliasDestroy(LtGenericLight alias);
LI_EXPORT LtGenericLight LiLightAliasGetLight(LtShader light);
LI_EXPORT LtFunc LiLightGetMethod(LtGenericLight light, LtNat32 index);
LI_EXPORT LtStatus LiLightSetMethod(LtGenericLight light, LtNat32 index, LtFunc function);
LI_EXPORT void *LiLightGetFallOffData(LtGenericLight light);
LI_EXPORT LtStatus LiLightSetFallOffData(LtGenericLight light, void *data);
// Files a record as the one of its light shader on the main shading
// context (the shader instance's record), and takes it out again.
LI_EXPORT LtStatus RlGenericLightBind(LtShader shader, LtGenericLight light);
LI_EXPORT LtStatus RlGenericLightUnbind(LtShader shader);
// The record the shader database makes for a light-class instance whose
// prototype gives light data (type, second and third type words), with
// the instance's own data hanging off it, and its release. A record
// filed with RlGenericLightBind takes the place of the instance's own.
LI_EXPORT void *RlGenericLightMake(LtShader shader, const LtNat32 *lightData);
LI_EXPORT void RlGenericLightRelease(void *light);
// The record the shader database had made for the light shader whose
// instance data this is, or none.
LI_EXPORT void *RlGenericLightOfData(const void *data);
LI_EXPORT LtStatus RlGenericLightNoSample(LtGenericLight, LtNat32, double, double, const double *,
                                          const double *, LtLightSample *);
LI_EXPORT LtStatus RlGenericLightSampleOne(LtGenericLight, LtNat32, double, double, const double *,
                                           const double *, LtLightSample *);
LI_EXPORT LtStatus RlGenericLightSampleMany(LtGenericLight, LtNat32, double, double, const double *,
                                            const double *, LtLightSample *);

// Light contexts and samples.
LI_EXPORT LtStatus LiLightContextCreate(LtGenericLight light, LtLightContext *context);
LI_EXPORT LtStatus LiLightContextFill(LtGenericLight light, LtNat32 first, LtNat32 second,
                                      const double *point, const double *direction, LtNat32 shadows,
                                      LtLightContext context);
LI_EXPORT LtLightContext LiLightContextDestroy(LtLightContext context);
LI_EXPORT LtLightSample LiLightSampleCreate(void);
LI_EXPORT LtLightSample LiLightSampleCopy(LtLightSample sample);
LI_EXPORT LtStatus LiLightSampleDestroy(LtLightSample sample);
LI_EXPORT LtLightSample LiLightSampleVisibleAppend(LtLightSample ring, LtLightSample sample);
LI_EXPORT LtLightSample LiLightSampleVisibleRemove(LtLightSample ring, LtLightSample *sample);
LI_EXPORT LtLightSample LiLightSampleVisibleListCreate(LtNat32 count, LtLightSample *samples);
LI_EXPORT RlGenericReference *LiLightSampleReferenceCreate(LtLightSample sample);
LI_EXPORT LtStatus LiLightSampleReferenceDestroy(RlGenericReference *list, LtNat32 destroySamples);
LI_EXPORT RlGenericReference *LiLightSampleReferenceAppend(RlGenericReference *list,
                                                           RlGenericReference *other);
LI_EXPORT RlGenericReference *LiLightSampleReferenceRemove(RlGenericReference *list,
                                                           RlGenericReference **removed);
// A list of the non-null samples, drawn from the calling thread's generator.
LI_EXPORT RlGenericReference *LiLightSampleListCreate(LtNat32 count, LtLightSample *samples);

// Emitted power, the light's primitive, photon emitters.
LI_EXPORT LtStatus LiLightEvaluatePower(LtShader light, double *colour, LtNat32 *word);
LI_EXPORT LtStatus LiLightGetPrimitive(LtShader light, void **primitive);
LI_EXPORT LtStatus LiPhotonEmittersCreate(LtNat32 a, LtNat32 b, LtNat32 c, void **emitters);
LI_EXPORT LtStatus LiPhotonEmitterEmit(void *emitters, LtNat32 word, double *position, double *direction,
                                       double *power);
LI_EXPORT LtStatus LiPhotonEmitterWeight(void *emitters, LtNat32 word, double *weight);
LI_EXPORT LtStatus LiPhotonEmittersDestroy(void *emitters);
