// Environment lights: a ring of child "distant" lights that light a scene
// from many directions at once, each with its direction, colour and share
// of the intensity and the light's shadow settings. The base keeps the
// record, the settings, the ring, the soft-shadow jitter and the shadow
// maps; a variant (the simple sky light) adds its own extension record,
// arguments, vetoes and the populate step that builds the children.
#pragma once

#include "lishpro.h"

struct LtShaderReference;
struct _LtShader;
struct _LtLightContext;

struct RlEnvironmentLight;
typedef LtStatus (*RlEnvironmentPointVeto)(RlEnvironmentLight *record, const _LtLightContext *request);
typedef LtStatus (*RlEnvironmentDirectionVeto)(RlEnvironmentLight *record, const double *direction);
typedef LtStatus (*RlEnvironmentExtensionCreate)(RlEnvironmentLight *record);
typedef LtStatus (*RlEnvironmentExtensionCopy)(RlEnvironmentLight *to, const RlEnvironmentLight *from);
typedef LtStatus (*RlEnvironmentExtensionFree)(RlEnvironmentLight *record);
typedef LtStatus (*RlEnvironmentPopulate)(RlEnvironmentLight *record, _LtShader *light);

// Change flags: what changed since the last populate. The variants' bits
// start at 0x1000.
inline constexpr LtNat32 kRlEnvChangeIntensity = 0x1, kRlEnvChangeUnits = 0x2, kRlEnvChangeShadows = 0x4,
                         kRlEnvChangeShadowType = 0x8, kRlEnvChangeTransparency = 0x10,
                         kRlEnvChangeAcceleration = 0x20, kRlEnvChangeResolution = 0x40,
                         kRlEnvChangeQuality = 0x80, kRlEnvChangeSoftness = 0x100,
                         kRlEnvChangeTolerance = 0x200, kRlEnvChangeNoise = 0x400,
                         kRlEnvChangeSamples = 0x800;
inline constexpr LtStatus kRlEnvUnknownCode = 0x40000102;

struct RlEnvironmentLight
{
    double intensity;
    LtNat32 units;
    LtNat32 shadows;
    LtNat32 shadowType;
    LtNat32 shadowTransparency;
    LtNat32 shadowAcceleration;
    LtInt32 shadowResolution;
    LtInt32 shadowQuality;
    double shadowSoftness;
    double shadowTolerance;
    double noiseFactor;
    LtNat32 samples;
    LtNat32 changes;
    LtShaderReference *children;
    double jitterCosine;
    double jitterRadius;
    // Methods 0, 4 and 6 of the "distant" light.
    LtFunc distantContext, distantCreateShadow, distantDestroyShadow;
    void *extension;
    RlEnvironmentPointVeto pointVeto;
    RlEnvironmentDirectionVeto directionVeto;
    RlEnvironmentExtensionCreate extensionCreate;
    RlEnvironmentExtensionCopy extensionCopy;
    RlEnvironmentExtensionFree extensionFree;
    RlEnvironmentPopulate populate;
};

LI_EXPORT RlEnvironmentLight *LiLightBaseEnvironmentCreate(void);
LI_EXPORT LtStatus LiLightBaseEnvironmentCreateExtension(RlEnvironmentLight *record);
LI_EXPORT RlEnvironmentLight *LiLightBaseEnvironmentCopy(const RlEnvironmentLight *record);
LI_EXPORT LtStatus LiLightBaseEnvironmentDestroy(RlEnvironmentLight *record);
LI_EXPORT LtStatus LiLightBaseEnvironmentDetachShadowData(RlEnvironmentLight *record);
LI_EXPORT LtStatus LiLightBaseEnvironmentSetArg(_LtShader *light, RlEnvironmentLight *record, LtNat32 code,
                                                const LtData *value);
LI_EXPORT LtStatus LiLightBaseEnvironmentPopulate(RlEnvironmentLight *record, _LtShader *light);
LI_EXPORT LtStatus LiLightBaseEnvironmentReset(RlEnvironmentLight *record);
LI_EXPORT LtStatus LiLightBaseEnvironmentCreateShadowMap(_LtShader *light, RlEnvironmentLight *record);
LI_EXPORT LtStatus LiLightBaseEnvironmentDestroyShadowMap(_LtShader *light, RlEnvironmentLight *record);

// A direction drawn uniformly over the hemisphere about the unit axis, from
// two numbers of the kit's generator: first the turn, then the cosine.
void RlEnvironmentHemisphereDirection(const double axis[3], double out[3]);
// The coordinate axis of a vector's smallest absolute component: on ties z
// before y, and y before x.
int RlEnvironmentSmallestAxis(const double v[3]);
// The direction jittered onto the rim of the record's jitter cone, from
// one number of the kit's generator; the direction veto keeps it as it is.
void RlEnvironmentJitter(RlEnvironmentLight *record, double direction[3]);
// One child's settings from the record, with the colour, temperature,
// intensity and units given; a new child is appended to the ring. A failed
// setting destroys the child.
LtStatus RlEnvironmentChildSet(RlEnvironmentLight *record, _LtShader *light, _LtShader *child, bool created,
                               const double *location, const double *colour, const double *kelvin,
                               double intensity, LtNat32 units);

// The k-th child of the ring from its first, in creation order; none past
// the end.
_LtShader *RlEnvironmentChildAt(LtShaderReference *ring, LtNat32 k);

// The simple environment light: the children's colours taken from the
// current environment map, over the upper hemisphere about z and then the
// lower one.
struct RlSimpleEnvironmentExtension
{
    LtNat32 samples;
    double softness;
    double axis[3];
    const void *lastMap;
    double saturation;
};
inline constexpr LtNat32 kRlEnvChangeColourSoftness = 0x1000, kRlEnvChangeMap = 0x2000,
                         kRlEnvChangeSaturation = 0x8000;

LI_EXPORT LtStatus LiLightSimpleEnvironmentSetup(RlEnvironmentLight *record);
LI_EXPORT LtStatus LiLightSimpleEnvironmentSetArg(_LtShader *light, RlEnvironmentLight *record, LtNat32 code,
                                                  const LtData *value);
// A sampled colour with its saturation raised (amount above 0) or lowered
// (below 0) in the HLS model; a colour above 1 is scaled into range first
// and back after. The conversion's failure status.
LtStatus RlEnvironmentSaturate(double colour[3], double amount);

// The simple sky light: an even sky of one colour above "up".
struct RlSimpleSkyExtension
{
    double colour[3];
    double temperature;
    double givenUp[3];
    double up[3];
    double childColour[3];
};
inline constexpr LtNat32 kRlSkyChangeColour = 0x1000, kRlSkyChangeTemperature = 0x2000,
                         kRlSkyChangeUp = 0x4000;

LI_EXPORT LtStatus LiLightSimpleSkySetup(RlEnvironmentLight *record);
LI_EXPORT LtStatus LiLightSimpleSkySetArg(_LtShader *light, RlEnvironmentLight *record, LtNat32 code,
                                          const LtData *value);

// The light's samples at one shading point: the point veto first, then
// each child's sample for the request's point and surface vector (the
// request's skip flag leaves the children without a normal), jittered and
// tested for shadow when the request wants shadows; the visible samples
// come back as a ring through chain, none when nothing lights the point.
// The busy flag is set while a child's shadow test runs.
LI_EXPORT LtStatus LiLightBaseEnvironmentCreateContext(_LtLightContext *request,
                                                       struct _LtLightSample **chain,
                                                       RlEnvironmentLight *record, LtInt32 mode,
                                                       LtInt32 *busy);
