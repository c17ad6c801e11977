// The session manager's texture-layout shaders (class 0x50005): "st
// layout" rewrites the texture coordinates an earlier texture space made,
// "uv layout" makes them from the surface parameters u and v, both through
// one 2D layout (shift, turn, scale, mirror), and "concatenate" runs a
// "3D to 2D" texture space followed by a "2D to 2D" one. They are the
// session manager's own shaders, registered when the manager opens, and
// are built with the standard set's shader constructor. Internal to the
// kit.
#pragma once

#include "../lishslte/st_cnstr.h"
#include "sh_pipe.h"

struct _LtTransform;
typedef _LtTransform *LtTransform;

// The shader database, the shading state, the transforms module and the
// standard set's constructor are modules the session manager does not
// link: without them the constructors answer 0x20000012 and no prototype
// is made.
#define SL_WEAK __attribute__((weak))
LtStatus RlStConstruct(const RlStDeclaration &declaration) SL_WEAK;
double RlStReal(void *data, LtNat32 index) SL_WEAK;
void RlStSetReal(void *data, LtNat32 kind, LtNat32 index, double value) SL_WEAK;
void RlStSetFlagSet(void *data, LtNat32 set, LtNat32 value) SL_WEAK;
LI_EXPORT LtStatus RlShaderDataGetItem(void *data, LtNat32 kind, LtNat32 number, LtData *out) SL_WEAK;
LI_EXPORT LtStatus RlShaderDataSetItem(void *data, LtNat32 kind, LtNat32 number, const LtData *value) SL_WEAK;
LI_EXPORT LtShaderPrototype LiShaderPrototypeFindFromName(LtNat32 shaderClass, const char *name) SL_WEAK;
LI_EXPORT LtStatus LiShaderPrototypeSetEntryCode(LtShaderPrototype prototype, LtNat32 code, LtNat32 kind,
                                                 const LtData *value) SL_WEAK;
LI_EXPORT void *RlShaderGetDataFast(LtShader shader) SL_WEAK;
LI_EXPORT LtFunc *RlShaderGetEvaluationPair(LtShader shader) SL_WEAK;
LI_EXPORT LtStatus LiShaderReset(LtShader shader) SL_WEAK;
LI_EXPORT LtStatus LiShaderExecute(LtShader shader) SL_WEAK;
LI_EXPORT LtTransform LiTransformDefine(const LtFloat matrix[16]);
LI_EXPORT LtStatus LiTransformInvert(LtTransform transform);
LI_EXPORT LtStatus LiTransformDestroy(LtTransform transform);
#undef SL_WEAK

constexpr LtNat32 kRlLayoutShaderClass = 0x50005;

// The 2D layout "st layout" and "uv layout" share: s' = a·x + c·y + e,
// t' = b·x + d·y + f, and the reciprocal scales it was made with.
struct RlLayout2D
{
    double a, b, c, d, e, f;
    double ks, kt;
};

// The layout that moves a point by −(originS, originT), turns it by
// `degrees`, divides it by the two scales and, with `centre`, adds 0.5 to
// both coordinates. A scale of magnitude below 0.0001 counts as ±10000 in
// the reciprocal (−10000 for zero), so no scale divides by zero.
RlLayout2D RlLayout2DMake(double degrees, double sScale, double tScale, double originS, double originT,
                          bool centre);
// Writes the layout's coefficients into uniform slots 0 to 5 and its
// reciprocal scales into slots 6 and 7 of the instance.
void RlLayout2DStore(void *data, const RlLayout2D &layout);
// Reads them back (the prepared state an evaluate works from).
RlLayout2D RlLayout2DLoad(void *data);
// Step 3 of both evaluates: the lengths of the new derivative vectors, and
// each vector at least 0.00001 long made a unit vector times its sign.
void RlLayout2DNormalise(RlShaderGlobals *g, double sSign, double tSign);

// What both layouts' declarations and entries share: an own argument of
// version 0x05060300 (a float with its limits, or a boolean), the eleven
// "Unnamed" float uniforms ("uv layout" takes the first ten), and an
// instance's uniform or boolean argument read back.
RlStArgument RlLayoutReal(LtNat32 id, const char *name, double fallback, const RlStRange *limits);
RlStArgument RlLayoutBoolean(LtNat32 id, const char *name);
extern const RlStUniform kRlLayoutUniforms[11];
double RlLayoutUniform(void *data, LtNat32 slot);
bool RlLayoutFlag(void *data, LtNat32 argument);

// Constructors of the three prototypes: the commit's status, 0x20000012
// without the modules above. A prototype of that class and name that
// exists already is kept, and the answer is then 0.
LtStatus RlUvLayoutShaderRegister();
LtStatus RlStLayoutShaderRegister();
LtStatus RlConcatenateShaderRegister();
