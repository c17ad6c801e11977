// Ray-trace requests and reflectance terms.
//
// Reflectance shaders ask for light through term calls (LiDiffuseTerm,
// LiSpecularTerm, ...): each hands a reflectance class, with the term's
// arguments as its data, to the shading context's reflectance-term
// callback, which gathers the light samples of the point and runs the
// class's evaluation method over them. Shaders ask for rays through the
// ray requests (LiRayTrace, LiRayTraceReflected, LiRayTraceRefracted,
// LiRayTraceAlpha), which save the shader globals around the shading
// context's ray-trace callback, the renderer's tracer.
#pragma once

#include "lishader.h"

// Ray kinds, the global "sample_type".
constexpr LtInt32 kRlRayGeneral = 0, kRlRayReflected = 1, kRlRayRefracted = 2, kRlRayAlpha = 3, kRlRayEye = 5;

// The ray-trace callback (the shading module's callback 0x50008): traces
// the ray, shades what it hits into out and answers a status.
typedef LtStatus (*RlRayTraceFunc)(double *out, LtInt32 kind, const double *origin, const double *direction,
                                   double weight);
// What the begin and end events of a ray carry.
struct RlRayEventData
{
    const double *origin;
    const double *direction;
};
// Primitive flag: continuing an alpha ray through the primitive signals no
// ray events.
constexpr LtNat32 kRlPrimitiveQuietAlpha = 0x40000000;

// A reflectance class: its id, a data word (the term's arguments while a
// term is evaluated) and seven methods: 0 evaluate, 1 thread begin, 2 thread
// end, 3 copy, 4 free, 5 compare, 6 light-group evaluate.
struct RlReflectanceClass
{
    LtNat32 id;
    void *data;
    LtFunc methods[7];
};
typedef LtStatus (*RlReflectanceEvaluateFunc)(RlReflectanceClass *rclass, RlShaderGlobals *globals,
                                              LtLightSample samples, double *out);
typedef LtStatus (*RlReflectanceGroupFunc)(RlReflectanceClass *rclass, RlShaderGlobals *globals,
                                           LtLightGroup group, LtNat32 mask, double *out, LtNat32 *evaluated);
// The reflectance-term callback of the shading context.
typedef LtStatus (*RlReflectanceTermFunc)(RlShadingContext *context, RlReflectanceClass *rclass, double *out);
// All light terms of a group, and the stop bit of plug-in lights.
constexpr LtNat32 kRlLightMaskAll = 0x7FF, kRlLightMaskStop = 0x800;

// The slots of the built-in classes, ids 0 to 12 (9 and 10 stay free for
// applications); the class table itself is in sh_rclas.h.
constexpr LtNat32 kRlBuiltInClassCount = 13;
LI_EXPORT LtStatus RlReflectanceClassesInitialise(void);
LI_EXPORT LtStatus RlReflectanceClassesTerminate(void);
// The calling thread's class of an id, or null; posts nothing.
LI_EXPORT RlReflectanceClass *RlReflectanceClassGet(LtNat32 id);

// The reflectance-term callbacks chosen at image start, and the choice.
LI_EXPORT LtStatus RlReflectanceTermSingle(RlShadingContext *context, RlReflectanceClass *rclass,
                                           double *out);
LI_EXPORT LtStatus RlReflectanceTermGroups(RlShadingContext *context, RlReflectanceClass *rclass,
                                           double *out);
LI_EXPORT LtStatus RlReflectanceTermCallbackChoose(RlShadingContext *context);
// What the callbacks share: the group a one-group callback evaluates (null
// when there is nothing to evaluate), a class's light-group method (none
// evaluates nothing), a group's part added to out under the group's colour,
// and a visit of every active group in ring order, OR-ing the statuses.
LI_EXPORT LtLightGroup RlReflectanceTermSingleGroup(RlShadingContext *context, RlReflectanceClass *rclass);
LI_EXPORT LtStatus RlReflectanceGroupMethod(RlReflectanceClass *rclass, RlShaderGlobals *globals,
                                            LtLightGroup group, LtNat32 mask, double *out,
                                            LtNat32 *evaluated);
// Adds a group's part of a term to out, under the group's scaled colour
// (its intensity times its colour) when either is not the default.
LI_EXPORT void RlReflectanceGroupAdd(LtLightGroup group, const double *part, double *out);
typedef LtStatus (*RlReflectanceGroupVisit)(LtLightGroup group, void *data);
LI_EXPORT LtStatus RlReflectanceTermGroupsEach(RlShadingContext *context, RlReflectanceGroupVisit visit,
                                               void *data);
// The light-group methods: evaluate when the group has samples, and always.
LI_EXPORT LtStatus RlLightGroupEvaluate(RlReflectanceClass *rclass, RlShaderGlobals *globals,
                                        LtLightGroup group, LtNat32 mask, double *out, LtNat32 *evaluated);
LI_EXPORT LtStatus RlLightGroupEvaluateAlways(RlReflectanceClass *rclass, RlShaderGlobals *globals,
                                              LtLightGroup group, LtNat32 mask, double *out,
                                              LtNat32 *evaluated);

// Term calls.
LI_EXPORT LtStatus LiGenericReflectanceTerm(RlReflectanceClass *rclass, double *out);
LI_EXPORT LtStatus LiAmbientTerm(double *out);
LI_EXPORT LtStatus LiDiffuseTerm(double *out);
LI_EXPORT LtStatus LiSpecularTerm(double *out, double exponent);
LI_EXPORT LtStatus LiSpecularSolidTerm(double *out, double index, double exponent);
LI_EXPORT LtStatus LiSpecularSolidFresnelTerm(double *out, double index, double exponent);
LI_EXPORT LtStatus LiSpecularFresnelTerm(double *out, const double *n, const double *k, double exponent);
LI_EXPORT LtStatus LiPhongTerm(double *out, double exponent);
LI_EXPORT LtStatus LiSpecularDiffuseSchlickTerm(double *out, double index, double b, double roughness,
                                                double *p, double *q);
LI_EXPORT LtStatus LiDiffuseTermWithNormal(double *out, const double *normal);
LI_EXPORT LtStatus LiSpecularTermWithNormal(double *out, double exponent, const double *normal);
LI_EXPORT LtStatus LiShadowTerm(double *out, LtInt32 mode, double level, LtNat32 mask);
LI_EXPORT LtStatus LiTranslucentTerm(double *out);
LI_EXPORT double LiMicroFacetSchlick(const double *N, const double *V, const double *L, double roughness);

// Ray requests.
LI_EXPORT LtStatus LiRayTrace(double *out, const double *origin, const double *direction, double weight);
LI_EXPORT LtStatus LiRayTraceReflected(double *out, const double *origin, const double *direction,
                                       double weight);
LI_EXPORT LtStatus LiRayTraceRefracted(double *out, const double *origin, const double *direction,
                                       double weight);
LI_EXPORT LtStatus LiRayTraceAlpha(double *out, const double *origin, const double *direction);
// Callback 0x50008 and control 0x50016 (refraction tracking).
LI_EXPORT LtStatus RlRayTraceCallBacks(int set, LtNat32 code, LtFunc *value);
LI_EXPORT LtStatus RlRefractionTrackingSet(LtNat32 code, const LtData *value);
LI_EXPORT LtStatus RlRefractionTrackingGet(LtNat32 code, LtData *value);

// The Fresnel services the terms use.
// The dielectric reflectance (failure: a nonzero status), the conductor
// colour and the coefficient of the Schlick term.
LI_EXPORT LtStatus RlFresnelSolidReflect(double index, const double *L, const double *H, double *reflectance);
LI_EXPORT LtStatus RlFresnelReflect(const double *n, const double *k, const double *L, const double *H,
                                    double *colour);
LI_EXPORT double RlFresnelReflectCoeff(const double *L, double index, double b, double *p, double *q);
