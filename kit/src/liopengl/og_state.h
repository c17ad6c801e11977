// The OpenGL renderer's shared records: RlOpenGLState, the module's one
// state record (settings, the frame's view, the light table, the caches of
// OpenGL objects made from kit objects, the hooks and a cache of OpenGL
// enable states), and RlOpenGLContext, the capabilities of one OpenGL
// context of the kit's OpenGL driver (limits, extensions with their entry
// points, Cg and the shading language, shadow techniques).
//
// Every file of the module reads the one state record through
// RlOpenGLStateGet(); it is null before module initialise and after module
// terminate. All of it runs on the thread that owns the current OpenGL
// context, so nothing here is locked.
#pragma once

#include "lisystem.h"

#include <cstdint>

struct _LtShader;
typedef _LtShader *LtShader;
struct _LtMaterial;
typedef _LtMaterial *LtMaterial;
struct _LtPrimitive;
typedef _LtPrimitive *LtPrimitive;
struct _LtTransform;
typedef _LtTransform *LtTransform;
struct _LtView;
typedef _LtView *LtView;
struct _LtShadeContext;
struct LtReference;
struct LtShaderReference;
typedef RlGenericReference RlToneList;
struct RlFreeList;

// Codes of the module (number 111).
enum : LtNat32
{
    RL_OPENGL_MODULE = 111,
    RL_OPENGL_PRIMITIVE_RECORD_LIST = 0x6F0001,
    RL_OPENGL_MATERIAL_REP_LIST = 0x6F0002,
    RL_OPENGL_CACHE_NODE_LIST = 0x6F0003
};

// Statuses the module answers.
inline constexpr LtStatus RL_OPENGL_REFUSED = 2;
inline constexpr LtStatus RL_OPENGL_NO_PRIMITIVE = 6;
inline constexpr LtStatus RL_OPENGL_OPEN_IMAGE = 18;
inline constexpr LtStatus RL_OPENGL_UNSUPPORTED = 256;
inline constexpr LtStatus RL_OPENGL_BAD_CONTROL = 258;
inline constexpr LtStatus RL_OPENGL_GL_ERROR = 0x20000000;
inline constexpr LtStatus RL_OPENGL_NO_MEMORY = 0x20000006;
// A shader the module makes at initialise has no prototype: the shader
// database's own status for a shader it does not know.
inline constexpr LtStatus RL_OPENGL_NO_SHADER = 18;
inline constexpr LtStatus RL_OPENGL_BAD_CODE = 0x20000012;
inline constexpr LtStatus RL_OPENGL_BAD_KIND = 0x20000100;

// The record sizes of the free lists of primitive records (0x6F0001) and
// material representations (0x6F0002), made at initialise before those
// records' code runs: each record type must fit (a static_assert beside
// its definition keeps it so).
inline constexpr LtNat32 kRlOpenGLPrimitiveRecordSize = 512;
inline constexpr LtNat32 kRlOpenGLMaterialRepSize = 1024;

// Dirty bits of the OpenGL state cache.
enum : LtNat32
{
    RL_OPENGL_DIRTY_LIGHTING = 0x1,
    RL_OPENGL_DIRTY_DEPTH_TEST = 0x2,
    RL_OPENGL_DIRTY_BLEND = 0x4,
    RL_OPENGL_DIRTY_POLYGON_STIPPLE = 0x8,
    RL_OPENGL_DIRTY_ALPHA_TEST = 0x10,
    RL_OPENGL_DIRTY_COLOUR_MATERIAL = 0x20,
    RL_OPENGL_DIRTY_SHININESS = 0x40,
    RL_OPENGL_DIRTY_TEXTURE_2D = 0x100
};

// Shadow capability bits of a context.
enum : LtNat32
{
    RL_OPENGL_SHADOW_DUAL_TEXTURE = 0x1,
    RL_OPENGL_SHADOW_REGISTER_COMBINER = 0x2,
    RL_OPENGL_SHADOW_DEPTH_TEXTURE = 0x4
};

// Entry points are kept untyped; each user casts to the signature it calls.
typedef void (*RlOpenGLProc)(void);

// The number of Cg entry points looked up, and of shading-language ones.
inline constexpr int kRlOpenGLCgFunctionCount = 31;
inline constexpr int kRlOpenGLShadingFunctionCount = 23;

// The capabilities of one OpenGL context, made zero-filled at its first
// selection and filled while that context is current.
struct RlOpenGLContext
{
    // Limits.
    LtInt32 stencilBits;
    LtInt32 viewportLimits[2];
    LtInt32 modelViewStackDepth;
    LtInt32 lightLimit;
    LtInt32 textureSizeLimit;
    const char *versionText;
    // Shadow techniques the context can do (RL_OPENGL_SHADOW_*).
    LtNat32 shadowCapabilities;
    // Extensions: each flag is set only when the name is in GL_EXTENSIONS and
    // every listed entry point was found.
    LtBoolean borderClamp;
    LtBoolean textureAdd;
    LtBoolean swapHint;
    RlOpenGLProc addSwapHintRect;
    LtBoolean separateSpecular;
    LtBoolean secondaryColour;
    RlOpenGLProc secondaryColourFunctions[5];
    LtBoolean cubeMaps;
    LtBoolean texture3D;
    RlOpenGLProc texture3DFunctions[2];
    LtBoolean shadowCompare;
    LtBoolean depthTextures;
    LtBoolean shadowAmbient;
    LtBoolean textureCombine;
    LtBoolean multitexture;
    LtInt32 textureUnits;
    RlOpenGLProc multitextureFunctions[10];
    LtBoolean registerCombiners;
    RlOpenGLProc registerCombinerFunctions[11];
    LtBoolean floatTextures;
    LtBoolean floatBuffers;
    // The Cg run time on this context.
    LtBoolean cgUsable;
    void *cgContext;
    RlOpenGLProc cgFunctions[kRlOpenGLCgFunctionCount];
    // The OpenGL shading language's object functions.
    LtBoolean shadingLanguageUsable;
    RlOpenGLProc shadingFunctions[kRlOpenGLShadingFunctionCount];
};

// A keyed list of entries: nodes come from the state's node free list.
typedef int (*RlOpenGLCacheCompare)(const void *key, void *entry);
typedef LtStatus (*RlOpenGLCacheDestroyEntry)(void *entry);
struct RlOpenGLCacheNode
{
    RlOpenGLCacheNode *next;
    void *entry;
};
struct RlOpenGLCache
{
    RlOpenGLCacheCompare compare;
    RlOpenGLCacheDestroyEntry destroy;
    void *lastFound;
    RlOpenGLCacheNode *head;
};

// A frame's scene passes: a table of begin and end functions called with
// the list's user data, which the factory made.
typedef LtStatus (*RlOpenGLPassFunc)(void *data);
typedef void *(*RlOpenGLPassFactory)(LtNat32 argument);
typedef LtStatus (*RlOpenGLPassDestroy)(void *data);
struct RlOpenGLPass
{
    RlOpenGLPassFunc begin;
    RlOpenGLPassFunc end;
};
struct RlOpenGLPassList
{
    LtNat32 count;
    RlOpenGLPass *passes;
    void *data;
    LtNat32 kind;
    RlOpenGLPassFactory factory;
    RlOpenGLPassDestroy destroy;
};

// An annotation function called with its data word at image end.
typedef void (*RlOpenGLAnnotationFunc)(void *data);
struct RlOpenGLAnnotation
{
    RlOpenGLAnnotation *next;
    RlOpenGLAnnotationFunc function;
    void *data;
};

// The frame's shadow technique and its lookup texture.
struct RlOpenGLShadowLookup
{
    LtBoolean active;
    LtNat32 technique;
    LtNat32 texture;
    LtNat32 textureKind;
    LtInt32 context;
};

// The head of one light record of the light table: the light shader, the
// OpenGL light number it was given for the frame (-1: lit in software) and
// whether it is switched on. The lights code keeps its own fields in a
// record that starts with this head.
struct RlOpenGLLightRecord
{
    LtShader shader;
    LtInt32 glLight;
    LtBoolean on;
};

// Hooks the callbacks function reads and replaces.
typedef LtStatus (*RlOpenGLImageHook)(void);
typedef LtStatus (*RlOpenGLListRenderHook)(LtReference *list);
typedef LtStatus (*RlOpenGLPassCountHook)(void);
typedef LtStatus (*RlOpenGLPassHook)(LtNat32 index);
typedef LtStatus (*RlOpenGLTextureBakeHook)(void *argument);
typedef LtStatus (*RlOpenGLShadowClipHook)(void *argument);

// Module-13 callbacks (an optional kit module): create, destroy, two that
// must exist, set a numbered parameter, and one more that must exist.
typedef void *(*RlOpenGLPresetCreate)(void);
typedef LtStatus (*RlOpenGLPresetDestroy)(void *preset);
typedef LtStatus (*RlOpenGLPresetParameter)(void *preset, LtNat32 number, const LtData *value);

// The kit environment as an OpenGL texture: the texture name (0 none), its
// kind (1 cube map, 2 2D texture), the driver context it was made in, the
// kit environment it was made from, whether it is valid, and the status of
// its last build (a build whose images could not be made is kept, valid,
// with no texture and that status, until the environment, the context or
// an invalidation changes it).
struct RlOpenGLEnvTexture
{
    LtNat32 texture;
    LtNat32 kind;
    LtInt32 context;
    const void *environment;
    LtBoolean valid;
    LtStatus status;
    // Builds since the state was made.
    LtNat32 builds;
};

// The module's one state record.
struct RlOpenGLState
{
    // Settings: one field per control, with the control's default.
    LtNat32 displayListMode;        // 0x6F0001, 0
    LtNat32 drawStyle;              // 0x6F0002, 1
    LtNat32 facetingPreset;         // 0x6F0003, 1
    LtNat32 lightingMode;           // 0x6F0004, 2
    LtNat32 materialDetail;         // 0x6F0005, 5
    LtNat32 materialRepMode;        // 0x6F0006, 4
    LtNat32 textureQuality;         // 0x6F0007, 1
    LtNat32 displayListThreshold;   // 0x6F0009, 20
    double clearColour[3];          // 0x6F000A, black
    LtBoolean textureOption4;       // 0x6F000B, 1
    LtBoolean texturesOn;           // 0x6F000C, 1
    LtBoolean noSwap;               // 0x6F000D, 0
    LtNat32 backgroundClear;        // 0x6F000E, 3
    LtNat32 maxTextureSize;         // 0x6F000F, 128
    LtNat32 backgroundMode;         // 0x6F0010, 4
    LtNat32 decalMode;              // 0x6F0011, 1
    LtBoolean copyPrimitives;       // 0x6F0012, 0
    LtNat32 lightingOption;         // 0x6F0013, 0
    LtBoolean forceVertexArrays;    // 0x6F0014, 0
    LtBoolean toneAutoSetup;        // 0x6F0015, 1
    LtNat32 materialPassMode;       // 0x6F0016, 1
    float edgeColour[3];            // 0x6F0017, white
    LtNat32 maxBackgroundSize;      // 0x6F0018, 256
    LtBoolean releaseExpanded;      // 0x6F0019, 1
    LtNat32 shadowMode;             // 0x6F001A, 0
    LtNat32 shadowTechnique;        // 0x6F001B, 2
    LtBoolean mipmaps;              // 0x6F001D, 0
    LtBoolean clampImageTextures;   // 0x6F001E, 0
    LtNat32 maxImageTextureSize;    // 0x6F001F, 64
    LtBoolean programmableShading;  // 0x6F0020, 0
    LtBoolean allowShaderPrograms;  // 0x6F0021, 1
    LtNat32 primitivePropertyMask1; // 0x6F0022, 0
    LtNat32 primitivePropertyMask2; // 0x6F0023, 0
    LtNat32 textureBakeOptions;     // 0x6F0024, 0
    LtInt32 viewportOrigin[2];      // 0x6F0400, 0x6F0401
    double textureMapScale;         // 0x6F0402, 1.0

    // Lifecycle.
    LtBoolean ready;
    LtBoolean imageOpen;
    LtBoolean rendererTested;
    LtBoolean deviceQuirk;

    // Context selection: one capability record per driver context
    // identifier, the current one (null outside images and queries), the
    // current identifier and the default identifier (-1).
    RlOpenGLContext **contexts;
    LtNat32 contextCapacity;
    RlOpenGLContext *current;
    LtInt32 currentContext;
    LtInt32 defaultContext;

    // Cached OpenGL state: the enables the setters last issued, the
    // shininess, and the bits of the entries that must be issued again.
    LtNat32 lighting;
    LtNat32 depthTest;
    LtNat32 blend;
    LtNat32 polygonStipple;
    LtNat32 alphaTest;
    LtNat32 colourMaterial;
    LtNat32 texture2D;
    float shininess;
    LtNat32 dirty;

    // The view of the frame: the kit view, the kind of its viewing volume
    // (2 perspective), the unit viewing direction, the eye, the model-view
    // matrix with its inverse, and the viewport's size in pixels.
    LtView view;
    LtNat32 projection;
    double direction[3];
    double eye[3];
    double modelView[16];
    double modelViewInverse[16];
    LtNat32 viewportSize[2];

    // Free lists: primitive records, material representations, cache nodes.
    RlFreeList *primitiveRecords;
    RlFreeList *materialReps;
    RlFreeList *cacheNodes;

    // Keyed caches: material representations, backgrounds, light records
    // (compared by shader, destroyed with their shadow map) and GPU programs.
    RlOpenGLCache *materialCache;
    RlOpenGLCache *backgroundCache;
    RlOpenGLCache *lightCache;
    RlOpenGLCache *programCache;

    // The light table: the lights of the frame, capacity 8 at first.
    RlOpenGLLightRecord **lights;
    LtNat32 lightCapacity;
    LtNat32 lightCount;

    // Kit objects made at initialise: a shade context, the "z plane" texture
    // space, a polygon primitive, a material, the "eye" default light with
    // its kit light record, the "plain coverage" transparency and a
    // transform.
    _LtShadeContext *shadeContext;
    LtShader textureSpace;
    LtPrimitive primitive;
    LtMaterial material;
    LtShader defaultLight;
    void *defaultLightRecord;
    LtShader coverage;
    LtTransform transform;

    // Module-13 presets: the six callbacks (create, destroy, two more,
    // parameter, one more), whether all six exist, presets A and B, the one
    // in force during a frame and the kit control values it displaced.
    LtFunc presetCallbacks[6];
    LtBoolean presetsAvailable;
    void *presetA;
    void *presetB;
    void *presetInForce;
    LtData savedPresetControl;
    LtData savedPresetFlag;

    // The word kit control 0x10007 points to, cleared at every scene set-up,
    // and the driver's interrupt check fetched then.
    LtNat32 *interruptWord;
    LtFunc checkInterrupt;
    // The geometry operators' control 0x16000E as it was before the frame.
    LtData savedGeometryControl;
    LtBoolean geometryControlSaved;
    // Programmable shading is active for this frame.
    LtBoolean programsActive;
    // The frame's lighting option (0x6F0013, or 0 without material detail).
    LtNat32 frameLightingOption;

    // The frame's shadow technique and lookup texture.
    RlOpenGLShadowLookup shadowLookup;

    // Frame options: the scene pass list, the annotation functions, the
    // draw buffer (0 back, 1 front, 2 other), the polygon offset's mode and
    // sense, the tone list with its set-up flag, and the kit tone list that
    // image end puts back.
    RlOpenGLPassList *passList;
    RlOpenGLAnnotation *annotations;
    LtNat32 drawBuffer;
    LtNat32 polygonOffsetMode;
    LtNat32 polygonOffsetSense;
    RlToneList *toneList;
    LtBoolean toneListSetUp;
    RlToneList *savedToneList;

    // Hooks, with the module's own functions installed at initialise.
    RlOpenGLImageHook imageBegin;
    RlOpenGLImageHook imageEnd;
    RlOpenGLListRenderHook primitiveListRender;
    RlOpenGLPassCountHook scenePassCount;
    RlOpenGLPassHook scenePassBegin;
    RlOpenGLPassHook scenePassEnd;
    RlOpenGLTextureBakeHook textureBake;
    RlOpenGLShadowClipHook shadowClip;

    // Working fields of the primitive renderer: the module's transform stack
    // (destroyed at image end), the blended primitives deferred to image end,
    // the nesting count of GL_NORMALIZE, the current material representation
    // and the per-frame counters.
    void *transformStack;
    LtNat32 transformDepth;
    void *deferredPrimitives;
    LtInt32 normaliseCount;
    void *currentMaterialRep;
    LtNat32 frameCounters[4];
    LtNat32 frontFaceCW;

    // Working fields of the GPU program text (unused while no Cg run time is
    // there): the generated program records, and the run-time libraries
    // programs include, made once per name (og_gpulb.h).
    void *programRecords;
    void *programLibraries;
    // The program lights of the light list last set: their functions, the
    // directed lights' shadow-matrix records, and the OR of their generator
    // flags (og_gpupr.h).
    void **programLights;
    LtNat32 programLightCount;
    void *programShadowMatrices;
    LtNat32 programShadowMatrixCount;
    LtNat32 programLightFlags;

    // The environment map as an OpenGL texture (og_env.h).
    RlOpenGLEnvTexture environmentTexture;

    // Material representations and lights: the OpenGL and software light
    // counts of the frame, the light change counter and light-list stamp,
    // the ambient sum, the no-light and no-ambient flags, the assigned light
    // list with its changed flag, the frame's software-lighting mode (0
    // OpenGL only, 1 mixed, 2 all in software), the eye vector of the last
    // point lit, the representation last drawn as a plain colour, the pass
    // begun last, whether GPU programs are in use, and the shadow passes'
    // lighting-passes, light-pass and colour-pass flags.
    LtNat32 glLightCount;
    LtNat32 softwareLightCount;
    LtNat32 lightChangeCounter;
    LtNat32 lightListStamp;
    double ambientSum[3];
    LtBoolean noLight;
    LtBoolean noAmbient;
    LtShaderReference *assignedLightList;
    LtBoolean assignedLightListChanged;
    LtNat32 softwareLighting;
    LtBoolean eyeVectorValid;
    double eyeVectorPoint[3];
    double eyeVector[3];
    void *currentPlainMaterial;
    LtInt32 passIndex;
    LtBoolean programsInUse;
    LtBoolean lightingPasses;
    LtBoolean lightPass;
    LtBoolean colourPass;

    // Material textures: the renderer's 2D texture transform (4 x 4, row
    // vectors; the identity while textureTransformSet is 0), concatenated
    // into the GL texture matrix of a pass, and whether the pass's texture
    // coordinates are evaluated per vertex rather than generated.
    double textureTransform[16];
    LtBoolean textureTransformSet;
    LtBoolean perVertexTexture;

    // Shadow maps: the number of maps drawn since the state was made.
    LtNat32 shadowMapsMade;

    // The edge style's masks of edge flags, set by the host: an edge is
    // drawn when its flags meet neither the hide mask nor the not-drawn bit
    // (0x20), or when they meet the show mask; a show mask with bit 4 has
    // each edge's silhouette bit (4) recomputed from the eye first. Both 0
    // when the state is made.
    LtNat32 edgeShowMask;
    LtNat32 edgeHideMask;
};

// The one state record, or null outside module initialise and terminate.
RlOpenGLState *RlOpenGLStateGet();

// Module initialise and terminate (queries 5 and 9 of the module entry).
LtStatus RlOpenGLStateCreate();
LtStatus RlOpenGLStateDestroy();

// Capability records.
LtStatus RlOpenGLContextSelect();
LtStatus RlOpenGLContextCurrentSelect();
LtStatus RlOpenGLContextFill(RlOpenGLContext *record);
LtStatus RlOpenGLContextDestroy(RlOpenGLContext *record);

// The OpenGL state cache.
void RlOpenGLSetLighting(LtNat32 on);
void RlOpenGLSetDepthTest(LtNat32 on);
void RlOpenGLSetBlend(LtNat32 on);
void RlOpenGLSetPolygonStipple(LtNat32 on);
void RlOpenGLSetAlphaTest(LtNat32 on);
void RlOpenGLSetColourMaterial(LtNat32 on);
void RlOpenGLSetTexture2D(LtNat32 on);
void RlOpenGLSetShininess(double value);
void RlOpenGLSetLight(LtNat32 on, LtNat32 index);

// Keyed caches.
RlOpenGLCache *RlOpenGLCacheCreate(RlOpenGLCacheCompare compare, RlOpenGLCacheDestroyEntry destroy);
void *RlOpenGLCacheFind(RlOpenGLCache *cache, const void *key);
LtStatus RlOpenGLCacheAdd(RlOpenGLCache *cache, void *entry);
LtStatus RlOpenGLCacheRemove(RlOpenGLCache *cache, const void *key);
LtStatus RlOpenGLCacheClear(RlOpenGLCache *cache);
LtStatus RlOpenGLCacheDestroy(RlOpenGLCache *cache);

// Kind tables of shader names (exact names; anything else the last kind).
LtNat32 RlOpenGLLightKind(const char *name);
LtNat32 RlOpenGLReflectanceKind(const char *name);
LtNat32 RlOpenGLBackgroundKind(const char *name);
LtNat32 RlOpenGLTextureSpaceKind(const char *name);

// 1 when one of the shader's argument names is name exactly.
int RlOpenGLShaderHasArg(LtShader shader, const char *name);

// The power-of-two texture size to use for a wanted size.
LtNat32 RlOpenGLTextureSizeFit(LtNat32 size, LtNat32 limit);

// Delete a display list or texture in the driver context that made it (a
// negative context: the current one).
LtStatus RlOpenGLDisplayListDelete(LtNat32 list, LtInt32 context);
LtStatus RlOpenGLTextureDelete(LtNat32 texture, LtInt32 context);

// The Cg entry points on a context being filled: looked up by name through
// the driver, usable when all are there, a profile pair is supported and a
// Cg context is made. The names in lookup order.
extern const char *const kRlOpenGLCgFunctionNames[kRlOpenGLCgFunctionCount];
void RlOpenGLCgFill(RlOpenGLContext *record);
void RlOpenGLCgRelease(RlOpenGLContext *record);

// Scene passes.
RlOpenGLPassList *RlOpenGLPassListCreate(LtNat32 kind, RlOpenGLPassFactory factory,
                                         RlOpenGLPassDestroy destroy);
LtStatus RlOpenGLPassListSetPass(RlOpenGLPassList *list, LtNat32 index, RlOpenGLPassFunc begin,
                                 RlOpenGLPassFunc end);
LtStatus RlOpenGLPassListDestroy(RlOpenGLPassList *list);
LtStatus RlOpenGLToneListPrepare(RlToneList *list, LtView view, LtReference *primitives);

// Calls into the primitive renderer: its drawing of
// a circular primitive list (the default primitive-list render hook; a null
// list is the kit's current one) and what invalidation does to one
// primitive's OpenGL record (the flag bits of LiOpenGLPrimitiveInvalidate,
// groups and referenced lists included).
LtStatus RlOpenGLPrimitiveListDraw(LtReference *list);
LtStatus RlOpenGLPrimitiveRecordInvalidate(LtPrimitive primitive, LtNat32 flags);
// The primitive renderer's part of image end: destroys the transforms left
// on the module's transform stack and draws the blended primitives it
// deferred during the frame, far to near.
LtStatus RlOpenGLImageEndPrimitives(void);

// The frame's pieces: the default hooks and the scene set-up.
LtStatus RlOpenGLImageBeginDefault();
LtStatus RlOpenGLImageEndDefault();
LtStatus RlOpenGLSceneSetUp();
LtStatus RlOpenGLScenePassCountDefault();
LtStatus RlOpenGLScenePassBeginDefault(LtNat32 index);
LtStatus RlOpenGLScenePassEndDefault(LtNat32 index);
// Whether the renderer string names a device whose texture-coordinate
// generation is replaced by per-vertex coordinates (exact names only).
bool RlOpenGLRendererHasQuirk(const char *renderer);
// Whether programmable shading is on for the frame (control 0x6F0020 and a
// usable Cg run time on the current context).
LtBoolean RlOpenGLProgramsActive();
