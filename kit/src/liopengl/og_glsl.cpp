// Shader-supplied GLSL programs: their texts, compilation and link, their
// uniforms and their pass.
#include "og_glsl.h"

#include "og_drv.h"
#include "og_env.h"
#include "og_lmcall.h"
#include "og_texco.h"

#include "lishaddb.h"
#include "lishader.h"
#include "limemman.h"

// Compiles a material's vertex and fragment texts into a GLSL program and draws with it in a
// single pass. Creation copies the texts, compiles, links and validates them through the context's
// function table, and hangs a record of the program on the representation. Parameter lists in that
// record are made when first loaded and refreshed at the start of a pass when an update bit is
// pending. Uniforms are written to whichever program is in use, so creation and the pass begin
// both select the program first. The pass end unbinds the textures and selects no program, and
// freeing the record also deletes the OpenGL objects.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace
{

// Both 6 and 0x20000012 contain the bit 2, so a caller that tests a status against the refused bit
// catches all three.
constexpr LtStatus kRefused = 2, kNoMemory = 6, kBadArgument = 0x20000012;
constexpr LtNat32 kPipelineClass = 0x5000E, kVertexClass = 0x5000F;
constexpr LtNat32 kGLSLKind = 3, kByteCodeKind = 1;
constexpr LtNat32 kGLSLUniforms = 0x400;
// Usage codes of renderer-supplied uniforms.
constexpr LtNat32 kUsageEnvironment = 6, kUsageShadowMatrix = 7;

// The shader-object entry points, in the capability record's order.
enum : int
{
    // The values count up from 0 and index shadingFunctions directly, for example kUniform1fv is
    // 12. Inserting or moving a name shifts every later one onto another function, so the order
    // must follow the table.
    kAttach,
    kCompile,
    kCreateProgram,
    kCreateShader,
    kDelete,
    kGetParameteriv,
    kGetInfoLog,
    kLink,
    kShaderSource,
    kUseProgram,
    kValidate,
    kGetUniformLocation,
    kUniform1fv,
    kUniform2fv,
    kUniform3fv,
    kUniform4fv,
    kUniform1iv,
    kUniform2iv,
    kUniform3iv,
    kUniform4iv,
    kUniformMatrix2fv,
    kUniformMatrix3fv,
    kUniformMatrix4fv,
};

// Fn casts table entries to these types with no check by the compiler, so a type must be paired
// with the index of a function that has that signature.
typedef GLhandleARB (*CreateObjectFn)(void);
typedef GLhandleARB (*CreateShaderFn)(GLenum);
typedef void (*HandleFn)(GLhandleARB);
typedef void (*AttachFn)(GLhandleARB, GLhandleARB);
typedef void (*SourceFn)(GLhandleARB, GLsizei, const GLcharARB **, const GLint *);
typedef void (*ParameterFn)(GLhandleARB, GLenum, GLint *);
typedef GLint (*LocationFn)(GLhandleARB, const GLcharARB *);
typedef void (*UniformfvFn)(GLint, GLsizei, const GLfloat *);
typedef void (*UniformivFn)(GLint, GLsizei, const GLint *);
typedef void (*MatrixFn)(GLint, GLsizei, GLboolean, const GLfloat *);
typedef void (*ActiveTextureFn)(GLenum);

// Null without a renderer state, a current context or usable shading language support. Callers
// test it before any call through Fn.
const RlOpenGLContext *Context()
{
    const RlOpenGLState *s = RlOpenGLStateGet();
    const RlOpenGLContext *c = s ? s->current : nullptr;
    return c && c->shadingLanguageUsable ? c : nullptr;
}

// The pointer is not tested here; the usable flag checked by Context is what callers rely on.
template <typename F>
F Fn(const RlOpenGLContext *c, int index)
{
    return reinterpret_cast<F>(c->shadingFunctions[index]);
}

// The record keeps object names as LtNat32, and this turns them back into the handle type the
// entry points take.
GLhandleARB Handle(LtNat32 object)
{
    return static_cast<GLhandleARB>(object);
}

// The text must not be null. The copy includes the terminator, belongs to the caller and is freed
// with LiDeallocate; null means the allocation failed.
char *Copy(const char *text)
{
    const size_t n = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(LiAllocate(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

// The shader's GLSL text: none for a shader named "none", for a prototype
// that runs byte code, or for an empty text.
const char *Text(LtShader shader)
{
    if (!shader)
        return nullptr;
    const char *name = RlGLLmShaderName(shader);
    if (name && std::strcmp(name, "none") == 0)
        return nullptr;
    LtShaderPrototype prototype = LiShaderGetShaderPrototype(shader);
    LtData code{};
    // Byte code under any one of the three entries is enough to rule the shader out, even if it
    // has a GLSL text as well.
    for (LtNat32 entry : {2u, 3u, 4u})
        if (prototype && LiShaderPrototypeGetEntryCode(prototype, entry, kByteCodeKind, &code) == 0 &&
            code.value.ptr)
            return nullptr;
    LtData text{};
    if (RlShaderGetOpenGLEntry(shader, kGLSLKind, &text) != 0)
        return nullptr;
    const auto *t = static_cast<const char *>(text.value.ptr);
    // The pointer is the entry's own text, not a copy, so a caller that keeps it must copy it.
    return t && *t ? t : nullptr;
}

// Each element owns its two strings, so they are freed before the array that holds them.
void FreeParameters(RlOpenGLProgramParameter *list, LtNat32 count)
{
    if (!list)
        return;
    for (LtNat32 i = 0; i < count; ++i) {
        LiDeallocate(list[i].name);
        LiDeallocate(list[i].uniformName);
    }
    LiDeallocate(list);
}

// The GLSL uniforms of a shader: made on the first call, their values read
// again on the next (refresh).
LtStatus Parameters(LtShader shader, RlOpenGLProgramParameter **list, LtNat32 *count)
{
    // On a refresh, names, units and positions stay as they are, and a value that can't be read
    // keeps its previous contents.
    if (*list) {
        for (LtNat32 i = 0; i < *count; ++i) {
            LtData value{};
            if (RlShaderUniformGetValue(shader, (*list)[i].position, &value) == 0)
                (*list)[i].value = value;
        }
        return 0;
    }
    RlParameter **uniforms = nullptr;
    LtNat32 n = 0;
    LtStatus status = RlShaderUniformsCollect(shader, kGLSLUniforms, &uniforms, &n);
    // A shader without uniforms leaves the list null and the count untouched, so the next call
    // collects again instead of refreshing.
    if (status || n == 0) {
        RlUniformListFree(uniforms);
        return status;
    }
    auto *made = static_cast<RlOpenGLProgramParameter *>(LiAllocate(n * sizeof(RlOpenGLProgramParameter)));
    if (!made) {
        RlUniformListFree(uniforms);
        return kNoMemory;
    }
    // Zeroed so that a name, kind or value whose enquiry fails is null or 0 instead of stray
    // memory.
    std::memset(made, 0, n * sizeof(RlOpenGLProgramParameter));
    for (LtNat32 i = 0; i < n; ++i) {
        RlOpenGLProgramParameter &p = made[i];
        RlOpenGLProgramParameterDescribe(uniforms[i], p);
        LtData d{};
        // The name is copied because the collected uniforms are freed below, while the list lives
        // on in the program record.
        if (LiParameterEnquire(uniforms[i], 2, &d) == 0 && d.value.str)
            p.name = Copy(d.value.str);
        // One missing name does not drop the list. It is handed over whole with an out-of-memory
        // answer, and setting the nameless parameter later is refused as a bad argument.
        if (!p.name)
            status |= kBadArgument;
        LtData value{};
        if (RlShaderUniformGetValue(shader, p.position, &value) == 0)
            p.value = value;
    }
    RlUniformListFree(uniforms);
    *list = made;
    *count = n;
    return status & kBadArgument ? kNoMemory : 0;
}

// The environment map is the one usage that takes a texture unit here.
bool Sampler(const RlOpenGLProgramParameter &p)
{
    return p.usage == kUsageEnvironment;
}

// Null when the context has no multitexturing; callers then stay on the unit already active.
ActiveTextureFn ActiveTexture()
{
    const RlOpenGLState *s = RlOpenGLStateGet();
    const RlOpenGLContext *c = s ? s->current : nullptr;
    return c && c->multitexture && c->multitextureFunctions[0]
               ? reinterpret_cast<ActiveTextureFn>(c->multitextureFunctions[0])
               : nullptr;
}

// At least 1, since a context without multitexturing still has its one unit.
LtInt32 UnitLimit()
{
    const RlOpenGLState *s = RlOpenGLStateGet();
    const RlOpenGLContext *c = s ? s->current : nullptr;
    if (!ActiveTexture())
        return 1;
    return c && c->textureUnits > 0 ? c->textureUnits : 1;
}

// Binds the texture of every sampler on its unit.
void BindSamplers(RlOpenGLSuppliedProgram *r, bool bind)
{
    // The record is fetched only when binding, so that ending a pass can't set off a rebuild of
    // the map.
    const RlOpenGLEnvTexture *map = bind ? RlOpenGLEnvTextureGet() : nullptr;
    ActiveTextureFn active = ActiveTexture();
    for (RlOpenGLProgramParameter *list : {r->vertexParameters, r->pipelineParameters}) {
        // The count is picked by comparing pointers. When both lists are null they compare equal,
        // but the loop's test for a list keeps it from running.
        const LtNat32 count = list == r->vertexParameters ? r->vertexCount : r->pipelineCount;
        for (LtNat32 i = 0; list && i < count; ++i) {
            const RlOpenGLProgramParameter &p = list[i];
            // A sampler that found no free unit keeps -1 and is passed over.
            if (!Sampler(p) || p.unit < 0)
                continue;
            if (active)
                active(GL_TEXTURE0 + GLenum(p.unit));
            const bool cube = map && map->kind == 1;
            // A cube environment goes to the cube map target and any other to the 2D one. When
            // unbinding, or without a map, both targets are cleared, so the kind bound earlier
            // need not be known.
            if (bind && map && map->texture) {
                glBindTexture(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, map->texture);
            } else {
                glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
                glBindTexture(GL_TEXTURE_2D, 0);
            }
        }
    }
    // Texture calls act on the active unit, so unit 0 is selected again for whatever runs next.
    if (active)
        active(GL_TEXTURE0);
}

// Frees memory only; the OpenGL objects have to be deleted beforehand, while their names can still
// be read from the record.
LtStatus Release(RlOpenGLSuppliedProgram *r)
{
    if (!r)
        return 0;
    FreeParameters(r->vertexParameters, r->vertexCount);
    FreeParameters(r->pipelineParameters, r->pipelineCount);
    LiDeallocate(r);
    return 0;
}

} // namespace

void RlOpenGLProgramParameterDescribe(RlParameter *uniform, RlOpenGLProgramParameter &p)
{
    // Zero is a valid uniform location and a valid texture unit, so -1 stands for none yet.
    p.location = -1;
    p.unit = -1;
    LtData d{};
    // An enquiry that fails leaves its field as the caller set it, which is why Parameters zeroes
    // the array first.
    if (LiParameterEnquire(uniform, 0, &d) == 0)
        p.kind = d.value.n32;
    if (LiParameterEnquire(uniform, 22, &d) == 0)
        p.usage = d.value.n32;
    if (LiParameterEnquire(uniform, 7, &d) == 0)
        p.position = d.value.n32;
}

bool RlOpenGLGLSLUsable()
{
    return Context() != nullptr;
}

LtStatus RlOpenGLGLSLSourcesGet(LtMaterial material, char **vertex, char **fragment)
{
    // Cleared before any return, so a caller finds null instead of an old pointer after a failure.
    if (vertex)
        *vertex = nullptr;
    if (fragment)
        *fragment = nullptr;
    if (!material)
        return kBadArgument;
    const char *v = Text(LiMaterialGetShader(material, kVertexClass));
    const char *f = Text(LiMaterialGetShader(material, kPipelineClass));
    // Both texts are required: a material with a GLSL text for one stage and none for the other is
    // answered as unavailable.
    if (!v || !f)
        return kRlGLSLUnavailable;
    char *vc = Copy(v), *fc = Copy(f);
    // If either copy fails the other is given back too, so the caller gets both texts or neither.
    if (!vc || !fc) {
        LiDeallocate(vc);
        LiDeallocate(fc);
        return kNoMemory;
    }
    // Ownership passes to the caller; a text the caller gave no place for is freed here.
    if (vertex)
        *vertex = vc;
    else
        LiDeallocate(vc);
    if (fragment)
        *fragment = fc;
    else
        LiDeallocate(fc);
    return 0;
}

// Writes one value into the program in use, which must be r's own, since glUniform calls take no
// program and this function selects none.
LtStatus RlOpenGLGLSLParameterSet(RlOpenGLSuppliedProgram *r, RlOpenGLProgramParameter *p)
{
    const RlOpenGLContext *c = Context();
    if (!c || !r || !r->program)
        return kRlGLSLUnavailable;
    if (!p || !p->name)
        return kBadArgument;
    p->location = Fn<LocationFn>(c, kGetUniformLocation)(Handle(r->program), p->name);
    // OpenGL gives -1 for a name that is not an active uniform, such as one the linker removed as
    // unused. That is not treated as an error.
    if (p->location < 0)
        return 0;
    const GLint at = p->location;
    if (p->usage == kUsageEnvironment) {
        // A sampler reads the unit its texture is bound on during the pass.
        const GLint unit = p->unit < 0 ? 0 : p->unit;
        Fn<UniformivFn>(c, kUniform1iv)(at, 1, &unit);
        return 0;
    }
    if (p->usage == kUsageShadowMatrix) {
        // This usage gets the identity matrix, whatever value the parameter holds.
        GLfloat m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        Fn<MatrixFn>(c, kUniformMatrix4fv)(at, 1, GL_FALSE, m);
        return 0;
    }
    // The bound lies just under float's maximum of about 3.4e38, so the conversion can't overflow;
    // NaN and anything larger become 0.
    auto f = [](double v) {
        return std::isfinite(v) && std::fabs(v) < 3.0e38 ? static_cast<GLfloat>(v) : 0.0f;
    };
    const double *v = p->value.value.v;
    // The parameter's type decides which call is made, and OpenGL rejects a call whose size
    // differs from the declaration. The GLSL side must therefore declare a colour as vec4 (its
    // fourth component is 0) and a vector or point as vec3.
    switch (p->value.type) {
    case LtTypeFloat: {
        const GLfloat x = f(p->value.value.d);
        Fn<UniformfvFn>(c, kUniform1fv)(at, 1, &x);
        break;
    }
    case LtTypeColour: {
        const GLfloat x[4] = {f(v[0]), f(v[1]), f(v[2]), 0};
        Fn<UniformfvFn>(c, kUniform4fv)(at, 1, x);
        break;
    }
    case LtTypeVector:
    case LtTypePoint: {
        const GLfloat x[3] = {f(v[0]), f(v[1]), f(v[2])};
        Fn<UniformfvFn>(c, kUniform3fv)(at, 1, x);
        break;
    }
    case 31: {
        const GLfloat x[4] = {f(v[0]), f(v[1]), f(v[2]), f(v[3])};
        Fn<UniformfvFn>(c, kUniform4fv)(at, 1, x);
        break;
    }
    default:
        // Other types set nothing and still answer 0, so the uniform keeps the value it had in the
        // program.
        break;
    }
    return 0;
}

LtStatus RlOpenGLGLSLParametersLoad(LtMaterial material, RlOpenGLSuppliedProgram *r)
{
    if (!Context() || !r)
        return kRlGLSLUnavailable;
    LtShader vertex = material ? LiMaterialGetShader(material, kVertexClass) : nullptr;
    LtShader pipeline = material ? LiMaterialGetShader(material, kPipelineClass) : nullptr;
    if (!vertex || !pipeline)
        return kRlGLSLUnavailable;
    // The statuses are combined, so a failure in the vertex list does not keep the pipeline list
    // from loading.
    LtStatus status = Parameters(vertex, &r->vertexParameters, &r->vertexCount);
    status |= Parameters(pipeline, &r->pipelineParameters, &r->pipelineCount);
    // Samplers take units in order, as far as the context has units.
    LtInt32 unit = 0;
    const LtInt32 limit = UnitLimit();
    for (RlOpenGLProgramParameter *list : {r->vertexParameters, r->pipelineParameters}) {
        const LtNat32 count = list == r->vertexParameters ? r->vertexCount : r->pipelineCount;
        for (LtNat32 i = 0; list && i < count; ++i) {
            // With a limit of 2 and three new samplers, the first two get units 0 and 1 and the
            // third stays at -1.
            if (Sampler(list[i]) && list[i].unit < 0 && unit < limit)
                list[i].unit = unit++;
            // Comes after the unit is chosen, because a sampler's uniform is set to that unit's
            // number.
            status |= RlOpenGLGLSLParameterSet(r, &list[i]);
        }
    }
    r->units = unit;
    return status;
}

// The record is freed on every path, so r must not be used afterwards, even when a failure is
// answered.
LtStatus RlOpenGLGLSLProgramFree(RlOpenGLSuppliedProgram *r, LtInt32 context)
{
    if (!r)
        return 0;
    LtStatus status = 0;
    const RlOpenGLContext *c = Context();
    if (c && (r->program || r->vertexShader || r->fragmentShader)) {
        // A negative context means the objects belong to the one already current, and no switch is
        // made.
        const bool other = context >= 0 && context != LiOGLDrvContextGetCurrentID();
        if (other)
            status = LiOGLDrvContextMakeCurrent(context);
        // If the context can't be made current, its objects are left alone and that status is
        // answered.
        if (!status) {
            for (LtNat32 object : {r->vertexShader, r->fragmentShader, r->program})
                if (object)
                    Fn<HandleFn>(c, kDelete)(Handle(object));
            if (other)
                status = LiOGLDrvContextRelease();
        }
    }
    Release(r);
    return status;
}

LtStatus RlOpenGLGLSLMaterialCreate(LtMaterial material, LtOpenGLMaterialRep *rep)
{
    if (!rep)
        return kRefused;
    RlGLMaterialRepInit(rep);
    rep->material = material;
    if (!material)
        return kBadArgument;
    LiMaterialReset(material);
    // White is in place before the enquiry, so there is a defined colour if it writes nothing.
    double average[3] = {1, 1, 1};
    LiMaterialGetAverageColour(material, average);
    for (int i = 0; i < 3; ++i) {
        const float v = std::isfinite(average[i]) ? static_cast<float>(average[i]) : 0.0f;
        rep->average_colour[i] = v;
        rep->diffuse[i] = rep->plain_colour[i] = v;
    }
    rep->diffuse[3] = rep->plain_colour[3] = 1;
    const RlOpenGLContext *c = Context();
    LtStatus status = 0;
    RlOpenGLSuppliedProgram *record = nullptr;
    if (!c) {
        status = kRlGLSLUnavailable;
    } else {
        char *vertex = nullptr, *fragment = nullptr;
        status = RlOpenGLGLSLSourcesGet(material, &vertex, &fragment);
        // Program 0 stands for no program and skips all the steps below except the freeing of the
        // texts.
        const GLhandleARB program = status ? 0 : Fn<CreateObjectFn>(c, kCreateProgram)();
        GLhandleARB shaders[2] = {0, 0};
        const GLenum kinds[2] = {GL_VERTEX_SHADER_ARB, GL_FRAGMENT_SHADER_ARB};
        char *texts[2] = {vertex, fragment};
        for (int i = 0; i < 2; ++i) {
            if (program && texts[i]) {
                shaders[i] = Fn<CreateShaderFn>(c, kCreateShader)(kinds[i]);
                Fn<AttachFn>(c, kAttach)(program, shaders[i]);
                // A null length array tells OpenGL that the text ends at its terminator. OpenGL
                // copies the source during the call, which is why the text can be freed straight
                // afterwards.
                const GLcharARB *source = texts[i];
                Fn<SourceFn>(c, kShaderSource)(shaders[i], 1, &source, nullptr);
            }
            LiDeallocate(texts[i]);
        }
        if (program) {
            GLint ok = 0;
            bool good = true;
            // Both shaders are compiled even if the first fails; good stays true only when both
            // succeed.
            for (GLhandleARB shader : shaders) {
                Fn<HandleFn>(c, kCompile)(shader);
                Fn<ParameterFn>(c, kGetParameteriv)(shader, GL_OBJECT_COMPILE_STATUS_ARB, &ok);
                good = good && ok;
            }
            if (good) {
                Fn<HandleFn>(c, kLink)(program);
                Fn<ParameterFn>(c, kGetParameteriv)(program, GL_OBJECT_LINK_STATUS_ARB, &ok);
                good = ok != 0;
            }
            if (good) {
                // Validation asks whether the program can run in the current OpenGL state, so its
                // result can depend on more than the two texts.
                Fn<HandleFn>(c, kValidate)(program);
                Fn<ParameterFn>(c, kGetParameteriv)(program, GL_OBJECT_VALIDATE_STATUS_ARB, &ok);
                good = ok != 0;
            }
            // A failure at any stage deletes the shaders and the program, and reports the material
            // in a diagnostic.
            if (!good) {
                for (GLhandleARB object : {shaders[0], shaders[1], program})
                    if (object)
                        Fn<HandleFn>(c, kDelete)(object);
                status |= kRlGLSLUnavailable;
                LiDiagnosticBegin(kRlGLSLUnavailable, kRlGLSLProgramMessage, RL_OPENGL_MODULE);
                LiDiagnosticGenericPtr(material);
                LiDiagnosticEnd();
            } else {
                record = static_cast<RlOpenGLSuppliedProgram *>(LiAllocate(sizeof(RlOpenGLSuppliedProgram)));
                if (!record) {
                    for (GLhandleARB object : {shaders[0], shaders[1], program})
                        Fn<HandleFn>(c, kDelete)(object);
                    status |= kNoMemory;
                } else {
                    // The parameter lists must start out null, since that is how Parameters knows
                    // to make them instead of refreshing them.
                    std::memset(record, 0, sizeof *record);
                    record->program = static_cast<LtNat32>(program);
                    record->vertexShader = static_cast<LtNat32>(shaders[0]);
                    record->fragmentShader = static_cast<LtNat32>(shaders[1]);
                    record->eyeLocation = -1;
                }
            }
        }
    }
    rep->supplied_program = record;
    rep->pending_updates = 0;
    rep->valid = 1;
    rep->texture_space = nullptr;
    // Without a program the pass functions are null. The second half of the test covers a driver
    // that created no program although the texts were fine: the status is still 0 there, so
    // unavailable is answered.
    if (status || !record) {
        rep->num_passes_fn = nullptr;
        rep->begin_pass_fn = nullptr;
        rep->end_pass_fn = nullptr;
        return status ? status : kRlGLSLUnavailable;
    }
    rep->num_passes_fn = RlOpenGLGLSLPassCount;
    rep->begin_pass_fn = RlOpenGLGLSLBeginPass;
    rep->end_pass_fn = RlOpenGLGLSLEndPass;
    // Selected around the load because that writes uniforms, then deselected so later drawing does
    // not run this program.
    Fn<HandleFn>(c, kUseProgram)(Handle(record->program));
    status = RlOpenGLGLSLParametersLoad(material, record);
    Fn<HandleFn>(c, kUseProgram)(0);
    // Looking up a location does not need the program in use. It is -1 when E is not an active
    // uniform, and the pass then skips the eye position.
    record->eyeLocation = Fn<LocationFn>(c, kGetUniformLocation)(Handle(record->program), "E");
    return status;
}

LtInt32 RlOpenGLGLSLPassCount(LtOpenGLMaterialRep *)
{
    return 1;
}

LtStatus RlOpenGLGLSLBeginPass(LtOpenGLMaterialRep *rep, LtInt32, LtTransform, LtShader)
{
    const RlOpenGLContext *c = Context();
    if (!c)
        return kRlGLSLUnavailable;
    auto *r = rep ? static_cast<RlOpenGLSuppliedProgram *>(rep->supplied_program) : nullptr;
    if (!r || !r->program)
        return kBadArgument;
    RlOpenGLState *s = RlOpenGLStateGet();
    // Selected before any uniform below is written.
    Fn<HandleFn>(c, kUseProgram)(Handle(r->program));
    LtStatus status = 0;
    // Pairs each update bit with the shader and list it concerns: 0x20 reads the vertex parameters
    // again and 0x40 the pipeline ones. The pointers lead into the record, so a refresh works on
    // the stored lists.
    const struct
    {
        LtNat32 bit, shaderClass;
        RlOpenGLProgramParameter **list;
        LtNat32 *count;
    } parts[] = {{0x20, kVertexClass, &r->vertexParameters, &r->vertexCount},
                 {0x40, kPipelineClass, &r->pipelineParameters, &r->pipelineCount}};
    for (const auto &part : parts) {
        if (!(rep->pending_updates & part.bit))
            continue;
        LtShader shader = LiMaterialGetShader(rep->material, part.shaderClass);
        // A null list is left alone, so parameters are refreshed here but not created.
        if (shader && *part.list) {
            status |= Parameters(shader, part.list, part.count);
            for (LtNat32 i = 0; i < *part.count; ++i)
                status |= RlOpenGLGLSLParameterSet(r, &(*part.list)[i]);
        }
    }
    // Clears every bit, including any that neither part handles.
    rep->pending_updates = 0;
    // Sent on every pass, not just after an update, because the eye can move while the material
    // stays the same. The fourth component is 1, as for a point.
    if (r->eyeLocation >= 0 && s) {
        const GLfloat eye[4] = {static_cast<GLfloat>(s->eye[0]), static_cast<GLfloat>(s->eye[1]),
                                static_cast<GLfloat>(s->eye[2]), 1};
        Fn<UniformfvFn>(c, kUniform4fv)(r->eyeLocation, 1, eye);
    }
    BindSamplers(r, true);
    if (s)
        s->currentMaterialRep = rep;
    if (RlOpenGLProcRenContext *context = RlOpenGLProcRenContextGet()) {
        context->rep = rep;
        // Reset before the pass is prepared, so no unit count from an earlier pass carries over.
        context->unitCount = 0;
        RlOpenGLPassPrepare(context->pass);
    }
    return status;
}

LtStatus RlOpenGLGLSLEndPass(LtOpenGLMaterialRep *rep, LtInt32)
{
    const RlOpenGLContext *c = Context();
    // Without a usable context there is nothing to undo, so this answers success.
    if (!c)
        return 0;
    // Unbinds with the units stored in the record, which are the ones the pass begin bound.
    if (auto *r = rep ? static_cast<RlOpenGLSuppliedProgram *>(rep->supplied_program) : nullptr)
        BindSamplers(r, false);
    Fn<HandleFn>(c, kUseProgram)(0);
    return 0;
}
