// Cg material programs: the representation of a material drawn by its
// generated program pair through the context's Cg run time.
#include "og_cgmat.h"

#include "og_env.h"
#include "og_light.h"
#include "og_lmcall.h"
#include "og_mtex.h"
#include "og_shmap.h"
#include "og_texco.h"

#include "limemman.h"
#include "lishader.h"
#include "lisystem.h"
#include "lixform.h"

#include <GL/glext.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace
{

constexpr LtNat32 kColourClass = 0x50001, kReflectanceClass = 0x50002, kTransparencyClass = 0x50003,
                  kDisplacementClass = 0x50004;
// Creation also ORs this value into a status, so a result may carry it next to other status bits.
constexpr LtStatus kFailed = 2;

// Positions of the run time's entry points in the context's table.
enum CgEntry
{
    // Each value indexes the cgFunctions table of the context directly, so a number here must stay
    // in step with the code that fills that table.
    kEnableProfile = 2,
    kDisableProfile = 3,
    kLatestProfile = 5,
    kCreateProgram = 6,
    kDestroyProgram = 9,
    kLoadProgram = 10,
    kBindProgram = 11,
    kNamedParameter = 12,
    kSet4fv = 16,
    kSet1dv = 18,
    kSet3dv = 20,
    kSet4dv = 21,
    kSetMatrixdr = 22,
    kSetTexture = 23,
    kEnableTexture = 25,
    kDisableTexture = 26,
    kGetError = 28,
    kErrorString = 29,
    kLastListing = 30,
};

// The run time's numbers: source programs, the fragment profile kind, the
// vertex profile every program uses.
constexpr int kSource = 4112, kFragmentKind = 9, kVertexProfile = 6150;

// The caller pairs one of these types with a table entry, and nothing checks the match. SetdvFn
// serves the entries for 1, 3 and 4 doubles and for a matrix alike, so the entry decides how many
// doubles are read from the pointer.
typedef void (*ProfileFn)(int);
typedef int (*LatestProfileFn)(int);
typedef void *(*CreateProgramFn)(void *, int, const char *, int, const char *, const char **);
typedef void (*ProgramFn)(void *);
typedef void *(*NamedParameterFn)(void *, const char *);
typedef void (*SetdvFn)(void *, const double *);
typedef void (*SetfvFn)(void *, const float *);
typedef void (*SetTextureFn)(void *, unsigned);
typedef void (*ParameterFn)(void *);
typedef int (*GetErrorFn)();
typedef const char *(*ErrorStringFn)(int);
typedef const char *(*ListingFn)(void *);

// One count for the whole process, not one per context.
LtNat32 g_errors = 0;

// Null unless the current context has a usable Cg run time. Each function that takes its context
// from here tests for null before it touches the function table.
const RlOpenGLContext *Context()
{
    const RlOpenGLState *s = RlOpenGLStateGet();
    return s && s->current && s->current->cgUsable ? s->current : nullptr;
}

template <typename F>
F Fn(const RlOpenGLContext *c, CgEntry entry)
{
    return reinterpret_cast<F>(c->cgFunctions[entry]);
}

// Gives null for a null program or name, and also when the program has no such parameter, as when
// the Cg compiler dropped an unused uniform. Callers take null to mean there is nothing to set.
void *Named(const RlOpenGLContext *c, void *program, const char *name)
{
    return program && name ? Fn<NamedParameterFn>(c, kNamedParameter)(program, name) : nullptr;
}

const char *UniformName(const RlOpenGLProgramParameter &p)
{
    return p.uniformName ? p.uniformName : p.name;
}

// The matrix is 16 doubles in row order, which the chosen entry expects.
void SetMatrix(const RlOpenGLContext *c, void *program, const char *name, const double *m)
{
    if (void *at = Named(c, program, name))
        Fn<SetdvFn>(c, kSetMatrixdr)(at, m);
}

void SetAll(void *program, const RlOpenGLProgramParameter *list, LtNat32 count)
{
    for (LtNat32 i = 0; list && i < count; ++i)
        RlOpenGLCgParameterSet(program, &list[i]);
}

// Sends the values already held in the list; Refresh is the one that reads them from the shader
// first.
void SetFunction(void *program, const RlOpenGLProgramFunction *f)
{
    if (f)
        SetAll(program, f->parameters, f->parameterCount);
}

// Reads the function's parameters again from its shader and sets them.
void Refresh(void *program, RlOpenGLProgramFunction *f)
{
    if (!f || !f->shader)
        return;
    // The count and the list are passed by address and may be replaced, so pointers into the old
    // list must not be kept across this call.
    RlOpenGLProgramParametersGet(f->shader, f->name ? f->name : "", f->instance, 0x200, true,
                                 &f->parameterCount, &f->parameters);
    SetFunction(program, f);
}

// The functions whose texture parameters a pass enables: the program
// lights, then the four slots.
template <typename Visit>
void EachFunction(const RlOpenGLProgramText *t, Visit visit)
{
    for (LtNat32 i = 0; t->lights && i < t->lightCount; ++i)
        if (t->lights[i])
            visit(t->lights[i]);
    for (RlOpenGLProgramFunction *f : {t->colour, t->transparency, t->displacement, t->reflectance})
        if (f)
            visit(f);
}

// Enables (or disables) every texture parameter of the fragment program.
void Textures(const RlOpenGLContext *c, const RlOpenGLProgramPair *pair, bool enable)
{
    // Only the fragment program's parameters are visited. Begin and End call this with opposite
    // flags, and both must walk the same lists so that what was enabled is disabled again.
    const RlOpenGLProgramText *t = pair->fragment;
    void *program = pair->fragmentProgram;
    const CgEntry entry = enable ? kEnableTexture : kDisableTexture;
    auto each = [&](RlOpenGLProgramParameter *list, LtNat32 count, const RlOpenGLProgramFunction *f) {
        for (LtNat32 i = 0; list && i < count; ++i) {
            // Bit 0x800 of the kind marks a texture parameter; the others have nothing to enable.
            if (!(list[i].kind & 0x800))
                continue;
            void *at = Named(c, program, UniformName(list[i]));
            if (!at)
                continue;
            // An environment map's texture changes with the scene: the
            // function's parameters are set again first.
            if (enable && list[i].usage == 6 && f)
                SetFunction(program, f);
            Fn<ParameterFn>(c, entry)(at);
        }
    };
    EachFunction(t, [&](RlOpenGLProgramFunction *f) { each(f->parameters, f->parameterCount, f); });
    // Library parameters belong to no function, so null is passed and the repeated setting for
    // environment maps is skipped for them.
    for (const RlOpenGLProgramLibraryNode *n = t->libraries; n; n = n->next)
        if (n->library)
            each(n->library->parameters, n->library->parameterCount, nullptr);
}

// Only a valid map of kind 2 counts. Begin and End use the answer to decide on the colour sum
// state, in which OpenGL adds the secondary colour after texturing.
bool SphereMap()
{
    const RlOpenGLEnvTexture *map = RlOpenGLEnvTextureGet();
    return map && RlOpenGLEnvTextureIsValid(map) && map->kind == 2;
}

void Identity(double m[16])
{
    // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, and these are the multiples of 5
    // below 16.
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1 : 0;
}

// out = a × b (row vectors).
void Multiply(double out[16], const LtFloat a[16], const double b[16])
{
    // The product is built in a local array because callers pass the same matrix as b and out;
    // writing straight to out would spoil entries of b still to be read.
    double r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = sum;
        }
    std::memcpy(out, r, sizeof r);
}

// Folds a texture space into the texture matrix when it carries its own 2D
// transformation; otherwise it becomes the unit's texture space.
void TextureSpaceTake(LtShader space, RlOpenGLTexUnit *unit, double matrix[16])
{
    if (!space)
        return;
    LiShaderReset(space);
    LtNat32 flags = 0;
    LiShaderGetFlags(space, 5, &flags);
    // Bit 0x4 of the flags is required before the 2D transformation is asked for; a space without
    // it goes straight to the unit.
    if (flags & 0x4) {
        LtData d{};
        int found = 0;
        if (LiShaderGetPredefinedArg(space, "texture transformation 2d", &d, &found) == 0 && found &&
            d.value.ptr) {
            // The inversion works on a copy, so the transformation held by the shader is left as
            // it was.
            if (LtTransform copy = LiTransformCopy(static_cast<LtTransform>(d.value.ptr))) {
                LtFloat m[16];
                // The inverse goes on the left, so with row vectors the space taken last acts
                // first on a coordinate. For a space that shifts by 0.25, the matrix shifts by
                // -0.25. If the inversion fails, the matrix stays unchanged.
                if (LiTransformInvert(copy) == 0 && LiTransformGetMatrix(copy, m) == 0)
                    Multiply(matrix, m, matrix);
                LiTransformDestroy(copy);
            }
            // A space with a 2D transformation never becomes the unit's space, even when copying
            // or inverting it failed; otherwise it could be applied twice.
            return;
        }
    }
    // A later call overwrites the space stored by an earlier one.
    if (unit)
        unit->shader = space;
}

// The texture matrix of the pass and the first unit's texture space.
void TextureMatrix(const RlOpenGLContext *c, LtOpenGLMaterialRep *rep, RlOpenGLProgramPair *pair,
                   RlOpenGLProcRenContext *context, LtShader textureSpace)
{
    double matrix[16];
    Identity(matrix);
    RlOpenGLTexUnit *unit = context && context->units && context->unitCapacity ? &context->units[0] : nullptr;
    // Clears what the last pass left, since the calls below store a space only when there is one
    // without a 2D transformation.
    if (unit)
        unit->shader = nullptr;
    TextureSpaceTake(textureSpace, unit, matrix);
    // The material's own space comes second, so it replaces the one passed to the pass as the
    // unit's space. When both carry a 2D transformation, the two inverses are multiplied together
    // instead.
    TextureSpaceTake(rep->texture_space, unit, matrix);
    if (unit) {
        const char *name = RlGLLmShaderName(unit->shader);
        // For this space the unit's own auto axis shader is used: it receives the scale of the
        // material's shader and is reset only after that.
        if (name && std::strcmp(name, "local auto axis") == 0 && unit->autoAxis) {
            LtData scale{};
            if (LiShaderGetArg(unit->shader, "scale", &scale) == 0)
                LiShaderSetArg(unit->autoAxis, "scale", &scale);
            LiShaderReset(unit->autoAxis);
            unit->autoAxisOn = 1;
        } else {
            // Switched off explicitly, because the unit outlives the pass and may still have it on
            // from another material.
            unit->autoAxisOn = 0;
            if (unit->shader)
                LiShaderReset(unit->shader);
        }
    }
    // Sent even when it is the identity, since a Cg parameter keeps its value and would otherwise
    // hold the matrix of an earlier pass.
    SetMatrix(c, pair->vertexProgram, "textureMatrix", matrix);
}

// What the pass's vertices carry for the program's interpolated globals.
void VertexNeeds(RlOpenGLState *s, LtOpenGLMaterialRep *rep, const RlOpenGLProgramText *t,
                 RlOpenGLProcRenContext *context)
{
    // Turns the program's flags into the mask of data the vertices must supply. With a normal,
    // texture coordinates and surface derivatives asked for, the mask is 1 + 16 + 0x800 = 0x811
    // when the unit has a texture space, and 1 + 8 + 0x400 = 0x409 when it has none.
    context->rep = rep;
    RlOpenGLPassPrepare(context->pass);
    RlOpenGLTexUnit *unit = context->units && context->unitCapacity ? &context->units[0] : nullptr;
    const LtNat32 f = t->flags;
    LtNat32 needs = 0;
    if (f & kRlGpuN)
        needs |= 1;
    if (f & (0x200 | 0x400)) {
        // Falls back to the texture space of the renderer's state when neither the pass nor the
        // material gave one, unless bit 0x4 of the request forbids it.
        if (unit && !unit->shader && !(context->request & 0x4))
            unit->shader = s->textureSpace;
        // Adding works like OR here, as only bit 1 can be set so far.
        needs += unit && unit->shader ? 16 : 8;
    }
    // Must be read after the fallback above, which may just have given the unit its space.
    const bool space = unit && unit->shader;
    if (f & (0x800 | 0x1000))
        needs |= space ? 0x200 : 0x100;
    if (f & (kRlGpuDPds | kRlGpuDPdt))
        needs |= space ? 0x800 : 0x400;
    // The flag is set at creation when the program's colour was substituted, and it selects a
    // different colour source for the vertices.
    if (f & kRlGpuCi)
        needs |= (rep->flags & kRlGLRepProgramBaseColour) ? 4 : 2;
    context->needs = needs;
    context->unitCount = 1;
    context->activeUnit = 0;
}

} // namespace

LtInt32 RlOpenGLCgErrorCheck()
{
    const RlOpenGLContext *c = Context();
    if (!c)
        return 0;
    // Reading the error also resets it in the run time, so a caller that needs the code must use
    // the returned value instead of asking again.
    const int error = Fn<GetErrorFn>(c, kGetError)();
    if (error) {
        Fn<ErrorStringFn>(c, kErrorString)(error);
        Fn<ListingFn>(c, kLastListing)(c->cgContext);
        GLint position = -1;
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
        ++g_errors;
    }
    return error;
}

LtNat32 RlOpenGLCgErrorCount()
{
    return g_errors;
}

LtStatus RlOpenGLCgProgramPairRelease(RlOpenGLProgramPair *pair)
{
    if (!pair)
        return 0;
    // The handles belong to the run time and can be destroyed only through a usable context. The
    // texts and the pair itself are freed in either case.
    if (const RlOpenGLContext *c = Context())
        for (void *program : {pair->vertexProgram, pair->fragmentProgram})
            if (program)
                Fn<ProgramFn>(c, kDestroyProgram)(program);
    pair->vertexProgram = pair->fragmentProgram = nullptr;
    const LtStatus status = RlOpenGLProgramPairFree(pair);
    // The pair must come from LiAllocate and is gone after this call, so the caller must drop its
    // pointer. Null is accepted and gives 0.
    LiDeallocate(pair);
    return status;
}

LtStatus RlOpenGLCgParameterSet(void *program, const RlOpenGLProgramParameter *p)
{
    const RlOpenGLContext *c = Context();
    if (!c || !program || !p)
        return 0;
    void *at = Named(c, program, UniformName(*p));
    // A parameter the program does not have is no error, so callers can pass whole lists without
    // checking which uniforms survived compilation.
    if (!at)
        return 0;
    // The texture comes from the current environment map, not from the stored value; with no map
    // the parameter keeps what it had.
    if (p->usage == 6) {
        if (const RlOpenGLEnvTexture *map = RlOpenGLEnvTextureGet())
            Fn<SetTextureFn>(c, kSetTexture)(at, map->texture);
        return 0;
    }
    // The stored value names a light, and the matrix is read from that light's record at the
    // moment of setting. Without a valid shadow the identity is sent, so no matrix from an earlier
    // pass remains.
    if (p->usage == 7) {
        double m[16];
        Identity(m);
        const RlOpenGLLight *light = p->value.type == LtTypeShader
                                         ? RlOpenGLLightRecordGet(static_cast<LtShader>(p->value.value.ptr))
                                         : nullptr;
        if (light && light->shadow && light->shadowValid && light->shadow->valid)
            std::memcpy(m, light->shadow->lightMatrix, sizeof m);
        Fn<SetdvFn>(c, kSetMatrixdr)(at, m);
        return 0;
    }
    // The pointer is meaningful only for the types that hold one, so it is tested and used only in
    // those cases. A float lies in the value itself and is passed by its own address.
    const double *v = p->value.value.v;
    switch (p->value.type) {
    case LtTypeFloat:
        Fn<SetdvFn>(c, kSet1dv)(at, &p->value.value.d);
        break;
    case LtTypeColour:
    case LtTypeVector:
    case LtTypePoint:
        if (v)
            Fn<SetdvFn>(c, kSet3dv)(at, v);
        break;
    // This type is sent as a matrix of 16 doubles in row order, type 31 below as a vector of 4.
    case 25:
        if (v)
            Fn<SetdvFn>(c, kSetMatrixdr)(at, v);
        break;
    case 31:
        if (v)
            Fn<SetdvFn>(c, kSet4dv)(at, v);
        break;
    default:
        // Kit textures reach programs only as the environment map and
        // shadow maps above; other sampler values set nothing.
        break;
    }
    return 0;
}

LtStatus RlOpenGLCgMaterialCreate(LtMaterial material, LtOpenGLMaterialRep *rep)
{
    if (!rep)
        return kFailed;
    // A representation built before keeps its pair until this one is made.
    auto *old = static_cast<RlOpenGLProgramPair *>(rep->program);
    // The old pair's pointer is read out before this initialisation and released before any
    // building starts, so a creation that fails later does not bring the old programs back.
    RlGLMaterialRepInit(rep);
    rep->material = material;
    RlOpenGLCgProgramPairRelease(old);
    const RlOpenGLContext *c = Context();
    if (!material || !c)
        return kFailed;
    LiMaterialReset(material);
    // White stays in place if the material supplies no average colour. A component that is not
    // finite becomes 0.
    double average[3] = {1, 1, 1};
    LiMaterialGetAverageColour(material, average);
    for (int i = 0; i < 3; ++i) {
        const float v = std::isfinite(average[i]) ? static_cast<float>(average[i]) : 0.0f;
        rep->average_colour[i] = v;
        rep->diffuse[i] = rep->plain_colour[i] = v;
    }
    rep->diffuse[3] = rep->plain_colour[3] = 1;

    auto *pair = static_cast<RlOpenGLProgramPair *>(LiAllocate(sizeof(RlOpenGLProgramPair)));
    if (!pair)
        return kRlGpuNoMemory;
    // Zeroing matters for failures: the release at the end finds null for each program and text
    // that was never made.
    std::memset(pair, 0, sizeof *pair);
    pair->vertexProfile = kVertexProfile;
    // The fragment profile is chosen by the run time, while the vertex profile is fixed.
    pair->fragmentProfile = Fn<LatestProfileFn>(c, kLatestProfile)(kFragmentKind);
    LtStatus status = RlOpenGLProgramPairBuild(material, pair);
    if (status == 0 && RlOpenGLProgramGenerate(pair) != 0)
        status |= kFailed;
    if (status == 0) {
        // Makes one program from its text. An error produces two diagnostics, the run time's error
        // string and then the compiler listing. A program may be returned despite an error, since
        // success is judged below by the pointers alone.
        auto compile = [&](RlOpenGLProgramText *text, int profile, const char *entry) -> void * {
            void *program = text && text->buffer
                                ? Fn<CreateProgramFn>(c, kCreateProgram)(c->cgContext, kSource, text->buffer,
                                                                         profile, entry, nullptr)
                                : nullptr;
            const int error = RlOpenGLCgErrorCheck();
            if (!program || error) {
                LiDiagnosticBegin(0x20000000, kRlCgCompileMessage, RL_OPENGL_MODULE);
                const char *why = Fn<ErrorStringFn>(c, kErrorString)(error);
                LiDiagnosticString(why ? why : "");
                LiDiagnosticEnd();
                LiDiagnosticBegin(0x20000000, kRlCgCompileMessage, RL_OPENGL_MODULE);
                const char *listing = Fn<ListingFn>(c, kLastListing)(c->cgContext);
                LiDiagnosticString(listing ? listing : "");
                LiDiagnosticEnd();
            }
            return program;
        };
        pair->vertexProgram = compile(pair->vertex, pair->vertexProfile, "mainVertexShader");
        pair->fragmentProgram = compile(pair->fragment, pair->fragmentProfile, "mainFragmentShader");
        // The texts are freed only when both programs exist; if one failed, the release below
        // frees everything, including the program that did compile.
        if (pair->vertexProgram && pair->fragmentProgram) {
            // The run time keeps its own copy of the texts.
            for (RlOpenGLProgramText *t : {pair->vertex, pair->fragment}) {
                LiDeallocate(t->buffer);
                t->buffer = nullptr;
                t->capacity = t->length = 0;
            }
            // For each program the profile is enabled first, then the program is loaded, then
            // bound; Cg requires loading before binding.
            Fn<ProfileFn>(c, kEnableProfile)(pair->vertexProfile);
            Fn<ProgramFn>(c, kLoadProgram)(pair->vertexProgram);
            Fn<ProgramFn>(c, kBindProgram)(pair->vertexProgram);
            Fn<ProfileFn>(c, kEnableProfile)(pair->fragmentProfile);
            Fn<ProgramFn>(c, kLoadProgram)(pair->fragmentProgram);
            Fn<ProgramFn>(c, kBindProgram)(pair->fragmentProgram);
            // Takes up any error from loading or binding, so that it is not blamed on a later
            // call. It is counted but does not fail the creation.
            RlOpenGLCgErrorCheck();
            const RlOpenGLProgramText *t = pair->fragment;
            for (LtNat32 i = 0; t->lights && i < t->lightCount; ++i)
                SetFunction(pair->fragmentProgram, t->lights[i]);
            // Shadow matrices go to the vertex program, while lights, slots and libraries go to
            // the fragment program.
            SetAll(pair->vertexProgram, pair->vertex->shadowMatrices, pair->vertex->shadowMatrixCount);
            for (const RlOpenGLProgramFunction *f :
                 {t->colour, t->transparency, t->displacement, t->reflectance})
                SetFunction(pair->fragmentProgram, f);
            for (const RlOpenGLProgramLibraryNode *n = t->libraries; n; n = n->next)
                if (n->library)
                    SetAll(pair->fragmentProgram, n->library->parameters, n->library->parameterCount);
            // Creation leaves the profiles off, so drawing that follows is not caught by these
            // programs. Begin enables them again for its pass.
            Fn<ProfileFn>(c, kDisableProfile)(pair->vertexProfile);
            Fn<ProfileFn>(c, kDisableProfile)(pair->fragmentProfile);
        } else {
            RlOpenGLCgErrorCheck();
            status |= kFailed;
        }
    }
    if (status) {
        // The one exit for failures in building, generating and compiling. The representation has
        // not been given the pair yet, so nothing else points to it.
        RlOpenGLCgProgramPairRelease(pair);
        return status;
    }
    const RlOpenGLProgramText *t = pair->fragment;
    // Either flag means the result may be see-through. Begin tests the same two flags when it sets
    // up blending.
    if (t->flags & (kRlGpuAlpha | kRlGpuTo))
        rep->flags |= kRlGLRepTransparent;
    if (t->substitutes & 1)
        rep->flags |= kRlGLRepProgramBaseColour;
    rep->program = pair;
    rep->num_passes_fn = RlOpenGLCgMaterialPassCount;
    rep->begin_pass_fn = RlOpenGLCgMaterialBegin;
    rep->end_pass_fn = RlOpenGLCgMaterialEnd;
    rep->pass_count = 1;
    // The parameters have just been set from the material, so no slot needs a refresh at the first
    // pass.
    rep->pending_updates = 0;
    rep->valid = 1;
    rep->texture_space = LiMaterialGetTextureSpace(material);
    return 0;
}

LtInt32 RlOpenGLCgMaterialPassCount(LtOpenGLMaterialRep *)
{
    return 1;
}

// Prepares the state for drawing with the pair; End must follow to take it back. A missing
// context, state or program gives 2 before anything is changed.
LtStatus RlOpenGLCgMaterialBegin(LtOpenGLMaterialRep *rep, LtInt32, LtTransform, LtShader textureSpace)
{
    const RlOpenGLContext *c = Context();
    RlOpenGLState *s = RlOpenGLStateGet();
    auto *pair = rep ? static_cast<RlOpenGLProgramPair *>(rep->program) : nullptr;
    if (!c || !s || !pair || !pair->vertexProgram || !pair->fragmentProgram)
        return kFailed;
    s->currentMaterialRep = rep;
    Fn<ProfileFn>(c, kEnableProfile)(pair->vertexProfile);
    Fn<ProgramFn>(c, kBindProgram)(pair->vertexProgram);
    Fn<ProfileFn>(c, kEnableProfile)(pair->fragmentProfile);
    Fn<ProgramFn>(c, kBindProgram)(pair->fragmentProgram);
    RlOpenGLProcRenContext *context = RlOpenGLProcRenContextGet();
    // Must come before the vertex needs are worked out, because it clears and refills the first
    // unit's texture space that they depend on.
    TextureMatrix(c, rep, pair, context, textureSpace);

    RlOpenGLProgramText *t = pair->fragment;
    void *fragment = pair->fragmentProgram, *vertex = pair->vertexProgram;
    if (void *at = Named(c, fragment, "eyePosition"))
        Fn<SetdvFn>(c, kSet3dv)(at, s->eye);
    if (t->flags & kRlGpuEyeVec)
        if (void *at = Named(c, fragment, "eyeVector"))
            Fn<SetdvFn>(c, kSet3dv)(at, s->direction);
    // Passed as a double because the entry takes doubles; any shadow mode other than 0 counts as
    // on.
    const double shadows = s->shadowMode ? 1.0 : 0.0;
    if (void *at = Named(c, fragment, "AreShadowsOn"))
        Fn<SetdvFn>(c, kSet1dv)(at, &shadows);
    SetMatrix(c, vertex, "ViewMatrix", s->modelView);
    // The fragment program needs the view matrix only for environment mapping; the vertex program
    // gets it in every pass.
    if (t->flags & kRlGpuEnvironment)
        SetMatrix(c, fragment, "ViewMatrix", s->modelView);
    SetMatrix(c, vertex, "InvViewMatrix", s->modelViewInverse);
    // The top bit of the request becomes 1.0 in the first component; the other three stay 0.
    const float primitive[4] = {context && (context->request & 0x80000000u) ? 1.0f : 0.0f, 0, 0, 0};
    if (void *at = Named(c, fragment, "PrimParams"))
        Fn<SetfvFn>(c, kSet4fv)(at, primitive);

    // Lights are read from their shaders again in every pass, whereas the material's slots are
    // read again only when an update is pending.
    for (LtNat32 i = 0; t->lights && i < t->lightCount; ++i)
        Refresh(fragment, t->lights[i]);
    SetAll(vertex, pair->vertex->shadowMatrices, pair->vertex->shadowMatrixCount);

    // Changed arguments: a baked substitute takes only the new scale.
    LtMaterial material = rep->material;
    // With a substitute, the function keeps its shader and only the scale is carried over from the
    // material's current one. Otherwise the function moves to the current shader, or keeps its old
    // one if the material has none. Either way the parameters are then read and set again.
    auto slot = [&](LtNat32 bit, RlOpenGLProgramFunction *f, LtNat32 shaderClass, LtShader substitute) {
        if (!(rep->pending_updates & bit) || !f)
            return;
        LtShader current = material ? LiMaterialGetShader(material, shaderClass) : nullptr;
        if (substitute)
            RlGLTextureScaleTransfer(current, substitute);
        else if (current)
            f->shader = current;
        Refresh(fragment, f);
    };
    // Each slot has its own bit: pending updates of 0x05 refresh colour and displacement and leave
    // the other two alone.
    slot(0x01, t->colour, kColourClass, t->colourSubstitute);
    slot(0x02, t->transparency, kTransparencyClass, t->transparencySubstitute);
    slot(0x04, t->displacement, kDisplacementClass, nullptr);
    slot(0x08, t->reflectance, kReflectanceClass, nullptr);
    rep->pending_updates = 0;

    // Comes after the refreshes, which may replace the parameter lists walked here.
    Textures(c, pair, true);
    if (t->flags & (kRlGpuAlpha | kRlGpuTo)) {
        // The blend setting depends on the material representation mode, so a transparent material
        // is not necessarily blended.
        RlOpenGLSetBlend(s->materialRepMode != 0);
        RlOpenGLSetPolygonStipple(0);
    }
    if ((t->flags & kRlGpuEnvironment) && SphereMap())
        glEnable(GL_COLOR_SUM_EXT);
    if (context)
        VertexNeeds(s, rep, t, context);
    return 0;
}

LtStatus RlOpenGLCgMaterialEnd(LtOpenGLMaterialRep *rep, LtInt32)
{
    const RlOpenGLContext *c = Context();
    auto *pair = rep ? static_cast<RlOpenGLProgramPair *>(rep->program) : nullptr;
    // With nothing to undo the result is still 0, unlike Begin, which reports a failure.
    if (!c || !pair || !pair->fragment)
        return 0;
    Textures(c, pair, false);
    if ((pair->fragment->flags & kRlGpuEnvironment) && SphereMap())
        glDisable(GL_COLOR_SUM_EXT);
    // Blending and stipple are reset whatever the material is, so the next material starts from a
    // known state.
    RlOpenGLSetBlend(0);
    RlOpenGLSetPolygonStipple(0);
    // While a profile stays enabled its program replaces fixed-function processing, so later
    // drawing without Cg depends on both being turned off here.
    Fn<ProfileFn>(c, kDisableProfile)(pair->vertexProfile);
    Fn<ProfileFn>(c, kDisableProfile)(pair->fragmentProfile);
    return 0;
}
