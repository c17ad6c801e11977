// The module's one state record and what it owns: made zero-filled with
// the controls' defaults at module initialise, with its free lists,
// caches, capability array, light table, kit objects and hooks; destroyed
// with all of it at module terminate. Also the capability records of the
// driver's contexts, the OpenGL state cache, keyed caches, the kind tables
// of shader names, texture-size fitting and deletion of OpenGL objects in
// the context that made them.
#include "liopengl.h"
#include "og_drv.h"
#include "og_kit.h"
#include "og_mtex.h"
#include "og_env.h"
#include "og_gpulb.h"
#include "og_gpupr.h"
#include "og_state.h"

#include "limemman.h"

// The macro has to stand before the first include of <GL/glext.h>, which declares the prototypes
// of extension functions only when it is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

// The primitive renderer's working record, destroyed with the state.
LtStatus RlOpenGLPrimitiveWorkDestroy();

namespace
{

// Null until RlOpenGLStateCreate and again after RlOpenGLStateDestroy. The setters and cache
// functions below test it rather than assume that the module is initialised.
RlOpenGLState *g_state = nullptr;

// The slot array's capacity is kept a multiple of this. It starts at 16, and RlOpenGLContextSelect
// rounds it up from the slot it needs.
constexpr LtNat32 kContextStep = 16;
// The driver hands out context identifiers counting from 1; an identifier
// beyond this (an application's own identifier hook may answer anything)
// would make the slot array gigabytes long, and is answered as memory
// running out instead.
constexpr LtNat32 kMaxContextSlot = 1u << 16;
constexpr LtNat32 kInitialLights = 8;
// Records per block of the free lists of primitive records and material
// representations, which are larger than the kit's standard block holds.
constexpr LtNat32 kRecordsPerBlock = 32;
// Shader classes of the kit objects made at initialise.
constexpr LtNat32 kTextureSpaceClass = 0x50005, kLightClass = 0x50008, kTransparencyClass = 0x50003;
// The optional module-13 callbacks, and the kit's accumulated error word.
constexpr LtNat32 kPresetCallbackFirst = 0xD000A;
constexpr LtNat32 kErrorWordControl = 0x10007;
// Shininess values closer than this count as equal in the state cache.
constexpr double kShininessTolerance = 0.001;
// OpenGL takes specular exponents from 0 to 128 only; a material's may lie
// beyond (a very smooth surface), and a value outside would be an OpenGL
// error of the frame. The exponent issued is clamped, a NaN taken as 0.
constexpr double kShininessLimit = 128.0;

// Expects a record that is already zero-filled: a control not named here keeps 0 as its default.
// It runs before any kit object is made.
void SetDefaults(RlOpenGLState &s)
{
    s.displayListMode = 0;
    s.drawStyle = 1;
    s.facetingPreset = 1;
    s.lightingMode = 2;
    s.materialDetail = 5;
    s.materialRepMode = 4;
    s.textureQuality = 1;
    s.displayListThreshold = 20;
    s.textureOption4 = 1;
    s.texturesOn = 1;
    s.backgroundClear = 3;
    s.maxTextureSize = 128;
    s.backgroundMode = 4;
    s.decalMode = 1;
    s.toneAutoSetup = 1;
    s.materialPassMode = 1;
    s.edgeColour[0] = s.edgeColour[1] = s.edgeColour[2] = 1.0f;
    s.maxBackgroundSize = 256;
    s.releaseExpanded = 1;
    s.shadowTechnique = 2;
    s.maxImageTextureSize = 64;
    s.allowShaderPrograms = 1;
    s.textureMapScale = 1.0;
}

// Elements 0, 5, 10 and 15 are the diagonal, the indexes divisible by 5. The result is the same
// for row and column order.
void Identity(double *m)
{
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1.0 : 0.0;
}

// Entries compared by identity unless their owner sets its own compare.
int SameEntry(const void *key, void *entry)
{
    // Follows the compare convention of the caches, as strcmp does: 0 means a match, anything else
    // a difference.
    return key == entry ? 0 : 1;
}

// A shader of the module's own: none, with the shader database's status
// for an unknown shader added when no prototype of that name exists (the
// database reports which), or 0x20000006 when one exists but no instance
// could be made.
LtShader MakeShader(LtNat32 shaderClass, const char *name, LtStatus &status)
{
    // The status is only added to, so the caller must start it at a known value and can collect
    // the failures of several shaders in it.
    LtShader shader = LiShaderCreate(shaderClass, name);
    if (!shader) {
        const bool known = RlShaderPrototypeExists(shaderClass, name);
        status |= known ? RL_OPENGL_NO_MEMORY : RL_OPENGL_NO_SHADER;
    }
    return shader;
}

// The kit objects of the data model, in their order. A failure to make the
// primitive answers 6 at once; a missing shader adds 18, any other failure
// 0x20000006.
LtStatus MakeKitObjects(RlOpenGLState &s)
{
    // Each pointer is stored even when null, and RlOpenGLStateDestroy tests each one, so a partly
    // made set can still be torn down.
    LtStatus status = 0;
    s.shadeContext = LiShadeContextCreate();
    if (!s.shadeContext)
        status |= RL_OPENGL_NO_MEMORY;
    s.textureSpace = MakeShader(kTextureSpaceClass, "z plane", status);
    if (s.textureSpace)
        LiShaderReset(s.textureSpace);
    s.primitive = LiPrimitiveCreate(nullptr, 12);
    // The code is returned alone, without the failures collected so far, because
    // RlOpenGLStateCreate recognises it by an equality test. Or-ing other bits into it would
    // defeat that test.
    if (!s.primitive)
        return RL_OPENGL_NO_PRIMITIVE;
    s.material = LiMaterialCreate();
    if (!s.material)
        status |= RL_OPENGL_NO_MEMORY;
    s.defaultLight = MakeShader(kLightClass, "eye", status);
    if (s.defaultLight) {
        // The default light belongs to no light group, as setting a group
        // list leaves a light that no group claims.
        LtGenericLight light = LiLightAliasGetLight(s.defaultLight);
        // The lookup may give no light record. The light shader is then kept, and
        // defaultLightRecord simply stays null.
        if (light)
            light->group = nullptr;
        s.defaultLightRecord = light;
    }
    s.coverage = MakeShader(kTransparencyClass, "plain coverage", status);
    if (s.coverage) {
        const LtData one = RlDataReal(1.0, LtTypeFloat);
        LiShaderSetArg(s.coverage, "coverage", &one);
    }
    s.transform = LiTransformCreate();
    if (!s.transform)
        status |= RL_OPENGL_NO_MEMORY;
    return status;
}

void FetchPresetCallbacks(RlOpenGLState &s)
{
    // Availability is all or nothing: it is assumed first, and one null among the six callbacks,
    // 0xD000A to 0xD000F, withdraws it. The loop still runs to the end, so the callbacks that do
    // exist are stored either way.
    s.presetsAvailable = 1;
    for (LtNat32 i = 0; i < 6; ++i) {
        s.presetCallbacks[i] = LiCallBackGet(kPresetCallbackFirst + i);
        if (!s.presetCallbacks[i])
            s.presetsAvailable = 0;
    }
}

void FetchErrorWord(RlOpenGLState &s)
{
    // The state keeps a pointer to the word, not its value, so later reads see what it holds at
    // that moment. If the control fails or answers another type, interruptWord stays null from the
    // zero fill, and readers must allow for that.
    LtData word{};
    if (LiControlGet(kErrorWordControl, &word) == 0 && word.type == LtTypeGenericPtr)
        s.interruptWord = static_cast<LtNat32 *>(word.value.ptr);
}

LtStatus DestroyPassList(RlOpenGLState &s)
{
    LtStatus status = 0;
    if (s.passList)
        status |= RlOpenGLPassListDestroy(s.passList);
    // Cleared even when the destroy call reports a failure, so the same list cannot be destroyed a
    // second time.
    s.passList = nullptr;
    return status;
}

void FreeAnnotations(RlOpenGLState &s)
{
    while (RlOpenGLAnnotation *a = s.annotations) {
        // The head moves on before the record is freed, since the next pointer lies inside the
        // memory about to go.
        s.annotations = a->next;
        LiDeallocate(a);
    }
}

// Takes the pointer by reference so that the state's own member becomes null with the cache. A
// cache that was never made counts as success.
LtStatus DestroyCache(RlOpenGLCache *&cache)
{
    LtStatus status = cache ? RlOpenGLCacheDestroy(cache) : 0;
    cache = nullptr;
    return status;
}

} // namespace

// Answers null outside the lifetime of the state. During RlOpenGLStateCreate it already answers
// the record while later members are still null.
RlOpenGLState *RlOpenGLStateGet()
{
    return g_state;
}

// A nonzero result does not mean that nothing was made. Except for the two early refusals, the
// record stays in g_state with whatever succeeded, and RlOpenGLStateDestroy must release it before
// another create is accepted.
LtStatus RlOpenGLStateCreate()
{
    if (g_state)
        return RL_OPENGL_REFUSED;
    auto *s = static_cast<RlOpenGLState *>(LiAllocate(sizeof(RlOpenGLState)));
    if (!s)
        return RL_OPENGL_REFUSED;
    // The rest of this function and the teardown rely on the zero fill: null pointers, zero counts
    // and zero capacities mean "not made".
    std::memset(static_cast<void *>(s), 0, sizeof *s);
    g_state = s;
    s->primitiveRecords = LiFreeListCreateVariable(RL_OPENGL_PRIMITIVE_RECORD_LIST,
                                                   kRlOpenGLPrimitiveRecordSize, kRecordsPerBlock);
    s->materialReps =
        LiFreeListCreateVariable(RL_OPENGL_MATERIAL_REP_LIST, kRlOpenGLMaterialRepSize, kRecordsPerBlock);
    // One node list serves all the keyed caches. RlOpenGLCacheAdd reaches it through g_state, so
    // no entry can be added before this point.
    s->cacheNodes = LiFreeListCreate(RL_OPENGL_CACHE_NODE_LIST, sizeof(RlOpenGLCacheNode));
    SetDefaults(*s);
    // Used by RlOpenGLContextCurrentSelect when the driver reports no current context. A value of
    // -1 leads to slot 0 of the context array.
    s->defaultContext = -1;
    // With every bit set, the first call of each cached setter reaches OpenGL even if the wanted
    // value equals the zero in the record. What OpenGL holds at the start is not known here.
    s->dirty = 0xFFFFFFFFu;
    // The other two components are 0 from the fill, which makes the default direction (0, 0, -1).
    s->direction[2] = -1.0;
    Identity(s->modelView);
    Identity(s->modelViewInverse);
    RlOpenGLEnvTextureInit(&s->environmentTexture);
    LtStatus status = 0;
    if (!s->primitiveRecords || !s->materialReps || !s->cacheNodes)
        status |= RL_OPENGL_NO_MEMORY;
    s->contexts = static_cast<RlOpenGLContext **>(LiAllocate(kContextStep * sizeof(RlOpenGLContext *)));
    if (s->contexts) {
        std::memset(static_cast<void *>(s->contexts), 0, kContextStep * sizeof(RlOpenGLContext *));
        // The capacity is raised only once the array exists. When the allocation fails it stays 0,
        // and the loop over the slots in RlOpenGLStateDestroy does not touch the null array.
        s->contextCapacity = kContextStep;
    } else {
        status |= RL_OPENGL_NO_MEMORY;
    }
    // Without a destroy function a cache only drops its nodes on removal and leaves the entries
    // alone. An owner whose entries must be freed has to set one.
    s->materialCache = RlOpenGLCacheCreate(SameEntry, nullptr);
    s->backgroundCache = RlOpenGLCacheCreate(SameEntry, nullptr);
    s->lightCache = RlOpenGLCacheCreate(SameEntry, nullptr);
    s->programCache = RlOpenGLCacheCreate(SameEntry, nullptr);
    if (!s->materialCache || !s->backgroundCache || !s->lightCache || !s->programCache)
        status |= RL_OPENGL_NO_MEMORY;
    // An array of pointers only. lightCount stays 0 here, so RlOpenGLSetLight ignores every index
    // until lights have been entered.
    s->lights =
        static_cast<RlOpenGLLightRecord **>(LiAllocate(kInitialLights * sizeof(RlOpenGLLightRecord *)));
    if (s->lights) {
        std::memset(static_cast<void *>(s->lights), 0, kInitialLights * sizeof(RlOpenGLLightRecord *));
        s->lightCapacity = kInitialLights;
    } else {
        status |= RL_OPENGL_NO_MEMORY;
    }
    const LtStatus objects = MakeKitObjects(*s);
    // Leaves before the lookup context, the callbacks and the hooks are set, so after this result
    // the state is fit only for RlOpenGLStateDestroy.
    if (objects == RL_OPENGL_NO_PRIMITIVE)
        return objects;
    status |= objects;
    // Context 0 would count as a driver context in RlOpenGLTextureDelete, which makes any
    // identifier from 0 up current first. The zero fill is therefore not a usable "none" here.
    s->shadowLookup.context = -1;
    FetchPresetCallbacks(*s);
    FetchErrorWord(*s);
    // The hooks start with the module's own functions, so the renderer has something to call
    // before an application sets its own.
    s->imageBegin = RlOpenGLImageBeginDefault;
    s->imageEnd = RlOpenGLImageEndDefault;
    s->primitiveListRender = RlOpenGLPrimitiveListDraw;
    s->scenePassCount = RlOpenGLScenePassCountDefault;
    s->scenePassBegin = RlOpenGLScenePassBeginDefault;
    s->scenePassEnd = RlOpenGLScenePassEndDefault;
    // The casts switch off the compiler's check of the signature. If the parameters of
    // RlGLTextureBake change, the hook type has to be changed with them by hand.
    s->textureBake = reinterpret_cast<RlOpenGLTextureBakeHook>(reinterpret_cast<LtFunc>(RlGLTextureBake));
    return status;
}

// The order matters. Objects go before the lists and records they draw on, and g_state stays set
// almost to the end because the clean-up functions read it. Failures are collected and do not stop
// the teardown.
LtStatus RlOpenGLStateDestroy()
{
    RlOpenGLState *s = g_state;
    if (!s)
        return RL_OPENGL_REFUSED;
    LtStatus status = DestroyPassList(*s);
    if (s->material)
        status |= LiMaterialDestroy(s->material);
    // The light records belong to the light cache; the table only points
    // at the frame's ones.
    LiDeallocate(s->lights);
    s->lights = nullptr;
    s->lightCount = s->lightCapacity = 0;
    // The caches go before cacheNodes. Clearing a cache hands each node back to that list through
    // g_state, and the list must still exist then.
    status |= DestroyCache(s->materialCache);
    status |= DestroyCache(s->backgroundCache);
    status |= DestroyCache(s->lightCache);
    status |= DestroyCache(s->programCache);
    if (s->cacheNodes)
        status |= LiFreeListDestroy(s->cacheNodes);
    if (s->materialReps)
        status |= LiFreeListDestroy(s->materialReps);
    if (s->primitiveRecords)
        status |= LiFreeListDestroy(s->primitiveRecords);
    if (s->shadeContext)
        LiShadeContextDestroy(s->shadeContext);
    if (s->defaultLight)
        status |= LiShaderDestroy(s->defaultLight);
    if (s->coverage)
        status |= LiShaderDestroy(s->coverage);
    if (s->primitive)
        status |= LiPrimitiveDestroy(s->primitive);
    if (s->textureSpace)
        status |= LiShaderDestroy(s->textureSpace);
    // Empty slots are normal: a slot is filled only when its context is first selected, and the
    // array grows in steps of 16.
    for (LtNat32 i = 0; i < s->contextCapacity; ++i)
        if (s->contexts[i])
            status |= RlOpenGLContextDestroy(s->contexts[i]);
    LiDeallocate(s->contexts);
    // Deletion goes by the driver's context identifier, not by the capability records, so it still
    // works after those have been freed above.
    if (s->shadowLookup.texture)
        status |= RlOpenGLTextureDelete(s->shadowLookup.texture, s->shadowLookup.context);
    status |= RlOpenGLEnvTextureRelease(&s->environmentTexture);
    RlOpenGLProgramLightsFree();
    status |= RlOpenGLProgramLibrariesFree();
    // The primitive renderer's working record (with its pass context and
    // the texture units' shaders), after everything that may still reach
    // it.
    status |= RlOpenGLPrimitiveWorkDestroy();
    if (s->transform)
        status |= LiTransformDestroy(s->transform);
    FreeAnnotations(*s);
    LiDeallocate(s);
    // Cleared last, after which RlOpenGLStateCreate can be called again.
    g_state = nullptr;
    return status;
}

// --- Capability records ----------------------------------------------------

LtStatus RlOpenGLContextSelect()
{
    // Makes s->current point at the record of s->currentContext, growing the array and filling the
    // record on first use. Filling queries OpenGL itself, so the context in question must be
    // current in the driver when its record is first made.
    RlOpenGLState *s = g_state;
    if (!s)
        return RL_OPENGL_REFUSED;
    // Every identifier below 1 shares slot 0, which serves a context the driver has not numbered.
    // The driver's own identifiers keep their number as the slot.
    const LtNat32 slot = s->currentContext < 1 ? 0 : static_cast<LtNat32>(s->currentContext);
    if (slot >= s->contextCapacity) {
        // Tested only when the array would have to grow. Slot 65536 is still accepted and gives a
        // capacity of 65552.
        if (slot > kMaxContextSlot)
            return RL_OPENGL_NO_MEMORY;
        // Rounds up to the next multiple of 16 that contains the slot: slot 16 gives (1 + 1) * 16
        // = 32, and slot 35 gives (2 + 1) * 16 = 48.
        const LtNat32 capacity = (slot / kContextStep + 1) * kContextStep;
        auto *grown =
            static_cast<RlOpenGLContext **>(LiReallocate(s->contexts, capacity * sizeof(RlOpenGLContext *)));
        // On failure the array pointer and capacity in the state are left as they were, and so is
        // s->current.
        if (!grown)
            return RL_OPENGL_NO_MEMORY;
        // Only the added tail is zeroed, because the slots before it hold live records. The null
        // test below depends on the new slots being zero.
        std::memset(static_cast<void *>(grown + s->contextCapacity), 0,
                    (capacity - s->contextCapacity) * sizeof(RlOpenGLContext *));
        s->contexts = grown;
        s->contextCapacity = capacity;
    }
    LtStatus status = 0;
    if (!s->contexts[slot]) {
        auto *record = static_cast<RlOpenGLContext *>(LiAllocate(sizeof(RlOpenGLContext)));
        if (!record)
            return RL_OPENGL_NO_MEMORY;
        std::memset(static_cast<void *>(record), 0, sizeof *record);
        // The record is stored before it is filled, so a later select of this context reuses it
        // without new queries. A failure status of the fill is therefore returned by the first
        // select only.
        s->contexts[slot] = record;
        status = RlOpenGLContextFill(record);
    }
    // Points at the record itself and not into the slot array, so a later growth of the array does
    // not disturb it.
    s->current = s->contexts[slot];
    return status;
}

LtStatus RlOpenGLContextCurrentSelect()
{
    RlOpenGLState *s = g_state;
    if (!s)
        return RL_OPENGL_REFUSED;
    // A negative identifier means that no context is current in the driver. The default then takes
    // its place, and if that is -1 too the selection falls on slot 0.
    const LtInt32 id = LiOGLDrvContextGetCurrentID();
    s->currentContext = id < 0 ? s->defaultContext : id;
    return RlOpenGLContextSelect();
}

namespace
{

// An extension counts when its name is in the extension string and every
// listed entry point is found; the entry points are stored either way.
bool Extension(const char *name, const char *const *functions, int count, RlOpenGLProc *out)
{
    // The driver's query answers 0 when the extension is present. The loop does not stop at the
    // first missing function, so the whole output array is written, with null for functions that
    // were not found.
    bool present = LiOGLDrvExtensionQuery(name) == 0;
    for (int i = 0; i < count; ++i) {
        LtFunc f = nullptr;
        if (LiOGLDrvExtensionGetFunction(functions[i], &f) != 0 || !f)
            present = false;
        if (out)
            out[i] = f;
    }
    return present;
}

// For extensions that bring no entry points the module needs: the loop does not run and the name
// alone decides.
bool Extension(const char *name)
{
    return Extension(name, nullptr, 0, nullptr);
}

// The position of a name here is its index in the record's function array. Code calling through
// that array depends on the order, and the count passed in RlOpenGLContextFill must match the
// length of the list.
constexpr const char *kSecondaryColour[] = {"glSecondaryColor3dEXT", "glSecondaryColor3dvEXT",
                                            "glSecondaryColor3fEXT", "glSecondaryColor3fvEXT",
                                            "glSecondaryColorPointerEXT"};
constexpr const char *kTexture3D[] = {"glTexImage3DEXT", "glTexSubImage3DEXT"};
constexpr const char *kMultitexture[] = {
    "glActiveTextureARB",    "glClientActiveTextureARB", "glMultiTexCoord2fARB",  "glMultiTexCoord2dARB",
    "glMultiTexCoord2fvARB", "glMultiTexCoord2dvARB",    "glMultiTexCoord3fvARB", "glMultiTexCoord3dvARB",
    "glMultiTexCoord4fvARB", "glMultiTexCoord4dvARB"};
constexpr const char *kRegisterCombiners[] = {"glCombinerParameterfvNV",
                                              "glCombinerParameterivNV",
                                              "glCombinerParameterfNV",
                                              "glCombinerParameteriNV",
                                              "glCombinerInputNV",
                                              "glCombinerOutputNV",
                                              "glFinalCombinerInputNV",
                                              "glGetCombinerInputParameterfvNV",
                                              "glGetCombinerInputParameterivNV",
                                              "glGetCombinerOutputParameterfvNV",
                                              "glGetCombinerOutputParameterivNV"};
// The array has a fixed length, so too many names do not compile, but a name left out would become
// a null string passed to the driver.
constexpr const char *kShadingLanguage[kRlOpenGLShadingFunctionCount] = {
    "glAttachObjectARB",       "glCompileShaderARB",   "glCreateProgramObjectARB",
    "glCreateShaderObjectARB", "glDeleteObjectARB",    "glGetObjectParameterivARB",
    "glGetInfoLogARB",         "glLinkProgramARB",     "glShaderSourceARB",
    "glUseProgramObjectARB",   "glValidateProgramARB", "glGetUniformLocationARB",
    "glUniform1fvARB",         "glUniform2fvARB",      "glUniform3fvARB",
    "glUniform4fvARB",         "glUniform1ivARB",      "glUniform2ivARB",
    "glUniform3ivARB",         "glUniform4ivARB",      "glUniformMatrix2fvARB",
    "glUniformMatrix3fvARB",   "glUniformMatrix4fvARB"};

} // namespace

// Reads everything from the context that is current at the call. Since the record comes in zeroed,
// a capability that cannot be read is left at 0.
LtStatus RlOpenGLContextFill(RlOpenGLContext *r)
{
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    r->viewportLimits[0] = dims[0];
    r->viewportLimits[1] = dims[1];
    GLint value = 0;
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &value);
    r->modelViewStackDepth = value;
    // Reset before each query because glGetIntegerv writes nothing on an error; otherwise the
    // previous answer would be stored as this limit.
    value = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &value);
    r->lightLimit = value;
    value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    r->textureSizeLimit = value;
    // Only the pointer is kept. The string belongs to OpenGL and must not be freed with the
    // record.
    r->versionText = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    LtData stencil{};
    // The one query whose failure becomes the function's status. The stencil depth then stays 0,
    // which below rules out the register-combiner technique.
    const LtStatus status = LiOGLDrvContextGetData(6, &stencil);
    if (status == 0)
        r->stencilBits = static_cast<LtInt32>(stencil.value.n32);

    r->borderClamp = Extension("GL_ARB_texture_border_clamp");
    r->textureAdd = Extension("GL_ARB_texture_env_add");
    r->swapHint = Extension("GL_WIN_swap_hint");
    LtFunc f = nullptr;
    if (LiOGLDrvExtensionGetFunction("glAddSwapHintRectWIN", &f) == 0)
        r->addSwapHintRect = f;
    r->separateSpecular = Extension("GL_EXT_separate_specular_color");
    r->secondaryColour =
        Extension("GL_EXT_secondary_color", kSecondaryColour, 5, r->secondaryColourFunctions);
    r->cubeMaps = Extension("GL_ARB_texture_cube_map");
    r->texture3D = Extension("GL_EXT_texture3D", kTexture3D, 2, r->texture3DFunctions);
    r->shadowCompare = Extension("GL_ARB_shadow");
    r->depthTextures = Extension("GL_ARB_depth_texture");
    r->shadowAmbient = Extension("GL_ARB_shadow_ambient");
    // Either spelling of the extension is enough, since drivers may list the EXT or the ARB name.
    r->textureCombine = Extension("GL_EXT_texture_env_combine") || Extension("GL_ARB_texture_env_combine");
    r->multitexture = Extension("GL_ARB_multitexture", kMultitexture, 10, r->multitextureFunctions);
    // Without multitexture there is still the one unit of plain OpenGL. The limit is asked for
    // only when the extension is there, as the enumerant is not valid otherwise.
    r->textureUnits = 1;
    if (r->multitexture) {
        value = 0;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &value);
        r->textureUnits = value;
    }
    r->registerCombiners =
        Extension("GL_NV_register_combiners", kRegisterCombiners, 11, r->registerCombinerFunctions);
    r->floatTextures = Extension("GL_ATI_texture_float");
    r->floatBuffers = Extension("GL_NV_float_buffer");

    r->shadowCapabilities = 0;
    // Depth textures with hardware comparison displace the other techniques: the record then holds
    // this bit alone, even if multitexture and combiners exist. The fallbacks are not exclusive,
    // so a context with texture combine, register combiners and a stencil buffer gets both of
    // their bits.
    if (r->shadowCompare && r->depthTextures) {
        r->shadowCapabilities = RL_OPENGL_SHADOW_DEPTH_TEXTURE;
    } else if (r->multitexture) {
        if (r->textureCombine)
            r->shadowCapabilities |= RL_OPENGL_SHADOW_DUAL_TEXTURE;
        if (r->textureCombine && r->registerCombiners && r->stencilBits != 0)
            r->shadowCapabilities |= RL_OPENGL_SHADOW_REGISTER_COMBINER;
    }

    RlOpenGLCgFill(r);

    // Decided by the entry points alone, without the extension string. One missing function makes
    // the whole set unusable, though the others are still stored.
    r->shadingLanguageUsable = 1;
    for (int i = 0; i < kRlOpenGLShadingFunctionCount; ++i) {
        LtFunc f = nullptr;
        if (LiOGLDrvExtensionGetFunction(kShadingLanguage[i], &f) != 0 || !f)
            r->shadingLanguageUsable = 0;
        r->shadingFunctions[i] = f;
    }
    return status;
}

// Does not clear the slot or s->current. A caller that goes on using the state must do so itself,
// as LiOpenGLInvalidateState does.
LtStatus RlOpenGLContextDestroy(RlOpenGLContext *record)
{
    if (!record)
        return 0;
    RlOpenGLCgRelease(record);
    LiDeallocate(record);
    return 0;
}

// --- The OpenGL state cache ------------------------------------------------

namespace
{

// True when the setter must issue its calls: the value differs from the
// cached one or the entry is dirty. Stores the value and clears the bit.
bool Changed(LtNat32 &cached, LtNat32 wanted, LtNat32 bit)
{
    // Read without a null test, so callers check g_state first. Each one has to do so anyway
    // before it can pass a reference to one of its members.
    RlOpenGLState *s = g_state;
    // The values are compared as numbers, not as on and off: going from 1 to 2 counts as a change
    // and issues the call again.
    if (cached == wanted && !(s->dirty & bit))
        return false;
    cached = wanted;
    s->dirty &= ~bit;
    return true;
}

void Switch(LtNat32 &cached, LtNat32 wanted, LtNat32 bit, GLenum capability)
{
    if (!g_state || !Changed(cached, wanted, bit))
        return;
    if (wanted)
        glEnable(capability);
    else
        glDisable(capability);
}

} // namespace

void RlOpenGLSetLighting(LtNat32 on)
{
    if (g_state)
        Switch(g_state->lighting, on, RL_OPENGL_DIRTY_LIGHTING, GL_LIGHTING);
}

void RlOpenGLSetDepthTest(LtNat32 on)
{
    if (g_state)
        Switch(g_state->depthTest, on, RL_OPENGL_DIRTY_DEPTH_TEST, GL_DEPTH_TEST);
}

void RlOpenGLSetBlend(LtNat32 on)
{
    if (!g_state || !Changed(g_state->blend, on, RL_OPENGL_DIRTY_BLEND))
        return;
    // The blend function is set only together with a change to on. Code that sets another one
    // directly must mark RL_OPENGL_DIRTY_BLEND, or the next call with blending on returns early
    // and leaves the other function in force.
    if (on) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
}

void RlOpenGLSetPolygonStipple(LtNat32 on)
{
    if (g_state)
        Switch(g_state->polygonStipple, on, RL_OPENGL_DIRTY_POLYGON_STIPPLE, GL_POLYGON_STIPPLE);
}

void RlOpenGLSetAlphaTest(LtNat32 on)
{
    if (!g_state || !Changed(g_state->alphaTest, on, RL_OPENGL_DIRTY_ALPHA_TEST))
        return;
    // Fragments with an alpha of exactly 0.5 pass and those below are dropped. As with blending,
    // the function is issued only on a change or when the dirty bit is set.
    if (on) {
        glAlphaFunc(GL_GEQUAL, 0.5f);
        glEnable(GL_ALPHA_TEST);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
}

void RlOpenGLSetColourMaterial(LtNat32 on)
{
    if (g_state)
        Switch(g_state->colourMaterial, on, RL_OPENGL_DIRTY_COLOUR_MATERIAL, GL_COLOR_MATERIAL);
}

void RlOpenGLSetTexture2D(LtNat32 on)
{
    if (!g_state || !Changed(g_state->texture2D, on, RL_OPENGL_DIRTY_TEXTURE_2D))
        return;
    // Turning texturing on does not bind anything, so the caller binds its own texture. Turning it
    // off also unbinds, and the next user cannot pick up a leftover texture.
    if (on) {
        glEnable(GL_TEXTURE_2D);
    } else {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
}

void RlOpenGLSetShininess(double value)
{
    RlOpenGLState *s = g_state;
    if (!s)
        return;
    // The comparison is with the last value issued, so small steps add up instead of being lost:
    // after 10.0, a request for 10.0006 is skipped, but 10.0012 is issued. A NaN fails both
    // comparisons and is issued each time.
    const double difference = value - static_cast<double>(s->shininess);
    if (difference < kShininessTolerance && difference > -kShininessTolerance &&
        !(s->dirty & RL_OPENGL_DIRTY_SHININESS))
        return;
    // The cache holds the value as asked for, not as clamped. A repeated request for 200 thus
    // matches 200 and is skipped, although OpenGL was given 128.
    s->shininess = static_cast<float>(value);
    s->dirty &= ~RL_OPENGL_DIRTY_SHININESS;
    // Written as "not greater than 0" so that a NaN takes the 0 branch; a test for "less than 0"
    // would let it through to OpenGL.
    const double issued = !(value > 0) ? 0.0 : value > kShininessLimit ? kShininessLimit : value;
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, static_cast<float>(issued));
}

// The index is the light's place in the frame's light table, not an OpenGL light number. The call
// is not cached, so OpenGL is told even when nothing changes.
void RlOpenGLSetLight(LtNat32 on, LtNat32 index)
{
    RlOpenGLState *s = g_state;
    if (!s || index >= s->lightCount || !s->lights || !s->lights[index])
        return;
    RlOpenGLLightRecord *light = s->lights[index];
    // A negative number means that the light has no OpenGL light. Its on flag is still recorded,
    // so other code can read it from the record.
    if (light->glLight >= 0) {
        if (on)
            glEnable(GL_LIGHT0 + static_cast<GLenum>(light->glLight));
        else
            glDisable(GL_LIGHT0 + static_cast<GLenum>(light->glLight));
    }
    light->on = on ? 1 : 0;
}

// For an application that has changed OpenGL state behind the module's back. Nothing is issued
// here; the marked entries are sent again when their setters are next called.
LtStatus LiOpenGLInvalidateState(LtNat32 flags)
{
    RlOpenGLState *s = g_state;
    if (!s)
        return 0;
    // Handled alone: the other flags are ignored because every dirty bit is set anyway. Only the
    // record in slot 0 is dropped, and the next select of that slot makes and fills a new one.
    if (flags & 16) {
        if (s->contexts && s->contexts[0]) {
            // Must be tested before the record is freed, or s->current would point at released
            // memory. RlOpenGLTextureSizeFit copes with the null by asking OpenGL directly.
            if (s->current == s->contexts[0])
                s->current = nullptr;
            RlOpenGLContextDestroy(s->contexts[0]);
            s->contexts[0] = nullptr;
        }
        s->dirty = 0xFFFFFFFFu;
        return 0;
    }
    // The groups overlap and are only added to the bits already set: flags 0x5 mark 0x3E0 | 0x9C =
    // 0x3FC.
    if (flags & 0x3)
        s->dirty |= 0x3E0;
    if (flags & 0x4)
        s->dirty |= 0x9C;
    if (flags & 0x8)
        s->dirty |= 0x1;
    return 0;
}

// --- Primitive invalidation ------------------------------------------------

LtStatus LiOpenGLPrimitiveInvalidate(LtPrimitive primitive, LtNat32 flags)
{
    if (!primitive)
        return 0;
    // The OpenGL record of a primitive is made and kept by the primitive
    // renderer; without it no primitive has OpenGL data to forget.
    return RlOpenGLPrimitiveRecordInvalidate(primitive, flags);
}

LtStatus LiOpenGLPrimitiveListInvalidate(LtReference *list, LtNat32 flags)
{
    // A null list stands for the kit's own primitive list; if that is null as well there is
    // nothing to do.
    if (!list)
        list = LiPrimitiveListGet();
    if (!list)
        return 0;
    LtStatus status = 0;
    LtReference *node = list;
    // The list may be a ring or end in null, and the loop stops at either. Testing at the end lets
    // the first node be handled although it is also the stop mark.
    do {
        status |= LiOpenGLPrimitiveInvalidate(static_cast<LtPrimitive>(node->object), flags);
        node = node->next;
    } while (node && node != list);
    return status;
}

// --- Keyed caches ----------------------------------------------------------

RlOpenGLCache *RlOpenGLCacheCreate(RlOpenGLCacheCompare compare, RlOpenGLCacheDestroyEntry destroy)
{
    auto *cache = static_cast<RlOpenGLCache *>(LiAllocate(sizeof(RlOpenGLCache)));
    if (!cache)
        return nullptr;
    cache->compare = compare;
    cache->destroy = destroy;
    cache->lastFound = nullptr;
    cache->head = nullptr;
    return cache;
}

// The compare function gets the key first and the entry second, and answers 0 for a match. The key
// may therefore be of another type than the entries when the owner's compare knows both.
void *RlOpenGLCacheFind(RlOpenGLCache *cache, const void *key)
{
    if (!cache || !cache->compare)
        return nullptr;
    // Repeated lookups of the same entry skip the walk. This is why removal and clearing must
    // reset lastFound: it would otherwise be compared after its entry is gone.
    if (cache->lastFound && cache->compare(key, cache->lastFound) == 0)
        return cache->lastFound;
    for (RlOpenGLCacheNode *node = cache->head; node; node = node->next)
        if (cache->compare(key, node->entry) == 0) {
            cache->lastFound = node->entry;
            return node->entry;
        }
    return nullptr;
}

// Does not look for an entry that matches already, so adding twice keeps two nodes. On failure the
// cache has not taken the entry and the caller must still deal with it.
LtStatus RlOpenGLCacheAdd(RlOpenGLCache *cache, void *entry)
{
    RlOpenGLState *s = g_state;
    if (!cache || !s || !s->cacheNodes)
        return RL_OPENGL_NO_MEMORY;
    auto *node = static_cast<RlOpenGLCacheNode *>(LiFreeListAllocate(s->cacheNodes));
    if (!node)
        return RL_OPENGL_NO_MEMORY;
    node->entry = entry;
    node->next = cache->head;
    cache->head = node;
    return 0;
}

LtStatus RlOpenGLCacheRemove(RlOpenGLCache *cache, const void *key)
{
    // An empty cache answers 0, whereas a cache with entries but no match answers
    // RL_OPENGL_REFUSED at the end.
    if (!cache || !cache->head)
        return 0;
    if (cache->lastFound && cache->compare(key, cache->lastFound) == 0)
        cache->lastFound = nullptr;
    // Walks over the links rather than the nodes, so taking out the head needs no case of its own:
    // the link is then cache->head itself.
    for (RlOpenGLCacheNode **link = &cache->head; *link; link = &(*link)->next) {
        RlOpenGLCacheNode *node = *link;
        if (cache->compare(key, node->entry) != 0)
            continue;
        *link = node->next;
        // Done before the destroy function runs. The key is not used after it either, which
        // matters because with an identity compare the key is the entry being destroyed.
        if (cache->lastFound == node->entry)
            cache->lastFound = nullptr;
        const LtStatus status = cache->destroy ? cache->destroy(node->entry) : 0;
        if (g_state && g_state->cacheNodes)
            LiFreeListDeallocate(g_state->cacheNodes, node);
        // Stops at the first match, so a second entry with the same key stays in the cache.
        return status;
    }
    return RL_OPENGL_REFUSED;
}

LtStatus RlOpenGLCacheClear(RlOpenGLCache *cache)
{
    if (!cache)
        return 0;
    LtStatus status = 0;
    while (RlOpenGLCacheNode *node = cache->head) {
        // Unlinked before the destroy function is called, so the list stays well formed if that
        // function looks at the cache.
        cache->head = node->next;
        if (cache->destroy)
            status |= cache->destroy(node->entry);
        if (g_state && g_state->cacheNodes)
            LiFreeListDeallocate(g_state->cacheNodes, node);
    }
    cache->lastFound = nullptr;
    return status;
}

// Clears first, since the nodes come from the state's shared list and are not freed with the cache
// record.
LtStatus RlOpenGLCacheDestroy(RlOpenGLCache *cache)
{
    if (!cache)
        return 0;
    const LtStatus status = RlOpenGLCacheClear(cache);
    LiDeallocate(cache);
    return status;
}

// --- Kind tables -------------------------------------------------------------

namespace
{

struct Kind
{
    const char *name;
    LtNat32 kind;
};

// The length comes from the array type, so a table can gain entries without a count to maintain.
// Names are compared exactly, including case and spaces, and a null name gives the fallback.
template <size_t N>
LtNat32 Lookup(const Kind (&table)[N], LtNat32 other, const char *name)
{
    if (!name)
        return other;
    for (const Kind &k : table)
        if (std::strcmp(k.name, name) == 0)
            return k.kind;
    return other;
}

// Kinds in these tables run from 0 without gaps, and the lookup functions below answer one past
// the highest for an unknown name. A new kind means raising that fallback and checking the code
// that tests for it.
constexpr Kind kLights[] = {{"ambient", 0}, {"eye", 1},  {"distant", 2},
                            {"point", 3},   {"spot", 4}, {"sun", 5}};
constexpr Kind kReflectances[] = {{"plastic", 0}, {"matte", 1}, {"constant", 2}, {"surface brightness", 3},
                                  {"phong", 4},   {"metal", 5}, {"glass", 6},    {"metalic paint", 7}};
constexpr Kind kBackgrounds[] = {{"plain", 0},        {"graduated", 1},   {"clouds", 2},   {"mixed", 3},
                                 {"two planes", 4},   {"environment", 5}, {"ray cube", 6}, {"image", 7},
                                 {"scaled image", 8}, {"none", 9}};
// Several names may share a kind: "uv", "concatenate" and "uv layout" all give 3 and cannot be
// told apart afterwards.
constexpr Kind kTextureSpaces[] = {{"x plane", 0},     {"y plane", 1},         {"z plane", 2},
                                   {"uv", 3},          {"concatenate", 3},     {"uv layout", 3},
                                   {"spherical", 4},   {"arbitrary plane", 5}, {"auto axis", 6},
                                   {"cylindrical", 7}, {"local auto axis", 8}};

} // namespace

LtNat32 RlOpenGLLightKind(const char *name)
{
    // With 0 to 5 taken by the table, 6 stands for any other light shader and also for a null
    // name.
    return Lookup(kLights, 6, name);
}

LtNat32 RlOpenGLReflectanceKind(const char *name)
{
    return Lookup(kReflectances, 8, name);
}

LtNat32 RlOpenGLBackgroundKind(const char *name)
{
    return Lookup(kBackgrounds, 10, name);
}

LtNat32 RlOpenGLTextureSpaceKind(const char *name)
{
    return Lookup(kTextureSpaces, 9, name);
}

int RlOpenGLShaderHasArg(LtShader shader, const char *name)
{
    if (!shader || !name)
        return 0;
    LtNat32 count = 0;
    const char *const *names = nullptr;
    // A failed enquiry reads as "no such argument", so a 0 does not prove that the shader could be
    // examined.
    if (LiShaderEnquire(shader, nullptr, nullptr, &count, &names) != 0 || !names)
        return 0;
    for (LtNat32 i = 0; i < count; ++i)
        if (names[i] && std::strcmp(names[i], name) == 0)
            return 1;
    return 0;
}

// Gives a power of two of at least 2 that exceeds neither the limit nor what the context allows,
// unless one of those is below 2.
LtNat32 RlOpenGLTextureSizeFit(LtNat32 size, LtNat32 limit)
{
    if (size <= 2)
        return 2;
    LtNat32 cap = 0;
    // The selected context's record saves a query. Without one OpenGL is asked, which needs a
    // current context; if there is no answer the cap is 0 and the result 2.
    if (g_state && g_state->current) {
        cap = static_cast<LtNat32>(g_state->current->textureSizeLimit);
    } else {
        GLint value = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
        cap = value > 0 ? static_cast<LtNat32>(value) : 0;
    }
    if (limit < cap)
        cap = limit;
    if (cap < 2)
        return 2;
    // The smallest power of two at or above the size or at or above the
    // cap, halved when it went beyond the cap.
    uint64_t p = 1;
    // In 64 bits the doubling cannot wrap for large sizes. A size of 100 with a cap of 256 stops
    // at 128. A size of 300 with a cap of 200 runs to 256, passes the cap and is halved to 128.
    while (p < size && p < cap)
        p <<= 1;
    if (p > cap)
        p >>= 1;
    return static_cast<LtNat32>(p);
}

namespace
{

template <typename Delete>
LtStatus DeleteInContext(LtInt32 context, Delete remove)
{
    // OpenGL names mean something only in their own context, where the same number elsewhere may
    // be another object. A negative context means the object belongs to whatever is current, and
    // nothing is switched.
    if (context >= 0) {
        const LtStatus status = LiOGLDrvContextMakeCurrent(context);
        // If the context cannot be made current the object is not deleted, because the call would
        // act in the wrong context. The release is skipped too, as nothing was taken.
        if (status)
            return status;
        remove();
        return LiOGLDrvContextRelease();
    }
    remove();
    return 0;
}

} // namespace

LtStatus RlOpenGLDisplayListDelete(LtNat32 list, LtInt32 context)
{
    // The glIsList test runs inside the callable, so it asks the context that has just been made
    // current and not the caller's.
    return DeleteInContext(context, [list] {
        if (glIsList(list))
            glDeleteLists(list, 1);
    });
}

LtStatus RlOpenGLTextureDelete(LtNat32 texture, LtInt32 context)
{
    // Texture 0 is harmless here: glIsTexture answers false for it, so no delete call is made.
    return DeleteInContext(context, [texture] {
        if (glIsTexture(texture))
            glDeleteTextures(1, &texture);
    });
}
