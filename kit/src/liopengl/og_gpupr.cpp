// The program pair build and the module's program lights.
#include "og_gpupr.h"

#include "og_env.h"
#include "og_lmcall.h"
#include "og_mtex.h"

#include "limemman.h"
#include "lishaddb.h"
#include "lishader.h"
#include "liiomgr.h"
#include "si_slist.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Builds the vertex and fragment texts of a material and keeps the light functions that lit pairs
// borrow from the renderer state. A build picks a shader for each slot, baked or replaced where
// needed, makes its function and gathers libraries and flags into the fragment text.
// RlOpenGLProgramLightsSet must run before the builds that are to use its lights. It either swaps
// shaders into the existing functions or remakes them and raises the light list stamp, which
// RlOpenGLProgramPairIsCurrent compares to find outdated pairs.
constexpr LtNat32 kColourClass = 0x50001, kReflectanceClass = 0x50002, kTransparencyClass = 0x50003,
                  kDisplacementClass = 0x50004;
// Any one of these bits in a text's flags makes the pair build attach the lights and shadow
// matrices.
constexpr LtNat32 kLighting = 0x20000 | 0x40000 | 0x80000;

// The same entry test as in RlOpenGLProgramFunctionCreate, so a shader that fails it would leave
// its slot empty. That is why the slots look for a substitute.
bool HasCgText(LtShader shader)
{
    LtData d{};
    return shader && RlShaderGetOpenGLEntry(shader, 2, &d) == 0 && d.value.ptr;
}

bool NameIs(LtShader shader, std::initializer_list<const char *> names)
{
    const char *name = RlGLLmShaderName(shader);
    for (const char *n : names)
        if (name && std::strcmp(name, n) == 0)
            return true;
    return false;
}

// The library names of the shader's Cg program record, null-terminated.
std::vector<const char *> LibraryNames(LtShader shader)
{
    std::vector<const char *> names;
    // The names are borrowed from the prototype's record, so the vector is good only while that
    // record is.
    LtShaderPrototype prototype = shader ? LiShaderGetShaderPrototype(shader) : nullptr;
    LtData record{};
    if (prototype && LiShaderPrototypeGetEntryCode(prototype, 17, 2, &record) == 0 && record.value.ptr) {
        const auto *gpu = static_cast<const RlGpuProgram *>(record.value.ptr);
        for (LtNat32 i = 0; gpu->libraries && i < gpu->libraryCount; ++i)
            if (gpu->libraries[i])
                names.push_back(gpu->libraries[i]);
    }
    // Added even when no record is found, so that data() is always a valid, perhaps empty, list
    // for RlOpenGLProgramLibrariesAdd.
    names.push_back(nullptr);
    return names;
}

// The slot owns its shader: the old one is destroyed before the new one is stored. A null shader,
// from a failed creation, leaves the slot empty.
void Replace(LtShader *slot, LtShader shader)
{
    if (*slot)
        LiShaderDestroy(*slot);
    *slot = shader;
}

// The bake size: the power of two of the bake size control, within the
// context's limit.
LtInt32 BakeSize(const RlOpenGLState *s)
{
    // 2048 stands in when no context is current or its limit is not known.
    const LtNat32 limit =
        s->current && s->current->textureSizeLimit > 0 ? LtNat32(s->current->textureSizeLimit) : 2048;
    return static_cast<LtInt32>(RlOpenGLTextureSizeFit(s->maxTextureSize, limit));
}

// Bakes the shader into a wrapped image substitute of the class; the
// substitute (reset) or the shader itself when none could be made.
LtShader Bake(RlOpenGLState *s, LtShader shader, LtNat32 shaderClass, LtShader *substitute)
{
    // The shader is baked into a square image, and the image and its scales become arguments of a
    // new shader kept in *substitute.
    const LtInt32 size = BakeSize(s);
    RlGLTextureMapArea area{};
    LtImage image = nullptr;
    RlGLTextureBake(shader, size, size, &area, &image);
    const char *name = "gl wrapped image";
    // The transparency slot depends on the image depth: 8 bits make a mask, 24 bits an image. At
    // any other depth, or with no image, the original shader is answered and *substitute is left
    // as it was. The colour slot has no such test and gets its substitute even without an image.
    if (shaderClass == kTransparencyClass) {
        LtImageFields f{};
        if (image && RlImageGetFields)
            RlImageGetFields(image, &f);
        if (image && f.bitsPerPixel == 8) {
            name = "gl wrapped mask";
        } else if (!image || f.bitsPerPixel != 24) {
            if (image)
                LiImageDestroy(image);
            return shader;
        }
    }
    Replace(substitute, LiShaderCreate(shaderClass, name));
    if (!*substitute) {
        if (image)
            LiImageDestroy(image);
        return shader;
    }
    if (image) {
        LtData v = RlDataPointer(image);
        v.type = LtTypeGenericPtr;
        LiShaderSetArg(*substitute, "image", &v);
        // The substitute takes the inverse of the baked area's scale: 0.5 becomes 2, and a scale
        // of 0 becomes 1 instead of dividing by zero.
        auto inverse = [](double x) { return x != 0 ? 1 / x : 1.0; };
        const LtData ss = RlDataReal(inverse(area.s_scale), LtTypeFloat),
                     ts = RlDataReal(inverse(area.t_scale), LtTypeFloat);
        LiShaderSetArg(*substitute, "s scale", &ss);
        LiShaderSetArg(*substitute, "t scale", &ts);
    }
    // Reset comes after the arguments are set, so that it works with the image and scales.
    LiShaderReset(*substitute);
    return *substitute;
}

// The function of one slot, with its libraries and flags taken into the
// text.
LtStatus Slot(RlOpenGLProgramText *t, LtShader shader, RlOpenGLProgramFunction **slot)
{
    RlOpenGLProgramFunction *f = nullptr;
    LtStatus status = RlOpenGLProgramFunctionCreate(shader, 0, &f);
    *slot = f;
    if (f) {
        const std::vector<const char *> names = LibraryNames(shader);
        status |= RlOpenGLProgramLibrariesAdd(t, names.data());
        t->flags |= f->generatorFlags;
    }
    return status;
}

// The colour or transparency slot: the shader, baked or replaced as the bake
// options and its own flag word ask.
LtShader Chosen(RlOpenGLState *s, RlOpenGLProgramText *t, LtShader shader, LtNat32 shaderClass)
{
    if (!shader)
        return nullptr;
    const bool colour = shaderClass == kColourClass;
    // Each slot has its own pair of option bits: colour uses 1 to bake and 4 to replace,
    // transparency 2 and 8.
    const LtNat32 bakeBit = colour ? 1 : 2, replaceBit = colour ? 4 : 8;
    LtShader *substitute = colour ? &t->colourSubstitute : &t->transparencySubstitute;
    LtNat32 k = 0;
    LiShaderGetFlags(shader, 0, &k);
    const bool own = HasCgText(shader);
    // These shaders already draw from an image, so the bake option does not apply to them while
    // they have a Cg text of their own.
    const bool exempt = colour ? NameIs(shader, {"wrapped image", "wrapped filtered image"})
                               : NameIs(shader, {"wrapped mask", "wrapped image", "wrapped square"});
    const LtNat32 options = s->textureBakeOptions;
    // A shader without a Cg text is baked (flag word 1) or replaced (flag word 2) whatever the
    // options say. One with a text needs the option bit as well: with options 1 an ordinary colour
    // shader of flag word 1 is baked, "wrapped image" is kept, and the same shader in the
    // transparency slot is kept too, as bit 2 is not set.
    const bool bake = k == 1 && (!own || ((options & bakeBit) && !exempt));
    const bool replace = k == 2 && (!own || ((options & replaceBit) && !NameIs(shader, {"base"})));
    if (bake)
        return Bake(s, shader, shaderClass, substitute);
    if (replace) {
        Replace(substitute, LiShaderCreate(shaderClass, "base"));
        if (!*substitute)
            return shader;
        // Only replacing by "base" is recorded here; a baked substitute does not set these bits.
        t->substitutes |= colour ? 1 : 2;
        LiShaderReset(*substitute);
        return *substitute;
    }
    return shader;
}

// When the selected lights have the prototypes of the program lights at the
// same positions, hands each function its new shader (and a directed
// light's shadow-matrix record its light) and answers true; otherwise
// leaves everything as it is.
bool LightsTakeShaders(RlOpenGLState *s, LtShaderReference *selected)
{
    auto **lights = reinterpret_cast<RlOpenGLProgramFunction **>(s->programLights);
    std::vector<LtShader> shaders;
    if (auto *ring = reinterpret_cast<RlGenericReference *>(selected)) {
        RlGenericReference *node = ring;
        do {
            node = node->next;
            shaders.push_back(static_cast<LtShader>(node->data));
        } while (node != ring);
    }
    // An empty selection never matches, not even when there are no program lights, so
    // RlOpenGLProgramLightsSet then takes the rebuilding path.
    if (!lights || shaders.empty() || shaders.size() != s->programLightCount)
        return false;
    for (size_t i = 0; i < shaders.size(); ++i)
        if (!lights[i] || !lights[i]->shader ||
            LiShaderGetShaderPrototype(lights[i]->shader) != LiShaderGetShaderPrototype(shaders[i]))
            return false;
    // The matrix records are matched by the old shader pointers, so this loop has to run before
    // the functions get their new shaders.
    auto *matrices = static_cast<RlOpenGLProgramParameter *>(s->programShadowMatrices);
    for (LtNat32 m = 0; matrices && m < s->programShadowMatrixCount; ++m) {
        for (size_t i = 0; i < shaders.size(); ++i) {
            if (matrices[m].value.type == LtTypeShader && matrices[m].value.value.ptr == lights[i]->shader) {
                matrices[m].value.value.ptr = shaders[i];
                // Stops after one exchange; going on could match the new shader against a later
                // light's old one and move the record twice.
                break;
            }
        }
    }
    for (size_t i = 0; i < shaders.size(); ++i)
        lights[i]->shader = shaders[i];
    return true;
}

} // namespace

// On a non-zero status after the two allocations the pair is partly filled and still has to go
// through RlOpenGLProgramPairFree. When an allocation fails the pair is not touched.
LtStatus RlOpenGLProgramPairBuild(LtMaterial material, RlOpenGLProgramPair *pair)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !material || !pair)
        return 2;
    auto *vertex = static_cast<RlOpenGLProgramText *>(LiAllocate(sizeof(RlOpenGLProgramText)));
    auto *fragment = static_cast<RlOpenGLProgramText *>(LiAllocate(sizeof(RlOpenGLProgramText)));
    if (!vertex || !fragment) {
        LiDeallocate(vertex);
        LiDeallocate(fragment);
        return kRlGpuNoMemory;
    }
    std::memset(vertex, 0, sizeof *vertex);
    std::memset(fragment, 0, sizeof *fragment);
    pair->vertex = vertex;
    pair->fragment = fragment;
    RlOpenGLProgramText *t = fragment;
    const RlOpenGLEnvTexture *map = RlOpenGLEnvTextureGet();
    // Kept so that RlOpenGLProgramPairIsCurrent can tell when another kind of map is in use; 0
    // means no valid map.
    t->environmentKind = map && RlOpenGLEnvTextureIsValid(map) ? map->kind : 0;
    // Run on each way out after the texts are stored, so a failed build is also tied to the light
    // list it saw.
    auto stamps = [&] {
        pair->lightListStamp = s->lightListStamp;
        pair->lightChangeCount = s->lightChangeCounter;
    };
    LtStatus status =
        Slot(t, Chosen(s, t, LiMaterialGetShader(material, kColourClass), kColourClass), &t->colour);
    if (status) {
        stamps();
        return status;
    }
    status = Slot(t, Chosen(s, t, LiMaterialGetShader(material, kTransparencyClass), kTransparencyClass),
                  &t->transparency);
    if (status) {
        stamps();
        return status;
    }
    LtShader reflectance = LiMaterialGetShader(material, kReflectanceClass);
    // Reflectance is never baked: a shader without a Cg text gives way to "plastic". If that can't
    // be created the original stays, and its slot remains empty.
    if (reflectance && !HasCgText(reflectance)) {
        Replace(&t->defaultReflectance, LiShaderCreate(kReflectanceClass, "plastic"));
        if (t->defaultReflectance) {
            LiShaderReset(t->defaultReflectance);
            reflectance = t->defaultReflectance;
        }
    }
    status = Slot(t, reflectance, &t->reflectance);
    if (status) {
        stamps();
        return status;
    }
    // A failure here does not end the build, unlike the slots above; the lights and flags are
    // still filled in and the status is answered at the end.
    if (LtShader displacement = LiMaterialGetShader(material, kDisplacementClass))
        status |= Slot(t, displacement, &t->displacement);
    // Tested only after the slots have added their flags, since they decide whether the program is
    // lit. The arrays are borrowed from the state and must not be freed with the pair.
    if (t->flags & kLighting) {
        t->lights = reinterpret_cast<RlOpenGLProgramFunction **>(s->programLights);
        t->lightCount = s->programLightCount;
        vertex->shadowMatrices = static_cast<RlOpenGLProgramParameter *>(s->programShadowMatrices);
        vertex->shadowMatrixCount = s->programShadowMatrixCount;
        t->flags |= s->programLightFlags;
    }
    t->flags |= kRlGpuPw | kRlGpuN | kRlGpuCo | kRlGpuUnitI;
    for (const RlOpenGLProgramLibraryNode *n = t->libraries; n; n = n->next)
        if (n->library)
            t->flags |= n->library->generatorFlags;
    if (t->flags & kRlGpuUnitI)
        t->flags |= kRlGpuE;
    stamps();
    return status;
}

LtInt32 RlOpenGLProgramPairIsCurrent(const RlOpenGLProgramPair *pair)
{
    // A pair from an older light list may hold freed light functions, so the stamp is compared
    // before anything else about the text is considered.
    const RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !pair || !pair->fragment || pair->lightListStamp != s->lightListStamp)
        return 0;
    if (pair->fragment->flags & kRlGpuEnvironment) {
        const RlOpenGLEnvTexture *map = RlOpenGLEnvTextureGet();
        const LtNat32 kind = map && RlOpenGLEnvTextureIsValid(map) ? map->kind : 0;
        // Only a change to map kind 1 or 2 counts. A pair built for kind 1 is outdated once kind 2
        // is in use, but stays current when the map goes away and the kind becomes 0.
        if ((kind == 1 || kind == 2) && kind != pair->fragment->environmentKind)
            return 0;
    }
    return 1;
}

LtStatus RlOpenGLProgramPairFree(RlOpenGLProgramPair *pair)
{
    if (!pair)
        return 0;
    for (RlOpenGLProgramText *t : {pair->fragment, pair->vertex}) {
        if (!t)
            continue;
        // The functions go before the substitute shaders, because a function may point at one of
        // them. Empty slots are null, which RlOpenGLProgramFunctionFree accepts.
        for (RlOpenGLProgramFunction *f :
             {t->colour, t->transparency, t->textureSpace, t->displacement, t->reflectance})
            RlOpenGLProgramFunctionFree(f);
        for (LtShader shader :
             {t->colourSubstitute, t->transparencySubstitute, t->defaultReflectance, t->spare})
            if (shader)
                LiShaderDestroy(shader);
        // The lights and shadow matrices are the module's.
        RlOpenGLProgramTextFree(t);
    }
    // The pair itself belongs to the caller; with its pointers cleared, freeing it again does
    // nothing.
    pair->fragment = pair->vertex = nullptr;
    return 0;
}

// Frees the functions, the matrix names and both arrays, then clears pointers and counts together
// so no count outlives its array. The stamp is not raised here, so pairs that borrowed the arrays
// still pass as current until RlOpenGLProgramLightsSet raises it.
void RlOpenGLProgramLightsFree()
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return;
    auto **lights = reinterpret_cast<RlOpenGLProgramFunction **>(s->programLights);
    for (LtNat32 i = 0; lights && i < s->programLightCount; ++i)
        RlOpenGLProgramFunctionFree(lights[i]);
    LiDeallocate(lights);
    auto *matrices = static_cast<RlOpenGLProgramParameter *>(s->programShadowMatrices);
    for (LtNat32 i = 0; matrices && i < s->programShadowMatrixCount; ++i)
        LiDeallocate(matrices[i].uniformName);
    LiDeallocate(matrices);
    s->programLights = nullptr;
    s->programShadowMatrices = nullptr;
    s->programLightCount = s->programShadowMatrixCount = s->programLightFlags = 0;
}

LtStatus RlOpenGLProgramLightsSet(LtShaderReference *list)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return 2;
    // The ring is only needed for this call and is destroyed on both paths; the functions keep the
    // light shaders themselves, not the ring's nodes.
    LtShaderReference *selected = nullptr;
    LtNat32 directed = 0;
    RlOpenGLProgramLightsSelect(list, &selected, &directed);
    // The same kinds of light in the same order: the functions only take the
    // new shaders, and the programs built over them stay current.
    if (LightsTakeShaders(s, selected)) {
        if (selected)
            LiShaderReferenceDestroy(selected, 0);
        return 0;
    }
    RlOpenGLProgramLightsFree();
    RlOpenGLProgramFunction **functions = nullptr;
    RlOpenGLProgramParameter *matrices = nullptr;
    LtNat32 count = 0, flags = 0;
    const LtStatus status =
        RlOpenGLProgramLightFunctionsCreate(selected, &functions, &count, &matrices, directed, &flags);
    if (selected)
        LiShaderReferenceDestroy(selected, 0);
    s->programLights = reinterpret_cast<void **>(functions);
    s->programLightCount = count;
    s->programShadowMatrices = matrices;
    // Without an array the count must be 0 whatever the number of directed lights, as lit pairs
    // copy both values.
    s->programShadowMatrixCount = matrices ? directed : 0;
    s->programLightFlags = flags;
    // Raised even when making the functions failed, because the old ones are already freed and
    // pairs built over them must not be used.
    ++s->lightListStamp;
    return status;
}
