// The sky light's render data and the six standard sky luminance models.
//
// A sky is one of six published luminance distributions over the upper
// hemisphere, set by the sun's altitude and azimuth and by a north and an
// up direction. Each model is a relative luminance f(altitude, sun
// altitude, angle to the sun) and a zenith luminance Lz(sun altitude); the
// luminance in a direction is Lz times f. Angles inside the models are in
// radians; the settings and the direction query take degrees, as the
// light's arguments do.
#pragma once

#include "lishpro.h"

// Sky types, as the light's sky type argument gives them.
enum RlSkyType : LtNat32
{
    kRlSkyCieOvercast = 1,
    kRlSkyCieIntermediate = 2,
    kRlSkyCieClear = 3,
    kRlSkyIesnaOvercast = 4,
    kRlSkyIesnaIntermediate = 5,
    kRlSkyIesnaClear = 6,
};

typedef double (*RlSkyRelativeFunc)(double altitude, double sunAltitude, double gamma);
typedef double (*RlSkyZenithFunc)(double sunAltitude);

// The two functions of a sky type; false (and both none) for a type out
// of 1 to 6.
bool RlSkyModelFunctions(LtNat32 type, RlSkyRelativeFunc *relative, RlSkyZenithFunc *zenith);

// The IESNA zenith factor tables, over the sun altitude in steps of five
// degrees, interpolated linearly.
double RlSkyIesnaClearFactor(double sunAltitude);
double RlSkyIesnaIntermediateFactor(double sunAltitude);

// Settings codes of LiLightSkyRenderDataSetArg.
enum RlSkyArgument : LtNat32
{
    kRlSkyArgColour = 0,
    kRlSkyArgTemperature = 1,
    kRlSkyArgIntensity = 2,
    kRlSkyArgUnits = 3,
    kRlSkyArgMinLod = 4,
    kRlSkyArgShadows = 5,
    kRlSkyArgSunAltitude = 6,
    kRlSkyArgSunAzimuth = 7,
    kRlSkyArgType = 8,
    kRlSkyArgNorth = 9,
    kRlSkyArgUp = 10,
    kRlSkyArgShadowTransparency = 11,
    kRlSkyArgMaxLod = 12,
    kRlSkyArgErrorBound = 13,
    kRlSkyArgNoise = 14,
};

// The sky's render data. The hemisphere's triangle tree hangs off it once
// the sampling of the sky is built; until then those words stay none.
struct RlSkyRenderData
{
    double intensity;
    double minLod;
    double maxLod;
    double errorBound;
    double noiseFactor;
    LtNat32 noiseOn;
    double temperature;
    const double *colourInUse;
    double radius;
    double radiusSquared;
    double inverseRadius;
    LtNat32 firstLevel;
    LtNat32 lastLevel;
    double sunAltitude;
    double sunAzimuth;
    double zenithLuminance;
    LtNat32 units;
    LtNat32 type;
    LtNat32 shadows;
    LtNat32 temperatureColourMade;
    LtNat32 refine;
    LtNat32 shadowTransparency;
    double colour[3];
    double totalPower[3];
    double north[3];
    double up[3];
    double east[3];
    double sunDirection[3];
    void *transform;
    void *roots[4];
    void *worst;
    void *vertices;
    void *rootLinks;
    RlSkyRelativeFunc relative;
    RlSkyZenithFunc zenith;
    RlEmissionSet *areaSkySet;
};

LI_EXPORT RlSkyRenderData *LiLightSkyRenderDataCreate(void);
LI_EXPORT LtStatus LiLightSkyRenderDataSetArg(RlSkyRenderData *data, LtNat32 code, const LtData *value);
LI_EXPORT LtStatus LiLightSkyRenderDataDestroy(RlSkyRenderData *data);

// The parts of the sky's preparation that need no scene: the model
// functions by type (0x40000012 for another type), the sky frame, the
// zenith luminance, the sun direction and the subdivision levels.
LtStatus RlSkyRenderDataPrepare(RlSkyRenderData *data);
// North, up and east from the stored north and up: unit, orthogonal, and
// defined when north lies along up.
void RlSkyFrameBuild(RlSkyRenderData *data);
// Subdivision level of a level of detail: truncate((sqrt(2)^lod - 1) *
// 14.4855); the last level is capped at 9.
LtNat32 RlSkyLevelOfLod(double lod);
// The world direction of an azimuth and a zenith angle in degrees.
void RlSkyDirection(const RlSkyRenderData *data, double azimuth, double zenith, double out[3]);
// The direction query's angles brought into range: altitude clamped to 0
// to 90 (message 1118), azimuth reduced by whole turns to 0 to 360, 360
// kept (message 1119).
void RlSkyRadianceAngles(double *altitude, double *azimuth);
// The sky's luminance in a direction given in degrees, after the angles
// are brought into range: the zenith luminance (or the model's, when the
// stored one is not above 0) times the relative luminance. The data must
// be prepared.
double RlSkyLuminance(const RlSkyRenderData *data, double altitude, double azimuth);
// The sky's radiance in a direction given in degrees: the luminance
// converted with the colour in use by the kit's photometry (its status);
// 0x40000002 for data that was never prepared.
LtStatus RlSkyRadianceColour(const RlSkyRenderData *data, double altitude, double azimuth, double colour[3]);
// Gives back the colour of the colour temperature when the preparation
// made one; the light's own colour is in use again.
LtStatus RlSkyColourRelease(RlSkyRenderData *data);

// The hemisphere's geometry. A local sky direction (x east, y north, z up,
// the sun at azimuth 0 along +y) in the world.
void RlSkyLocalToWorld(const RlSkyRenderData *data, const double local[3], double out[3]);
// The five vertices the hemisphere starts from, in the world: the four
// horizon vertices 1 degree above the horizon (local +x, +y, -x, -y) and
// the zenith. The roots are (0, 1, 4), (1, 2, 4), (2, 3, 4), (3, 0, 4).
void RlSkyHemisphereVertices(const RlSkyRenderData *data, double vertices[5][3]);
// The solid angle of a spherical triangle of unit directions: its
// spherical excess; 0 when the corners are degenerate.
double RlSkySolidAngle(const double a[3], const double b[3], const double c[3]);
