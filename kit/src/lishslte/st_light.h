// What the five light shaders of the set share: the light record behind an
// instance, the argument definitions several lights declare alike, the
// colour law (colour temperature and intensity units), the shadow-type
// rule, the sample a light fills for one shaded point, and the services of
// the shading module the lights call.
//
// A light has no evaluate entry. Its prepare entry turns the argument
// values into a ready light (its radiometric colour, direction, cone and
// shadow settings in the light record and in its uniforms), its set-flags
// entry installs the light methods the kit calls per shaded point, per
// shadow map and per power query.
#pragma once

#include "st_cnstr.h"
#include "sh_light.h"
#include "si_shadw.h"

// Services of the shading module (module 5) and the colour utilities the
// lights use.
LI_EXPORT LtGenericLight LiLightGenericLightCreate(LtNat32 type, LtNat32 secondType);
LI_EXPORT LtGenericLight LiLightGenericLightDestroy(LtGenericLight light);
LI_EXPORT LtStatus LiLightGenericLightInitialise(LtGenericLight light);
LI_EXPORT LtStatus RlGenericLightBind(LtShader shader, LtGenericLight light);
LI_EXPORT LtStatus LiLightSetMethod(LtGenericLight light, LtNat32 index, LtFunc function);
LI_EXPORT LtLightSample LiLightSampleCreate(void);
LI_EXPORT LtStatus LiLightContextCreate(LtGenericLight light, LtLightContext *context);
LI_EXPORT LtLightContext LiLightContextDestroy(LtLightContext context);
LI_EXPORT LtStatus LiLightCalculateShadowType(LtInt32 wanted, LtInt32 *remembered, LtInt32 *type);
LI_EXPORT LtStatus LiLightCalculateUpVector(const double *direction, double *up);
LI_EXPORT LtStatus LiLightSpotShadowMapValidate(RlShadowMap *map, LtInt32 resolution, const double *position,
                                                const double *direction, const double *up, double angle);
LI_EXPORT LtStatus LiLightOmniShadowMapValidate(RlShadowMap *map, LtInt32 resolution, const double *position);
LI_EXPORT LtStatus LiLightOrthoShadowMapValidate(RlShadowMap *map, LtInt32 resolution, const double *position,
                                                 const double *direction, const double *up);
LI_EXPORT LtStatus LiLightShadowMapSetSampling(RlShadowMap *map, double normalOffset, LtInt32 sampleCount,
                                               double softness, double bias);
LI_EXPORT LtStatus LiLightSpotShadowMapCreate(LtInt32 resolution, const double *position,
                                              const double *direction, const double *up, double angle,
                                              RlShadowMap **map);
LI_EXPORT LtStatus LiLightOmniShadowMapCreate(LtInt32 resolution, const double *position, RlShadowMap **map);
LI_EXPORT LtStatus LiLightOrthoShadowMapCreate(LtInt32 resolution, const double *position,
                                               const double *direction, const double *up, double width,
                                               RlShadowMap **map);
LI_EXPORT void *LiLightShadowMapDestroy(RlShadowMap *map);
LI_EXPORT double LiSmoothStep(double edge0, double edge1, double x);
LI_EXPORT double *LiColourTemperatureToXYZ(double kelvin, double xyz[3]);
LI_EXPORT void LiColourClip(double rgb[3]);
// The record the shader database makes with a light instance, where it
// makes one.
LI_EXPORT void *RlShaderGetLight(LtShader shader);
LI_EXPORT void *RlGenericLightOfData(const void *data);

// The light record behind what an entry receives, and the instance data
// the argument values are read from. The shader database hands a light's
// prepare, set-flags and release entries the instance data; the record is
// the one attached to that instance (none until one is attached, and the
// light then prepares its uniforms only).
struct RlStLight
{
    LtGenericLight record;
    void *data;
};
RlStLight RlStLightOfData(void *data);
// Attaches the generic light record of a light instance to its data: the
// record the shader database made with the instance, or else one made here
// from the light data and filed as the instance's record on the shading
// context; then installs the light's methods (set-flags entry) and
// prepares the light. The record, or none when the shader is not a light
// of this set or the shading module is absent.
LtGenericLight RlStLightAttach(LtShader shader);
// Takes the record off the instance, destroying it (its shadow map with
// it) when it was made here; before the instance is destroyed.
void RlStLightDetach(LtShader shader);

// The three light data words of each light: generic kind, type code,
// sample grouping.
inline constexpr LtNat32 kRlStSpotData[3] = {2, 128, 1}, kRlStPointData[3] = {2, 32, 1},
                         kRlStEyeData[3] = {2, 256, 1}, kRlStDistantData[3] = {2, 64, 1},
                         kRlStAmbientData[3] = {1, 8, 1}, kRlStAreaData[3] = {4, 512, 2},
                         kRlStSkyData[3] = {4, 1024, 2};
constexpr LtNat32 kRlStLightClass = 0x50008;
// The version of the placement definitions that carry scene lengths.
constexpr LtNat32 kRlVersion72 = 0x07020300;
// 4 pi and 2 pi as the light model writes them.
constexpr double kRlStFourPi = 12.566370614359172, kRlStTwoPi = 6.283185307179586;
constexpr double kRlStDegree = 0.017453292519943295;

// Shared definitions (own arguments, flags 0x1; placements 0x81).
RlStArgument RlStLightColourArgument(LtNat32 id);
RlStArgument RlStLightIntensityOlder(LtNat32 id, double fallback, bool secondRange);
RlStArgument RlStLightShadowsOlder(LtNat32 id);
RlStArgument RlStLightShadowType(LtNat32 id);
RlStArgument RlStLightShadowTransparency(LtNat32 id);
RlStArgument RlStLightShadowAcceleration(LtNat32 id);
RlStArgument RlStLightShadowResolution(LtNat32 id);
RlStArgument RlStLightShadowQuality(LtNat32 id, bool current);
RlStArgument RlStLightShadowSoftness(LtNat32 id);
RlStArgument RlStLightShadowTolerance(LtNat32 id, bool current);
RlStArgument RlStLightColourTemperature(LtNat32 id);
RlStArgument RlStLightFallOff(LtNat32 id);
RlStArgument RlStLightUnits(LtNat32 id, bool distant);
RlStArgument RlStLightBoolean(LtNat32 id, const char *name);
RlStArgument RlStLightPlace(LtNat32 id, const char *name, double x, double y, double z, bool current);

// Intensity units codes.
constexpr LtNat32 kRlStUnitsKit = 0, kRlStUnitsCandela = 1, kRlStUnitsKilocandela = 2, kRlStUnitsLumen = 3,
                  kRlStUnitsKilolumen = 4, kRlStUnitsLux = 5, kRlStUnitsKilolux = 6, kRlStUnitsFootCandle = 8;

// The radiometric colour of a light: the colour-temperature rule on the
// argument colour, then the intensity in its units (point-like lights use
// the solid angle for lumens; the distant light's units are lux). A black
// colour or a zero solid angle gives black, never a division by zero;
// a colour component outside [0, 1] with photometric units gives black
// and 18; units the light does not know give black and 0x20000012.
LtStatus RlStLightColour(const double *colour, double intensity, double kelvin, double solidAngle,
                         LtNat32 units, bool distant, double *out);
// The colour-temperature rule alone: the black-body colour of kelvin
// (150 and above, clamped to 50000) times the colour, or the colour.
void RlStLightTemperature(const double *colour, double kelvin, double *out);

// Prepare step 1: a units value outside the light's set is reported once
// per preparation as a warning naming the light and becomes 0.
LtNat32 RlStLightCheckUnits(void *data, LtNat32 index, bool distant, const char *light);
// The unit vector from "location" towards "to", (0, 0, 1) when they are
// closer than 0.001.
void RlStLightAxis(const double *from, const double *to, double *axis);
// The shadow-type rule over the remembered resolution uniform: the type to
// use for the argument's type and the resolution.
LtInt32 RlStLightShadowTypeRule(void *data, LtInt32 resolution, LtNat32 rememberedUniform, LtInt32 type);
// The GPU attenuation coefficients of a fall-off kind.
void RlStLightAttenuation(LtInt32 fallOff, double *att);
// The spot's beam solid angle for cosines co and ci and distribution n.
double RlStSpotSolidAngle(double co, double ci, double n);

// Argument values of the instance data.
LtInt32 RlStInt(void *data, LtNat32 index);
void RlStSetUniformFloat(void *data, LtNat32 index, double value);

// The sample this record fills for one point: the record's own, made from
// the calling thread's pool on first use (an alias of a render thread
// makes its own). The sampling state handed back to the kit; none when
// no sample can be made.
LtLightSample RlStLightSample(LtGenericLight light);
RlLightSampleState *RlStLightLit(LtLightSample sample);
// The point, and the normal (null when the kit was given none).
inline const double *RlStLightPoint(LtGenericLight l)
{
    return l->state.point;
}
inline const double *RlStLightNormal(LtGenericLight l)
{
    return l->state.noNormal ? nullptr : l->state.normal;
}

// Light method slots the lights install.
constexpr LtNat32 kRlStIlluminate = 0, kRlStPower = 3, kRlStShadowCreate = 4, kRlStShadowDestroy = 6,
                  kRlStRayDataCreate = 21, kRlStRayDataDestroy = 22;
// Fields of the light record the prepare entries write.
void RlStLightShadowFields(LtGenericLight l, void *data, LtNat32 shadows, LtNat32 type, LtNat32 acceleration,
                           LtNat32 transparency);
void RlStLightFlags(LtGenericLight l, bool scattering, bool forwards, bool spotLike);
// The power of a light without a record: black, the mark, status 16.
LtStatus RlStLightNoPower(double *colour, LtNat32 *mark, LtNat32 markValue);
// The shadow-map destroy method the three shadowing lights share.
LtStatus RlStLightShadowDestroy(LtGenericLight light);
// Installs a shadowing light's methods (illuminate, power, shadow-map
// create and destroy, ray data) on the record its instance data is attached
// to, and adds the light's GPU mask to flag set 7; answers 0.
LtStatus RlStShadowingLightSetMethods(void *data, LtFunc illuminate, LtFunc power, LtFunc shadowCreate,
                                      LtNat32 mask);

// The parallel lights ("distant" and "sun"): where one keeps its direction
// of travel, its colour and its GPU uniforms, and which arguments hold its
// shadow settings.
struct RlStParallelSlots
{
    LtNat32 travel, colour, gpuDirection, gpuShadowMap, gpuShadowsEnabled;
    LtNat32 shadows, shadowResolution, shadowQuality, shadowSoftness, shadowTolerance;
};
// The distance of a light at infinity, and the extent of its shadow map.
constexpr double kRlStFar = 1e20;
// The end of a parallel light's preparation from its place, direction of
// travel and radiometric colour: the shadow map's up vector (also put in
// the uniform upUniform names, when it names one), the record's shadow map
// and sampling (with a record), and the GPU colour, direction, shadow map
// and shadows switch.
void RlStParallelLightFinish(LtGenericLight l, void *data, const RlStParallelSlots &slots, LtInt32 resolution,
                             const double *place, const double *travel, const double *colour,
                             const LtNat32 *upUniform);
// The illuminate method of a parallel light: the same direction and
// distances for every point; lit where the surface faces against travel.
LtStatus RlStParallelIlluminate(void *block, RlLightSampleState **state, const RlStParallelSlots &slots);
// The shadow-map create method of a parallel light placed at place: an
// orthographic map when the resolution is not 0.
LtStatus RlStParallelShadowCreate(LtGenericLight l, const double *place, const RlStParallelSlots &slots);
// The sampling of a new shadow map from the instance's quality, softness
// and tolerance arguments; its status (0 without the shading module).
LtStatus RlStShadowSamplingSet(RlShadowMap *map, void *data, LtNat32 quality, LtNat32 softness,
                               LtNat32 tolerance);
// The kept light colour of a light (its "Colour" uniform).
void RlStLightColourOf(LtGenericLight l, LtNat32 colourUniform, double *out);
// The GPU globals masks of the lights.
constexpr LtNat32 kRlStSpotMask = 0x4D0003, kRlStPointMask = 0xD0003, kRlStEyeMask = 0x8D8003,
                  kRlStDistantMask = 0x4D0003, kRlStAmbientMask = 0x20000;
