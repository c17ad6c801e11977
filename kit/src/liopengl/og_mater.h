// OpenGL material representations: a kit material (colour, reflectance,
// transparency and texture-space shaders) turned into what OpenGL can draw
// — fixed-function material colours, a shininess, transparency by blending
// or by a stipple pattern — with the number of drawing passes and the
// functions that set each pass up and tear it down.
//
// The kit's own primitive drawing takes representations from a cache keyed
// by material (`RlGLMaterialRepGet`); the host's materials module makes its
// own (`LiOpenGLMaterialCreate`) and draws its geometry between
// `LiOpenGLMaterialBeginPass` and `LiOpenGLMaterialEndPass`. A stale
// representation (invalidated, or built in another OpenGL context) is
// rebuilt in place at its next use, so callers keep their pointer.
//
// Records come from the renderer's free list; the texture names and
// programs they hold belong to the OpenGL context recorded in
// `context_id`. Every colour a document gives is checked: a value that is
// not finite, or a division by an opacity of 0, never reaches OpenGL.
#pragma once

#include "og_state.h"

struct RlOpenGLProcRenContext;

// One texture layer: its own texture space (none: the material's), its 2D
// texture transform, the GL texture name (0 none), the scales its images
// were baked at (negative: unset), the texture-matrix scale and the link to
// the next layer.
struct RlGLMaterialLayer
{
    LtShader texture_space;
    double transform[4]; // s scale, t scale, s offset, t offset
    LtNat32 texture;
    double colour_bake_scale, transparency_bake_scale;
    double colour_scale, transparency_scale;
    double matrix_scale;
    RlGLMaterialLayer *next;
    // Scale matching's result: 1 when the colour's pattern period sets the
    // texture's.
    LtInt32 colour_dominant;
};

struct LtOpenGLMaterialRep;
typedef LtInt32 (*RlGLNumPassesFn)(LtOpenGLMaterialRep *rep);
typedef LtStatus (*RlGLBeginPassFn)(LtOpenGLMaterialRep *rep, LtInt32 pass, LtTransform transform,
                                    LtShader textureSpace);
typedef LtStatus (*RlGLEndPassFn)(LtOpenGLMaterialRep *rep, LtInt32 pass);

// Representation flags.
enum : LtNat32
{
    kRlGLRepTextured = 0x01,
    kRlGLRepTransparent = 0x02,
    kRlGLRepDecal = 0x04,
    kRlGLRepSolidColour = 0x08,
    kRlGLRepSolidTransparency = 0x10,
    kRlGLRepBaseColour = 0x20,
    kRlGLRepAverageColour = 0x80,
};

struct LtOpenGLMaterialRep
{
    LtMaterial material;
    LtShader texture_space;
    double average_colour[3];
    float ambient[4];
    float diffuse[4];
    float diffuse_unscaled[4];
    float specular[4];
    float emission[4];
    float shininess;
    float plain_colour[4];
    LtInt32 constant;
    double ambient_factor, diffuse_factor, specular_factor;
    double shininess_value;
    double environment_factor;
    LtShaderReference *shader_references;
    LtInt32 context_id;
    RlGLNumPassesFn num_passes_fn;
    RlGLBeginPassFn begin_pass_fn;
    RlGLEndPassFn end_pass_fn;
    void *program;
    void *supplied_program;
    RlGLMaterialLayer *layers;
    LtInt32 pass_count;
    LtNat32 flags;
    LtInt32 references;
    LtNat32 pending_updates;
    LtInt32 valid;
};

// Exported.
LI_EXPORT LtOpenGLMaterialRep *LiOpenGLMaterialCreate(LtMaterial material);
LI_EXPORT LtStatus LiOpenGLMaterialDestroy(LtOpenGLMaterialRep *rep);
LI_EXPORT LtInt32 LiOpenGLMaterialGetNumPasses(LtOpenGLMaterialRep *rep);
LI_EXPORT RlOpenGLProcRenContext *LiOpenGLMaterialBeginPass(LtOpenGLMaterialRep *rep, LtShader textureSpace,
                                                            LtInt32 pass, LtNat32 *flags);
LI_EXPORT LtStatus LiOpenGLMaterialEndPass(LtOpenGLMaterialRep *rep);
LI_EXPORT LtInt32 LiOpenGLMaterialIsBlend(LtOpenGLMaterialRep *rep);
LI_EXPORT LtStatus LiOpenGLMaterialRepInvalidate(LtOpenGLMaterialRep *rep, LtNat32 bits);
LI_EXPORT LtStatus LiOpenGLMaterialInvalidate(LtMaterial material, LtNat32 bits);

// Internal, used by the primitive drawing.
LI_EXPORT LtStatus RlGLMaterialRepGet(LtMaterial material, LtOpenGLMaterialRep **rep);
LI_EXPORT LtInt32 RlGLMaterialNumPasses(LtOpenGLMaterialRep *rep);
LI_EXPORT RlOpenGLProcRenContext *RlGLMaterialBeginPass(LtOpenGLMaterialRep *rep, LtShader textureSpace,
                                                        LtTransform transform, LtInt32 pass, LtNat32 *flags);
LI_EXPORT LtStatus RlGLMaterialEndPass(LtOpenGLMaterialRep *rep, LtInt32 pass);
LI_EXPORT LtStatus RlGLMaterialRepRelease(LtOpenGLMaterialRep *rep);

// Building blocks, exposed for their tests.
void RlGLMaterialRepInit(LtOpenGLMaterialRep *rep);
LtStatus RlGLMaterialBuild(LtMaterial material, LtOpenGLMaterialRep *rep);
LtStatus RlGLReflectanceSet(LtOpenGLMaterialRep *rep, LtShader reflectance);
// The cache's destroy function: releases a representation and gives its
// record back to the free list.
LtStatus RlGLMaterialRepDestroy(void *rep);

// The opacity of a uniform transparency (evaluated once, as the standard
// build does); 0 or the evaluation's failure.
LtStatus RlGLUniformOpacity(LtShader transparency, double *opacity);

// Screen-door transparency: the pattern index (0 to 16) for an opacity,
// and the 32 x 32 bit pattern of an index as glPolygonStipple takes it.
LtInt32 RlGLStippleIndex(double opacity);
void RlGLStipplePattern(LtInt32 index, unsigned char pattern[128]);
