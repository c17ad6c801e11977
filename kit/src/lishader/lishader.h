// The shading state of the shading module (module 5, "lishader"): the
// shading context that every shading service keeps its settings on, the
// materials that bundle a surface's shaders, the shader globals record that
// shaders read and write while one point is shaded, and the pipeline that
// turns a material into work for that point.
//
// The shading context is one record registered as kit context slot 5, so
// every render thread gets its own copy between the kit's worker begin and
// end; all code here reaches it through RlShadingContextGet. Materials are
// shared by every copy: renderers prepare them (LiMaterialReset) before
// threads start, so render threads only read them.
#pragma once

#include "lishaddb.h"
#include "sh_pipe.h"
#include "sh_light.h"
#include "si_thred.h"

#include <cstddef>

struct _LtMaterial;
typedef _LtMaterial *LtMaterial;
struct _LtShadeContext;
typedef _LtShadeContext *LtShadeContext;
struct RlShaderGlobals;
struct RlShadingContext;

// Shader classes the shading state sorts shaders into.
constexpr LtNat32 kRlColourClass = 0x50001, kRlReflectanceClass = 0x50002, kRlTransparencyClass = 0x50003,
                  kRlDisplacementClass = 0x50004, kRlTextureSpaceClass = 0x50005, kRlAllClass = 0x5000B,
                  kRlPipelineClass = 0x5000E, kRlVertexClass = 0x5000F;

// One ring of shade contexts: the ring is its first reference.
struct LtShadeContextReference
{
    LtShadeContextReference *next;
    LtShadeContext context;
};

// A plug-in light (sh_plgin.h): its count of references (registration,
// the active list of an image, every list reference such as a material's),
// its data word, whether it takes part in every material during the
// current image, and its twelve callbacks by type number. Type 8 is called
// with (material, light) when a material lets it go.
struct RlPluginLight;
typedef LtStatus (*RlPluginLightDetachFunc)(LtMaterial material, RlPluginLight *light);
constexpr LtNat32 kRlPluginLightCallBackCount = 12, kRlPluginLightDetach = 8;
struct RlPluginLight
{
    LtNat32 references;
    void *data;
    LtNat32 global;
    LtFunc callbacks[kRlPluginLightCallBackCount];
};
// One counted reference to a plug-in light in one of a material's lists.
struct RlPluginLightReference
{
    RlPluginLightReference *next;
    RlPluginLight *light;
    void *data;
};
constexpr LtNat32 kRlReflectanceClassCount = 13;
// The class index that detaches a light from every per-class list.
constexpr LtNat32 kRlEveryReflectanceClass = 0x0FFFFFFF;

// An override set: shaders that take the place of a material's own when eye
// rays are shaded at shading method 3. Slots: all, displacement, colour,
// reflectance, transparency.
struct RlOverrideSet
{
    LtNat32 present;
    LtNat32 classBits;
    LtNat32 mixed;
    LtShader slots[5];
};
enum RlOverrideSlot
{
    kRlOverrideAll,
    kRlOverrideDisplacement,
    kRlOverrideColour,
    kRlOverrideReflectance,
    kRlOverrideTransparency
};
constexpr LtNat32 kRlOverrideBitDisplacement = 0x01, kRlOverrideBitColour = 0x02,
                  kRlOverrideBitReflectance = 0x04, kRlOverrideBitTransparency = 0x08,
                  kRlOverrideBitAll = 0x10;

// The material record. Slots: colour, transparency, reflectance,
// displacement, texture space, pipeline, vertex; each holds one counted
// reference or nothing.
enum RlMaterialSlot
{
    kRlSlotColour,
    kRlSlotTransparency,
    kRlSlotReflectance,
    kRlSlotDisplacement,
    kRlSlotTextureSpace,
    kRlSlotPipeline,
    kRlSlotVertex,
    kRlSlotCount
};
struct _LtMaterial
{
    LtNat32 stamp;
    LtNat32 transparent;
    LtNat32 displaces;
    LtNat32 transmits;
    LtNat32 reflects;
    LtNat32 hasTextureSpace;
    LtNat32 needsTextureCoordinates;
    LtNat32 needsRayTracing;
    LtShader slots[kRlSlotCount];
    double averageColour[3];
    double specularTransmission;
    double diffuseReflectance;
    double thirdReal;
    void *genericPtr;
    LtNat32 references;
    LtNat32 applicationWord;
    LtNat32 id;
    RlOverrideSet overrides;
    RlPluginLightReference *pluginLights;
    RlPluginLightReference *pluginLightsByClass[kRlReflectanceClassCount];
    LtNat32 patchState;
    // Its index in the image shader table of the image being shaded.
    LtNat32 imageIndex;
};

constexpr LtNat32 kRlGlobalsTableSize = 100;
constexpr size_t kRlGlobalsNameArea = 1000;

// A test's stand-in for the plug-in lights' shading hooks, and a test's
// watch on the light groups' clearing, as the pipeline calls them.
typedef LtStatus (*RlShadingHookFunc)(RlShaderGlobals *globals);

// The shading context record, kit context slot 5. The module-wide fields
// are the ones the shading services of this folder read and write; the
// texture, environment, shadow, noise and light fields belong to modules
// built later and are words here until then.
struct RlShadingContext
{
    void *textureState;
    void *environmentState;
    RlFreeList *shaderEnvironmentStack;
    RlFreeList *shadeContextFreeList;
    RlFreeList *shadeContextReferenceFreeList;
    LtInt32 imageShadingFlags;
    LtInt32 shadingMethod;
    LtInt32 shadingPhase;
    LtInt32 jitterIndex;
    double *jitterTable;
    void *scratchContents;
    void *scratchBuffer;
    LtInt32 scratchCapacity;
    LtFunc eyeRaySetUpHook;
    LtInt32 backgroundState;
    LtShader backgroundShader;
    LtShader foregroundShader;
    void *toneList;
    void *inverseToneList;
    double backgroundScale;
    double foregroundScale;
    LtInt32 backgroundToneMode;
    LtInt32 foregroundToneMode;
    LtInt32 backgroundToned, foregroundToned;
    RlOverrideSet globalShaders;
    void *textureListHead, *bumpListHead;
    void **textureList, **bumpList;
    void *textureFillCursor;
    void *globalEnvironment;
    void *environmentCubeState[5];
    double *viewEyePoint;
    void *viewParam17, *viewOrigin, *viewParam6, *viewParam11, *viewParam22;
    LtNat32 *imageWidth, *imageHeight;
    LtInt32 *imageWindow[4];
    double *viewParam14, *viewParam14b, *viewParam15, *viewParam24, *viewParam26;
    double *imageAxisX, *imageAxisY, *imageCorner;
    double pixelStepX[3], pixelStepY[3], firstPixelCentre[3];
    // The globals table: entries, name area, count and the next free byte
    // of the name area.
    RlShaderGlobalEntry *shaderGlobalNames;
    char *shaderGlobalNameArea;
    LtNat32 shaderGlobalCount;
    size_t shaderGlobalNameUsed;
    // Record size, then the table indexes of "s" and "t".
    LtInt32 shaderGlobalsLayout[3];
    void *shadowState[2];
    LtInt32 shadowsEnabled;
    LtInt32 rayShadowsAllowed;
    LtInt32 perspectiveView;
    LtInt32 threadStateActive;
    LtInt32 imageInProgress;
    LtInt32 rayShadowsActive;
    LtInt32 colourClamp;
    LtInt32 refractionTracking;
    LtInt32 backgroundFlag;
    LtInt32 vertexPhase;
    LtInt32 shadowFlags;
    double colourClampCeiling;
    void *shadowBounds[13];
    LtMaterial defaultMaterial;
    // A render thread's copy: the record it was copied from, which holds the
    // one default material every thread uses. Null in that record itself.
    RlShadingContext *copiedFrom;
    LtInt32 noiseFamily;
    LtFunc noise[6];
    LtInt32 sparseConvolutionImpulses;
    void *noiseTables[8];
    double defaultDerivativeU[3];
    double defaultDerivativeV[3];
    double defaultDown[3];
    double zeroBlock[6];
    LtFunc rayCoreServices[7];
    LtFunc transformServices[6];
    LtFunc driverInterruptPoll;
    LtFunc polygonSetUpHook;
    LtFunc lightShadingBeginHook;
    LtFunc emptyPixelShadeHook;
    LtShader defaultPipelineShader, pipelineShader, shadowMapPipelineShader;
    LtFunc pipelineEntry;
    void *pipelineData;
    LtShaderPrototype pipelinePrototype;
    LtShader defaultVertexShader, vertexShader;
    LtInt32 materialCopyFlag;
    LtFunc vertexEntry;
    void *vertexData;
    LtShaderPrototype vertexPrototype;
    void *reflectanceTerm;
    LtFunc lightServices[21];
    LtFunc materialNameHook;
    LtStatus *interruptFlags;
    RlShaderGlobals *shaderGlobals;
    void *lock;
    LtFunc farmingQuery;
    void *lightPool[4];
    RlFreeList *lightFreeLists[3];
    void *lightGroupState[5];
    void *reflectanceClassTable[3];
    // The main record's table points at the real materials and shaders, a
    // thread copy's at that thread's duplicates.
    RlImageShaderTable imageShaderTable;
    LtFunc pixelPolygonService;
    double imageDefaultScale;
    double textureSharpness;
    void *scratchTransform;
    void *textureData;
    void *pluginLights[5];
    LtInt32 pixelPolygonEnabled;
    void *pixelPolygonState[2];
    void *pixelPrimitive;
    LtInt32 reservedMode;
    void *eventState;
    void *aaState;
    char *imageSearchPaths[2];
    LtShader defaultTextureSpaceShader;
    LtShader zPlaneTextureSpaceShader;
    double saturationColour[3];
    double saturationColour2[3];
    LtInt32 autoSaturation;
    LtFunc postprocessListSetHook, postprocessListGetHook;
    void *modelState[14];
    LtInt32 materialInitWord;
    LtNat32 aaModeFlags;
    LtInt32 imageWords[2];
    LtInt32 textureUnshareOnDestroy;
    LtFunc shadowMapSampleHook;
    double shadowMapOpacityThreshold;
    LtNat32 spareFlags;
    LtFunc tagArchiveWriteHook;
    LtFunc extraServices[4];
    LtFunc imageReduceHook, reducedImageReleaseHook;

    // The shading state's own words.
    RlFreeList *materialFreeList;
    LtNat32 nextMaterialId;
    LtFunc defaultDisplacementEntry, defaultTransparencyEntry;
    LtNat32 modeFlags;
    LtInt32 entryLevel;
    double zeroColour[3];
    RlShadingHookFunc pluginPreShade, pluginPostShade, lightGroupsClear;
    // The per-call caches of the all-class override: displacement, opacity
    // colour and alpha, colour, unit reflectance response.
    double cacheDisplacement[3], cacheOpacity[3], cacheAlpha, cacheColour[3], cacheResponse[3];
    LtNat32 cacheValid[4];

    // The light groups and light pools of this context (sh_lgrp.cpp).
    RlLightGroupContext lightGroups;
    // Image and thread set-up: the forced method, the anti-aliasing word,
    // the image and thread flags, the pass flags of the current execute, the
    // advanced renderer's callbacks, the inverse of the texture sharpness
    // and the foreground's cached entry for the image.
    LtInt32 forcedMethod;
    LtInt32 aaWord;
    LtInt32 imageInitialised, threadInitialised;
    LtInt32 rayTraceHooksEnabled, notRayTraced, interactivePass, intermediatePass;
    LtInt32 advancedPresent;
    LtFunc advancedCallbacks[2];
    double textureSharpnessInverse;
    LtShader foregroundCached;
    LtFunc foregroundCachedEntry;
    void *foregroundCachedData;
    LtShaderPrototype foregroundCachedPrototype;
    // Empty pixels: the function chosen for the image, and whether the
    // background or foreground reads "unitI".
    LtFunc emptyPixelFunction;
    LtInt32 usesUnitI;
    // The renderer's ray-trace callback (callback 0x50008).
    LtFunc rayTraceCallback;

    // Textures (si_tex.cpp): the module status word that memory failures
    // of texture building are or-ed into, and where every copy finds the
    // main record's word.
    LtStatus textureStatusWord;
    LtStatus *textureStatus;

    // Environment sampling (si_envsm.cpp): the calling thread's last
    // footprint and the pyramid level it gave.
    double environmentFootprint;
    double environmentLevel;
    LtInt32 environmentLevelValid;

    // The material comparison's area (sh_cmprf.cpp): its recordings, pass
    // and list answer.
    void *materialCompareArea;
};

// The shading context: made and registered by the module's first
// initialise step; each render thread finds its copy here.
LI_EXPORT RlShadingContext *RlShadingContextGet(void);
LI_EXPORT LtStatus RlShadingContextInitialise(void);
LI_EXPORT LtStatus RlShadingContextTerminate(void);
// The kit context slot the record is registered as.
constexpr LtNat32 kRlShadingContextSlot = 5;
// Stores the defaults of a fresh record (every field not listed is zero).
LI_EXPORT void RlShadingContextDefaults(RlShadingContext *context);
// The per-thread copy and free callbacks registered with slot 5: a copy has
// its own shader globals and scratch buffer and shares the rest.
LI_EXPORT LtStatus RlShadingContextCopy(void *record, void **copy);
LI_EXPORT LtStatus RlShadingContextFree(void *record);
LI_EXPORT LtStatus RlShadingContextReset(void);

// Materials.
LI_EXPORT LtStatus RlMaterialInitialise(void);
LI_EXPORT LtStatus RlMaterialTerminate(void);
LI_EXPORT LtMaterial LiMaterialCreate(void);
LI_EXPORT LtMaterial LiMaterialCopy(LtMaterial material);
LI_EXPORT LtStatus LiMaterialDestroy(LtMaterial material);
LI_EXPORT LtNat32 LiMaterialIncrementReferenceCount(LtMaterial material);
LI_EXPORT LtNat32 LiMaterialDecrementReferenceCount(LtMaterial material);
LI_EXPORT LtStatus LiMaterialSetShader(LtMaterial material, LtShader shader);
LI_EXPORT LtStatus LiMaterialSetShaderByPrototype(LtMaterial material, LtNat32 shaderClass, const char *name);
LI_EXPORT LtShader LiMaterialGetShader(LtMaterial material, LtNat32 shaderClass);
LI_EXPORT LtStatus LiMaterialSetTextureSpace(LtMaterial material, LtShader space);
LI_EXPORT LtShader LiMaterialGetTextureSpace(LtMaterial material);
LI_EXPORT LtStatus LiMaterialSetColour(LtMaterial material, const double *colour);
LI_EXPORT LtStatus LiMaterialGetAverageColour(LtMaterial material, double *colour);
LI_EXPORT LtStatus LiMaterialReset(LtMaterial material);
LI_EXPORT double LiMaterialDiffuseReflectance(LtMaterial material);
LI_EXPORT double LiMaterialSpecularTransmission(LtMaterial material);
LI_EXPORT LtNat32 LiMaterialIsOpaque(LtMaterial material);
LI_EXPORT LtNat32 LiMaterialSupportsPatchProps(LtMaterial material);
LI_EXPORT LtStatus LiMaterialSetGenericPtr(LtMaterial material, void *pointer);
LI_EXPORT void *LiMaterialGetGenericPtr(LtMaterial material);
LI_EXPORT LtStatus LiMaterialSetId(LtMaterial material, LtNat32 id);
LI_EXPORT LtNat32 LiMaterialGetId(LtMaterial material);
LI_EXPORT LtStatus LiMaterialGetName(void *context, LtMaterial material, const char **out);
LI_EXPORT LtStatus LiMaterialPluginLightAttach(LtMaterial material, RlPluginLight *light, LtNat32 index);
LI_EXPORT LtStatus LiMaterialPluginLightDetach(LtMaterial material, RlPluginLight *light, LtNat32 index);
LI_EXPORT LtStatus LiMaterialPluginLightIsAttached(LtMaterial material, RlPluginLight *light, LtNat32 *out);
LI_EXPORT RlPluginLightReference *LiMaterialPluginLightListGet(LtMaterial material);
LI_EXPORT LtStatus LiMaterialPluginLightSetData(LtMaterial material, RlPluginLight *light, void *data);
LI_EXPORT LtStatus LiMaterialPluginLightGetData(LtMaterial material, RlPluginLight *light, void **out);
LI_EXPORT LtStatus RlMaterialPrepare(LtMaterial material);
// Whether any of the material's colour, displacement, transparency and
// reflectance shaders reads texture coordinates: 1 or 0.
LI_EXPORT LtNat32 RlMaterialNeedsTextureCoordinates(LtMaterial material);
// The default material's shader controls 0x50001 to 0x50004; 2 for another
// control.
LI_EXPORT LtStatus RlMaterialControlSet(LtNat32 code, const LtData *value);
LI_EXPORT LtStatus RlMaterialControlGet(LtNat32 code, LtData *value);
// Callbacks 0x50001 to 0x50004.
LI_EXPORT LtShader RlMaterialOverrideGet(LtMaterial material, LtNat32 shaderClass);
LI_EXPORT LtStatus RlMaterialOverrideSet(LtMaterial material, LtNat32 shaderClass, LtShader shader);
LI_EXPORT LtShader RlGlobalOverrideGet(LtNat32 shaderClass);
LI_EXPORT LtStatus RlGlobalOverrideSet(LtNat32 shaderClass, LtShader shader);

// Shader globals.
LI_EXPORT LtStatus RlShaderGlobalsInitialise(RlShadingContext *context);
LI_EXPORT LtStatus RlShaderGlobalsTerminate(RlShadingContext *context);
LI_EXPORT LtStatus RlShaderGlobalsThreadCreate(RlShadingContext *copy);
LI_EXPORT LtStatus RlShaderGlobalsThreadDestroy(RlShadingContext *copy);
LI_EXPORT RlShaderGlobals *LiShaderGetGlobals(void);
LI_EXPORT LtStatus LiShaderAddGlobal(const char *name);
LI_EXPORT size_t LiShaderFindGlobalOffset(const char *name);
LI_EXPORT void *LiShaderFindGlobalAddress(const char *name);
LI_EXPORT LtStatus LiShaderPushEnvironment(void);
LI_EXPORT LtStatus LiShaderPopEnvironment(void);
LI_EXPORT LtStatus LiShaderGlobalsReset(void);
LI_EXPORT LtStatus RlShaderGlobalsPush(RlShadingContext *context);
LI_EXPORT LtStatus RlShaderGlobalsPop(RlShadingContext *context);
LI_EXPORT void RlShaderGlobalsDefaults(RlShadingContext *context, RlShaderGlobals *globals);

// The scan-line test of a point against a ring of points in a plane, on a
// first and a second axis (u and v below). The nearest crossings above and
// below the point on the second axis are answered with their edges (ring
// positions) and edge weights.
struct RlRingSpan
{
    int inside;
    int foundBelow, foundAbove;
    LtNat32 below[2], above[2];
    double belowWeights[2], aboveWeights[2];
    double belowAt, aboveAt;
};
LI_EXPORT void RlRingPointSpan(const double (*ring)[2], LtNat32 count, double pointU, double pointV,
                               RlRingSpan *span);
// The four ring positions and bilinear weights of the point in a span.
LI_EXPORT void RlRingPointWeights(const RlRingSpan *span, double pointV, LtNat32 members[4],
                                  double weights[4]);

// The shade-context services the ring tests read (the shade contexts' own
// module answers them).
LI_EXPORT LtStatus LiShadeContextGetS(LtShadeContext context, double *s);
LI_EXPORT LtStatus LiShadeContextGetT(LtShadeContext context, double *t);
LI_EXPORT LtStatus LiShadeContextGetXo(LtShadeContext context, double *xo);
LI_EXPORT LtStatus LiShadeContextGetYo(LtShadeContext context, double *yo);
LI_EXPORT LtStatus LiShadeContextGetNg(LtShadeContext context, double *ng);
LI_EXPORT LtStatus LiShadeContextSetNg(LtShadeContext context, const double *ng);
LI_EXPORT LtStatus LiShadeContextGetVert(LtShadeContext context, void **vertex);
// Interpolates the four members' vertices with the four weights into the
// shade context's vertex (of the shade context's primitive, else the first
// member's); 0x20000012 when a vertex or the primitive model is missing.
LI_EXPORT LtStatus RlShadeContextInterpolateVertex(LtShadeContext context, LtShadeContext const members[4],
                                                   const double weights[4]);
LI_EXPORT LtNat32 LiShadeContextPointInTexturePolygon(LtShadeContext context, LtShadeContextReference *ring);

// The pipeline; the calls a pipeline shader makes are in sh_pipe.h.
LI_EXPORT LtStatus LiShaderExecute(LtShader shader);
LI_EXPORT LtStatus RlMaterialStagesLoad(LtMaterial material, LtShader textureSpace);
LI_EXPORT LtStatus RlPipelineRunFull(RlShaderGlobals *globals);
// Brings the derivatives of position along s and t that a texture space
// left into the tangent plane of the normal: scaled by their lengths (and
// through the transform, unless the texture space asks otherwise), moved
// apart when they would span a plane containing the normal, projected
// along their cross product, then their lengths stored and the vectors
// normalised.
LI_EXPORT LtStatus RlTextureSpaceDerivativesFinish(LtShader space, void *transform, const double *normal,
                                                   RlShadingContext *context, double *dPds, double *dPdt,
                                                   double *lengthS, double *lengthT);
// The pipeline stage (or the all-class override) over the loaded stages.
LI_EXPORT LtStatus RlShadePoint(RlShaderGlobals *globals);
// Controls 0x50023 and 0x50024.
LI_EXPORT LtStatus RlPipelineShaderSet(LtShader shader);
LI_EXPORT LtStatus RlVertexShaderSet(LtShader shader);
LI_EXPORT LtStatus RlPipelineControlSet(LtNat32 code, const LtData *value);
LI_EXPORT LtStatus RlPipelineControlGet(LtNat32 code, LtData *value);
// Built-in pipeline and vertex shaders: the initialise step registers the
// prototypes and makes the vertex shader; start makes the pipeline shaders.
LI_EXPORT LtStatus RlPipelineShadersStart(void);
LI_EXPORT LtStatus RlPipelineShadersDestroy(void);
LI_EXPORT LtStatus RlVertexShaderDestroy(void);

// Image and thread set-up, tone, background and foreground, and shader
// events.
#include "sh_event.h"
#include "sh_image.h"
#include "sh_tone.h"

// Light fall-off and pixel saturation; material comparison.
#include "sh_falof.h"
#include "sh_compr.h"

// The light list and light shading.
#include "si_light.h"

// A primitive's material and texture-space shader (primitive properties 271
// and 272, si_prop.cpp), and the shading context's default material, made
// on first use. A primitive that names no material of its own answers the
// default material, one without a texture space the default texture-space
// shader (null unless set).
struct _LtPrimitive;
LI_EXPORT LtMaterial RlMaterialDefault(void);
LI_EXPORT LtStatus RlPrimitivePropertiesInitialise(void);
LI_EXPORT LtStatus RlPrimitivePropertiesTerminate(void);
LI_EXPORT LtStatus LiPrimitiveSetMaterial(_LtPrimitive *primitive, LtMaterial material);
LI_EXPORT LtMaterial LiPrimitiveGetMaterial(_LtPrimitive *primitive);
LI_EXPORT LtStatus LiPrimitiveSetTextureSpace(_LtPrimitive *primitive, LtShader space);
LI_EXPORT LtShader LiPrimitiveGetTextureSpace(_LtPrimitive *primitive);

// Shading bound to primitives (sh_shade.cpp): the material of a primitive
// loaded into the stages (its own, else property 271; the texture space
// given, else property 272, else with defaults allowed the "z plane"
// space for contents without texture coordinates), polygon begin, vertex
// and ray-hit shading and their eye-sample forms, and baked vertex colours.
// The eye forms pass their two values to the begin events as two doubles.
struct _LtContents;
LI_EXPORT LtStatus RlMaterialStagesLoadPrimitive(_LtPrimitive *primitive, LtMaterial material, LtShader space,
                                                 bool allowDefaults);
LI_EXPORT void RlShadeContextCacheContents(RlShaderGlobals *globals, _LtPrimitive *primitive);
LI_EXPORT LtStatus RlShadingPolygonBegin(_LtPrimitive *primitive, void *polygon);
LI_EXPORT LtStatus LiShadingInitialisePolygon(_LtPrimitive *primitive, void *polygon);
LI_EXPORT LtStatus RlShadeVertex(_LtPrimitive *primitive, void *vertex);
LI_EXPORT LtStatus RlShadeRayHit(RlShadingContext *context, const double *origin, const double *direction,
                                 _LtPrimitive *primitive, void *polygon);
LI_EXPORT double RlShadingGetOpaqueDepth(void);
// Starts this thread's walk of the jitter table (shadow-map sampling) at
// an entry given by a sample's number, so that a sample's shadows do not
// depend on what the thread sampled before it.
LI_EXPORT void RlShadingStartJitter(LtNat32 sample);
LI_EXPORT LtStatus LiVertexShade(_LtPrimitive *primitive, void *vertex);
LI_EXPORT LtStatus LiEyeVertexShade(_LtPrimitive *primitive, void *vertex, LtNat32 eye, double first,
                                    double second);
// An eye sample of the primitive shaded from inputs that the vertex stage
// puts back into the globals (it runs with no vertex): the primitive's
// current material is loaded, the eye ray goes to the world point the
// stage left, then the surface shaders and the tone run, between the same
// events LiEyeVertexShade signals. 0x20000012 without globals or
// primitive.
LI_EXPORT LtStatus LiEyeGlobalsShade(_LtPrimitive *primitive, LtNat32 eye, double first, double second);
LI_EXPORT LtStatus LiRayShade(const double *origin, const double *direction, _LtPrimitive *primitive,
                              void *polygon);
LI_EXPORT LtStatus LiEyeRayShade(const double *origin, const double *direction, _LtPrimitive *primitive,
                                 void *polygon, LtNat32 eye, double first, double second);
LI_EXPORT LtMaterial LiApplyVertexShading(double scale);
LI_EXPORT LtStatus LiShaderPrepareVertex(RlShaderGlobals *globals, void *vertex);

// Override shaders of eye rays at shading method 3 (sh_ovrd.cpp): the
// wrappers that take the place of a material's stages, the all-class
// override's stage (which RlShadePoint runs in place of the pipeline), and
// their loading after a material's own stages.
LI_EXPORT LtStatus RlOverrideColourStage(LtShaderPrototype prototype, RlShaderGlobals *globals, void *data);
LI_EXPORT LtStatus RlOverrideDisplacementStage(LtShaderPrototype prototype, RlShaderGlobals *globals,
                                               void *data);
LI_EXPORT LtStatus RlOverrideReflectanceStage(LtShaderPrototype prototype, RlShaderGlobals *globals,
                                              void *data);
LI_EXPORT LtStatus RlOverrideTransparencyStage(LtShaderPrototype prototype, RlShaderGlobals *globals,
                                               void *data);
LI_EXPORT LtStatus RlOverrideAllStage(LtShaderPrototype prototype, RlShaderGlobals *globals, void *data);
LI_EXPORT void RlOverrideStagesLoad(RlShadingContext *context, RlShaderGlobals *globals, LtMaterial material);
