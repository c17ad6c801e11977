// OpenGL lights: the kit's light shaders mapped onto OpenGL's fixed-function
// lights, and lighting evaluated in software per vertex where OpenGL cannot
// or may not carry a light (more lights than the context offers, colours
// brighter than 1, or every light in software by the lighting option).
//
// Each light shader is read once into a cached record (`RlOpenGLLight`,
// kept in the state's light cache by shader identity); a record is re-read
// only after it was invalidated. `LiOpenGLLightListSet` rebuilds the active
// list, the OpenGL and software light counts and the ambient sum at every
// call, so nothing of a previous list survives into the next.
//
// Values come from documents: a colour, location or direction that is not
// finite makes the light black (it lights nothing), never a NaN in GL or in
// a vertex colour.
#pragma once

#include "og_state.h"

struct _LtLightGroup;
typedef _LtLightGroup *LtLightGroup;
struct LtLightGroupReference;

struct RlOpenGLShadowMap;
struct RlOpenGLPrimitiveRecord;

// Kinds of a light record (by the light shader's name).
enum RlOpenGLLightRecordKind : LtInt32
{
    kRlGLLightDistant = 1,
    kRlGLLightEye = 2,
    kRlGLLightPoint = 3,
    kRlGLLightSpot = 4,
    kRlGLLightSun = 5,
};

// One light shader as OpenGL and the software lighting see it. It starts
// with the light table's head: the shader, the OpenGL light number of the
// frame (-1: lit in software, or not set) and the switched-on flag.
struct RlOpenGLLight
{
    RlOpenGLLightRecord head;
    LtInt32 valid;
    LtNat32 generation;
    LtInt32 kind;
    // The largest colour component, the colour divided by it ((1, 1, 1) for
    // a black light) and "intensity" times "colour".
    double peak;
    double normalisedColour[3];
    double colour[3];
    double location[3], target[3], direction[3];
    LtInt32 fallOff;
    double halfCone, cosHalfCone;
    double beamDistribution;
    // The light's shadow map, its valid flag and resolution.
    RlOpenGLShadowMap *shadow;
    LtInt32 shadowValid;
    LtInt32 shadowResolution;
};

// A light and the generation it was lit with, as a cached display list or
// colour array records them.
struct RlOpenGLLightStamp
{
    LtShader light;
    LtNat32 generation;
};
struct RlOpenGLLightStamps
{
    RlOpenGLLightStamp *stamps;
    LtNat32 count, capacity;
};

// Exported.
LI_EXPORT LtStatus LiOpenGLLightListSet(LtShaderReference *list);
LI_EXPORT LtStatus LiOpenGLLightSet(LtShader light, LtNat32 index);
LI_EXPORT LtStatus LiOpenGLLightGroupInvalidate(LtLightGroup group, LtNat32 flags);
LI_EXPORT LtStatus LiOpenGLLightGroupReferenceInvalidate(LtLightGroupReference *list, LtNat32 flags);
LI_EXPORT LtStatus LiOpenGLLightListAssign(LtShaderReference *list);

// Internal, shared by the renderer's other parts.
// (C++ linkage, as the module's shader invalidation declares it.)
LtStatus RlOpenGLLightInvalidate(LtShader light, LtNat32 flags);
LI_EXPORT RlOpenGLLight *RlOpenGLLightRecordGet(LtShader light);
LI_EXPORT LtStatus RlOpenGLLightRecordParse(LtShader light, RlOpenGLLight *record, LtInt32 compare);
LI_EXPORT LtStatus RlOpenGLLightRecordDestroy(void *record);
LI_EXPORT LtStatus RlOpenGLLightingEvaluate(const double *point, const double *normal, LtInt32 softwareMode,
                                            LtInt32 twoSided, double *ambient, double *diffuse,
                                            double *specular);
LI_EXPORT const double *RlOpenGLEyeVector(const double *point);
LI_EXPORT void RlOpenGLEyeVectorForget(void);
LI_EXPORT LtStatus RlOpenGLLightStampsRecord(RlOpenGLLightStamps *stamps, LtInt32 softwareMode);
// 1 when the stamps no longer match the active lights (the caller judges
// only records that hold a display list or colour arrays).
LI_EXPORT LtInt32 RlOpenGLLightStampsValid(const RlOpenGLLightStamps *stamps);
LI_EXPORT void RlOpenGLLightStampsFree(RlOpenGLLightStamps *stamps);

// The attenuation of a fall-off code: OpenGL's constant, linear and
// quadratic factors (false for a code that leaves them as they were) and
// the software factor at a squared distance.
bool RlGLFallOffConstants(LtInt32 code, float out[3]);
double RlGLFallOffFactor(LtInt32 code, double squaredDistance);
