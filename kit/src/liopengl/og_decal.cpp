// Decal representations: the layer stack of a decal chain and its passes.
#include "og_decal.h"

#include "og_lmcall.h"
#include "og_mtex.h"
#include "og_texco.h"

#include "lishader.h"
#include "si_slist.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>
#include <cstring>
#include <vector>

namespace
{

// A bit, not a whole value: statuses are ORed together along the way, so callers test it with &.
// The out-of-memory status 0x20000006 contains it too, and therefore also stops a walk.
constexpr LtStatus kRefused = 2;
constexpr LtNat32 kColourClass = 0x50001, kReflectanceClass = 0x50002, kTransparencyClass = 0x50003;

const char *Name(LtShader shader)
{
    // A shader without a name reads as the empty string, so the comparison in Named never hands
    // strcmp a null pointer.
    const char *name = RlGLLmShaderName(shader);
    return name ? name : "";
}

bool Named(LtShader shader, const char *name)
{
    return shader && std::strcmp(Name(shader), name) == 0;
}

// A shader argument that holds a shader (none when unset).
LtShader ShaderArg(LtShader shader, const char *name)
{
    LtData d{};
    if (!shader || LiShaderGetArg(shader, name, &d) != 0)
        return nullptr;
    return static_cast<LtShader>(d.value.ptr);
}

bool DecalsOn(const RlOpenGLState *s)
{
    // The one switch for decals: with it off a decal is drawn untextured in a single pass, though
    // its layers and textures are still built.
    return s->textureOption4 != 0;
}

bool ShadowPass(const RlOpenGLState *s)
{
    // Either kind of shadow pass draws a decal in one pass, because that pass sets its own depth
    // and blending rules around the material.
    return s->lightingPasses || s->colourPass;
}

bool PlainDetail(LtNat32 level)
{
    // At these levels a decal gets a single pass however many layers it has; only the innermost
    // base, which is the first layer, is then drawn.
    return level == 0 || level == 1 || level == 4;
}

// Whether the passes stack with polygon offset and depth state.
bool Stacked(const RlOpenGLState *s)
{
    return DecalsOn(s) && !PlainDetail(s->materialDetail) && !ShadowPass(s);
}

float Safe(double v)
{
    // A value that is not finite, or too large for a float (whose limit is about 3.4e38), becomes
    // 0 so that no infinity or NaN reaches OpenGL.
    return std::isfinite(v) && std::fabs(v) <= 3.0e38 ? static_cast<float>(v) : 0.0f;
}

// The opacity source of a decal transparency: its texture when it varies,
// else its uniform opacity (kind 2 even when opaque).
LtStatus OpacitySource(LtShader transparency, LtOpenGLMaterialRep *rep, RlGLLayerSource *source)
{
    if (!transparency)
        return 0;
    // Flag query 0 gives the variation and query 1 the kind; only a transparency that varies and
    // has a kind is worth a texture, the rest collapses to one number.
    LtNat32 variation = 0, kind = 0;
    LiShaderGetFlags(transparency, 0, &variation);
    LiShaderGetFlags(transparency, 1, &kind);
    if (variation == 1 && kind != 0)
        return RlGLTransparencySourceBuild(transparency, rep, source);
    double a = 1;
    const LtStatus status = RlGLUniformOpacity(transparency, &a);
    if (status & kRefused)
        return status;
    // Clamped to 0..1, so 1.7 becomes 1; an opacity that is not finite counts as fully
    // transparent.
    const float alpha = std::isfinite(a) ? static_cast<float>(std::fmin(std::fmax(a, 0.0), 1.0)) : 0.0f;
    source->kind = kRlGLSourceUniform;
    // The opacity is copied into the three colour channels because SourceBytes writes only rgb;
    // DecalTexture then finds it in the first channel.
    source->rgb[0] = source->rgb[1] = source->rgb[2] = source->alpha = alpha;
    return 0;
}

// The texels of one source at w x h: its image resampled, else its uniform
// colour (and for an opacity, its opacity: a mask's first channel, the mean
// of an image's three).
bool SourceBytes(const RlGLLayerSource &source, LtInt32 w, LtInt32 h, std::vector<unsigned char> &out)
{
    // Three bytes per texel, zeroed first. The allocation may throw std::bad_alloc, which
    // DecalTexture catches.
    out.assign(size_t(w) * size_t(h) * 3, 0);
    if ((source.kind == kRlGLSourceImage || source.kind == kRlGLSourceMask) && source.image &&
        RlGLImageToBytes(source.image, w, h, false, out.data()))
        return true;
    unsigned char c[3];
    // Clamped and rounded to the nearest byte: 0.5 gives 0.5 * 255 + 0.5 = 128. A NaN becomes 0,
    // since fmax returns its other operand.
    for (int k = 0; k < 3; ++k)
        c[k] = static_cast<unsigned char>(std::fmin(std::fmax(double(source.rgb[k]), 0.0), 1.0) * 255 + 0.5);
    for (size_t i = 0; i < out.size(); i += 3)
        std::memcpy(&out[i], c, 3);
    // False only says that the uniform colour was used, also when an image could not be converted;
    // the buffer is filled either way.
    return false;
}

// The layer's RGBA texture: the colour with the decal's opacity as alpha.
// A square covered once is framed in one transparent texel on every side,
// clamped and read nearest. Answers the texture (0 none) and its size.
GLuint DecalTexture(const RlGLLayerSource &colour, const RlGLLayerSource &opacity, bool framed,
                    LtInt32 *width, LtInt32 *height)
{
    const RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return 0;
    LtInt32 w = 0, h = 0, iw = 0, ih = 0;
    // Each axis takes the larger of the two images, so a 256 x 64 colour with a 64 x 128 opacity
    // makes a 256 x 128 texture and neither loses detail.
    for (const RlGLLayerSource *source : {&colour, &opacity})
        if (source->image && RlGLImageSize(source->image, &iw, &ih))
            w = std::max(w, iw), h = std::max(h, ih);
    if (w == 0 || h == 0)
        w = h = static_cast<LtInt32>(RlOpenGLTextureSizeFit(s->maxTextureSize, s->maxTextureSize));
    w = static_cast<LtInt32>(RlOpenGLTextureSizeFit(static_cast<LtNat32>(w), 0xFFFFFFFFu));
    h = static_cast<LtInt32>(RlOpenGLTextureSizeFit(static_cast<LtNat32>(h), 0xFFFFFFFFu));
    // Below three texels the frame would leave nothing inside, so the texture falls back to an
    // unframed, repeating one. LayerFrom tests for sizes above 2 to match: without a frame it must
    // not remap the coordinates.
    if (framed && (w < 3 || h < 3))
        framed = false;
    // The frame is taken out of the fitted size, not added to it, so the uploaded texture keeps
    // that size: 64 texels wide leaves 62 for the image.
    const LtInt32 cw = framed ? w - 2 : w, ch = framed ? h - 2 : h;
    std::vector<unsigned char> rgb, alpha, texels;
    try {
        SourceBytes(colour, cw, ch, rgb);
        // For any other kind of opacity, alpha stays empty, which the copy loop below reads as
        // fully opaque.
        if (opacity.kind == kRlGLSourceUniform || opacity.kind == kRlGLSourceImage ||
            opacity.kind == kRlGLSourceMask)
            SourceBytes(opacity, cw, ch, alpha);
        // Zero filling is what makes the frame transparent: the loop below writes only the inner
        // texels.
        texels.assign(size_t(w) * size_t(h) * 4, 0);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    // A uniform opacity holds the same value in all three channels, so the first is enough, as for
    // a mask. An image is averaged instead: channels 30, 60 and 90 give an alpha of 60.
    const bool mask = opacity.kind == kRlGLSourceMask || opacity.kind == kRlGLSourceUniform;
    const LtInt32 edge = framed ? 1 : 0;
    for (LtInt32 y = 0; y < ch; ++y)
        for (LtInt32 x = 0; x < cw; ++x) {
            const size_t from = (size_t(y) * size_t(cw) + size_t(x)) * 3;
            // The source rows are cw texels long and the target rows w, so the two offsets are
            // computed apart; the edge shifts the image one texel in and one row down.
            unsigned char *t = &texels[((size_t(y + edge)) * size_t(w) + size_t(x + edge)) * 4];
            std::memcpy(t, &rgb[from], 3);
            if (alpha.empty())
                t[3] = 255;
            else if (mask)
                t[3] = alpha[from];
            else
                t[3] = static_cast<unsigned char>((alpha[from] + alpha[from + 1] + alpha[from + 2]) / 3);
        }
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name)
        return 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Clamping sends every coordinate outside the square to the transparent frame, so the decal
    // appears once; an unframed layer tiles.
    const GLint wrap = framed ? GL_CLAMP : GL_REPEAT;
    // A framed texture is always read nearest, since linear filtering would blend the transparent
    // black frame into the outermost texels of the image.
    const bool nearest = framed || s->textureQuality == 1 || s->textureQuality == 3;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    *width = w;
    *height = h;
    return name;
}

// A new layer in front made from a colour and a transparency: the colour
// source, the opacity source and their merge. A square covered once frames
// the texture and maps the square onto its inner texels.
LtStatus LayerFrom(LtShader colour, LtShader transparency, LtShader space, LtOpenGLMaterialRep *rep,
                   const double *square)
{
    // Both sources are released on every path below, including a refused one, so nothing may
    // return before the end of this function.
    RlGLLayerSource colourSource, opacity;
    RlGLLayerSourceInit(&colourSource);
    RlGLLayerSourceInit(&opacity);
    LtStatus status = RlGLColourSourceBuild(colour, transparency, rep, &colourSource);
    // The opacity is built only once the colour step has succeeded and there is a layer to receive
    // it.
    if (!(status & kRefused) && rep->layers)
        status |= OpacitySource(transparency, rep, &opacity);
    RlGLMaterialLayer *layer = rep->layers;
    if (layer && !(status & kRefused)) {
        LtInt32 width = 0, height = 0;
        // A texture of 0 leaves the layer in the list without the textured flag; it is then drawn
        // with the material's colours and the status does not change.
        layer->texture = DecalTexture(colourSource, opacity, square != nullptr, &width, &height);
        if (layer->texture) {
            rep->flags |= kRlGLRepTextured;
            if (square && width > 2 && height > 2) {
                // The scale shrinks the unit square to the inner texels and the offset moves its
                // corner there. With a width of 64 and "s min" 0.25, the scale is 62/64 = 0.96875
                // and the offset 1/64 - 0.25 * 0.96875 = -0.2265625, so s = 0.25 lands on 1/64 and
                // s = 1.25 on 63/64, the two inner edges of the frame.
                const double ss = double(width - 2) / width, ts = double(height - 2) / height;
                layer->transform[0] = ss;
                layer->transform[1] = ts;
                layer->transform[2] = 1.0 / width - square[0] * ss;
                layer->transform[3] = 1.0 / height - square[1] * ts;
            }
        }
        // Null for the innermost base, which tells LayerPlace to use the texture spaces of the
        // pass and the material instead.
        layer->texture_space = space;
    }
    RlGLLayerSourceRelease(&colourSource);
    RlGLLayerSourceRelease(&opacity);
    return status;
}

// Walks from the topmost decal down to the innermost base. Every layer goes to the head of the
// list, so the list ends up in drawing order: A over B over base C is built as A, B, C and stored
// as C, B, A, with C drawn in pass 0.
LtStatus Layers(LtShader colour, LtOpenGLMaterialRep *rep, int depth)
{
    // A chain deeper than this loops back on itself.
    constexpr int kMaxDepth = 32;
    if (depth > kMaxDepth)
        return kRefused;
    if (!RlGLIsDecal(colour)) {
        const LtShader transparency =
            rep->material ? LiMaterialGetShader(rep->material, kTransparencyClass) : nullptr;
        const LtStatus status = LayerFrom(colour, transparency, nullptr, rep, nullptr);
        // The base is the last layer built, so this assignment drops whatever flags the layers
        // gathered on the way, except that one of them has a texture.
        rep->flags = kRlGLRepDecal | (rep->flags & kRlGLRepTextured);
        return status;
    }
    LtShader decal = ShaderArg(colour, "decal colour");
    LtShader transparency = ShaderArg(colour, "decal transparency");
    LtShader space = ShaderArg(colour, "decal texture space");
    LtShader base = ShaderArg(colour, "base colour");
    if (!decal || !transparency || !base)
        return kRefused;
    // A plain decal colour: its layer is made before the recursion into the base, which is what
    // keeps the base ahead of it in the list.
    if (!RlGLIsDecal(decal)) {
        const LtStatus status = LayerFrom(decal, transparency, space, rep, nullptr);
        rep->flags |= kRlGLRepDecal;
        return status | Layers(base, rep, depth + 1);
    }
    if (!Named(transparency, "wrapped square"))
        return Layers(decal, rep, depth + 1);
    // A decal placed once in the unit square at ("s min", "t min").
    double square[2] = {0, 0};
    RlGLLmScalarArg(transparency, "s min", &square[0]);
    RlGLLmScalarArg(transparency, "t min", &square[1]);
    // An infinite or NaN position would spoil the whole texture transform, so it falls back to 0.
    for (double &v : square)
        if (!std::isfinite(v))
            v = 0;
    LtShader innerBase = ShaderArg(decal, "base colour");
    LtShader innerColour = ShaderArg(decal, "decal colour");
    LtShader innerTransparency = ShaderArg(decal, "decal transparency");
    LtShader innerSpace = ShaderArg(decal, "decal texture space");
    const RlOpenGLState *s = RlOpenGLStateGet();
    // An inner decal with no transparency of its own, or the one named "none", takes the coverage
    // shader of the state; without a state it has no transparency at all.
    if (!innerTransparency || Named(innerTransparency, "none"))
        innerTransparency = s ? s->coverage : nullptr;
    if (!innerColour || !innerBase)
        return kRefused;
    // The inner decal supplies colour and transparency, the wrapped square only the placement; the
    // outer texture space serves when the inner decal has none. The walk then goes on with the
    // inner decal's base.
    const LtStatus status =
        LayerFrom(innerColour, innerTransparency, innerSpace ? innerSpace : space, rep, square);
    rep->flags |= kRlGLRepDecal;
    return status | Layers(innerBase, rep, depth + 1);
}

void Material(GLenum what, const float *value)
{
    glMaterialfv(GL_FRONT_AND_BACK, what, value);
}

} // namespace

// False for a null shader, so callers can pass an unset argument straight in.
bool RlGLIsDecal(LtShader shader)
{
    return Named(shader, "decal");
}

// Layer number equals pass number, the innermost base being 0. Null when the pass lies past the
// end of the list or there is no representation.
RlGLMaterialLayer *RlGLDecalLayer(LtOpenGLMaterialRep *rep, LtInt32 pass)
{
    RlGLMaterialLayer *layer = rep ? rep->layers : nullptr;
    for (LtInt32 i = 0; layer && i < pass; ++i)
        layer = layer->next;
    return layer;
}

LtStatus RlGLDecalLayersBuild(LtShader colour, LtOpenGLMaterialRep *rep)
{
    if (!rep)
        return kRefused;
    const LtStatus status = Layers(colour, rep, 0);
    // Reached when the walk was refused before making any layer; the refusal is still returned,
    // beside a representation that can be drawn.
    if (!rep->layers) {
        // A representation always has a layer, drawn untextured when empty.
        RlGLLayerSource nothing;
        RlGLLayerSourceInit(&nothing);
        RlGLColourSourceBuild(nullptr, nullptr, rep, &nothing);
        RlGLLayerSourceRelease(&nothing);
    }
    return status;
}

// Rewrites a tree of decal reflectances as a tree of "decal" colour shaders that Layers can walk.
// Answers kRlGLNotADecal, with a null colour, when the reflectance is no decal. The base outputs
// are written only where the chain of bases ends, so they describe the innermost base and stay
// untouched if that point is not reached.
LtStatus RlGLDecalReflectanceConvert(LtShader reflectance, LtShader *baseReflectance,
                                     LtShader *baseTransparency, LtShader *baseDisplacement,
                                     LtOpenGLMaterialRep *rep, LtShader *colour)
{
    // A chain deeper than this loops back on itself.
    constexpr int kMaxDepth = 32;
    struct Walk
    {
        LtOpenGLMaterialRep *rep;
        // Counts every decal converted in this walk, on the base and the decal side together, and
        // never goes back down; the 33rd is refused.
        int depth = 0;
        LtStatus Convert(LtShader r, LtShader *reflectanceOut, LtShader *transparencyOut,
                         LtShader *displacementOut, LtShader *made)
        {
            *made = nullptr;
            if (!RlGLIsDecal(r))
                return kRlGLNotADecal;
            if (++depth > kMaxDepth)
                return kRefused;
            LtShader decal = LiShaderCreate(kColourClass, "decal");
            LtShaderReference *node = decal ? LiShaderReferenceCreate(decal) : nullptr;
            if (!node) {
                if (decal)
                    LiShaderDestroy(decal);
                // Carries the refusal bit, which ends the walk, and the 0x20000000 bit, which
                // keeps RlGLDecalBuild from marking the representation valid.
                return 0x20000006;
            }
            // From here the new shader is held by the representation's reference list, so the
            // later returns need no clean-up, and a refusal further down still hands back the
            // partly filled decal.
            rep->shader_references = LiShaderReferenceAppend(rep->shader_references, node);
            *made = decal;
            auto copy = [&](const char *to, LtShader value) {
                LtData d{};
                d.type = LtTypeShader;
                d.value.ptr = value;
                LiShaderSetArg(decal, to, &d);
            };
            copy("decal texture space", ShaderArg(r, "decal texture space"));
            // The reflectance's "selector" decides where the decal shows, which is the part "decal
            // transparency" plays in a colour decal.
            copy("decal transparency", ShaderArg(r, "selector"));
            LtShader inner = nullptr;
            LtStatus status = Convert(ShaderArg(r, "base reflectance"), reflectanceOut, transparencyOut,
                                      displacementOut, &inner);
            // kRlGLNotADecal is set apart first: it marks the normal end of the chain and must not
            // be taken for a failure, whatever bits it has.
            if (status != kRlGLNotADecal && (status & kRefused))
                return status;
            // A converted inner decal becomes the base colour. Otherwise this is the innermost
            // base, and its reflectance, transparency and displacement go to the caller.
            if (status == 0 && inner) {
                copy("base colour", inner);
            } else {
                copy("base colour", ShaderArg(r, "base colour"));
                if (reflectanceOut)
                    *reflectanceOut = ShaderArg(r, "base reflectance");
                if (transparencyOut)
                    *transparencyOut = ShaderArg(r, "base transparency");
                if (displacementOut)
                    *displacementOut = ShaderArg(r, "base displacement");
            }
            // The null outputs keep a decal nested on this side from overwriting the base's
            // shaders found above.
            status = Convert(ShaderArg(r, "decal reflectance"), nullptr, nullptr, nullptr, &inner);
            if (status != kRlGLNotADecal && (status & kRefused))
                return status;
            copy("decal colour", status == 0 && inner ? inner : ShaderArg(r, "decal colour"));
            return 0;
        }
    };
    if (!rep)
        return kRefused;
    LtShader made = nullptr;
    Walk walk{rep};
    const LtStatus status =
        walk.Convert(reflectance, baseReflectance, baseTransparency, baseDisplacement, &made);
    if (colour)
        *colour = made;
    return status;
}

LtStatus RlGLDecalBuild(LtMaterial material, LtOpenGLMaterialRep *rep)
{
    if (!material || !rep)
        return kRefused;
    RlGLMaterialRepInit(rep);
    // Must be set before the layers are built: Layers asks this material for the transparency of
    // the innermost base.
    rep->material = material;
    LiMaterialReset(material);
    LtShader colour = LiMaterialGetShader(material, kColourClass);
    LtShader reflectance = LiMaterialGetShader(material, kReflectanceClass);
    rep->texture_space = LiMaterialGetTextureSpace(material);
    // A decal reflectance becomes decal colours over its innermost base's
    // reflectance.
    LtStatus status = 0;
    LtShader converted = nullptr, base = nullptr;
    const LtStatus conversion =
        RlGLDecalReflectanceConvert(reflectance, &base, nullptr, nullptr, rep, &converted);
    // Each replacement is made only when the conversion produced one, so the material's own colour
    // or reflectance remains otherwise.
    if (conversion != kRlGLNotADecal) {
        status |= conversion;
        if (converted)
            colour = converted;
        if (base)
            reflectance = base;
    }
    status |= RlGLDecalLayersBuild(colour, rep);
    // The material's colours come from the innermost base's average.
    status |= RlGLReflectanceSet(rep, reflectance);
    // The material itself counts as opaque even if its reflectance step set something else;
    // opacity lives in the alpha of each layer's texture.
    rep->diffuse[3] = 1;
    rep->flags &= ~kRlGLRepTransparent;
    LtInt32 layers = 0;
    for (RlGLMaterialLayer *l = rep->layers; l; l = l->next)
        ++layers;
    rep->num_passes_fn = RlGLDecalPassCount;
    rep->begin_pass_fn = RlGLDecalBeginPass;
    rep->end_pass_fn = RlGLDecalEndPass;
    rep->pass_count = layers;
    // Only the 0x20000000 bit withholds validity; after a plain refusal the layers that were built
    // are still drawn.
    if (!(status & 0x20000000)) {
        rep->pending_updates = 0;
        rep->plain_colour[3] = 1;
        rep->valid = 1;
    }
    return status;
}

namespace
{

typedef void (*ActiveTextureFn)(GLenum);

// The texture units the shadow colour pass lays a decal's layers on at
// once: up to one per layer, as far as the context has units; 1 outside
// that pass or without multitexturing.
LtInt32 ColourPassUnits(const RlOpenGLState *s, const LtOpenGLMaterialRep *rep)
{
    // Every condition that would make the multitexture entry point unusable is tested here, so a
    // result above 1 is also the permission to call ActiveTexture.
    if (!s->colourPass || !DecalsOn(s) || !(rep->flags & kRlGLRepDecal) || s->materialDetail == 1 ||
        s->materialDetail == 4 || !s->current || !s->current->multitexture ||
        !s->current->multitextureFunctions[0])
        return 1;
    // With three layers, eight units give 3 and two units give 2, the base and the layer next to
    // it. The result is never below 1.
    const LtInt32 units = std::max<LtInt32>(s->current->textureUnits, 1);
    return std::max<LtInt32>(1, std::min(rep->pass_count, units));
}

void ActiveTexture(const RlOpenGLState *s, LtInt32 unit)
{
    // Reads the context and its entry point unchecked; call it only after ColourPassUnits has
    // answered more than 1.
    reinterpret_cast<ActiveTextureFn>(s->current->multitextureFunctions[0])(GL_TEXTURE0 + GLenum(unit));
}

// Places a layer's texture coordinates on the active unit: a decal layer by
// its own texture space, a base by the pass's and the material's.
LtStatus LayerPlace(RlOpenGLProcRenContext *context, RlGLMaterialLayer *layer, LtShader textureSpace,
                    LtOpenGLMaterialRep *rep, LtTransform transform, LtNat32 request)
{
    if (layer->texture_space)
        return RlGLLayerTexGenSet(context, layer->texture_space, nullptr, layer, transform, request);
    return RlGLLayerTexGenSet(context, textureSpace, rep->texture_space, layer, transform, request);
}

} // namespace

LtInt32 RlGLDecalPassCount(LtOpenGLMaterialRep *rep)
{
    const RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !rep)
        return 0;
    // The count follows the state at the time of the call, so the options must not change between
    // this call and the last end of pass.
    if (!DecalsOn(s) || PlainDetail(s->materialDetail) || ShadowPass(s))
        return 1;
    return rep->pass_count;
}

LtStatus RlGLDecalBeginPass(LtOpenGLMaterialRep *rep, LtInt32 pass, LtTransform transform,
                            LtShader textureSpace)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !rep)
        return kRefused;
    RlGLMaterialLayer *layer = RlGLDecalLayer(rep, pass);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    RlOpenGLSetPolygonStipple(0);
    const bool stacked = DecalsOn(s) && !ShadowPass(s);
    // Mode 0 cuts transparent texels away by alpha test, mode 1 blends them; in a shadow pass or
    // with decals off neither is used.
    RlOpenGLSetAlphaTest(stacked && s->decalMode == 0);
    RlOpenGLSetBlend(stacked && s->decalMode == 1);

    const bool lit = s->lightingMode != 0 && !s->lightPass;
    float c[4] = {1, 1, 1, 1};
    // The texture already holds the surface colour, so under lighting only a grey scale factor is
    // multiplied in; without lighting it is white.
    if (s->lightingMode != 0)
        c[0] = c[1] = c[2] = Safe(rep->diffuse_factor);
    bool colourSet = false;
    const bool textured = DecalsOn(s) && !s->lightingPasses && layer && layer->texture;
    if (textured) {
        glBindTexture(GL_TEXTURE_2D, layer->texture);
        RlOpenGLSetTexture2D(1);
        // A constant material must show its texture unshaded, so the texture replaces the lit
        // colour instead of modulating it.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, rep->constant ? GL_REPLACE : GL_MODULATE);
        if (lit)
            Material(GL_AMBIENT_AND_DIFFUSE, c);
        else
            glColor3fv(c);
        colourSet = true;
    } else {
        RlOpenGLSetTexture2D(0);
    }
    if (lit) {
        if (!colourSet) {
            Material(GL_AMBIENT, rep->ambient);
            // Lighting passes bind no texture. A layer that has one takes the grey factor, for
            // ambient as well, so the light is not tinted by an average colour; a layer without
            // one keeps its own diffuse.
            if (s->lightingPasses && layer && layer->texture)
                Material(GL_AMBIENT_AND_DIFFUSE, DecalsOn(s) ? c : rep->diffuse);
            else
                Material(GL_DIFFUSE, rep->diffuse);
        }
        Material(GL_SPECULAR, rep->specular);
        Material(GL_EMISSION, rep->emission);
        RlOpenGLSetShininess(rep->shininess);
    } else if (!colourSet) {
        glColor4fv(rep->plain_colour);
    }

    s->currentMaterialRep = rep;
    RlOpenGLProcRenContext *context = RlOpenGLProcRenContextGet();
    if (context)
        context->rep = rep;
    const LtNat32 request = context ? context->request : 0;
    LtStatus status = 0;
    // In the shadow colour pass the layers above the base go on the next
    // units at once, each laid over what is below it; they are placed
    // before unit 0 so that the pass's coordinates are the base's.
    const LtInt32 units = textured ? ColourPassUnits(s, rep) : 1;
    if (units > 1) {
        RlGLMaterialLayer *above = layer->next;
        std::vector<RlGLMaterialLayer *> layers;
        for (LtInt32 i = 1; i < units && above; ++i, above = above->next)
            layers.push_back(above);
        // Unit i takes the i-th layer above the base: with three layers, unit 2 holds the topmost
        // and unit 1 the middle one. GL_DECAL mixes each over the result of the unit below by its
        // alpha.
        for (LtInt32 i = LtInt32(layers.size()); i >= 1; --i) {
            RlGLMaterialLayer *l = layers[size_t(i - 1)];
            ActiveTexture(s, i);
            glBindTexture(GL_TEXTURE_2D, l->texture);
            glEnable(GL_TEXTURE_2D);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
            if (s->materialDetail != 0 && l->texture)
                status |= LayerPlace(context, l, textureSpace, rep, transform, request);
        }
        // Back to unit 0, where the base's texture and coordinates belong and which the rest of
        // the renderer expects to be active.
        ActiveTexture(s, 0);
    }
    if (textured && s->materialDetail != 0) {
        status |= LayerPlace(context, layer, textureSpace, rep, transform, request);
        if (context && units > 1)
            context->unitCount = LtNat32(units);
    } else if (context) {
        context->unitCount = 0;
    }
    if (context)
        RlOpenGLPassPrepare(context->pass);
    if (context && (context->needs & 0x6)) {
        // The tracked property is chosen before tracking is enabled, since enabling it first would
        // let the current colour overwrite the property tracked until then. A constant material
        // tracks emission, which no light affects.
        glColorMaterial(GL_FRONT_AND_BACK, rep->constant ? GL_EMISSION : GL_AMBIENT_AND_DIFFUSE);
        RlOpenGLSetColourMaterial(1);
    }
    // The push is matched by the pop in RlGLDecalEndPass under the same test, so the state it
    // reads must be the same in both or the matrix stack goes out of balance.
    if (Stacked(s)) {
        glPushMatrix();
        // The base is pushed back in depth and written normally. From pass 1 on, layers are pulled
        // forward, pass on equal depth and write none, so coplanar layers cover each other in
        // order. Later passes rely on what pass 1 set, so passes must run in sequence from 0.
        if (pass == 0) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1, 1);
        } else if (pass == 1) {
            glPolygonOffset(-1, -1);
            glDepthMask(GL_FALSE);
            glDepthFunc(GL_LEQUAL);
        }
    }
    return status;
}

LtStatus RlGLDecalEndPass(LtOpenGLMaterialRep *rep, LtInt32 pass)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s || !rep)
        return kRefused;
    if (Stacked(s)) {
        glPopMatrix();
        // Depth and offset state outlives the single passes and is put back only after the last:
        // with three layers, ending pass 0 or 1 changes nothing here. A sequence cut short would
        // leave depth writes off.
        if (pass + 1 >= rep->pass_count) {
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDepthMask(GL_TRUE);
            glDepthFunc(GL_LESS);
        }
    }
    const LtInt32 units = ColourPassUnits(s, rep);
    if (units > 1) {
        // Counting down makes unit 0 the active one when the loop ends.
        for (LtInt32 i = units - 1; i >= 0; --i) {
            ActiveTexture(s, i);
            glBindTexture(GL_TEXTURE_2D, 0);
            glDisable(GL_TEXTURE_2D);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
        // The loop switched texturing off directly on each unit, behind the back of
        // RlOpenGLSetTexture2D, so the tracked value can no longer be relied on.
        s->dirty |= RL_OPENGL_DIRTY_TEXTURE_2D;
    }
    RlOpenGLSetTexture2D(0);
    // Restores OpenGL's default tracking, in case a constant material had switched it to emission.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    RlOpenGLSetColourMaterial(0);
    return 0;
}
