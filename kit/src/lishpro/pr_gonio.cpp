// Goniometric lights: the record, its frame from location, aim and up
// points, loading a distribution from a photometric file or the
// application's own callbacks, the five power modes, and the radiant
// intensity towards a point.
#include "limemman.h"
#include "lishpro.h"
#include "liphoto.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr double kFourPi = 12.566370614359172;
constexpr double kTwoPi = 6.283185307179586;

double Dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Writes out one component at a time while still reading a and b, so out must not be the same
// array as either input.
void Cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double Length(const double a[3])
{
    return std::sqrt(Dot(a, a));
}

// The unit coordinate axis along which dir has its smallest component.
void SmallestAxis(const double dir[3], double u[3])
{
    // The smallest component of a unit vector is at most 0.577 in size, so crossing dir with the
    // chosen axis gives a length of at least 0.816. BuildFrame relies on that to divide by the
    // length.
    const double x = std::fabs(dir[0]), y = std::fabs(dir[1]), z = std::fabs(dir[2]);
    int axis;
    if (x >= y)
        axis = y >= z ? 2 : 1;
    else
        axis = x >= z ? 2 : 0;
    u[0] = u[1] = u[2] = 0;
    u[axis] = 1;
}

// Turns the requested power into a factor on the distribution, or into one constant intensity when
// the load or normalise failed. LiGonioLightLoad must store the unscaled flux in totalPower first,
// because modes 0 to 2 multiply it in place.
LtStatus ApplyPower(RlGonioLight *light, LtStatus status, double peak, double flux)
{
    const LtNat32 mode = light->powerMode;
    if (mode > 4)
        return kRlProBadType;
    const double p = light->power, photo = LiPhotoConvertToPhoto(light->colour);
    if (!light->loadFailed && status == 0) {
        // Modes 0 to 2 fix the peak intensity and modes 3 and 4 the total flux; 2 and 4 take the
        // power in thousands. In mode 2 a power of 2 with photo 1 and peak 500 gives 2000 / 500, a
        // scale of 4.
        double denominator = 0, numerator = p;
        switch (mode) {
        case 0:
            denominator = peak;
            break;
        case 1:
            denominator = photo * peak;
            break;
        case 2:
            numerator = 1000 * p;
            denominator = photo * peak;
            break;
        case 3:
            denominator = photo * flux;
            break;
        default:
            numerator = 1000 * p;
            denominator = photo * flux;
            break;
        }
        // Written as a negated test so that a NaN is refused along with zero, which an empty
        // distribution or a black colour (photo 0) produces.
        if (!(denominator > 0))
            return kRlProBadFile;
        light->uniform = 0;
        light->scale = numerator / denominator;
        if (mode <= 2)
            light->totalPower *= light->scale;
        else
            light->totalPower = numerator / photo;
        return 0;
    }
    // Fallback: the light shines equally in all directions. A photo of 0 leaves the intensity at
    // 0, which avoids the division.
    light->scale = 1;
    light->uniform = 1;
    double intensity = 0;
    if (photo > 0) {
        switch (mode) {
        case 0:
            intensity = 1;
            break;
        case 1:
            intensity = p / photo;
            break;
        case 2:
            intensity = 1000 * p / photo;
            break;
        case 3:
            // The factor is 1 / (4 pi), spreading a flux over the whole sphere: a power of 12.566
            // with photo 1 gives intensity 1, and totalPower comes back as 12.566.
            intensity = p * 0.07957747154594767 / photo;
            break;
        default:
            intensity = p * 79.57747154594767 / photo;
            break;
        }
    }
    light->constantIntensity = intensity;
    light->totalPower = kFourPi * intensity;
    return 0;
}

// Reads the light's file into a new pre-processed set, its user data,
// after freeing the previous one through its free callback.
LtStatus LoadFile(RlGonioLight *light, LtNat32 *format)
{
    // If the callback refuses, the old data stays attached and no file is read.
    if (light->free && light->userData)
        if (LtStatus status = light->free(light->userData)) {
            *format = 5;
            return status;
        }
    // Cleared before the load so that a failing file leaves no pointer to the freed data.
    light->userData = nullptr;
    RlEmissionSet *set = nullptr;
    const LtStatus status = RlPhotometricFileLoad(light->fileName, &set, format);
    if (status || !set)
        return status ? status : kRlProSetRefused;
    light->userData = set;
    LiEmissionSetPreProcess(set);
    light->lampFlux = set->power > 0 ? set->power : light->totalPower;
    RlGonioLightBuildFrame(light);
    return 0;
}

} // namespace

RlGonioLight *LiGonioLightCreate(void)
{
    auto *light = static_cast<RlGonioLight *>(LiAllocate(sizeof(RlGonioLight)));
    if (!light)
        return nullptr;
    // Zeroing leaves free and userData null and the colour black until a load supplies one.
    std::memset(light, 0, sizeof(RlGonioLight));
    // These values match what RlGonioLightBuildFrame derives for location (0, 0, 1), aim at the
    // origin and up point (1, 0, 1), so a new light has a valid frame before it is oriented.
    light->location[2] = 1;
    light->up[0] = 1;
    light->up[2] = 1;
    light->axis[2] = 1;
    light->plane1[1] = 1;
    light->plane2[0] = 1;
    light->power = 1.0;
    light->emission = LiDefaultGonioEmissionFunc;
    light->normalise = LiDefaultGonioNormaliseFunc;
    return light;
}

// Derives axis and the two angle planes from location, aim and up. It must run again whenever one
// of those changes, since the plane constants depend on the location.
void RlGonioLightBuildFrame(RlGonioLight *light)
{
    const double *L = light->location;
    double dir[3] = {light->aim[0] - L[0], light->aim[1] - L[1], light->aim[2] - L[2]};
    const double dl = Length(dir);
    if (dl >= 0.001) {
        for (double &v : dir)
            v /= dl;
    } else {
        // Aim and location practically coincide, so the light points down -Z.
        dir[0] = dir[1] = 0;
        dir[2] = -1;
    }
    for (int i = 0; i < 3; ++i)
        light->axis[i] = -dir[i];
    // up is a point, not a direction, so it is taken relative to the location.
    double u[3] = {light->up[0] - L[0], light->up[1] - L[1], light->up[2] - L[2]};
    const double ul = Length(u);
    if (ul >= 0.001) {
        for (double &v : u)
            v /= ul;
    } else {
        SmallestAxis(dir, u);
    }
    double n1[3];
    Cross(u, dir, n1);
    // The up direction runs along the aim and fixes no zero plane, so another reference axis is
    // substituted.
    if (Length(n1) < 0.001) {
        SmallestAxis(dir, u);
        Cross(u, dir, n1);
    }
    const double n1l = Length(n1);
    for (double &v : n1)
        v /= n1l;
    // dir and n1 are perpendicular unit vectors, so n2 has unit length already.
    double n2[3];
    Cross(dir, n1, n2);
    for (int i = 0; i < 3; ++i) {
        light->plane1[i] = n1[i];
        light->plane2[i] = n2[i];
    }
    // The constants make both planes pass through the location; a plane applied to a point then
    // gives its signed distance.
    light->plane1[3] = -Dot(n1, L);
    light->plane2[3] = -Dot(n2, L);
}

LtStatus LiGonioLightOrient(RlGonioLight *light, const double location[3], const double aim[3],
                            const double up[3])
{
    if (!light || !location || !aim || !up)
        return kRlProBadArgument;
    std::memcpy(light->location, location, sizeof light->location);
    std::memcpy(light->aim, aim, sizeof light->aim);
    std::memcpy(light->up, up, sizeof light->up);
    RlGonioLightBuildFrame(light);
    return 0;
}

// direction runs from the lit point to the light, matching the reversed axis, so a point straight
// along the aim has cone angle 0. With the default frame, point (1, 0, 0) gives plane 0 and cone
// pi/4, and (0, -1, 0) gives plane 3 pi/2 after the wrap. origin is read only when useOrigin is
// nonzero.
LtStatus RlGonioLightAngles(const RlGonioLight *light, const double direction[3], const double *origin,
                            const double point[3], double *planeAngle, double *coneAngle, int useOrigin)
{
    const double length = Length(direction);
    if (length < 1e-6)
        return kRlProBadFile;
    // Rounding can push the cosine just past 1 or -1, where acos would return NaN.
    const double c = Dot(light->axis, direction) / length;
    *coneAngle = c > 1 ? 0 : c < -1 ? 3.14159265358979323846 : std::acos(c);
    const double d1 = useOrigin ? -Dot(light->plane1, origin) : light->plane1[3];
    const double d2 = useOrigin ? -Dot(light->plane2, origin) : light->plane2[3];
    const double a = Dot(light->plane2, point) + d2, b = Dot(light->plane1, point) + d1;
    double plane = 0;
    // On the axis the plane angle is undefined, so 0 is used.
    if (std::fabs(a) >= 1e-12 || std::fabs(b) >= 1e-12) {
        plane = std::atan2(b, a);
        if (plane < 0)
            plane += kTwoPi;
    }
    *planeAngle = plane;
    return 0;
}

LtStatus RlGonioLightPointAngles(const RlGonioLight *light, const double point[3], double *planeAngle,
                                 double *coneAngle)
{
    const double v[3] = {light->location[0] - point[0], light->location[1] - point[1],
                         light->location[2] - point[2]};
    return RlGonioLightAngles(light, v, nullptr, point, planeAngle, coneAngle, 0);
}

LtStatus LiGonioLightLoad(RlGonioLight *light, const double colour[3], RlGonioEmissionFunc *emission,
                          RlGonioNormaliseFunc *normalise, RlGonioFreeFunc *free, const char *fileName,
                          LtNat32 powerMode, const double *power, void **userData, double *reportedPower)
{
    if (!light)
        return kRlProBadArgument;
    // A null argument, or a callback or userData pointer that points to null, keeps the light's
    // present value.
    if (colour)
        std::memcpy(light->colour, colour, sizeof light->colour);
    if (emission && *emission)
        light->emission = *emission;
    if (normalise && *normalise)
        light->normalise = *normalise;
    if (free && *free)
        light->free = *free;
    if (userData && *userData)
        light->userData = *userData;
    light->fileName = fileName;
    light->powerMode = powerMode;
    if (power)
        light->power = *power;
    LtStatus status = 0;
    LtNat32 format = 5;
    if (fileName && *fileName) {
        status = LoadFile(light, &format);
        // The default callbacks are installed only after LoadFile succeeds, because LoadFile must
        // release the previous data with the previous free. From here the light owns the set.
        if (status == 0) {
            light->loadFailed = 0;
            light->emission = LiDefaultGonioEmissionFunc;
            light->normalise = LiDefaultGonioNormaliseFunc;
            light->free = LiDefaultGonioFreeFunc;
        } else {
            light->loadFailed = 1;
        }
    }
    double flux = 0;
    // After a failed load normalise is skipped and ApplyPower picks the constant intensity. The
    // error status is still returned, so a caller can report it and go on using the light.
    if (light->normalise) {
        double peak = 0;
        if (!light->loadFailed)
            status |= light->normalise(light->userData, &peak, &flux);
        light->totalPower = flux;
        status |= ApplyPower(light, status, peak, flux);
    }
    double reported = flux;
    // Only the reported figure is adjusted, not totalPower or scale: a lampFlux of 2500 multiplies
    // it by 2.5.
    if (format == 3)
        reported *= light->lampFlux * 0.001;
    light->reportedPower = reported;
    if (reportedPower)
        *reportedPower = reported;
    return status;
}

// Returns 1 with the coloured intensity, or 0 with black when nothing is emitted towards the
// point. No distance fall-off is applied.
int LiGonioRadiantIntensity(RlGonioLight *light, const double point[3], double colour[3])
{
    if (!colour)
        return 0;
    colour[0] = colour[1] = colour[2] = 0;
    if (!light || !point)
        return 0;
    if (!light->emission || light->loadFailed || light->uniform) {
        const double i = light->constantIntensity;
        if (!(i > 0))
            return 0;
        for (int k = 0; k < 3; ++k)
            colour[k] = light->colour[k] * i;
        return 1;
    }
    double plane = 0, cone = 0;
    if (RlGonioLightPointAngles(light, point, &plane, &cone))
        return 0;
    const double i = light->emission(light->userData, plane, cone);
    if (!(i > 0))
        return 0;
    for (int k = 0; k < 3; ++k)
        colour[k] = light->colour[k] * i * light->scale;
    return 1;
}

LtStatus LiGonioLightGetData(RlGonioLight *light, double axis[3], double plane1[4], double plane2[4],
                             double *scale)
{
    if (!light)
        return 2;
    if (axis)
        std::memcpy(axis, light->axis, sizeof light->axis);
    if (plane1)
        std::memcpy(plane1, light->plane1, sizeof light->plane1);
    if (plane2)
        std::memcpy(plane2, light->plane2, sizeof light->plane2);
    // Follows the same choice as LiGonioRadiantIntensity, so the factor handed to the GPU agrees
    // with the one used there.
    if (scale)
        *scale =
            light->uniform || light->loadFailed || !light->emission ? light->constantIntensity : light->scale;
    return 0;
}

double LiGonioLightPower(RlGonioLight *light)
{
    return light ? light->totalPower : 0;
}

LtStatus LiGonioLightFree(RlGonioLight *light)
{
    if (!light)
        return kRlProBadArgument;
    // With no free callback the user data is left to its owner. If the callback fails, the light
    // itself is kept and still belongs to the caller.
    if (light->free && light->userData)
        if (LtStatus status = light->free(light->userData))
            return status;
    LiDeallocate(light);
    return 0;
}
