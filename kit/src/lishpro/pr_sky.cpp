// The sky light's render data: its settings with their ranges and
// warnings, the sky frame from north and up, the subdivision levels, the
// zenith luminance and the sun direction, and the luminance of the sky in a
// direction.
#include "limemman.h"
#include "liphoto.h"
#include "pr_sky.h"
#include "pr_skyhm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr double kDegree = 0.017453292519943295;
constexpr LtNat32 kDeepestSkyLevel = 9;
// The level of a level of detail grows as sqrt(2)^lod; this factor puts
// lod 1 at level 6 and lod 2 at level 14.
constexpr double kLevelScale = 14.4855;

constexpr LtNat32 kMessageNegativeLod = 647;
constexpr LtNat32 kMessageSunAltitude = 644;
constexpr LtNat32 kMessageSunAzimuth = 645;
constexpr LtNat32 kMessageSkyType = 646;
constexpr LtNat32 kMessageQueryAltitude = 1118;
constexpr LtNat32 kMessageQueryAzimuth = 1119;
// The shading module's control with the kit's default shadow flags.
constexpr LtNat32 kDefaultShadowFlags = 0x50007;
// Bit of the shadow transparency setting that asks for the defaults.
constexpr LtNat32 kUseDefaultShadowFlags = 0x8;

void Replaced(LtNat32 message, double given, double used)
{
    LiDiagnosticBegin(0x10000000, message, kRlProModule);
    LiDiagnosticDouble(given);
    LiDiagnosticDouble(used);
    LiDiagnosticEnd();
}

double Dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Cross(const double a[3], const double b[3], double out[3])
{
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x, out[1] = y, out[2] = z;
}

// Normalises v; a vector shorter than 0.001 (or not finite) becomes the
// fallback.
void UnitOr(double v[3], double x, double y, double z)
{
    const double length = std::sqrt(Dot(v, v));
    if (!(length >= 0.001) || !std::isfinite(length)) {
        v[0] = x, v[1] = y, v[2] = z;
        return;
    }
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
}

void Normalise(double v[3])
{
    const double length = std::sqrt(Dot(v, v));
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
}

} // namespace

RlSkyRenderData *LiLightSkyRenderDataCreate(void)
{
    auto *data = static_cast<RlSkyRenderData *>(LiAllocate(sizeof(RlSkyRenderData)));
    if (data)
        std::memset(data, 0, sizeof(RlSkyRenderData));
    return data;
}

LtStatus LiLightSkyRenderDataSetArg(RlSkyRenderData *data, LtNat32 code, const LtData *value)
{
    if (!data)
        return kRlProBadArgument;
    if (!value)
        return kRlProBadArgument;
    const double d = value->value.d;
    switch (code) {
    case kRlSkyArgColour:
        // Anything not at least 0 (a NaN too) is 0.
        for (int i = 0; i < 3; ++i)
            data->colour[i] = value->value.v[i] >= 0 ? std::min(value->value.v[i], 1.0) : 0.0;
        break;
    case kRlSkyArgTemperature:
        if (d > 150)
            data->temperature = d;
        break;
    case kRlSkyArgIntensity:
        data->intensity = d >= 0 ? d : 0.0;
        break;
    case kRlSkyArgUnits:
        data->units = value->value.n32;
        break;
    case kRlSkyArgMinLod:
        if (!(d >= 0)) {
            Replaced(kMessageNegativeLod, d, 0);
            data->minLod = 0;
        } else {
            data->minLod = d;
        }
        break;
    case kRlSkyArgShadows:
        data->shadows = value->value.n32;
        break;
    case kRlSkyArgSunAltitude: {
        double a = d;
        if (!(a >= 0)) {
            Replaced(kMessageSunAltitude, d, 0);
            a = 0;
        } else if (a > 90) {
            Replaced(kMessageSunAltitude, d, 90);
            a = 90;
        }
        data->sunAltitude = a * kDegree;
        break;
    }
    case kRlSkyArgSunAzimuth: {
        double a = d;
        if (!(a >= 0 && a < 360)) {
            Replaced(kMessageSunAzimuth, d, 0);
            a = 0;
        }
        data->sunAzimuth = a * kDegree;
        break;
    }
    case kRlSkyArgType: {
        const LtNat32 type = value->value.n32;
        if (type < kRlSkyCieOvercast || type > kRlSkyIesnaClear) {
            LiDiagnosticBegin(0x10000000, kMessageSkyType, kRlProModule);
            LiDiagnosticNat32(type);
            LiDiagnosticNat32(kRlSkyCieOvercast);
            LiDiagnosticEnd();
            data->type = kRlSkyCieOvercast;
        } else {
            data->type = type;
        }
        break;
    }
    case kRlSkyArgNorth:
        std::memcpy(data->north, value->value.v, sizeof data->north);
        break;
    case kRlSkyArgUp:
        std::memcpy(data->up, value->value.v, sizeof data->up);
        break;
    case kRlSkyArgShadowTransparency:
        if (value->value.n32 & kUseDefaultShadowFlags) {
            LtData flags{};
            const LtStatus status = LiControlGet(kDefaultShadowFlags, &flags);
            data->shadowTransparency = flags.value.n32;
            return status;
        }
        data->shadowTransparency = value->value.n32;
        break;
    case kRlSkyArgMaxLod:
        data->maxLod = d >= 0 ? d : 0.0;
        break;
    case kRlSkyArgErrorBound:
        data->errorBound = d >= 0.001 ? d : 0.001;
        break;
    case kRlSkyArgNoise:
        data->noiseFactor = d >= 0 ? std::min(d, 1.0) : 0.0;
        data->noiseOn = data->noiseFactor >= 0.0001;
        break;
    default:
        break;
    }
    return 0;
}

LtStatus RlSkyColourRelease(RlSkyRenderData *data)
{
    LtStatus status = 0;
    if (data->temperatureColourMade)
        status = LiPhotoFreeColourHandle(const_cast<double *>(data->colourInUse));
    data->temperatureColourMade = 0;
    data->colourInUse = data->colour;
    return status;
}

LtStatus LiLightSkyRenderDataDestroy(RlSkyRenderData *data)
{
    if (!data)
        return 0;
    RlSkyHemisphereDestroy(data);
    const LtStatus status = RlSkyColourRelease(data);
    LiDeallocate(data);
    return status;
}

LtStatus RlSkyRadianceColour(const RlSkyRenderData *data, double altitude, double azimuth, double colour[3])
{
    colour[0] = colour[1] = colour[2] = 0;
    if (!data || !data->relative || !data->colourInUse)
        return kRlProBadFile;
    return LiPhotoConvertToRadio(RlSkyLuminance(data, altitude, azimuth), data->colourInUse, colour);
}

void RlSkyFrameBuild(RlSkyRenderData *data)
{
    double *north = data->north, *up = data->up, *east = data->east;
    UnitOr(north, 0, 1, 0);
    UnitOr(up, 0, 0, 1);
    Cross(north, up, east);
    const double length = std::sqrt(Dot(east, east));
    if (std::fabs(length - 1) >= (length + 2) * 0.001) {
        if (length >= 0.001) {
            Normalise(east);
            Cross(east, north, up);
        } else {
            // North lies along up: up is rebuilt square to north, from an
            // axis away from north (either way along z, or the cross
            // product would vanish again).
            const bool steep = std::fabs(north[2]) >= 0.5;
            const double axis[3] = {0, steep ? 1.0 : 0.0, steep ? 0.0 : 1.0};
            Cross(north, axis, up);
            Normalise(up);
            Cross(north, up, east);
        }
    }
}

LtNat32 RlSkyLevelOfLod(double lod)
{
    if (!(lod > 0))
        return 0;
    const double level = (std::pow(std::sqrt(2.0), lod) - 1) * kLevelScale;
    return level >= kDeepestSkyLevel ? kDeepestSkyLevel : static_cast<LtNat32>(level);
}

void RlSkyDirection(const RlSkyRenderData *data, double azimuth, double zenith, double out[3])
{
    const double z = zenith * kDegree, phi = azimuth * kDegree;
    const double cz = std::cos(z), sz = std::sin(z), cp = std::cos(phi), sp = std::sin(phi);
    for (int i = 0; i < 3; ++i)
        out[i] = cz * data->up[i] + sz * cp * data->north[i] + sz * sp * data->east[i];
}

LtStatus RlSkyRenderDataPrepare(RlSkyRenderData *data)
{
    if (!data)
        return kRlProBadArgument;
    if (!RlSkyModelFunctions(data->type, &data->relative, &data->zenith))
        return kRlProBadArgument;
    RlSkyFrameBuild(data);
    // The colour of the colour temperature and the colour, from the kit's
    // photometry; without a handle the light's own colour is in use. A
    // handle of an earlier preparation goes first.
    RlSkyColourRelease(data);
    if (double *handle = LiPhotoColourHandle(data->temperature, data->colour)) {
        data->colourInUse = handle;
        data->temperatureColourMade = 1;
    } else {
        data->colourInUse = data->colour;
    }
    if (data->intensity != 0) {
        if (data->units == 0)
            data->zenithLuminance = LiPhotoConvertToPhoto(data->colourInUse) * data->intensity;
        else if (data->units == 7)
            data->zenithLuminance = data->intensity;
        else
            return kRlProBadArgument;
    } else {
        data->zenithLuminance = data->zenith(data->sunAltitude);
    }
    RlSkyDirection(data, data->sunAzimuth / kDegree, 90 - data->sunAltitude / kDegree, data->sunDirection);
    if (data->minLod > data->maxLod)
        std::swap(data->minLod, data->maxLod);
    data->firstLevel = RlSkyLevelOfLod(data->minLod);
    data->lastLevel = RlSkyLevelOfLod(data->maxLod);
    data->refine = data->firstLevel < data->lastLevel;
    return 0;
}

void RlSkyRadianceAngles(double *altitude, double *azimuth)
{
    if (!(*altitude >= 0) || *altitude > 90) {
        *altitude = *altitude > 90 ? 90.0 : 0.0;
        LiDiagnosticBegin(0x20000000, kMessageQueryAltitude, kRlProModule);
        LiDiagnosticDouble(*altitude);
        LiDiagnosticEnd();
    }
    double a = *azimuth;
    if (!std::isfinite(a)) {
        a = 0;
    } else if (a > 360) {
        a = std::fmod(a, 360.0);
    } else if (a < 0) {
        a = std::fmod(a, 360.0);
        if (a < 0)
            a += 360;
    }
    if (a != *azimuth) {
        *azimuth = a;
        LiDiagnosticBegin(0x20000000, kMessageQueryAzimuth, kRlProModule);
        LiDiagnosticDouble(a);
        LiDiagnosticEnd();
    }
}

double RlSkyLuminance(const RlSkyRenderData *data, double altitude, double azimuth)
{
    if (!data->relative || !data->zenith)
        return 0;
    RlSkyRadianceAngles(&altitude, &azimuth);
    const double zenith = data->zenithLuminance > 0 ? data->zenithLuminance : data->zenith(data->sunAltitude);
    double sun[3], direction[3];
    RlSkyDirection(data, data->sunAzimuth / kDegree, 90 - data->sunAltitude / kDegree, sun);
    RlSkyDirection(data, azimuth, 90 - altitude, direction);
    const double gamma = std::acos(std::clamp(Dot(sun, direction), -1.0, 1.0));
    return zenith * data->relative(altitude * kDegree, data->sunAltitude, gamma);
}

void RlSkyLocalToWorld(const RlSkyRenderData *data, const double local[3], double out[3])
{
    // Turned about up by minus the sun azimuth, then local x, y and z are
    // east, north and up.
    const double c = std::cos(data->sunAzimuth), s = std::sin(data->sunAzimuth);
    const double x = local[0] * c + local[1] * s, y = -local[0] * s + local[1] * c, z = local[2];
    for (int i = 0; i < 3; ++i)
        out[i] = x * data->east[i] + y * data->north[i] + z * data->up[i];
}

void RlSkyHemisphereVertices(const RlSkyRenderData *data, double vertices[5][3])
{
    // The sine and cosine of 1 degree: the horizon vertices sit just above
    // the horizon, where no light reaches a level surface anyway.
    constexpr double s = 0.01745240643728351, c = 0.9998477415357947;
    const double local[5][3] = {{c, 0, s}, {0, c, s}, {-c, 0, s}, {0, -c, s}, {0, 0, 1}};
    // The pair is not quite a unit pair (c is 4.6e-8 above cos 1 degree):
    // the vertices are normalised, as every sky direction is.
    for (int i = 0; i < 5; ++i) {
        RlSkyLocalToWorld(data, local[i], vertices[i]);
        Normalise(vertices[i]);
    }
}

double RlSkySolidAngle(const double a[3], const double b[3], const double c[3])
{
    // The unit normals of the great circles through each pair of corners;
    // the angle at a corner is acos of minus the dot product of the two
    // normals that meet there.
    double ab[3], bc[3], ca[3];
    Cross(a, b, ab);
    Cross(b, c, bc);
    Cross(c, a, ca);
    for (double *n : {ab, bc, ca}) {
        const double length = std::sqrt(Dot(n, n));
        if (!(length > 0))
            return 0;
        for (int i = 0; i < 3; ++i)
            n[i] /= length;
    }
    const double cosines[3] = {-Dot(ab, ca), -Dot(bc, ab), -Dot(ca, bc)};
    double sum = 0;
    for (double x : cosines) {
        if (x > 1)
            return 0;
        sum += std::acos(std::max(x, -1.0));
    }
    return std::max(0.0, sum - 3.141592653589793);
}
