// Random rays, solids, media and qualities through the clip routines and
// the integration along a segment: a clip that hits may only narrow the
// range it was given (a ray inside a sphere keeps its tmin), a refused
// input leaves no hit, and an integration ends with finite colours
// after at most the capped number of light evaluations. Nothing may crash,
// hang or leak.
#include "FakeShaderConstructors.h"
#include "ShadingFuzzKit.h"
#include "si_rint.h"

#include <cmath>
#include <cstdlib>

namespace
{

// Counts the calls of Illuminate. It is set to zero just before each integration and compared with
// the cap right after, so nothing in between may evaluate the light.
int g_evaluations = 0;
// One sample serves every evaluation of every input. Illuminate overwrites it and hands it out
// again, so an answer holds only until the next call.
LtLightSample g_sample = nullptr;
double g_light[3] = {0, 1, 0}, g_colour[3] = {1, 1, 1};

// Acts as a point light at g_light without shadows or fall-off. With the light at (3, 4, 0) and
// the point at the origin, length is 5 and the direction (0.6, 0.8, 0).
LtStatus Illuminate(LtGenericLight, LtNat32, double, double, const double *point, const double *,
                    LtLightSample *ring)
{
    ++g_evaluations;
    double length = 0;
    for (int i = 0; i < 3; ++i)
        length += (g_light[i] - point[i]) * (g_light[i] - point[i]);
    length = std::sqrt(length);
    for (int i = 0; i < 3; ++i) {
        g_sample->colour[i] = g_colour[i];
        // A point exactly on the light has no direction, so zeros are given instead of dividing by
        // zero; a length that is NaN fails the comparison and takes the same path.
        g_sample->direction[i] = length > 0 ? (g_light[i] - point[i]) / length : 0;
    }
    g_sample->distance[0] = length;
    // The answer consists of this one sample, so its visible link leads back to itself.
    g_sample->visible = g_sample;
    *ring = g_sample;
    return 0;
}

LtGenericLight g_record = nullptr;
LtLightMedium g_medium = nullptr;

bool Start()
{
    if (!ShadingFuzzKitStart())
        return false;
    // The unary plus turns the lambda into a plain function pointer, which reinterpret_cast needs;
    // it cannot convert the closure object.
    const LtFunc reset = reinterpret_cast<LtFunc>(+[](LtShader) -> LtStatus { return 0; });
    if (FakeShaderConstruct({.shaderClass = 0x50008, .name = "fuzz light", .entries = {{4, reset}}}) != 0)
        return false;
    LtShader shader = LiShaderCreate(0x50008, "fuzz light");
    g_record = shader ? LiLightGenericLightCreate(2, 0) : nullptr;
    g_sample = LiLightSampleCreate();
    g_medium = LiLightMediumCreate();
    if (!g_record || !g_sample || !g_medium || RlGenericLightBind(shader, g_record) != 0)
        return false;
    // The integration's light evaluations must go through Illuminate, or the count checked against
    // the cap would mean nothing.
    g_record->methods[19] = reinterpret_cast<LtFunc>(Illuminate);
    return true;
}

// Compares a clip's result with the range it was given. From 0 to 10, an answer of 2 to 5 passes
// and one of -1 to 5 aborts.
void CheckClip(LtStatus status, LtInt32 hit, double lo0, double hi0, double lo, double hi, bool keepsMin)
{
    if (status != 0 && hit != 0)
        std::abort();
    if (status == 0 && hit) {
        // The comparisons are negated so that a NaN bound fails as well; lo < lo0 would let it
        // through.
        if (!(lo >= lo0) || !(hi <= hi0))
            std::abort();
        if (keepsMin && lo != lo0)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        return 0;
    ShadingFuzzReader in{data, size};
    double v[24];
    for (double &x : v)
        x = in.Real();
    // The same numbers serve several times: a and b shape the sphere, cone and cylinder here, then
    // give the light's position and colour for the integration.
    const double *origin = v, *direction = v + 3, *a = v + 6, *b = v + 9;
    const double lo0 = v[12], hi0 = v[13], scalar = v[14];
    double box[6] = {v[15], v[16], v[17], v[18], v[19], v[20]};

    double lo = lo0, hi = hi0;
    LtInt32 hit = 0;
    LtStatus s = LiRayClipToBounds(box, origin, direction, &lo, &hi, &hit);
    CheckClip(s, hit, lo0, hi0, lo, hi, false);

    // The clips write through these pointers, so range and hit are restored before each shape;
    // otherwise it would start from the previous result.
    lo = lo0, hi = hi0, hit = 0;
    s = LiRayClipToSphere(a, scalar, origin, direction, &lo, &hi, &hit);
    double w[3] = {a[0] - origin[0], a[1] - origin[1], a[2] - origin[2]};
    // The origin is inside when its squared distance to the centre is below the squared radius: a
    // centre 5 away with radius 6 gives 25 < 36. A NaN counts as outside.
    const bool inside = w[0] * w[0] + w[1] * w[1] + w[2] * w[2] < scalar * scalar;
    if (s == 0 && hit && !inside && (!(lo >= lo0) || !(hi <= hi0) || !(hi > lo)))
        std::abort();
    if (s == 0 && hit && inside && (lo != lo0 || !(hi <= hi0)))
        std::abort();

    lo = lo0, hi = hi0, hit = 0;
    s = LiRayClipToCone(a, b, scalar, origin, direction, &lo, &hi, &hit);
    if (s != 0 && hit)
        std::abort();
    // For the cone only the upper end is held to the range given; lo is left unchecked.
    if (s == 0 && hit && !(hi <= hi0))
        std::abort();

    lo = lo0, hi = hi0, hit = 0;
    s = RlRayClipToCylinder(a, b, scalar, origin, direction, &lo, &hi, &hit);
    CheckClip(s, hit, lo0, hi0, lo, hi, false);

    // One segment through the medium.
    g_medium->extinction = std::fabs(v[21]) < 10 ? std::fabs(v[21]) : 0.5;
    g_medium->density = v[22];
    g_medium->castShadows = 0;
    // Position and colour are folded into finite ranges, so a colour that is not finite can only
    // come from the integration: -250 becomes -50, and a colour of -23 becomes 3.
    for (int i = 0; i < 3; ++i) {
        g_light[i] = std::isfinite(a[i]) ? std::fmod(a[i], 100.0) : 0;
        g_colour[i] = std::isfinite(b[i]) ? std::fmod(std::fabs(b[i]), 10.0) : 1;
    }
    const LtStatus made = LiLightGenericRayDataCreate(g_record, g_medium, 0, 0, 0);
    if (made != 0) {
        // Only a medium that is not a number is refused.
        const bool usable = std::isfinite(g_medium->density) && g_medium->density >= 0;
        // A refusal must carry this status, have a bad density as its cause and leave no ray data
        // on the record. That is why the early return has nothing to destroy.
        if (made != 0x40000012 || usable || RlLightRayDataGet(g_record))
            std::abort();
        return 0;
    }
    const uint8_t which = in.Byte();
    const double q1 = in.Real(), q2 = in.Real(), threshold = in.Real();
    double colour[3] = {0, 0, 0};
    // Segments of a length the cap still samples apart.
    const double t0 = std::isfinite(lo0) ? std::fmod(lo0, 1e3) : lo0;
    const double t1 = std::isfinite(hi0) ? std::fmod(hi0, 1e3) : hi0;
    g_evaluations = 0;
    if (which & 1)
        s = LiLightOmniIlluminateRay(g_record, g_light, origin, direction, t0, t1, g_medium, q1, q2,
                                     threshold, colour);
    else
        s = LiLightDistantIlluminateRay(g_record, nullptr, origin, direction, t0, t1, g_medium, q1, q2,
                                        threshold, colour);
    // The status is not consulted: even a refused integration must leave finite numbers in colour,
    // which started at zero.
    if (!(std::isfinite(colour[0]) && std::isfinite(colour[1]) && std::isfinite(colour[2])))
        std::abort();
    if (g_evaluations > static_cast<int>(2 * kRlMediumSampleCap))
        std::abort();
    // The record lives on into the next input, so its ray data has to be removed here.
    LiLightGenericRayDataDestroy(g_record);
    return 0;
}
