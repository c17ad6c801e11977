// The "projector" light, declared through the standard set's
// table-driven constructor with the standard lights' argument makers and
// light services. Its texture is kept across preparations while the same
// image or file name is given; an image is known by a key the light stores
// on it, so a new image that happens to be made at a freed image's address
// is never taken for the old one.
#include "cl_projl.h"

#include "cl_mirmp.h"
#include "cl_pattern.h"
#include "limemman.h"
#include "sh_light.h"
#include "sh_pipe.h"
#include "si_filtr.h"
#include "si_light.h"
#include "si_rint.h"
#include "si_shadw.h"
#include "si_tex.h"
#include "st_light.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace
{

// These values index the first 24 rows of the argument table in rls_projector_light, so a row
// added or moved there has to move here too. The rows behind them, 24 to 31, are the older forms
// that the history table links back to these slots.
enum : LtNat32
{
    kIntensity,
    kColour,
    kLocation,
    kTo,
    kUpArgument,
    kAngle,
    kFileName,
    kImage,
    kSoftness,
    kFallOff,
    kShadows,
    kShadowType,
    kShadowTransparency,
    kShadowAcceleration,
    kShadowResolution,
    kShadowQuality,
    kShadowSoftness,
    kShadowTolerance,
    kTemperature,
    kUnits,
    kScattering,
    kForwards,
    kImagePointer,
    kImageFile,
};
// The private slots that only this file names; the header numbers the others, and both sets index
// the same kUniforms table. Slot 13, the light colour, is the last of its 14 rows.
enum : LtNat32
{
    kFileCopy = 6,
    kImageUsed = 7,
    kCurrent = 9,
    kRemembered = 10,
    kColourUniform = 13,
};
constexpr LtNat32 kModule = 75;
constexpr LtStatus kWarning = 0x20000000;
constexpr LtInt32 kChannels = 3;
const char *const kKeyAttribute = "RLD:projector image key";

void *Pointer(void *data, LtNat32 kind, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v.value.ptr;
}

void SetPointer(void *data, LtNat32 kind, LtNat32 index, const void *p)
{
    const LtData v = RlDataPointer(p);
    RlShaderDataSetItem(data, kind, index, &v);
}

void SetBoolean(void *data, LtNat32 index, bool value)
{
    const LtData v = RlDataNat32(value ? 1 : 0, LtTypeBoolean);
    RlShaderDataSetItem(data, kRlStUniform, index, &v);
}

// The returned text still belongs to the slot: a later SetText on the same slot frees it, so a
// caller has to read it again after such a call.
const char *Text(void *data, LtNat32 kind, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v.type == LtTypeString ? v.value.str : nullptr;
}

// The copy comes from LiAllocate because SetText gives it back through LiDeallocate. It is null
// when the allocation fails, and the argument itself must not be null, since strlen reads it at
// once.
char *Copy(const char *text)
{
    const size_t n = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(LiAllocate(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

// The slot takes ownership of the text, which therefore has to come from Copy or be null. The old
// text is freed before the new one is stored, so passing the slot's own string would store a
// dangling pointer.
void SetText(void *data, LtNat32 kind, LtNat32 index, const char *text)
{
    if (const char *old = Text(data, kind, index))
        LiDeallocate(const_cast<char *>(old));
    const LtData v = RlDataText(text);
    RlShaderDataSetItem(data, kind, index, &v);
}

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Cross(const double *a, const double *b, double *out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The slot is emptied after the texture is destroyed, so a second call finds nothing to destroy. A
// caller holding the texture in a local variable has to reload it from the slot, as PrepareTexture
// does.
void DropTexture(void *data)
{
    if (auto *t = static_cast<RlTexture *>(Pointer(data, kRlStUniform, kRlProjectorTexture)))
        LiTextureDestroy(t);
    SetPointer(data, kRlStUniform, kRlProjectorTexture, nullptr);
    SetBoolean(data, kCurrent, false);
}

// The key an image carries once a projector made a texture of it; 0 for
// an image without one.
double KeyOf(LtImage image)
{
    LtData v{};
    return LiImageGetAttribute(image, kKeyAttribute, &v) == 0 ? v.value.d : 0;
}

// The counter is raised before use, so the first key is 1 and 0 stays free to mean "no key". The
// key is read back from the image: if it did not stick, the result is 0 and PrepareTexture builds
// the texture anew at the next preparation.
double NewKey(LtImage image)
{
    static std::atomic<long> serial{0};
    const double key = static_cast<double>(++serial);
    const LtData v = RlDataReal(key, LtTypeFloat);
    LiImageSetAttribute(image, kKeyAttribute, &v);
    return KeyOf(image) == key ? key : 0;
}

// An image takes precedence over a file name. Each branch clears the other's memory (file copy
// against image and key), so switching from one source to the other cannot match a stale record
// and keep the wrong texture.
void PrepareTexture(void *data)
{
    auto image = static_cast<LtImage>(Pointer(data, kRlStArgument, kImage));
    auto *texture = static_cast<RlTexture *>(Pointer(data, kRlStUniform, kRlProjectorTexture));
    if (image) {
        SetPointer(data, kRlStArgument, kImagePointer, image);
        SetText(data, kRlStArgument, kImageFile, nullptr);
        SetText(data, kRlStUniform, kFileCopy, nullptr);
        const double key = RlStUniformReal(data, kRlProjectorImageKey);
        // Both the address and the key have to agree. After a spell with a file name the
        // remembered image is null, so this is false and the file's texture is dropped below.
        const bool same = image == Pointer(data, kRlStUniform, kImageUsed) && key != 0 && KeyOf(image) == key;
        if (!same && texture)
            DropTexture(data);
        texture = static_cast<RlTexture *>(Pointer(data, kRlStUniform, kRlProjectorTexture));
        if (!texture) {
            texture = LiTextureCreate(image, kChannels);
            SetPointer(data, kRlStUniform, kRlProjectorTexture, texture);
            // The key is stored only with a texture that was really made. A failed creation stores
            // 0, which makes the next preparation try again.
            RlStSetReal(data, kRlStUniform, kRlProjectorImageKey, texture ? NewKey(image) : 0);
        }
        SetBoolean(data, kCurrent, texture != nullptr);
        SetPointer(data, kRlStUniform, kImageUsed, image);
        return;
    }
    SetPointer(data, kRlStUniform, kImageUsed, nullptr);
    RlStSetReal(data, kRlStUniform, kRlProjectorImageKey, 0);
    const char *name = Text(data, kRlStArgument, kFileName);
    if (!name)
        name = "";
    bool current = false;
    const char *copy = Text(data, kRlStUniform, kFileCopy);
    if (copy && std::strcmp(copy, name) == 0)
        current = true;
    else
        SetText(data, kRlStUniform, kFileCopy, Copy(name));
    // The pointer fetched above may have been freed by SetText, so the slot is read again. A null
    // here means the copy could not be allocated; the exported name is then null as well, and the
    // texture counts as out of date.
    copy = Text(data, kRlStUniform, kFileCopy);
    char *exported = copy ? Copy(copy) : nullptr;
    SetText(data, kRlStArgument, kImageFile, exported);
    if (!exported)
        current = false;
    SetPointer(data, kRlStArgument, kImagePointer, nullptr);
    // A texture that is not the current file's (or was an image's) goes.
    if (!current && texture)
        DropTexture(data);
    texture = static_cast<RlTexture *>(Pointer(data, kRlStUniform, kRlProjectorTexture));
    // This is reached with no texture either because the name changed or because the last read
    // failed. An unchanged name whose file could not be read is thus tried again at each
    // preparation.
    if (!texture) {
        texture = *name ? LiTextureRead(name, kChannels) : nullptr;
        SetPointer(data, kRlStUniform, kRlProjectorTexture, texture);
        current = texture != nullptr;
    }
    SetBoolean(data, kCurrent, current);
}

// Half the "angle" argument in radians, held between 0 and 89 degrees so that the tangent taken in
// Prepare stays finite. An angle of 60 gives 30 degrees, 179 gives 89 instead of 89.5, and a NaN
// fails both tests and gives 0.
double HalfAngle(void *data)
{
    const double h = RlStReal(data, kAngle) * 0.5;
    return (h >= 89 ? 89.0 : h > 0 ? h : 0.0) * kRlStDegree;
}

// Leaves the diagnostic open so that the caller can append its values; each caller has to finish
// with LiDiagnosticEnd.
void Warn(LtNat32 message)
{
    LiDiagnosticBegin(kWarning, message, kModule);
}

// Turns the arguments into the private slots that Illuminate, Power, ShadowCreate and
// IlluminateRay read, so those methods depend on it having run. The light record can be absent,
// and then only the slots are filled.
LtStatus Prepare(void *data)
{
    const RlStLight light = RlStLightOfData(data);
    LtGenericLight l = light.record;
    double up[3], location[3], to[3], direction[3];
    RlStTriple(data, kUpArgument, up);
    RlStTriple(data, kLocation, location);
    RlStTriple(data, kTo, to);
    LtData units{};
    RlShaderDataGetItem(data, kRlStArgument, kUnits, &units);
    // The value is compared as unsigned, so a negative one is caught too: -1 reads as 4294967295.
    // The argument is overwritten with 0, and the colour computation further down reads the
    // corrected value.
    if (units.value.n32 > 4) {
        Warn(943);
        LiDiagnosticInt32(units.value.i32);
        LiDiagnosticString("projector");
        LiDiagnosticEnd();
        const LtData zero = RlDataNat32(0, LtTypeEnum);
        RlShaderDataSetItem(data, kRlStArgument, kUnits, &zero);
    }
    if (l) {
        RlStLightShadowFields(l, data, RlStInt(data, kShadows), RlStInt(data, kShadowType),
                              RlStInt(data, kShadowAcceleration), RlStInt(data, kShadowTransparency));
        l->fallOffType = RlStInt(data, kFallOff);
        RlStLightFlags(l, RlStInt(data, kScattering) != 0, RlStInt(data, kForwards) != 0, true);
    }
    for (int i = 0; i < 3; ++i)
        direction[i] = to[i] - location[i];
    const double length = std::sqrt(Dot(direction, direction));
    // When "to" coincides with "location", or their distance is not finite, there is no direction
    // to normalise, and the light points along negative x instead.
    if (length >= 0.0001 && std::isfinite(length)) {
        for (double &c : direction)
            c /= length;
    } else {
        direction[0] = -1, direction[1] = 0, direction[2] = 0;
    }
    RlStSetTriple(data, kRlProjectorAxis, LtTypeVector, direction);
    // The ray cone is round while the frustum is square, so its half angle is widened by the
    // square root of 2 to take in the corners. For 30 degrees that gives 42.4 degrees and a cosine
    // of about 0.738, while the corner itself lies at 39.2 degrees.
    const double theta = HalfAngle(data);
    // Beyond 63.6 degrees the cone about the diagonal would open past a
    // right angle: it is held at one, so rays stay inside the frustum.
    RlStSetReal(data, kRlStUniform, kRlProjectorRayCosine, std::cos(std::fmin(theta * M_SQRT2, M_PI / 2)));
    const double upLength = std::sqrt(Dot(up, up));
    if (upLength >= 0.0001 && std::isfinite(upLength)) {
        for (double &c : up)
            c /= upLength;
    } else {
        up[0] = 0, up[1] = 0, up[2] = 1;
    }
    double side[3];
    Cross(direction, up, side);
    // Both vectors have unit length here, so the length of the cross product is the sine of the
    // angle between them. A value near 0 means that "up" runs along the axis and cannot fix the
    // turn of the image; the negated test catches a NaN as well.
    if (!(std::sqrt(Dot(side, side)) >= 0.0001)) {
        const double ax = std::fabs(direction[0]), ay = std::fabs(direction[1]), az = std::fabs(direction[2]);
        // Picks the world axis on which the direction has its smallest component, which is far
        // from parallel to it. For the direction (0, 0, -1) the x and y parts tie at 0, y is
        // taken, and up becomes (0, 1, 0).
        int axis = ax < ay ? 0 : 1;
        if (az < std::fmin(ax, ay))
            axis = 2;
        up[0] = up[1] = up[2] = 0;
        up[axis] = 1;
        Warn(1270);
        for (double c : up)
            LiDiagnosticDouble(c);
        LiDiagnosticEnd();
    }
    RlStSetTriple(data, kRlProjectorUp, LtTypeVector, up);
    double right[3] = {0, 0, 0}, second[3] = {0, 0, 0};
    LiLightCalculateScreen(direction, up, right, second);
    // Scales the screen axes so that the edge of the frustum falls at 0.5. At 30 degrees k is
    // 0.866, and a point 0.577 to the side per unit of depth projects to 0.577 * 0.866 = 0.5. An
    // angle near 0 gets 0 instead of a division by a vanishing tangent.
    const double k = std::fabs(theta) >= 0.0001 ? 0.5 / std::tan(theta) : 0;
    for (int i = 0; i < 3; ++i) {
        right[i] *= k;
        second[i] *= k;
    }
    RlStSetTriple(data, kRlProjectorSAxis, LtTypeVector, right);
    RlStSetTriple(data, kRlProjectorTAxis, LtTypeVector, second);
    // With this offset, Dot(axis, P) + offset is the depth of P in front of the light, measured
    // along the axis. Illuminate divides by that depth.
    RlStSetReal(data, kRlStUniform, kRlProjectorOffset, -Dot(direction, location));
    double colour[3], lightColour[3] = {0, 0, 0};
    RlStColour(data, kColour, colour);
    // A solid angle of 0 with units per solid angle gives black.
    RlStLightColour(colour, RlStReal(data, kIntensity), RlStReal(data, kTemperature),
                    RlClProjectorSolidAngle(theta), static_cast<LtNat32>(RlStInt(data, kUnits)), false,
                    lightColour);
    // Works per channel, so an infinity or NaN from the unit conversion never reaches the slot
    // that Illuminate and Power multiply by.
    for (double &c : lightColour)
        if (!std::isfinite(c))
            c = 0;
    RlStSetTriple(data, kColourUniform, LtTypeColour, lightColour);
    const LtInt32 resolution = RlStInt(data, kShadowResolution);
    // The rule is given the slot kRemembered, which starts at 256. Its answer is written to the
    // record after the RlStLightShadowFields call above, so it is the type the record ends up
    // with.
    const LtInt32 type = RlStLightShadowTypeRule(data, resolution, kRemembered, RlStInt(data, kShadowType));
    if (l) {
        l->shadowType = type;
        auto *map = static_cast<RlShadowMap *>(l->shadowMap);
        // The shadow map is given the whole "angle" argument in degrees, not the clamped half
        // angle in radians. ShadowCreate passes the same value, and the two have to agree for a
        // valid map to be recognised.
        LiLightSpotShadowMapValidate(map, resolution, location, direction, up, RlStReal(data, kAngle));
        RlStShadowSamplingSet(map, data, kShadowQuality, kShadowSoftness, kShadowTolerance);
    }
    PrepareTexture(data);
    // Stores a factor for the filter width: 0 selects point sampling in ImageColour, 1 leaves the
    // width alone, and a softness of 2 gives 0.5. The lower limit is 0.0001 here, not the 0.001 of
    // RlClSoftnessFactor, so the two are not interchangeable.
    const double S = RlStReal(data, kSoftness);
    RlStSetReal(data, kRlStUniform, kRlProjectorSoftness,
                S < 0.0001                   ? 0
                : (S > 0.9999 && S < 1.0001) ? 1
                                             : 1 / S);
    return 0;
}

// The image colour at (s, t) = (u, v) + 0.5 in the shading globals, the
// point's depth z as its filter width; black when the globals cannot be
// saved (nothing is then restored).
void ImageColour(void *data, double u, double v, double z, const double *N, double *out)
{
    out[0] = out[1] = out[2] = 0;
    auto *texture = static_cast<RlTexture *>(Pointer(data, kRlStUniform, kRlProjectorTexture));
    // The texture is tested first, so nothing has been pushed when it is missing. Once the push
    // succeeds, every path runs down to the matching pop.
    if (!texture || LiShaderPushEnvironment() != 0)
        return;
    RlShadingContext *c = RlShadingContextGet();
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (g) {
        // Illuminate admits u and v from -0.5 to 0.5, so s and t run from 0 to 1 across the
        // frustum.
        g->s = u + 0.5;
        g->t = v + 0.5;
        g->ds = g->dt = z;
        const double f = RlStUniformReal(data, kRlProjectorSoftness);
        // Area sampling needs a surface to lay the filter on. Without a normal, as for a point in
        // space, the image is read at a single point whatever the softness.
        if (!N || f == 0) {
            LiTextureSamplePoint(out, kChannels, texture);
        } else {
            double sAxis[3], tAxis[3];
            RlStUniformTriple(data, kRlProjectorSAxis, sAxis);
            RlStUniformTriple(data, kRlProjectorTAxis, tAxis);
            const double *n = g->N ? g->N : N;
            const double ds = Dot(sAxis, n), dt = Dot(tAxis, n);
            // The derivative pointers are aimed at the globals' own storage before the loop writes
            // through them.
            g->dPds = g->storageDPds;
            g->dPdt = g->storageDPdt;
            for (int i = 0; i < 3; ++i) {
                // Takes away the part of the image axis along the normal, which leaves the
                // derivative lying in the surface when n has unit length. The axis (0, 0, 1) on a
                // surface with normal (0, 0, 1) becomes zero.
                g->dPds[i] = sAxis[i] - ds * n[i];
                g->dPdt[i] = tAxis[i] - dt * n[i];
            }
            if (f != 1) {
                g->ds *= f;
                g->dt *= f;
            }
            LiTextureSampleArea(out, kChannels, texture);
        }
    }
    LiShaderPopEnvironment();
}

// The state is set to null first, so each early return below means "no light here" while the
// status still reports success. The tests run from cheap to dear, and the image is sampled only
// for a point known to lie inside the frustum.
LtStatus Illuminate(void *block, RlLightSampleState **state)
{
    *state = nullptr;
    LtGenericLight l = *static_cast<LtGenericLight *>(block);
    void *data = l->instanceData;
    const double *P = RlStLightPoint(l), *N = RlStLightNormal(l);
    double location[3], axis[3], L[3];
    RlStTriple(data, kLocation, location);
    RlStUniformTriple(data, kRlProjectorAxis, axis);
    for (int i = 0; i < 3; ++i)
        L[i] = location[i] - P[i];
    const double squared = Dot(L, L), d = std::sqrt(squared);
    double cosine = d;
    if (N) {
        // L is not normalised yet, so this is the cosine times the distance, which is enough for
        // its sign. The division by the distance comes at the end, where the diffuse factor is
        // stored.
        cosine = Dot(N, L);
        if (!(cosine > 0))
            return 0;
    }
    // Rejects points level with or behind the light. It also covers a point at the light itself,
    // and it keeps the depth used as divisor below positive.
    if (!(-Dot(L, axis) > 0))
        return 0;
    const double z = Dot(axis, P) + RlStUniformReal(data, kRlProjectorOffset);
    double sAxis[3], tAxis[3];
    RlStUniformTriple(data, kRlProjectorSAxis, sAxis);
    RlStUniformTriple(data, kRlProjectorTAxis, tAxis);
    const double away[3] = {-L[0], -L[1], -L[2]};
    // Projects the point onto the image. With an angle of 60, a point 2 in front and 0.5 to the
    // side gives 0.5 * 0.866 / 2 = 0.217, so s becomes 0.717.
    const double u = Dot(away, sAxis) / z, v = Dot(away, tAxis) / z;
    // Written as a positive range test, so a NaN coordinate counts as outside. Both edges are
    // included.
    if (!(u >= -0.5 && u <= 0.5 && v >= -0.5 && v <= 0.5))
        return 0;
    LtLightSample s = RlStLightSample(l);
    if (!s || !(d > 0))
        return 0;
    double image[3], colour[3];
    ImageColour(data, u, v, z, N, image);
    RlStUniformTriple(data, kColourUniform, colour);
    const double r = 1 / d;
    for (int i = 0; i < 3; ++i) {
        s->colour[i] = image[i] * colour[i];
        s->direction[i] = L[i] * r;
    }
    // Without a surface normal the record is given one that faces the light, which agrees with the
    // diffuse factor of 1 set below.
    if (!N)
        for (int i = 0; i < 3; ++i)
            l->state.normal[i] = s->direction[i];
    s->diffuse = N ? cosine * r : 1;
    // This method does not weaken the colour with distance; the distance and its square travel on
    // in the sample.
    s->distance[0] = d;
    s->distance[1] = squared;
    *state = RlStLightLit(s);
    return 0;
}

// The power is the light colour times the solid angle of the frustum. The image is not averaged
// in, so the figure is that of a wholly white image. At a half angle of 30 degrees the factor is
// about 1.011. The mark is optional, the colour is not.
LtStatus Power(LtGenericLight l, double *colour, LtNat32 *mark)
{
    if (!l)
        return RlStLightNoPower(colour, mark, 0);
    void *data = l->instanceData;
    const double omega = RlClProjectorSolidAngle(HalfAngle(data));
    double c[3];
    RlStUniformTriple(data, kColourUniform, c);
    for (int i = 0; i < 3; ++i)
        colour[i] = omega * c[i];
    if (mark)
        *mark = 0;
    return 0;
}

// A resolution of 0 means no map, and that counts as success. Otherwise the axis and up vector
// come from the slots, so the map gets the corrected vectors rather than the raw arguments.
LtStatus ShadowCreate(LtGenericLight l)
{
    void *data = l->instanceData;
    const LtInt32 resolution = RlStInt(data, kShadowResolution);
    if (resolution == 0)
        return 0;
    double location[3], axis[3], up[3];
    RlStTriple(data, kLocation, location);
    RlStUniformTriple(data, kRlProjectorAxis, axis);
    RlStUniformTriple(data, kRlProjectorUp, up);
    RlShadowMap *map = nullptr;
    LtStatus status =
        LiLightSpotShadowMapCreate(resolution, location, axis, up, RlStReal(data, kAngle), &map);
    // The map is stored whatever the status says, and stays null if the call did not set it. The
    // two statuses are then merged, so a failure in either step is reported.
    l->shadowMap = map;
    status |= RlStShadowSamplingSet(map, data, kShadowQuality, kShadowSoftness, kShadowTolerance);
    return status;
}

// Light along a ray is handed to the spot light's routine with the round cone that Prepare widened
// around the square frustum.
LtStatus IlluminateRay(LtGenericLight l, const double *origin, const double *direction, double t0, double t1,
                       LtLightMedium medium, double q1, double q2, double threshold, double *colour)
{
    void *data = l->instanceData;
    double location[3], axis[3];
    RlStTriple(data, kLocation, location);
    RlStUniformTriple(data, kRlProjectorAxis, axis);
    return LiLightSpotIlluminateRay(l, location, axis, RlStUniformReal(data, kRlProjectorRayCosine), origin,
                                    direction, t0, t1, medium, q1, q2, threshold, colour);
}

// Also gives the instance a clean start. A copied instance holds its source's pointers, and
// clearing them keeps two instances from destroying one texture. The image key may stay, because a
// null remembered image already rules out a match in PrepareTexture.
LtStatus SetMethods(void *data)
{
    RlStShadowingLightSetMethods(data, reinterpret_cast<LtFunc>(Illuminate), reinterpret_cast<LtFunc>(Power),
                                 reinterpret_cast<LtFunc>(ShadowCreate), 0);
    LtStatus status = 0;
    if (LtGenericLight l = RlStLightOfData(data).record)
        status = LiLightSetMethod(l, 20, reinterpret_cast<LtFunc>(IlluminateRay));
    SetPointer(data, kRlStUniform, kImageUsed, nullptr);
    SetPointer(data, kRlStUniform, kRlProjectorTexture, nullptr);
    // A copy's name copy is its source's until its own preparation (the
    // database copies the exported argument's text itself).
    const LtData none = RlDataText(nullptr);
    // Written straight to the slot on purpose: SetText would first free the string found there,
    // which for a copy still belongs to the source.
    RlShaderDataSetItem(data, kRlStUniform, kFileCopy, &none);
    return status;
}

// Frees what PrepareTexture made, the texture and both name copies, and empties the slots. The
// image itself is only forgotten, since the light does not own it.
LtStatus Release(void *data)
{
    DropTexture(data);
    SetText(data, kRlStUniform, kFileCopy, nullptr);
    SetText(data, kRlStArgument, kImageFile, nullptr);
    SetPointer(data, kRlStArgument, kImagePointer, nullptr);
    SetPointer(data, kRlStUniform, kImageUsed, nullptr);
    return 0;
}

LtData Triple(LtNat32 type, double x, double y, double z)
{
    LtData d{};
    d.type = type;
    d.value.v[0] = x, d.value.v[1] = y, d.value.v[2] = z;
    return d;
}

} // namespace

double RlClProjectorSolidAngle(double theta)
{
    // The limits are a quick check of any change: theta = 0 gives 2 * (pi/2 + pi/2 - pi) = 0, and
    // 90 degrees gives 2 * (pi + pi - pi) = 2 pi, the half space.
    const double c = std::cos(theta), s = std::sin(theta);
    return 2 * (2 * (M_PI - std::acos(-c * 0.7071067811865476)) + (M_PI - std::acos(s * s)) - M_PI);
}

LtStatus rls_projector_light(void)
{
    // Inside this function kAngle is a range and hides the slot index of the same name.
    static constexpr RlStRange kAngle = RlStBetween(0, 179), kAngleSuggested = RlStBetween(1, 179),
                               kAtLeast0 = RlStAtLeast(0), kSigned = RlStBetween(-1, 1);
    const RlStArgument arguments[kRlProjectorArgumentCount] = {
        {.kind = RlStKind::Dictionary, .id = 10017},
        RlStLightColourArgument(24),
        RlStLightPlace(25, "location", 0, 0, 1, true),
        RlStLightPlace(26, "to", 1, 0, 1, true),
        {.kind = RlStKind::Dictionary, .id = 10002},
        RlClOwn(28, "angle", RlClReal(60), &kAngle, &kAngleSuggested),
        {.kind = RlStKind::Own,
         .id = 29,
         .name = "file name",
         .fallback = RlDataText(""),
         .version = kRlVersion56},
        {.kind = RlStKind::Own, .id = 30, .name = "image", .type = LtTypeGenericPtr, .version = kRlVersion56},
        RlClOwn(31, "softness", RlClReal(1), &kAtLeast0),
        RlStLightFallOff(32),
        {.kind = RlStKind::Dictionary, .id = 10024},
        RlStLightShadowType(34),
        RlStLightShadowTransparency(35),
        RlStLightShadowAcceleration(36),
        RlStLightShadowResolution(37),
        RlStLightShadowQuality(38, true),
        RlStLightShadowSoftness(39),
        RlStLightShadowTolerance(40, true),
        RlStLightColourTemperature(41),
        RlStLightUnits(42, false),
        RlStLightBoolean(43, "scattering"),
        RlStLightBoolean(44, "forwards"),
        {.kind = RlStKind::Own,
         .id = 10,
         .name = "shader image ptr",
         .type = LtTypeGenericPtr,
         .flags = 0x5,
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 11,
         .name = "shader image file",
         .fallback = RlDataText(""),
         .flags = 0x5,
         .version = kRlVersion56},
        RlStLightPlace(45, "location", 0, 0, 1, false),
        [] {
            // RlStLightPlace is given no version, so this row's version is changed after it has
            // been made.
            RlStArgument a = RlStLightPlace(46, "to", 1, 0, 1, false);
            a.version = kRlVersion60;
            return a;
        }(),
        RlStLightIntensityOlder(47, 1.0, true),
        RlClOwn(48, "up vector", Triple(LtTypeVector, 0, 1, 0), &kSigned),
        RlStLightPlace(49, "to", 0, 0, 0, false),
        RlStLightShadowsOlder(50),
        RlStLightShadowQuality(51, false),
        RlStLightShadowTolerance(52, false),
    };
    // Each row begins with a current argument's index and goes on with the table indices of its
    // older forms: {3, 25, 28} ties "to" to the rows with ids 46 and 49. Moving a row in the table
    // above means renumbering here.
    static const RlStHistory kHistories[] = {{0, 26},  {2, 24},  {3, 25, 28}, {4, 27},
                                             {10, 29}, {15, 30}, {17, 31}};
    // The rows carry no telling names, so their position alone ties them to the slot constants
    // here and in the header. Type and place have to change together with those.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeVector, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeVector, 0x100},
        {"Unnamed", LtTypeVector, 0x100},
        {"Unnamed", LtTypeVector, 0x100},
        {"Unnamed", LtTypeString, 0x100},
        {"Unnamed", LtTypeGenericPtr, 0x100},
        {"Unnamed", LtTypeGenericPtr, 0x100},
        {"Unnamed", LtTypeBoolean, 0x100, 0, RlDataNat32(0, LtTypeBoolean)},
        {"Unnamed", LtTypeInt32, 0x100, 0,
         [] {
             // The starting value of slot kRemembered, which Prepare passes to the shadow type
             // rule.
             LtData d{};
             d.type = LtTypeInt32;
             d.value.i32 = 256;
             return d;
         }()},
        {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},
        // The light colour the methods read.
        {"Unnamed", LtTypeColour, 0x100},
    };
    // The shading globals that ImageColour works with: it reads N and sets the other six before it
    // samples the texture.
    static const char *const kGlobals[] = {"N", "s", "t", "dPds", "dPdt", "ds", "dt"};
    return RlStConstruct({
        .shaderClass = kRlStLightClass,
        .name = "projector",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
        .prepare = Prepare,
        .setFlags = SetMethods,
        .release = Release,
        .lightData = kRlStSpotData,
    });
}
