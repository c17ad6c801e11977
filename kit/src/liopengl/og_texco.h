// The procedural render context: what the material pass being drawn needs
// (pass number, software-lighting mode, base colour, per-vertex needs, the
// material representation and up to four texture units with their
// texture-space shaders), filled at each pass start and read per vertex by
// the primitive drawing. Procedural primitive classes receive the same
// context in their draw operation and use the exported calls below to
// query it, to evaluate texture coordinates, colours and lighting at their
// own vertices, and to send texture coordinates to OpenGL.
//
// Texture-coordinate records hold one set of four floats per coordinate
// set of the context at the time they were made; a record that does not
// own its sets carries the caller's buffers.
//
// Every evaluation pushes the shader environment first and pops it at the
// end, so the caller's shading state survives.
#pragma once

#include "lisystem.h"

struct _LtShader;
struct _LtTransform;
struct LtOpenGLMaterialRep;

// The texture units a context can describe.
inline constexpr LtNat32 kRlOpenGLTexUnitCapacity = 4;

// The texture unit a coordinate set goes to and its component count (2 or 3).
struct RlOpenGLTexCoordSet
{
    LtNat32 unit;
    LtNat32 components;
};

// One texture unit of a pass: the texture-space shader the material gave it
// (none: the unit is not in use), its own "auto axis" shader with the
// switch that selects it, and the scale and offset applied to s and t.
struct RlOpenGLTexUnit
{
    _LtShader *shader;
    _LtShader *autoAxis;
    LtBoolean autoAxisOn;
    double scaleS, scaleT;
    double offsetS, offsetT;
    LtNat32 reserved[2];
};

struct RlOpenGLProcRenContext
{
    LtNat32 pass;
    // The transform through which automatic-axis units see the point.
    _LtTransform *textureTransform;
    // 0 no software lighting, 1 mixed, 2 every light in software.
    LtNat32 softwareLighting;
    double baseColour[4];
    // What the pass needs per vertex, and what the primitive offered.
    LtNat32 needs;
    LtNat32 request;
    LtOpenGLMaterialRep *rep;
    LtBoolean twoSided;
    LtNat32 unitCount;
    LtNat32 unitCapacity;
    LtNat32 activeUnit;
    LtNat32 setCount;
    RlOpenGLTexCoordSet *sets;
    RlOpenGLTexUnit *units;
};

struct LtOpenGLTexCoords
{
    LtBoolean ownsSets;
    LtNat32 count;
    float **sets;
};

// Bits of the pass's vertex needs that this file reads.
enum : LtNat32
{
    RL_OPENGL_NEED_VERTEX_TEXCOORDS = 0x8,
    RL_OPENGL_NEED_EVALUATED_TEXCOORDS = 0x10,
    RL_OPENGL_NEED_TANGENT_S = 0x400,
    RL_OPENGL_NEED_TANGENT_T = 0x800
};

// Made with the renderer state and destroyed with it.
RlOpenGLProcRenContext *RlOpenGLProcRenContextCreate();
LtStatus RlOpenGLProcRenContextDestroy(RlOpenGLProcRenContext *context);
LtStatus RlOpenGLTexUnitInit(RlOpenGLTexUnit *unit);
LtStatus RlOpenGLTexUnitRelease(RlOpenGLTexUnit *unit);

// Evaluates every unit in use into the record's sets; one unit into the
// given outputs (s and t after scale and offset, their derivatives, dPds
// and dPdt; any may be null).
LtStatus RlOpenGLTexCoordsEvaluate(RlOpenGLProcRenContext *context, const double *point, const double *normal,
                                   LtOpenGLTexCoords *record);
LtStatus RlOpenGLTexUnitEvaluate(RlOpenGLProcRenContext *context, RlOpenGLTexUnit *unit, const double *point,
                                 const double *normal, float *st, double *derivatives, double *dPds,
                                 double *dPdt);
// Sends the record's sets to their texture units.
LtStatus RlOpenGLTexCoordsSend(RlOpenGLProcRenContext *context, const LtOpenGLTexCoords *record);
struct _LtShadeContext;
struct _LtShader;
// How a texture space is evaluated at the shade context's point, in the
// form of the shading services' RlShaderEvaluateTexCoordsDerivs; a test
// sets its own (null puts the shading services' back).
typedef LtStatus (*RlOpenGLTexCoordsEvaluator)(_LtShadeContext *context, _LtShader *space, double *s,
                                               double *t, double *ds, double *dt, double *dPds, double *dPdt);
void RlOpenGLTexCoordsEvaluatorSet(RlOpenGLTexCoordsEvaluator evaluator);

// Queries and settings. Query answers are {type, value} pairs: 2 a 32-bit
// value, 14 a pointer to four doubles, 11 a pointer.
LI_EXPORT LtStatus LiOpenGLProcRenContextGetPass(RlOpenGLProcRenContext *context, LtNat32 *pass);
LI_EXPORT LtStatus LiOpenGLProcRenContextGetColour(RlOpenGLProcRenContext *context, double *colour);
LI_EXPORT LtStatus LiOpenGLProcRenContextQuery(RlOpenGLProcRenContext *context, LtNat32 item, LtData *answer);
LI_EXPORT LtStatus LiOpenGLProcRenContextSet(RlOpenGLProcRenContext *context, LtNat32 item,
                                             const LtData *value);

// Texture-coordinate records.
LI_EXPORT LtStatus LiOpenGLTexCoordsCreate(RlOpenGLProcRenContext *context, LtOpenGLTexCoords **record,
                                           LtBoolean ownsSets);
LI_EXPORT LtStatus LiOpenGLTexCoordsDestroy(RlOpenGLProcRenContext *context, LtOpenGLTexCoords *record);
LI_EXPORT LtStatus LiOpenGLTexCoordsGet(LtOpenGLTexCoords *record, LtNat32 item, LtData *answer);

// Evaluation at a point.
LI_EXPORT LtStatus LiOpenGLEvaluateTexCoordsInfo(RlOpenGLProcRenContext *context, const double *point,
                                                 const double *normal, LtOpenGLTexCoords *record);
LI_EXPORT LtStatus LiOpenGLEvaluateTexCoords(RlOpenGLProcRenContext *context, const double *point,
                                             const double *normal, LtNat32 *count, double *coordinates,
                                             LtNat32 *components);
LI_EXPORT LtStatus LiOpenGLProcRenEvalTexCoords(RlOpenGLProcRenContext *context, const double *point,
                                                const double *normal, double *coordinates,
                                                LtNat32 *components);
LI_EXPORT LtStatus LiOpenGLSetTexCoordsInfo(RlOpenGLProcRenContext *context, const LtOpenGLTexCoords *record);
LI_EXPORT LtStatus LiOpenGLSetTexCoords(RlOpenGLProcRenContext *context, LtNat32 kind,
                                        const double *coordinates, const LtNat32 *flags);
LI_EXPORT LtStatus LiOpenGLEvaluateTexDerivs(RlOpenGLProcRenContext *context, LtNat32 kind,
                                             const double *positions, const double *texCoords, double **out);

// Colour and lighting at a point.
LI_EXPORT LtStatus LiOpenGLProcRenEvalColour(RlOpenGLProcRenContext *context, const double *point,
                                             const double *normal, double *colour, double *alpha);
LI_EXPORT LtStatus LiOpenGLProcRenEvalLighting(RlOpenGLProcRenContext *context, const double *point,
                                               const double *normal, const double *base, double *colour);
LI_EXPORT LtStatus LiOpenGLProcRenEvalLightingElements(RlOpenGLProcRenContext *context, const double *point,
                                                       const double *normal, double *ambient, double *diffuse,
                                                       double *specular);
