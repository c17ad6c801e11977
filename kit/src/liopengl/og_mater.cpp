// OpenGL material representations: building a representation from a kit
// material (reflectance to fixed-function colours, uniform transparency),
// the standard pass set-up and tear-down, the pass protocol common to every
// kind, the cache the kit's own drawing uses, invalidation by change bits,
// and the screen-door stipple patterns.
#include "og_lmcall.h"
#include "og_mater.h"
#include "og_decal.h"
#include "og_envrf.h"
#include "og_cgmat.h"
#include "og_glsl.h"
#include "og_mtex.h"

#include "limemman.h"
#include "lisystem.h"
#include "sh_pipe.h"
#include "si_contx.h"
#include "si_slist.h"

#include <GL/gl.h>

#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <cstring>

#if __has_include("og_texco.h")
#include "og_texco.h"
// Defined when og_texco.h is found at compile time. Under it this file reads and writes the fields
// of the pass context; without it the context is a bare pointer that is only handed on, its needs
// count as 0 and PrepareThePass does nothing.
#define OG_HAVE_PASS_CONTEXT 1
#endif

// The driver's current context identifier (module 116).
LI_EXPORT LtInt32 LiOGLDrvContextGetCurrentID(void);
// The shading services' evaluation of a material's transparency at the
// shade context's point: the transparency colour and the opacity.
LI_EXPORT LtStatus LiShaderEvaluateTransparency(LtShadeContext context, LtMaterial material, double *colour,
                                                double *opacity);

// Representations come from the state's free list of records of this size.
static_assert(sizeof(LtOpenGLMaterialRep) <= kRlOpenGLMaterialRepSize);

namespace
{

// The value has bit 0x2 set, the bit that callers here test to tell a failure from a mere notice,
// as 0x20000006 has too. A new error code without that bit would pass as success.
constexpr LtStatus kRefused = 2;
// Shader classes of a material's slots.
constexpr LtNat32 kColourClass = 0x50001, kReflectanceClass = 0x50002, kTransparencyClass = 0x50003;
// Opacities below this scale the diffuse colour by its inverse at most.
constexpr double kMinOpacity = 0.000001, kMaxOpacityScale = 1000000;
// A glass (and any reflectance with a transmission factor) lets at most
// this much light through.
constexpr double kMaxTransmission = 0.75;
// OpenGL's shininess range, and the shininess of a roughness of 0.
constexpr double kMinShininess = 1, kMaxShininess = 128;
// Reflectance kinds of the module's kind table.
enum ReflectanceKind : LtNat32
{
    // These numbers must agree with what RlOpenGLReflectanceKind returns, since RlGLReflectanceSet
    // switches on them. A number outside this list lands in the default case there, which reads
    // whatever arguments the shader happens to have.
    kPlastic = 0,
    kMatte = 1,
    kConstant = 2,
    kSurfaceBrightness = 3,
    kPhong = 4,
    kMetal = 5,
    kGlass = 6,
};
// The ordered-dither matrix of the stipple patterns.
constexpr int kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// A value a document gave, as OpenGL may take it: a value that is not
// finite, or that no float can hold, becomes 0.
float Safe(double v)
{
    // The range test has to come before the cast: converting a double that a float cannot
    // represent is undefined behaviour in C++, and a NaN would travel on into OpenGL's colour
    // state.
    return std::isfinite(v) && std::fabs(v) <= FLT_MAX ? static_cast<float>(v) : 0.0f;
}

// c times f, components above 1 limited to 1 (no lower limit).
void ClampedProduct(float *out, const double *c, double f)
{
    // The limit applies to the product and not to the factors, so a colour of 0.4 with a factor of
    // 2 keeps its 0.8, while 0.8 with 1.5 gives 1.2 and is stored as 1. A negative product stays
    // negative. Alpha is reset to 1, so any transparency has to be written afterwards.
    for (int i = 0; i < 3; ++i) {
        const float v = Safe(c[i] * f);
        out[i] = v > 1 ? 1 : v;
    }
    out[3] = 1;
}

// Unlike ClampedProduct this sets no upper limit, so an emission or a brightness above 1 reaches
// OpenGL as given. It also resets alpha to 1.
void Set3(float *out, double r, double g, double b)
{
    out[0] = Safe(r), out[1] = Safe(g), out[2] = Safe(b), out[3] = 1;
}

// Shininess from a roughness (1/r, or the largest for r = 0), kept unlimited
// in shininess_value.
void ShininessFromRoughness(LtOpenGLMaterialRep *rep, double r)
{
    // A roughness of 0.1 gives 10 in both fields; 0.001 gives 1000 in shininess_value but 128 in
    // shininess, the field StandardBeginPass hands to OpenGL. A negative roughness ends at the
    // lower limit 1, and a quotient that is not finite counts as 128.
    const double s = r == 0 ? kMaxShininess : 1 / r;
    rep->shininess_value = std::isfinite(s) ? s : kMaxShininess;
    rep->shininess =
        static_cast<float>(std::fmin(std::fmax(rep->shininess_value, kMinShininess), kMaxShininess));
}

// The exponent is taken as the shininess itself. One that is not finite becomes 1, the broadest
// highlight, whereas the roughness version falls back to 128.
void ShininessFromExponent(LtOpenGLMaterialRep *rep, double e)
{
    rep->shininess_value = std::isfinite(e) ? e : kMinShininess;
    rep->shininess =
        static_cast<float>(std::fmin(std::fmax(rep->shininess_value, kMinShininess), kMaxShininess));
}

// Must run after the diffuse colour is set, because ClampedProduct and Set3 put alpha back to 1. A
// factor of 0.4 stores alpha 0.6; a factor of 0.9 is first cut to 0.75 and stores 0.25.
void Transmission(LtOpenGLMaterialRep *rep, LtShader reflectance)
{
    double t = 0;
    // Written as a negated comparison so that a NaN, for which every comparison is false, also
    // leaves the material opaque.
    if (!RlGLLmScalarArg(reflectance, "transmission factor", &t) || !(t > 0))
        return;
    t = std::fmin(t, kMaxTransmission);
    rep->diffuse[3] = rep->plain_colour[3] = static_cast<float>(1 - t);
    rep->flags |= kRlGLRepTransparent;
}

LtNat32 ReflectanceKind(const char *name)
{
    return RlOpenGLReflectanceKind(name ? name : "");
    static const char *const kNames[] = {"plastic", "matte", "constant", "surface brightness",
                                         "phong",   "metal", "glass",    "metalic paint"};
    for (LtNat32 i = 0; i < 8; ++i)
        if (name && std::strcmp(name, kNames[i]) == 0)
            return i;
    return 8;
}

LtInt32 OnePass(LtOpenGLMaterialRep *)
{
    return 1;
}

// In this state the pass functions of a representation are bypassed: RlGLMaterialNumPasses answers
// 1, RlGLMaterialBeginPass sets only the edge colour and RlGLMaterialEndPass does nothing. The
// three must keep testing the same condition, or a pass would be begun without being ended.
bool OneColourLines(const RlOpenGLState *s)
{
    return (s->drawStyle == 2 || s->drawStyle == 4) && s->materialPassMode == 1;
}

// Detail levels at which a representation's own begin and end functions are not called. Level 0
// sets no material at all; levels 1 and 4 set just the plain colour.
bool PlainDetail(LtNat32 level)
{
    return level == 0 || level == 1 || level == 4;
}

void SetBlend(LtNat32 on)
{
    RlOpenGLSetBlend(on);
}

void SetAlphaTest(LtNat32 on)
{
    RlOpenGLSetAlphaTest(on);
}

void SetTexture2D(LtNat32 on)
{
    RlOpenGLSetTexture2D(on);
}

void SetShininess(double value)
{
    RlOpenGLSetShininess(value);
}

// The opacity of a uniform transparency, evaluated once at a cleared shade
// context; the shader is copied into a material of its own for it.
LtStatus UniformOpacity(RlOpenGLState *s, LtShader transparency, LtNat32 kind, double *opacity)
{
    double colour[3] = {0, 0, 0}, scalar = 1;
    LtStatus status = 0;
    LtMaterial temporary = LiMaterialCreate();
    LtShader copy = temporary ? LiShaderCopy(transparency) : nullptr;
    // Both failures leave by one path: a copy that could not be attached still belongs to this
    // function and is destroyed here, and so is the temporary material if it was made. The opacity
    // is not written in this case, so the caller's starting value remains.
    if (!copy || LiMaterialSetShader(temporary, copy)) {
        if (copy)
            LiShaderDestroy(copy);
        if (temporary)
            LiMaterialDestroy(temporary);
        return 0x20000006;
    }
    // The material holds a reference of its own: the copy's creator
    // gives its reference back, so the copy goes with the material.
    LiShaderDestroy(copy);
    if (s->shadeContext)
        LiShadeContextClear(s->shadeContext);
    // Each evaluation starts from the default globals: a transparency that
    // writes nothing ("none") is opaque, not the opacity evaluated before it
    // (the layers of a decal are evaluated one after another in one build).
    LiShaderGlobalsReset();
    status = LiShaderEvaluateTransparency(s->shadeContext, temporary, colour, &scalar);
    LiMaterialDestroy(temporary);
    switch (kind) {
    // The transparency colour is how much of each component passes through, so the opacity is the
    // mean of the complements: a colour of (0.2, 0.5, 0.8) gives (0.8 + 0.5 + 0.2) / 3 = 0.5.
    case 2:
        *opacity = ((1 - colour[0]) + (1 - colour[1]) + (1 - colour[2])) / 3;
        break;
    case 4:
        *opacity = 0.5;
        break;
    default:
        *opacity = scalar;
        break;
    }
    // Only a status with the failure bit is passed on. Callers compare the result with 0, so a
    // notice returned as it stands would make them give up a usable opacity.
    return status & 0x2 ? status : 0;
}

// Uniform transparency: the diffuse colour divided by the opacity (so that
// blending by the opacity gives it back), the opacity as diffuse alpha.
LtStatus TransparencySet(RlOpenGLState *s, LtOpenGLMaterialRep *rep, LtShader transparency,
                         RlGLLayerSource *source)
{
    if (!transparency)
        return 0;
    LtNat32 variation = 0, kind = 0;
    LiShaderGetFlags(transparency, 0, &variation);
    LiShaderGetFlags(transparency, 1, &kind);
    // Variation 2 is only flagged here, and StandardBeginPass picks alpha test or blending from
    // the flag. Variation 1 is left to RlGLMaterialBuild, which makes a texture source for it, so
    // just variation 0 with a kind other than 0 goes on to a single opacity.
    if (variation == 2) {
        rep->flags |= kRlGLRepSolidTransparency;
        return 0;
    }
    if (variation != 0 || kind == 0)
        return 0;
    double a = 1;
    const LtStatus status = UniformOpacity(s, transparency, kind, &a);
    if (status)
        return status;
    // Keeps the colour from before the division. StandardBeginPass uses it for a transparent
    // material in representation mode 0, where nothing is blended and the divided colour would
    // come out too bright.
    for (int i = 0; i < 3; ++i)
        rep->diffuse_unscaled[i] = rep->diffuse[i];
    rep->diffuse_unscaled[3] = 1;
    if (!std::isfinite(a)) {
        // An opacity that is no number: the material is drawn black.
        for (int i = 0; i < 3; ++i)
            rep->diffuse[i] = rep->diffuse_unscaled[i] = 0;
        return 0;
    }
    // With opacity 0.5 a diffuse component of 0.4 is stored as 0.8, and blending by 0.5 brings
    // back 0.4. An opacity of 0, or a negative one, takes the fixed factor of a million, which
    // avoids a division by zero.
    const double scale = a < kMinOpacity ? kMaxOpacityScale : 1 / a;
    for (int i = 0; i < 3; ++i)
        rep->diffuse[i] = Safe(rep->diffuse[i] * scale);
    // OpenGL's alpha lies in 0..1; an opacity outside stores its end (and
    // one above 1 is opaque), so that no float overflows.
    rep->diffuse[3] = static_cast<float>(std::fmin(std::fmax(a, 0.0), 1.0));
    if (a < 1) {
        rep->flags |= kRlGLRepTransparent;
        // The uniform opacity as a source of the merged texture.
        source->kind = kRlGLSourceUniform;
        // The uniform source does not by itself cause a texture to be made. It matters when the
        // colour source is an image, as the merged texture is then created from both.
        source->rgb[0] = source->rgb[1] = source->rgb[2] = source->alpha = rep->diffuse[3];
    }
    return 0;
}

void Material(GLenum what, const float *value)
{
    glMaterialfv(GL_FRONT_AND_BACK, what, value);
}

// Chooses how colours are given to OpenGL: as material parameters when lit, as the current colour
// otherwise, because fixed-function OpenGL ignores glMaterial values while lighting is off and
// ignores the current colour while it is on without colour material.
bool Lit(const RlOpenGLState *s)
{
    return s->lightingMode != 0 && !s->lightPass;
}

LtStatus StandardBeginPass(LtOpenGLMaterialRep *rep, LtInt32, LtTransform, LtShader);
LtStatus StandardEndPass(LtOpenGLMaterialRep *, LtInt32);

// The current pass context of the renderer (null while the primitive
// drawing does not keep one).
RlOpenGLProcRenContext *PassContext()
{
    return RlOpenGLProcRenContextGet();
}

LtNat32 ContextNeeds(RlOpenGLProcRenContext *c)
{
#ifdef OG_HAVE_PASS_CONTEXT
    return c ? c->needs : 0;
#else
    (void)c;
    return 0;
#endif
}

void PrepareThePass(RlOpenGLProcRenContext *c)
{
#ifdef OG_HAVE_PASS_CONTEXT
    if (c)
        RlOpenGLPassPrepare(c->pass);
#else
    (void)c;
#endif
}

// Sets the complete state for the single pass of a standard representation: first the transparency
// method, then texture and colours, then texture coordinates and colour material. The pass context
// is told of the representation before the pass is prepared. StandardEndPass undoes the texture
// and colour material parts.
LtStatus StandardBeginPass(LtOpenGLMaterialRep *rep, LtInt32, LtTransform transform, LtShader textureSpace)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !rep)
        return kRefused;
    const bool transparent = rep->flags & kRlGLRepTransparent;
    const bool textured = rep->flags & kRlGLRepTextured;
    const bool solid = rep->flags & kRlGLRepSolidTransparency;
    const LtNat32 level = s->materialDetail, mode = s->materialRepMode;
    // At most one of the three methods is chosen. Modes 1 and 4 avoid blending: a textured
    // transparent material uses the alpha test, a solid one uses it at levels 3 and 5, and an
    // untextured uniform one is stippled. Other modes except 0 blend. In mode 0 and at the plain
    // levels all three stay off.
    bool stipple = false, alpha = false, blend = false;
    if (!PlainDetail(level) && mode != 0) {
        if (mode == 1 || mode == 4) {
            if (textured && transparent)
                alpha = true;
            else if (solid)
                alpha = level == 3 || level == 5;
            else if (transparent)
                stipple = true;
        } else {
            blend = transparent || (solid && (level == 3 || level == 5));
        }
    }
    if (stipple) {
        unsigned char pattern[128];
        // The diffuse alpha selects the share of pixels drawn: an opacity of 0.25 gives index 4,
        // so 4 pixels of each 4 by 4 block are kept.
        RlGLStipplePattern(RlGLStippleIndex(rep->diffuse[3]), pattern);
        glPolygonStipple(pattern);
    }
    // All three switches are set at every pass, off as well as on, because StandardEndPass does
    // not reset them. Setting them just when needed would leave the previous material's stipple or
    // blending on for this one.
    RlOpenGLSetPolygonStipple(stipple);
    SetAlphaTest(alpha);
    SetBlend(blend);

    const bool lit = Lit(s);
    // With a texture bound the colour comes from its texels, so the material itself is white,
    // scaled by the diffuse factor when lighting is in use. Using the diffuse colour here would
    // multiply the material's colour in twice.
    float c[4] = {1, 1, 1, 1};
    if (s->lightingMode != 0)
        c[0] = c[1] = c[2] = Safe(rep->diffuse_factor);
    const RlGLMaterialLayer *layer = rep->layers;
    bool colourSet = false;
    if (!s->lightingPasses) {
        if (s->texturesOn && layer && layer->texture) {
            glBindTexture(GL_TEXTURE_2D, layer->texture);
            SetTexture2D(1);
            // A constant material shows its texels unchanged, so the texture replaces the fragment
            // colour; for the others the lit colour is multiplied by the texel.
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, rep->constant ? GL_REPLACE : GL_MODULATE);
            if (transparent)
                c[3] = rep->diffuse[3];
            if (lit)
                Material(GL_AMBIENT_AND_DIFFUSE, c);
            else
                glColor3fv(c);
            colourSet = true;
        } else {
            SetTexture2D(0);
        }
    }
    if (lit) {
        if (!colourSet) {
            Material(GL_AMBIENT, rep->ambient);
            // While lighting passes are on, no texture is bound above, and a textured material is
            // lit with the scaled white instead of its own diffuse colour. An untextured
            // transparent one in mode 0 takes the undivided diffuse colour, since there is no
            // blending to scale it back down.
            if (s->lightingPasses && layer && layer->texture && s->texturesOn)
                Material(GL_DIFFUSE, c);
            else if (mode == 0 && transparent)
                Material(GL_DIFFUSE, rep->diffuse_unscaled);
            else
                Material(GL_DIFFUSE, rep->diffuse);
        }
        Material(GL_SPECULAR, rep->specular);
        Material(GL_EMISSION, rep->emission);
        SetShininess(rep->shininess);
    } else if (!colourSet) {
        glColor4fv(rep->plain_colour);
    }

    // Only a borrowed pointer is kept. RlGLMaterialRepDestroy clears it, and the one in the pass
    // context, when this representation goes away.
    s->currentMaterialRep = rep;
    RlOpenGLProcRenContext *context = PassContext();
#ifdef OG_HAVE_PASS_CONTEXT
    if (context)
        context->rep = rep;
    const LtNat32 request = context ? context->request : 0;
#else
    const LtNat32 request = 0;
#endif
    // The first layer's texture coordinates for this pass.
    const LtStatus status =
        RlGLLayerTexGenSet(context, textureSpace, rep->texture_space, rep->layers, transform, request);
    PrepareThePass(context);
    // RlGLMaterialBeginPass cleared these needs before calling here, so the bits seen now were set
    // during this pass. The test has to stay after the preparation.
    if (ContextNeeds(context) & 0x6) {
        // The tracked parameter is chosen before colour material is enabled, because OpenGL copies
        // the current colour into the tracked parameters as soon as it is enabled. In the other
        // order the parameter selected earlier would be overwritten. A constant material tracks
        // emission, the one term that holds its colour.
        glColorMaterial(GL_FRONT_AND_BACK, rep->constant ? GL_EMISSION : GL_AMBIENT_AND_DIFFUSE);
        RlOpenGLSetColourMaterial(1);
    }
    return status;
}

LtStatus StandardEndPass(LtOpenGLMaterialRep *, LtInt32)
{
    // Puts texture and colour material back to the state that code outside a material pass meets,
    // including the usual ambient and diffuse tracking. Stipple, alpha test and blending are left
    // as they are, for the next StandardBeginPass to set.
    SetTexture2D(0);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    RlOpenGLSetColourMaterial(0);
    return 0;
}

// The build between a pushed shading environment and its pop.
LtStatus Build(LtMaterial material, LtOpenGLMaterialRep *rep)
{
    // The reset takes place inside the pushed environment and the pop follows whatever the status
    // is, so an early return must not be added between the two.
    LiShaderPushEnvironment();
    LiShaderGlobalsReset();
    const LtStatus status = RlGLMaterialBuild(material, rep);
    LiShaderPopEnvironment();
    return status;
}

// A negative identifier from the driver means that it has none to give; the context recorded in
// the state stands in for it.
LtInt32 CurrentContextId(const RlOpenGLState *s)
{
    const LtInt32 id = LiOGLDrvContextGetCurrentID();
    return id < 0 ? s->currentContext : id;
}

// Build, and on a failure build the default material in its place (the
// representation still names the requested material).
LtStatus BuildWithFallback(RlOpenGLState *s, LtMaterial material, LtOpenGLMaterialRep *rep)
{
    LtStatus status = Build(material, rep);
    if ((status & 0x2) && s->material) {
        // Whatever the failed build allocated must be freed first, since the second build clears
        // the record and would lose the pointers to layers and programs.
        RlGLMaterialRepRelease(rep);
        status = Build(s->material, rep);
        // The cache finds entries by this field. Naming the requested material keeps the default
        // look stored under it, so later requests find this entry and do not repeat the failing
        // build. When the default material fails as well, the failing status is returned.
        if (!(status & 0x2))
            rep->material = material;
    }
    rep->context_id = CurrentContextId(s);
    return status;
}

// Works the flag out anew and stores it in the state, where RlGLMaterialBuild reads it. A caller
// that wants the present setting honoured has to call this before it builds.
bool ProgramsInUse(RlOpenGLState *s)
{
    // GPU programs need a usable Cg run time on the context.
    s->programsInUse = s->programmableShading && s->current && s->current->cgUsable;
    return s->programsInUse;
}

// Follows the convention of strcmp: 0 for a match, 1 otherwise. Materials are compared by
// identity, not by content.
int CompareRep(const void *key, void *entry)
{
    return static_cast<LtOpenGLMaterialRep *>(entry)->material == key ? 0 : 1;
}

bool CacheReady(RlOpenGLState *s)
{
    return RlGLLmCacheReady(&s->materialCache, CompareRep, RlGLMaterialRepDestroy) != nullptr;
}

} // namespace

// Clears the whole record except the environment factor, so the record must already hold defined
// memory, and its layers, programs and references must have been released or saved. Rebuilding
// callers therefore keep the material and the reference count aside and put them back afterwards.
void RlGLMaterialRepInit(LtOpenGLMaterialRep *rep)
{
    const double environment = rep->environment_factor;
    std::memset(rep, 0, sizeof *rep);
    rep->environment_factor = environment;
    rep->average_colour[0] = rep->average_colour[1] = rep->average_colour[2] = 1;
    for (float *c :
         {rep->ambient, rep->diffuse, rep->diffuse_unscaled, rep->specular, rep->emission, rep->plain_colour})
        c[3] = 1;
    // 127 is 0x7F, the seven update bits that LiOpenGLMaterialRepInvalidate can set. A successful
    // standard build clears them; after a failed one they stay, so the representation still counts
    // as out of date.
    rep->pending_updates = 127;
}

// Fills the fixed-function colours from the average colour and the reflectance's arguments. An
// argument the shader lacks leaves its default, 1 for the factors. The factors are also stored
// apart, because a textured pass needs the diffuse factor without the colour. The result is always
// 0.
LtStatus RlGLReflectanceSet(LtOpenGLMaterialRep *rep, LtShader reflectance)
{
    const double *c = rep->average_colour;
    const LtNat32 kind = ReflectanceKind(RlGLLmShaderName(reflectance));
    double ka = 1, kd = 1, ks = 1, r = 0, e = 0;
    double specularColour[3] = {1, 1, 1};
    const float black[4] = {0, 0, 0, 1};
    auto copy = [](float *out, const float *in) { std::memcpy(out, in, 4 * sizeof(float)); };
    switch (kind) {
    case kPlastic:
    case kPhong:
        RlGLLmScalarArg(reflectance, "ambient factor", &ka);
        RlGLLmScalarArg(reflectance, "diffuse factor", &kd);
        RlGLLmScalarArg(reflectance, "specular factor", &ks);
        RlGLLmTripleArg(reflectance, "specular colour", specularColour);
        ClampedProduct(rep->ambient, c, ka);
        ClampedProduct(rep->diffuse, c, kd);
        // The factor goes in before the limit to 1, so a factor of 0.5 on (1, 0.8, 0.6) stores
        // (0.5, 0.4, 0.3), and a factor of 2 can still brighten a dark highlight colour.
        for (int i = 0; i < 3; ++i)
            specularColour[i] *= ks;
        ClampedProduct(rep->specular, specularColour, 1);
        // The two kinds differ only in where the shininess comes from. Without the argument, phong
        // starts from exponent 0 and ends at shininess 1, while plastic starts from roughness 0
        // and ends at 128.
        if (kind == kPhong) {
            RlGLLmScalarArg(reflectance, "exponent", &e);
            ShininessFromExponent(rep, e);
        } else {
            RlGLLmScalarArg(reflectance, "roughness", &r);
            ShininessFromRoughness(rep, r);
        }
        break;
    case kMatte:
        RlGLLmScalarArg(reflectance, "ambient factor", &ka);
        RlGLLmScalarArg(reflectance, "diffuse factor", &kd);
        ClampedProduct(rep->ambient, c, ka);
        ClampedProduct(rep->diffuse, c, kd);
        copy(rep->specular, black);
        ks = 0;
        break;
    case kConstant:
        copy(rep->ambient, black);
        copy(rep->diffuse, black);
        copy(rep->specular, black);
        // The colour goes into emission, the term no light changes, and the others are black. The
        // flag set next makes StandardBeginPass use texture replacement and emission tracking.
        Set3(rep->emission, c[0], c[1], c[2]);
        rep->constant = 1;
        ka = kd = ks = 0;
        break;
    case kSurfaceBrightness: {
        double b = 1;
        RlGLLmScalarArg(reflectance, "brightness", &b);
        copy(rep->ambient, black);
        // A grey of the given brightness, which may exceed 1; the average colour plays no part.
        // The diffuse factor takes the same value, so a textured pass is scaled by it as well.
        Set3(rep->diffuse, b, b, b);
        copy(rep->specular, black);
        ka = ks = 0;
        kd = std::isfinite(b) ? b : 0;
        break;
    }
    case kMetal:
        RlGLLmScalarArg(reflectance, "ambient factor", &ka);
        RlGLLmScalarArg(reflectance, "specular factor", &ks);
        ClampedProduct(rep->ambient, c, ka);
        copy(rep->diffuse, black);
        // The highlight takes the material's own colour and the diffuse part is black, which is
        // what sets a metal apart from plastic here.
        ClampedProduct(rep->specular, c, ks);
        RlGLLmScalarArg(reflectance, "roughness", &r);
        ShininessFromRoughness(rep, r);
        kd = 0;
        break;
    case kGlass: {
        double g[3] = {1, 1, 1};
        LiMaterialGetAverageColour(rep->material, g);
        // The pointer c refers to this same array, so the two products below already use the new
        // colour. Copying the average colour at the top of the function would break this case.
        for (int i = 0; i < 3; ++i)
            rep->average_colour[i] = Safe(g[i]);
        RlGLLmScalarArg(reflectance, "specular factor", &ks);
        copy(rep->ambient, black);
        ClampedProduct(rep->diffuse, c, 0.5);
        const double white[3] = {1, 1, 1};
        ClampedProduct(rep->specular, white, ks);
        RlGLLmScalarArg(reflectance, "roughness", &r);
        ShininessFromRoughness(rep, r);
        ka = 0;
        kd = 0.5;
        Transmission(rep, reflectance);
        break;
    }
    // For a reflectance of no listed kind: all three colours start as the average colour, and each
    // argument that exists then adjusts them. The order counts, as the specular factor scales a
    // specular colour read just before it, and an exponent overrides a roughness when both are
    // given.
    default: {
        Set3(rep->ambient, c[0], c[1], c[2]);
        Set3(rep->diffuse, c[0], c[1], c[2]);
        Set3(rep->specular, c[0], c[1], c[2]);
        double v = 0;
        if (RlGLLmScalarArg(reflectance, "ambient factor", &v)) {
            ka = v;
            const double a[3] = {rep->ambient[0], rep->ambient[1], rep->ambient[2]};
            ClampedProduct(rep->ambient, a, v);
        }
        if (RlGLLmScalarArg(reflectance, "diffuse factor", &v)) {
            kd = v;
            const double d[3] = {rep->diffuse[0], rep->diffuse[1], rep->diffuse[2]};
            ClampedProduct(rep->diffuse, d, v);
        }
        double sc[3];
        if (RlGLLmTripleArg(reflectance, "specular colour", sc))
            Set3(rep->specular, sc[0], sc[1], sc[2]);
        if (RlGLLmScalarArg(reflectance, "specular factor", &v)) {
            ks = v;
            const double sp[3] = {rep->specular[0], rep->specular[1], rep->specular[2]};
            ClampedProduct(rep->specular, sp, v);
        }
        if (RlGLLmScalarArg(reflectance, "roughness", &v))
            ShininessFromRoughness(rep, v);
        if (RlGLLmScalarArg(reflectance, "exponent", &v))
            ShininessFromExponent(rep, v);
        Transmission(rep, reflectance);
        // The mirror factor is added to each diffuse component with no upper limit, so 0.7 with a
        // factor of 0.5 becomes 1.2.
        if (RlGLLmScalarArg(reflectance, "mirror factor", &v))
            for (int i = 0; i < 3; ++i)
                rep->diffuse[i] = Safe(rep->diffuse[i] + v);
        break;
    }
    }
    // These are kept as doubles and do not pass through the float conversion above, so values that
    // are not finite are replaced here.
    rep->ambient_factor = std::isfinite(ka) ? ka : 0;
    rep->diffuse_factor = std::isfinite(kd) ? kd : 0;
    rep->specular_factor = std::isfinite(ks) ? ks : 0;
    return 0;
}

// Tries the kinds in a fixed order and the first that applies builds the representation: supplied
// GLSL program, generated Cg pair, environment reflectance, decal, then standard. The record
// should hold nothing that still needs releasing. On failure the caller releases what was built.
LtStatus RlGLMaterialBuild(LtMaterial material, LtOpenGLMaterialRep *rep)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !material || !rep)
        return kRefused;
    // OpenGL assumes rows padded to 4 bytes by default. A row of 5 RGB texels takes 15 bytes, so
    // with that padding the rows after the first would be read one byte further off each time.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A material that brings its own GLSL program is drawn with it when
    // shader programs are allowed; one whose texts are missing, or do not
    // compile or link, is built as the next kind.
    if (s->allowShaderPrograms && RlOpenGLGLSLUsable() &&
        RlOpenGLGLSLSourcesGet(material, nullptr, nullptr) == 0) {
        const LtStatus supplied = RlOpenGLGLSLMaterialCreate(material, rep);
        // A pass function in the record, not the status, tells that the supplied program was
        // accepted. Otherwise its leftovers are released, and the later kinds start without them.
        if (rep->num_passes_fn)
            return supplied;
        RlGLMaterialRepRelease(rep);
    }
    // With GPU programs in use a material is drawn by its generated Cg
    // program pair.
    if (s->programsInUse)
        return RlOpenGLCgMaterialCreate(material, rep);
    // An environment reflectance keeps its colours and adds the
    // environment map in its pass.
    if (RlGLIsEnvironmentReflectance(LiMaterialGetShader(material, kReflectanceClass)))
        return RlGLEnvironmentBuild(material, rep);
    // A decal colour lays its images over its base in passes of their own.
    if (RlGLIsDecal(LiMaterialGetShader(material, kColourClass)) ||
        RlGLIsDecal(LiMaterialGetShader(material, kReflectanceClass)))
        return RlGLDecalBuild(material, rep);
    // Every other material is built as a standard representation.
    RlGLMaterialRepInit(rep);
    rep->material = material;
    LiMaterialReset(material);
    LtShader colour = LiMaterialGetShader(material, kColourClass);
    LtShader reflectance = LiMaterialGetShader(material, kReflectanceClass);
    LtShader transparency = LiMaterialGetShader(material, kTransparencyClass);
    rep->texture_space = LiMaterialGetTextureSpace(material);
    // The colour layer and its source, the reflectance, the transparency
    // (uniform, or textured into a source of its own), then the merged
    // texture when either source is an image.
    RlGLLayerSource colourSource, transparencySource;
    RlGLLayerSourceInit(&colourSource);
    RlGLLayerSourceInit(&transparencySource);
    // The reflectance has to come before the transparency, which divides the diffuse colour it
    // finds and replaces its alpha. Swapped, the reflectance would overwrite both.
    LtStatus status = RlGLColourSourceBuild(colour, transparency, rep, &colourSource);
    status |= RlGLReflectanceSet(rep, reflectance);
    status |= TransparencySet(s, rep, transparency, &transparencySource);
    LtNat32 transparencyKind = 0, transparencyVariation = 0;
    if (transparency) {
        LiShaderGetFlags(transparency, 1, &transparencyKind);
        LiShaderGetFlags(transparency, 0, &transparencyVariation);
    }
    if (!(status & 0x2) && transparencyKind != 0 && transparencyVariation == 1)
        status |= RlGLTransparencySourceBuild(transparency, rep, &transparencySource);
    // A uniform opacity with a plain colour needs no texture, as the material parameters carry it.
    // If the texture cannot be made, only the textured flag is dropped: the build still succeeds
    // and the material is drawn with its plain colours.
    if (!(status & 0x2) && rep->layers &&
        (colourSource.kind == kRlGLSourceImage || transparencySource.kind == kRlGLSourceImage ||
         transparencySource.kind == kRlGLSourceMask)) {
        const LtInt32 invert = transparencySource.kind == kRlGLSourceImage ? 1 : 0;
        LtInt32 width = 0, height = 0;
        if (RlGLLayerTextureCreate(rep->layers, &colourSource, &transparencySource, invert, &width, &height))
            rep->flags |= kRlGLRepTextured;
        else
            rep->flags &= ~kRlGLRepTextured;
    }
    // Both sources were initialised before any step that can fail, so they are released here
    // whatever the status is.
    RlGLLayerSourceRelease(&colourSource);
    RlGLLayerSourceRelease(&transparencySource);
    rep->num_passes_fn = OnePass;
    rep->begin_pass_fn = StandardBeginPass;
    rep->end_pass_fn = StandardEndPass;
    rep->pass_count = 1;
    if (!(status & 0x2)) {
        rep->pending_updates = 0;
        // Copied last, when both a transmission factor and a transparency have had their say on
        // the diffuse alpha, so the unlit colour carries the same opacity.
        rep->plain_colour[3] = rep->diffuse[3];
        rep->valid = 1;
    }
    return status;
}

// Frees what the representation owns but not the record itself, and nulls the pointers so that a
// second call does not free the same things twice. Textures and supplied programs are deleted for
// the context in context_id, so that field must not be changed to a new context before this call.
LtStatus RlGLMaterialRepRelease(LtOpenGLMaterialRep *rep)
{
    if (!rep)
        return 0;
    for (RlGLMaterialLayer *layer = rep->layers; layer;) {
        RlGLMaterialLayer *next = layer->next;
        if (layer->texture) {
            RlOpenGLTextureDelete(layer->texture, rep->context_id);
        }
        LiDeallocate(layer);
        layer = next;
    }
    rep->layers = nullptr;
    if (rep->shader_references)
        LiShaderReferenceDestroy(rep->shader_references, 1);
    rep->shader_references = nullptr;
    LtStatus status = RlOpenGLCgProgramPairRelease(static_cast<RlOpenGLProgramPair *>(rep->program));
    rep->program = nullptr;
    if (rep->supplied_program)
        status |= RlOpenGLGLSLProgramFree(static_cast<RlOpenGLSuppliedProgram *>(rep->supplied_program),
                                          rep->context_id);
    rep->supplied_program = nullptr;
    return status;
}

LtStatus RlGLMaterialRepDestroy(void *entry)
{
    auto *rep = static_cast<LtOpenGLMaterialRep *>(entry);
    const LtStatus status = RlGLMaterialRepRelease(rep);
    RlOpenGLState *s = RlOpenGLStateGet();
    // The state and the pass context may still point at this representation. The pointers are
    // cleared before the record returns to the free list, where a later allocation could reuse it
    // for another material.
    if (s && s->currentPlainMaterial == rep)
        s->currentPlainMaterial = nullptr;
    if (s && s->currentMaterialRep == rep)
        s->currentMaterialRep = nullptr;
#ifdef OG_HAVE_PASS_CONTEXT
    if (RlOpenGLProcRenContext *context = PassContext(); context && context->rep == rep)
        context->rep = nullptr;
#endif
    if (s && s->materialReps)
        LiFreeListDeallocate(s->materialReps, rep);
    return status;
}

// Makes a representation outside the cache: the caller owns it and gives it back with
// LiOpenGLMaterialDestroy. There is no fallback to the default material here, so a failed build
// returns null.
LtOpenGLMaterialRep *LiOpenGLMaterialCreate(LtMaterial material)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !material || !s->materialReps)
        return nullptr;
    if (RlOpenGLContextSelect())
        return nullptr;
    ProgramsInUse(s);
    auto *rep = static_cast<LtOpenGLMaterialRep *>(LiFreeListAllocate(s->materialReps));
    if (!rep)
        return nullptr;
    std::memset(rep, 0, sizeof *rep);
    if (Build(material, rep) & 0x2) {
        RlGLMaterialRepRelease(rep);
        LiFreeListDeallocate(s->materialReps, rep);
        return nullptr;
    }
    rep->context_id = s->currentContext;
    return rep;
}

LtStatus LiOpenGLMaterialDestroy(LtOpenGLMaterialRep *rep)
{
    return rep ? RlGLMaterialRepDestroy(rep) : 0;
}

LtInt32 RlGLMaterialNumPasses(LtOpenGLMaterialRep *rep)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return 0;
    const LtNat32 level = s->materialDetail;
    // Without a representation one pass is possible at the plain levels 0, 1 and 4; at any other
    // level there is nothing to draw with and the answer is 0.
    if (!rep) {
        if (level > 1 && level != 4)
            return 0;
        s->currentPlainMaterial = nullptr;
        return 1;
    }
    if (OneColourLines(s))
        return 1;
    if (PlainDetail(level)) {
        s->currentPlainMaterial = rep;
        return 1;
    }
    return rep->num_passes_fn ? rep->num_passes_fn(rep) : 0;
}

// Besides counting, this brings the representation up to date, so it belongs before the begin and
// end calls of a drawing. A stale one is released and rebuilt in the same record, and the caller's
// pointer stays good.
LtInt32 LiOpenGLMaterialGetNumPasses(LtOpenGLMaterialRep *rep)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !rep)
        return 0;
    if (RlOpenGLContextCurrentSelect() || !s->current)
        return 0;
    ProgramsInUse(s);
    // A supplied program refreshes its uniforms itself at its next pass.
    const LtNat32 pending = rep->supplied_program ? rep->pending_updates & ~0x60u : rep->pending_updates;
    // With programs in use a generated pair stays while its lights and
    // environment map are those it was built for; its pending updates are
    // taken at its next pass.
    const bool fresh =
        s->programsInUse && rep->program
            ? RlOpenGLProgramPairIsCurrent(static_cast<RlOpenGLProgramPair *>(rep->program)) == 1
            : !rep->program && !pending;
    const bool current = rep->valid && rep->context_id == s->currentContext && fresh;
    if (!current) {
        // Saved because a build clears the record, which would lose both the owner count and the
        // material to build from.
        LtMaterial material = rep->material;
        const LtInt32 references = rep->references;
        RlGLMaterialRepRelease(rep);
        Build(material, rep);
        rep->material = material;
        rep->references = references;
        rep->context_id = s->currentContext;
    }
    if (!rep->num_passes_fn)
        return 0;
    return RlGLMaterialNumPasses(rep);
}

RlOpenGLProcRenContext *RlGLMaterialBeginPass(LtOpenGLMaterialRep *rep, LtShader textureSpace,
                                              LtTransform transform, LtInt32 pass, LtNat32 *flags)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !rep)
        return nullptr;
    RlOpenGLProcRenContext *context = PassContext();
#ifndef OG_HAVE_PASS_CONTEXT
    (void)flags;
#endif
#ifdef OG_HAVE_PASS_CONTEXT
    // Starts the context fresh for this pass: the caller's request bits go in, the needs are
    // cleared and the first texture unit returns to scale 1 and offset 0, so that nothing of the
    // previous pass carries over.
    if (context) {
        context->request = flags ? *flags : 0;
        context->needs = 0;
        context->rep = rep;
        if (context->units && context->unitCapacity > 0) {
            context->units[0].scaleS = context->units[0].scaleT = 1;
            context->units[0].offsetS = context->units[0].offsetT = 0;
        }
    }
#endif
    const bool lit = Lit(s);
    const LtNat32 level = s->materialDetail;
    if (OneColourLines(s)) {
        const float edge[4] = {s->edgeColour[0], s->edgeColour[1], s->edgeColour[2], 1};
        if (lit)
            Material(GL_EMISSION, edge);
        else
            glColor4fv(edge);
    } else if (level == 0) {
        PrepareThePass(context);
    } else if (level == 1 || level == 4) {
        // The plain levels draw in one colour: it serves as ambient and diffuse, and black
        // specular and emission wipe out what an earlier material left there.
        if (lit) {
            const float black[4] = {0, 0, 0, 1};
            Material(GL_AMBIENT, rep->plain_colour);
            Material(GL_DIFFUSE, rep->plain_colour);
            Material(GL_SPECULAR, black);
            Material(GL_EMISSION, black);
        } else {
            glColor3fv(rep->plain_colour);
        }
        PrepareThePass(context);
    } else if (rep->begin_pass_fn) {
        rep->begin_pass_fn(rep, pass, transform, textureSpace);
    }
    LtNat32 softwareMode = s->softwareLighting;
#ifdef OG_HAVE_PASS_CONTEXT
    if (context) {
        context->pass = static_cast<LtNat32>(pass);
        context->textureTransform = transform;
        softwareMode = context->softwareLighting;
    }
#endif
    // Software mode 2 turns OpenGL's lighting off even though the lighting mode is on. The mode in
    // the pass context takes precedence over the one in the state.
    const bool lighting = !s->lightPass && s->lightingMode != 0 && softwareMode != 2;
    RlOpenGLSetLighting(lighting);
#ifdef OG_HAVE_PASS_CONTEXT
    if (context && flags)
        *flags = context->request;
#endif
    return context;
}

RlOpenGLProcRenContext *LiOpenGLMaterialBeginPass(LtOpenGLMaterialRep *rep, LtShader textureSpace,
                                                  LtInt32 pass, LtNat32 *flags)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !rep)
        return nullptr;
    // Remembered because LiOpenGLMaterialEndPass is not told the pass. Begin and end must
    // therefore come in pairs, with no other pass begun between them.
    s->passIndex = pass;
    return RlGLMaterialBeginPass(rep, textureSpace, nullptr, pass, flags);
}

LtStatus RlGLMaterialEndPass(LtOpenGLMaterialRep *rep, LtInt32 pass)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    // The same conditions under which RlGLMaterialBeginPass skips the representation's begin
    // function. Draw style and detail level must not change between begin and end, or the texture
    // and colour material state would stay set.
    if (!s || !rep || OneColourLines(s) || PlainDetail(s->materialDetail))
        return 0;
    return rep->end_pass_fn ? rep->end_pass_fn(rep, pass) : 0;
}

LtStatus LiOpenGLMaterialEndPass(LtOpenGLMaterialRep *rep)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !rep)
        return 0;
    return RlGLMaterialEndPass(rep, s->passIndex);
}

LtInt32 LiOpenGLMaterialIsBlend(LtOpenGLMaterialRep *rep)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !rep)
        return 0;
    const LtNat32 mode = s->materialRepMode, level = s->materialDetail;
    const bool blendedMode = mode == 2 || mode == 3 || mode == 5;
    if ((rep->flags & kRlGLRepTransparent) && blendedMode && (level == 2 || level == 3 || level == 5))
        return 1;
    // The masked comparison holds for a representation that is solid and not also uniformly
    // transparent; one with both flags is judged by the test above alone.
    if ((rep->flags & (kRlGLRepSolidTransparency | kRlGLRepTransparent)) == kRlGLRepSolidTransparency &&
        blendedMode && (level == 2 || level == 5) && !OneColourLines(s))
        return 1;
    return 0;
}

// Sorts change bits into three outcomes: a full rebuild by clearing the valid flag, a correction
// made on the spot, or an update recorded for later. Nothing is built here.
LtStatus LiOpenGLMaterialRepInvalidate(LtOpenGLMaterialRep *rep, LtNat32 bits)
{
    if (!rep)
        return 0;
    // Bits 0x0200, 0x0080 and 0x0010 concern only a representation with a generated program pair.
    // Dropping them first matters, as 0x0010 is also among the rebuild bits tested next and would
    // otherwise discard a standard representation.
    if (!rep->program)
        bits &= ~0x0290u;
    if (bits & 0x501Bu)
        rep->valid = 0;
    if ((bits & 0x0084u) && rep->valid)
        rep->texture_space = LiMaterialGetTextureSpace(rep->material);
    RlGLMaterialLayer *layer = rep->layers;
    if ((bits & 0x0C00u) && rep->valid && layer) {
        if (rep->flags & kRlGLRepDecal) {
            rep->valid = 0;
        } else if (layer->colour_bake_scale >= 0 && layer->transparency_bake_scale >= 0) {
            double c = 0, t = 0;
            const bool both = (bits & 0x0C00u) == 0x0C00u;
            const bool scales =
                RlGLLmScalarArg(LiMaterialGetShader(rep->material, kColourClass), "scale", &c) &&
                RlGLLmScalarArg(LiMaterialGetShader(rep->material, kTransparencyClass), "scale", &t) &&
                c != 0 && t != 0;
            if (!both || !scales) {
                rep->valid = 0;
            } else {
                // One texture holds both images, so a changed scale can be met by the texture
                // matrix only if both changed by the same ratio. Colour 2 to 4 with transparency 1
                // to 2 gives 0.5 and 0.5, and the matrix scale is halved. Colour 2 to 4 alone
                // gives 0.5 against 1, beyond the tolerance of 0.0025, so the texture must be
                // rebuilt.
                const double d = layer->colour_scale / c, e = layer->transparency_scale / t;
                if (std::fabs(d - e) < (std::fabs(d) + std::fabs(e) + 1) * 0.001 && std::isfinite(d)) {
                    layer->matrix_scale *= d;
                    layer->colour_scale = c;
                    layer->transparency_scale = t;
                } else {
                    rep->valid = 0;
                }
            }
            // The scales have been dealt with, so the bits are removed before the table below,
            // which would otherwise record updates 0x01 and 0x02 for them.
            bits &= ~0x0C00u;
        } else {
            double v = 0;
            if ((bits & 0x0400u) && layer->colour_bake_scale >= 0 &&
                RlGLLmScalarArg(LiMaterialGetShader(rep->material, kColourClass), "scale", &v) && v > 0) {
                layer->colour_bake_scale = v;
                layer->matrix_scale = 1 / v;
            }
            if ((bits & 0x0800u) && layer->transparency_bake_scale >= 0 &&
                RlGLLmScalarArg(LiMaterialGetShader(rep->material, kTransparencyClass), "scale", &v) &&
                v > 0) {
                layer->transparency_bake_scale = v;
                layer->matrix_scale = 1 / v;
            }
        }
    }
    // A representation that is no longer valid is rebuilt whole, so updates are recorded only for
    // one that still stands. Several bits may lead to one update: 0x0400 and 0x0020 both give
    // 0x01.
    if (rep->valid) {
        static const struct
        {
            LtNat32 bits, update;
        } kUpdates[] = {{0x0420, 0x01}, {0x0840, 0x02}, {0x0080, 0x10}, {0x0100, 0x08},
                        {0x0200, 0x04}, {0x2000, 0x20}, {0x8000, 0x40}};
        for (const auto &u : kUpdates)
            if (bits & u.bits)
                rep->pending_updates |= u.update;
    }
    return 0;
}

LtStatus LiOpenGLMaterialInvalidate(LtMaterial material, LtNat32 bits)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !material || !s->materialCache)
        return 0;
    auto *rep = static_cast<LtOpenGLMaterialRep *>(RlOpenGLCacheFind(s->materialCache, material));
    if (!rep)
        return 0;
    // A representation in use is kept and marked, because its holders have pointers to it. One
    // without references is simply removed from the cache, and the next request builds a new one.
    if (rep->references > 0)
        return LiOpenGLMaterialRepInvalidate(rep, bits);
    return RlOpenGLCacheRemove(s->materialCache, material);
}

// With a null pointer in io the representation is looked up or built and a reference is counted;
// with one already there it is only refreshed, without counting again. At detail level 0 it
// succeeds and leaves io as it was, so a caller must be ready for a null there.
LtStatus RlGLMaterialRepGet(LtMaterial material, LtOpenGLMaterialRep **io)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !io)
        return kRefused;
    if (s->materialDetail == 0)
        return 0;
    LtOpenGLMaterialRep *rep = *io;
    if (!rep) {
        if (!material || !CacheReady(s))
            return kRefused;
        rep = static_cast<LtOpenGLMaterialRep *>(RlOpenGLCacheFind(s->materialCache, material));
        if (!rep) {
            rep = s->materialReps ? static_cast<LtOpenGLMaterialRep *>(LiFreeListAllocate(s->materialReps))
                                  : nullptr;
            if (!rep)
                return kRefused;
            std::memset(rep, 0, sizeof *rep);
            const LtStatus status = BuildWithFallback(s, material, rep);
            if (status & 0x2) {
                RlGLMaterialRepRelease(rep);
                LiFreeListDeallocate(s->materialReps, rep);
                return status;
            }
            // Added only after a successful build, so the cache never receives a half-built entry
            // from here. If adding fails, the record still belongs to this function and is freed.
            if (RlOpenGLCacheAdd(s->materialCache, rep)) {
                RlGLMaterialRepRelease(rep);
                LiFreeListDeallocate(s->materialReps, rep);
                return 0x20000006;
            }
        }
        ++rep->references;
    }
    const bool stale = !rep->valid || rep->context_id != CurrentContextId(s) ||
                       (!rep->supplied_program && (rep->program || rep->pending_updates));
    if (stale) {
        LtMaterial m = rep->material;
        const LtInt32 references = rep->references;
        RlGLMaterialRepRelease(rep);
        const LtStatus status = BuildWithFallback(s, m, rep);
        rep->material = m;
        rep->references = references;
        if (status & 0x2) {
            rep->valid = 0;
            return status;
        }
    }
    *io = rep;
    return 0;
}

// For callers that need the opacity without a representation. The value comes back as evaluated:
// it is not limited to 0..1 and not checked for being finite, as TransparencySet does for itself.
LtStatus RlGLUniformOpacity(LtShader transparency, double *opacity)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !transparency || !opacity)
        return kRefused;
    LtNat32 kind = 0;
    LiShaderGetFlags(transparency, 1, &kind);
    return UniformOpacity(s, transparency, kind, opacity);
}

// Rounds the opacity down to sixteenths: for 0.3 the count goes from 16 to 5 at 0.3125, which is
// still above 0.3, and stops at 4 at 0.25. Zero and negative values give 0, and a NaN gives 16
// because the loop's comparison is false.
LtInt32 RlGLStippleIndex(double a)
{
    if (a >= 1)
        return 16;
    double t = 1;
    LtInt32 i = 16;
    while (t > a && i > 0) {
        t -= 1.0 / 16;
        --i;
    }
    return i;
}

// Repeats the 4 by 4 matrix over OpenGL's 32 by 32 stipple, 4 bytes a row with the leftmost pixel
// in the highest bit. A pixel is drawn where its matrix value is below the index, so 0 draws
// nothing and 16 everything. Index 8 makes a checkerboard, with rows of 0xAA and 0x55 in turn.
void RlGLStipplePattern(LtInt32 index, unsigned char pattern[128])
{
    std::memset(pattern, 0, 128);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (kDither[y % 4][x % 4] < index)
                pattern[y * 4 + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
}
