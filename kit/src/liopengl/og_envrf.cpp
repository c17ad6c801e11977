// The environment representation's build and its pass.
#include "og_envrf.h"

#include "og_env.h"
#include "og_lmcall.h"
#include "og_mtex.h"
#include "og_texco.h"

#include "lishader.h"
#include "liview.h"

// Turns an environment material into a representation and draws its single pass. The build fills
// the colours, factors and shininess and installs the three pass functions, which the renderer
// then calls through the representation. The pass begin reads the shared environment record in the
// renderer state and takes the cube path for kind 1, the sphere path for kind 2, or the lit colour
// alone without a map. It leaves texture generation, the texture matrix and the combiners or
// texture environment changed, so each begin needs its matching end before other drawing.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace
{

// Used both as an answer and as a bit mask: a status with this bit set stops the work, while other
// non-zero statuses may let it go on.
constexpr LtStatus kRefused = 2;
constexpr LtNat32 kColourClass = 0x50001, kReflectanceClass = 0x50002, kTransparencyClass = 0x50003;
// OpenGL's fixed-function lighting takes a specular exponent of at most 128.
constexpr double kMinShininess = 1, kMaxShininess = 128;
// The register combiners' entry points, in the capability record's order.
constexpr int kCombinerParameterfv = 0, kCombinerInput = 4, kCombinerOutput = 5, kFinalCombinerInput = 6;
// The capability record's entries are cast to these types unchecked, so each signature must match
// the driver function behind its index.
typedef void (*CombinerParameterfvFn)(GLenum, const GLfloat *);
typedef void (*CombinerInputFn)(GLenum, GLenum, GLenum, GLenum, GLenum, GLenum);
typedef void (*CombinerOutputFn)(GLenum, GLenum, GLenum, GLenum, GLenum, GLenum, GLenum, GLboolean, GLboolean,
                                 GLboolean);
typedef void (*FinalCombinerInputFn)(GLenum, GLenum, GLenum, GLenum);

// Converting a double beyond float's range is undefined in C++, so NaN, infinities and values such
// as 1e39 become 0 before they reach OpenGL.
float Safe(double v)
{
    return std::isfinite(v) && std::fabs(v) <= FLT_MAX ? static_cast<float>(v) : 0.0f;
}

// Answers the current context when it can run the combiner path, else null. The pass begin and the
// pass end both ask here, so they agree on the path as long as the current context stays the same.
const RlOpenGLContext *Combiners(const RlOpenGLState *s)
{
    const RlOpenGLContext *c = s->current;
    if (!c || !c->registerCombiners)
        return nullptr;
    // A set capability flag is not enough: the four functions AddMap calls through must all be
    // present, or the texture environment path is taken.
    for (int i : {kCombinerParameterfv, kCombinerInput, kCombinerOutput, kFinalCombinerInput})
        if (!c->registerCombinerFunctions[i])
            return nullptr;
    return c;
}

// The material colours of the pass, then the environment record when it is
// valid and of the kind asked for.
const RlOpenGLEnvTexture *CommonStart(LtOpenGLMaterialRep *rep, LtNat32 kind)
{
    // Ambient, diffuse and specular all take the specular colour, so the ambient and diffuse
    // colours kept in the representation do not take part in this pass.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, rep->specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rep->specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, rep->specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, rep->emission);
    RlOpenGLSetShininess(rep->shininess);
    // Fetching the record may rebuild it, so its kind and texture are tested again here. On null
    // the material is already set, and the surface is drawn with its lit colour alone.
    const RlOpenGLEnvTexture *r = RlOpenGLEnvTextureGet();
    if (!r || !RlOpenGLEnvTextureIsValid(r) || r->kind != kind || !r->texture)
        return nullptr;
    return r;
}

// Adds the bound map to the lit colour: lit + texture x factor with the
// combiners, else the texture environment's add (or modulate without it).
void AddMap(const RlOpenGLState *s, const LtOpenGLMaterialRep *rep)
{
    // The general combiner computes spare0 = texture x constant. The final combiner computes A x B
    // + (1 - A) x C + D, and with A and B zero that leaves C + D, lit colour plus spare0. For
    // example, lit 0.3, texture 0.8 and factor 0.5 give 0.3 + 0.4 = 0.7.
    if (const RlOpenGLContext *c = Combiners(s)) {
        auto parameter =
            reinterpret_cast<CombinerParameterfvFn>(c->registerCombinerFunctions[kCombinerParameterfv]);
        auto input = reinterpret_cast<CombinerInputFn>(c->registerCombinerFunctions[kCombinerInput]);
        auto output = reinterpret_cast<CombinerOutputFn>(c->registerCombinerFunctions[kCombinerOutput]);
        auto final =
            reinterpret_cast<FinalCombinerInputFn>(c->registerCombinerFunctions[kFinalCombinerInput]);
        const float f = Safe(rep->environment_factor);
        const GLfloat constant[4] = {f, f, f, 1};
        parameter(GL_CONSTANT_COLOR0_NV, constant);
        input(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        input(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_B_NV, GL_CONSTANT_COLOR0_NV, GL_UNSIGNED_IDENTITY_NV,
              GL_RGB);
        output(GL_COMBINER0_NV, GL_RGB, GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE, GL_NONE,
               GL_FALSE, GL_FALSE, GL_FALSE);
        final(GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        final(GL_VARIABLE_B_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        final(GL_VARIABLE_C_NV, GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        final(GL_VARIABLE_D_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        glEnable(GL_REGISTER_COMBINERS_NV);
        return;
    }
    // This path does not use the environment factor: the map is added at full strength, or
    // multiplies the lit colour.
    const bool add = s->current && s->current->textureAdd;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, add ? GL_ADD : GL_MODULATE);
}

// A cube map needs the third coordinate, r. Sphere mapping is defined for s and t alone, so its
// caller passes false.
void TexGen(GLint mode, bool r)
{
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, mode);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, mode);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    if (r) {
        glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, mode);
        glEnable(GL_TEXTURE_GEN_R);
    }
}

// The texture matrix of the cube map: the view's model-view inverted, its
// translation removed, so that eye-space reflection vectors look up world
// directions. Answers the inversion's status.
LtStatus ViewRotationInverse(const RlOpenGLState *s)
{
    double model[16], projection[16], inverse[16];
    LtView view = s->view ? s->view : LiViewGet();
    if (!view)
        return kRefused;
    // Stops on a refusal only; a status without that bit still leaves matrices to work with.
    if (const LtStatus status = LiViewGetOpenGLMatrices(view, model, projection); status & kRefused)
        return status;
    // The determinant is handed on to the inversion, so a zero or non-finite one is refused first.
    // Every early return comes before the matrix mode is touched and leaves the texture matrix as
    // it was.
    const double d = LiMatrixDeterminant(model);
    if (!std::isfinite(d) || d == 0)
        return kRefused;
    if (const LtStatus status = LiMatrixInverse(model, d, inverse))
        return status;
    // In OpenGL's column order, 12 to 14 hold the translation and 3, 7 and 11 the bottom row.
    // Clearing them leaves the upper 3x3 part, since directions must not shift with the eye's
    // position.
    for (int i : {3, 7, 11, 12, 13, 14})
        inverse[i] = 0;
    inverse[15] = 1;
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixd(inverse);
    glMatrixMode(GL_MODELVIEW);
    return 0;
}

LtStatus CubeBegin(RlOpenGLState *s, LtOpenGLMaterialRep *rep)
{
    const RlOpenGLEnvTexture *r = CommonStart(rep, 1);
    // Having no usable map is not an error: the material colours are set and the pass goes on
    // without reflection.
    if (!r)
        return 0;
    RlOpenGLSetTexture2D(0);
    glEnable(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, r->texture);
    AddMap(s, rep);
    TexGen(GL_REFLECTION_MAP, true);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Comes last, so a failure is answered with the cube map already bound and generation enabled;
    // the pass end must still run to undo them.
    return ViewRotationInverse(s);
}

LtStatus SphereBegin(RlOpenGLState *s, LtOpenGLMaterialRep *rep)
{
    const RlOpenGLEnvTexture *r = CommonStart(rep, 2);
    if (!r)
        return 0;
    RlOpenGLSetTexture2D(1);
    glBindTexture(GL_TEXTURE_2D, r->texture);
    AddMap(s, rep);
    TexGen(GL_SPHERE_MAP, false);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // Negates t, which turns the lookup upside down: 0.25 becomes -0.25, the same texel row as
    // 0.75 under a repeating wrap.
    glScaled(1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    return 0;
}

} // namespace

// A shader without a name counts as not being an environment reflectance.
bool RlGLIsEnvironmentReflectance(LtShader reflectance)
{
    const char *name = RlGLLmShaderName(reflectance);
    return name && std::strcmp(name, "environment") == 0;
}

LtInt32 RlOpenGLEnvironmentPassCount(LtOpenGLMaterialRep *)
{
    return 1;
}

LtStatus RlOpenGLEnvironmentPassBegin(LtOpenGLMaterialRep *rep, LtInt32, LtTransform, LtShader)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !rep)
        return kRefused;
    s->currentMaterialRep = rep;
    const RlOpenGLEnvTexture *r = RlOpenGLEnvTextureGet();
    LtStatus status = 0;
    // The record's kind picks the path, and the helper then fetches and checks the record again
    // for itself.
    if (r && r->valid && r->texture) {
        if (r->kind == 1)
            status = CubeBegin(s, rep);
        else if (r->kind == 2)
            status = SphereBegin(s, rep);
    } else {
        // No map: the lit colour alone.
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, rep->specular);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rep->specular);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, rep->specular);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, rep->emission);
        RlOpenGLSetShininess(rep->shininess);
        RlOpenGLSetTexture2D(0);
    }
    // Runs whatever the status, once the OpenGL state is set; the representation is stored before
    // the pass is prepared.
    if (RlOpenGLProcRenContext *context = RlOpenGLProcRenContextGet()) {
        context->rep = rep;
        RlOpenGLPassPrepare(context->pass);
    }
    return status;
}

LtStatus RlOpenGLEnvironmentPassEnd(LtOpenGLMaterialRep *, LtInt32)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return kRefused;
    // Read straight from the state, because RlOpenGLEnvTextureGet could rebuild the record and
    // change its kind while the pass is being undone.
    const RlOpenGLEnvTexture *r = &s->environmentTexture;
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    if (r->kind == 1) {
        glDisable(GL_TEXTURE_GEN_R);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        glDisable(GL_TEXTURE_CUBE_MAP);
    }
    if (Combiners(s))
        glDisable(GL_REGISTER_COMBINERS_NV);
    // Restored on both paths, since the combiner path leaves the mode alone and the other may have
    // set it to add.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    RlOpenGLSetColourMaterial(0);
    if (r->kind == 2)
        RlOpenGLSetTexture2D(0);
    return 0;
}

LtStatus RlGLEnvironmentBuild(LtMaterial material, LtOpenGLMaterialRep *rep)
{
    if (!material || !rep)
        return kRefused;
    RlGLMaterialRepInit(rep);
    rep->material = material;
    LiMaterialReset(material);
    LtShader colour = LiMaterialGetShader(material, kColourClass);
    LtShader reflectance = LiMaterialGetShader(material, kReflectanceClass);
    LtShader transparency = LiMaterialGetShader(material, kTransparencyClass);
    rep->texture_space = LiMaterialGetTextureSpace(material);
    // The colour source gives the one (untextured) layer and the average
    // colour.
    RlGLLayerSource source;
    RlGLLayerSourceInit(&source);
    // The status is kept to the end: the fields below are filled in even after a refusal.
    const LtStatus status = RlGLColourSourceBuild(colour, transparency, rep, &source);
    RlGLLayerSourceRelease(&source);
    // Points into the representation, so it is read only after the colour source has filled in the
    // average colour.
    const double *c = rep->average_colour;
    // Starting values for the lookups below: factors of 1 keep the average colour, an environment
    // factor of 0 adds no reflection in the combiners, and a roughness of 0 gives the greatest
    // shininess.
    double ka = 1, kd = 1, ks = 1, ke = 0, r = 0;
    RlGLLmScalarArg(reflectance, "ambient factor", &ka);
    RlGLLmScalarArg(reflectance, "diffuse factor", &kd);
    RlGLLmScalarArg(reflectance, "specular factor", &ks);
    RlGLLmScalarArg(reflectance, "environment factor", &ke);
    RlGLLmScalarArg(reflectance, "roughness", &r);
    // An average channel of 0.5 with a factor of 0.8 is stored as 0.4; alpha is fixed at 1.
    auto scaled = [c](float *out, double f) {
        for (int i = 0; i < 3; ++i)
            out[i] = Safe(c[i] * f);
        out[3] = 1;
    };
    scaled(rep->ambient, ka);
    scaled(rep->diffuse, kd);
    scaled(rep->specular, ks);
    rep->ambient_factor = std::isfinite(ka) ? ka : 0;
    rep->diffuse_factor = std::isfinite(kd) ? kd : 0;
    rep->specular_factor = std::isfinite(ks) ? ks : 0;
    rep->environment_factor = std::isfinite(ke) ? ke : 0;
    // Shininess is the reciprocal of roughness: 0.05 gives 20. Zero is handled apart to avoid the
    // division, and a non-finite result also becomes 128.
    const double shininess = r == 0 ? kMaxShininess : 1 / r;
    rep->shininess_value = std::isfinite(shininess) ? shininess : kMaxShininess;
    // The unclamped value stays in shininess_value. A roughness of 0.001 keeps 1000 there and
    // gives OpenGL 128; a roughness of 2 keeps 0.5 and gives 1.
    rep->shininess =
        static_cast<float>(std::fmin(std::fmax(rep->shininess_value, kMinShininess), kMaxShininess));
    for (int i = 0; i < 3; ++i)
        rep->plain_colour[i] = Safe(c[i]);
    rep->plain_colour[3] = 1;
    rep->flags = kRlGLRepTextured;
    rep->num_passes_fn = RlOpenGLEnvironmentPassCount;
    rep->begin_pass_fn = RlOpenGLEnvironmentPassBegin;
    rep->end_pass_fn = RlOpenGLEnvironmentPassEnd;
    rep->pass_count = 1;
    // A refusal leaves the valid flag as the initialisation set it; other statuses still count as
    // built.
    if (!(status & kRefused)) {
        rep->pending_updates = 0;
        rep->valid = 1;
    }
    return status;
}
