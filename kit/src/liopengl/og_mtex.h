// Material textures: fixed-function OpenGL cannot run kit shaders, so a
// material's colour and transparency shaders become one 2D texture per
// layer. A shader that wraps an image gives that image resized to a power
// of two; a procedural 2D shader is baked over its texture-map area; the
// colour and the opacity are merged into one RGB or RGBA texture. At draw
// time the layer's coordinates come from OpenGL's coordinate generation,
// derived from the texture-space shader, or per vertex.
//
// Every texture size goes through RlOpenGLTextureSizeFit, so sizes are
// powers of two of at least 2 and never above the context's maximum
// texture size: no buffer is allocated, and glTexImage2D is never given a
// size, that the context cannot take, whatever a document asks for.
#pragma once

#include "og_mater.h"

struct _LtImage;
typedef _LtImage *LtImage;

// Kinds of a layer source.
enum : LtNat32
{
    kRlGLSourceNothing = 1,
    kRlGLSourceUniform = 2,
    kRlGLSourceImage = 3,
    kRlGLSourceMask = 4
};

// A colour or transparency source, built on the stack during a build: a
// uniform value, an RGB image (colour, or transmission), or an opacity
// mask whose first channel is the opacity. The image is the source's own.
struct RlGLLayerSource
{
    float rgb[3];
    float alpha;
    LtImage image;
    LtNat32 kind;
};

// Where in (s, t) a shader is baked, and at what size.
struct RlGLTextureMapArea
{
    double min_s, max_s, min_t, max_t;
    double s_scale, t_scale;
    LtInt32 width, height;
    double s_offset, t_offset;
    LtInt32 sampling;
};

// The area for baking a shader; answers its height.
LtInt32 RlGLTextureMapAreaGet(LtShader shader, RlGLTextureMapArea *area);
// The size of a texture made from what the shader shows: its wrapped
// image's size fitted to a power of two (clamped to the maximum image
// texture size when clamping is on), else the maximum texture size.
void RlGLWrappedTextureSize(LtShader shader, LtInt32 *width, LtInt32 *height);
// Scale matching of colour and transparency into the layer; answers the
// result (1: the colour's pattern dominates).
LtInt32 RlGLLayerScaleMatch(LtShader colour, LtShader transparency, RlGLMaterialLayer *layer);

// The colour source: makes the representation's first layer and fills the
// average colour, the plain colour and the source.
LtStatus RlGLColourSourceBuild(LtShader colour, LtShader transparency, LtOpenGLMaterialRep *rep,
                               RlGLLayerSource *source);
// The textured transparency source (a 2D transparency of a non-zero kind).
LtStatus RlGLTransparencySourceBuild(LtShader transparency, LtOpenGLMaterialRep *rep,
                                     RlGLLayerSource *source);
// Merges the two sources into a new texture object; answers its name (0
// when none was made) and its size.
LtNat32 RlGLLayerTextureCreate(RlGLMaterialLayer *layer, RlGLLayerSource *colour,
                               RlGLLayerSource *transparency, LtInt32 invert, LtInt32 *width,
                               LtInt32 *height);
// Frees a source's image.
void RlGLLayerSourceRelease(RlGLLayerSource *source);
// Initialises a source as kind 1 (nothing).
void RlGLLayerSourceInit(RlGLLayerSource *source);

// The texture coordinates of a pass: OpenGL generation or per-vertex
// evaluation, and the texture matrix.
LtStatus RlGLLayerTexGenSet(RlOpenGLProcRenContext *context, LtShader passSpace, LtShader materialSpace,
                            RlGLMaterialLayer *layer, LtTransform transform, LtNat32 request);
// The bake callback (the default of callback slot 0x6F002E).
LI_EXPORT LtStatus RlGLTextureBake(LtShader shader, LtInt32 width, LtInt32 height, RlGLTextureMapArea *area,
                                   LtImage *image);
// Hands the shader's pattern period to a target shader's "s scale" and
// "t scale".
LtStatus RlGLTextureScaleTransfer(LtShader shader, LtShader target);

// The inverse-scale v of a texture space: 1/"scale", a "scale" of magnitude
// below 0.001 counting as 1.
double RlGLTextureSpaceInverseScale(LtShader space);

// A kit image's pixels as packed RGB (or, with alpha, RGBA) bytes of
// width x height, resampled with gluScaleImage when the sizes differ.
// false when the image has no pixels of a depth this reads (8, 24, 32).
bool RlGLImageToBytes(LtImage image, LtInt32 width, LtInt32 height, bool alpha, unsigned char *out);
// The image's size; false for none.
bool RlGLImageSize(LtImage image, LtInt32 *width, LtInt32 *height);
