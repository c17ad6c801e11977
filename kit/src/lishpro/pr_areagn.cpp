// The area goniometric and area sky lights: the type data that make an
// area light's patches emit with a measured luminaire distribution or with
// the sky seen through them (see pr_area.h).
#include "liphoto.h"
#include "pr_area.h"
#include "pr_sky.h"
#include "pr_skylt.h"
#include "si_shadw.h"
#include "sh_light.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846, kTwoPi = 2 * kPi;
constexpr double kInversePi = 0.3183098861837907;
// Steps of the flux grid in radians: 2.5 degrees of cone angle and 5 degrees of plane angle, so
// that 36 bands reach pi / 2 and 72 cells reach 2 pi.
constexpr double kBand = 0.04363323129985824, kCell = 0.0872664625997164739;
// Only prerender sets the dark mode, and only the goniometric samples entry acts on it.
// RlAreaEmission would treat it as diffuse, so that entry must stay in front of the sampling.
constexpr LtInt32 kModeGonio = 1, kModeDiffuse = 2, kModeDark = 3;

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

// None for another kind and for kind 1 without data; both callers then fall back to diffuse
// emission.
const RlGonioLight *RecordOf(const RlAreaRenderData *data)
{
    return data->typeData && data->typeData->kind == 1
               ? static_cast<const RlGonioLight *>(data->typeData->data)
               : nullptr;
}

// The sky's radiance through the emitter along d.
bool SkyEmission(const RlSkyRenderData *sky, const double d[3], double colour[3])
{
    if (!sky || !sky->areaSkySet)
        return false;
    // Rounding can carry the cosine of two unit vectors just past 1, where acos gives NaN, so both
    // ends are clamped.
    const double c = Dot(sky->up, d);
    const double zenith = c > 1 ? 0 : c < -1 ? kPi : std::acos(c);
    const double n = Dot(sky->north, d), e = Dot(sky->east, d);
    double azimuth = 0;
    // Near the zenith d has no usable horizontal part and the azimuth stays 0. Elsewhere it runs
    // from north through east in [0, 2 pi): d due west gives n = 0, e = -1, atan2 -pi / 2, and so
    // 3 pi / 2.
    if (std::fabs(n) >= 1e-8 || std::fabs(e) >= 1e-8) {
        azimuth = std::atan2(e, n);
        if (azimuth < 0)
            azimuth += kTwoPi;
    }
    // The set gives one photometric value, which is spread over three channels with the sky's
    // colour below. The negated comparison also turns a NaN into a dark sample.
    const double B = LiDefaultGonioEmissionFunc(sky->areaSkySet, azimuth, zenith);
    if (!(B > 0) || !std::isfinite(B))
        return false;
    return LiPhotoConvertToRadio(B, sky->colourInUse, colour) == 0 && std::isfinite(colour[0]) &&
           std::isfinite(colour[1]) && std::isfinite(colour[2]);
}

} // namespace

void RlAreaGonioAngles(const RlGonioLight *record, const double d[3], double *planeAngle, double *coneAngle)
{
    // The goniometric light measures from the light towards the receiver's
    // reversed direction: the cone angle against its axis with the
    // direction from the receiver to the light, the plane angle from the
    // receiver's side of its two planes. Flux and emission both use this.
    const double c = Dot(record->axis, d);
    *coneAngle = c > 1 ? 0 : c < -1 ? kPi : std::acos(c);
    // The minus signs turn d round to the receiver's side. With d = -plane1, b is 1 and a is 0,
    // giving pi / 2; with d = plane1 the atan2 is -pi / 2 and wraps to 3 pi / 2. Along the axis
    // both vanish and the angle is 0.
    const double b = -Dot(record->plane1, d), a = -Dot(record->plane2, d);
    double plane = 0;
    if (std::fabs(a) >= 1e-12 || std::fabs(b) >= 1e-12) {
        plane = std::atan2(b, a);
        if (plane < 0)
            plane += kTwoPi;
    }
    *planeAngle = plane;
}

bool RlAreaEmission(const RlAreaRenderData *data, const double d[3], double emitterCosine, double e[3])
{
    // The cosine of a direction 0.01 degree above the emitter's horizon; flatter or rear views are
    // dark for diffuse and sky emission.
    constexpr double kHorizon = 0.0001745329243133368;
    const LtInt32 kind = data->typeData ? data->typeData->kind : 0;
    if (kind == 1) {
        const RlGonioLight *record = RecordOf(data);
        double g;
        if (record && data->emissionMode == kModeGonio) {
            double plane, cone;
            RlAreaGonioAngles(record, d, &plane, &cone);
            // No cosine is applied here: the record's distribution already depends on the angle.
            // The scale comes from the goniometric prerender, which must have run before the first
            // sample.
            g = record->emission(record->userData, plane, cone) * data->gonioAreaScale;
        } else {
            g = emitterCosine * kInversePi;
        }
        // Tested before the exitance is applied, so the limit does not depend on the light's
        // brightness. In the diffuse fallback it also rejects points behind the emitter, whose
        // cosine is negative.
        if (!(g > 1e-10) || !std::isfinite(g))
            return false;
        for (int i = 0; i < 3; ++i)
            e[i] = g * data->exitance[i];
        return true;
    }
    if (!(emitterCosine > kHorizon))
        return false;
    // The sky is looked up by direction alone, so the patch acts as a window: its exitance plays
    // no part, and a missing emission set leaves it dark.
    if (kind == 2) {
        double s[3];
        if (!SkyEmission(static_cast<const RlSkyRenderData *>(data->typeData->data), d, s))
            return false;
        for (int i = 0; i < 3; ++i)
            e[i] = emitterCosine * s[i];
        return true;
    }
    // Diffuse emission is the exitance over pi times the cosine: an exitance of pi seen at a
    // cosine of 0.5 gives 0.5.
    for (int i = 0; i < 3; ++i)
        e[i] = emitterCosine * kInversePi * data->exitance[i];
    return true;
}

// ---- Area goniometric light ------------------------------------------------------

RlAreaTypeData *LiLightAreaGonioTypeDataCreate(_LtGenericLight *, RlGonioLight *record)
{
    // The record is referred to, not copied, so it must outlive the type data. Without one the
    // kind is still 1, and prerender then selects diffuse emission.
    RlAreaTypeData *t = LiLightAreaTypeDataCreate();
    if (t) {
        t->kind = 1;
        t->data = record;
    }
    return t;
}

LtStatus LiLightAreaGonioTypeDataDestroy(RlAreaTypeData *typeData)
{
    return LiLightAreaTypeDataDestroy(typeData);
}

LtStatus RlAreaGonioFluxFactor(const RlAreaRenderData *data, const RlGonioLight *record,
                               const double normal[3], double *factor)
{
    // Pi is the cosine integrated over the hemisphere. The emission mode is read here, so
    // prerender has to choose it before asking for any factor.
    if (!record || data->emissionMode != kModeGonio) {
        *factor = kPi;
        return 0;
    }
    const double *n = normal;
    // The coordinate axis of n's smallest component, and a frame round n.
    double a[3] = {0, 0, 0};
    // Crossing n with the axis it leans on least keeps the product well away from zero. For n =
    // (0, 0, 1) the y axis is taken and the product is (-1, 0, 0).
    const double x = std::fabs(n[0]), y = std::fabs(n[1]), z = std::fabs(n[2]);
    if (x >= y)
        a[z <= y ? 2 : 1] = 1;
    else
        a[z <= x ? 2 : 0] = 1;
    double t[3], b[3];
    Cross(n, a, t);
    const double l = std::sqrt(Dot(t, t));
    // A zero or NaN normal ends here with the factor left unset. Other lengths pass, but n itself
    // is used unscaled below, so it should come in at unit length.
    if (!(l > 0))
        return kRlProBadFile;
    for (double &v : t)
        v /= l;
    Cross(n, t, b);
    double sum = 0;
    for (int i = 0; i < 36; ++i) {
        // The upper ends are clamped so that rounding in the last band or cell cannot step past
        // the hemisphere or the full turn.
        const double lo = i * kBand, hi = std::min((i + 1) * kBand, kPi / 2);
        for (int j = 0; j < 72; ++j) {
            const double p0 = j * kCell, p1 = std::min((j + 1) * kCell, kTwoPi);
            double I = 0;
            for (double theta : {lo, hi})
                for (double phi : {p0, p1}) {
                    // The direction from a receiver on the emitting side
                    // towards the emitter.
                    double w[3];
                    // At theta = 0 this is -n, the view straight at the emitter's front; at pi / 2
                    // it grazes the surface.
                    for (int k = 0; k < 3; ++k)
                        w[k] = -std::sin(theta) * std::cos(phi) * t[k] -
                               std::sin(theta) * std::sin(phi) * b[k] - std::cos(theta) * n[k];
                    if (std::sqrt(Dot(w, w)) < 1e-6)
                        return kRlProBadFile;
                    double plane, cone;
                    RlAreaGonioAngles(record, w, &plane, &cone);
                    const double v = record->emission(record->userData, plane, cone);
                    I += std::isfinite(v) ? v : 0;
                }
            sum += I * (std::cos(lo) - std::cos(hi)) * kCell;
        }
    }
    *factor = sum * 0.25;
    return 0;
}

// Needs the roots, the total area and the exitance in place, so it follows the area light's own
// prerender.
LtStatus LiLightAreaGonioRenderDataPrerender(RlAreaRenderData *data)
{
    if (!data)
        return kRlProBadArgument;
    const RlGonioLight *record = RecordOf(data);
    // Diffuse emission needs no area scale, and all the roots are kept.
    if (!record) {
        data->emissionMode = kModeDiffuse;
        return 0;
    }
    // The record is read, never written: the goniometric light and other
    // area lights over it see it as it was made.
    data->emissionMode =
        record->emission && !record->loadFailed && !record->uniform ? kModeGonio : kModeDiffuse;
    double S = 0;
    std::vector<bool> dark(data->rootCount, false);
    for (size_t r = 0; r < data->rootCount; ++r) {
        double f = 0;
        // The first three numbers of the root's plane are its normal. A failure returns before any
        // root has been moved, though the emission mode is already set.
        if (LtStatus status = RlAreaGonioFluxFactor(data, record, data->roots[r]->plane, &f))
            return status;
        if (!std::isfinite(f))
            f = 0;
        S += f * data->roots[r]->area;
        dark[r] = !(f > 0);
    }
    // Nothing emits, or there are no roots. This is a success: the roots stay as they are and the
    // samples entry gives no light from now on.
    if (!(S > 0)) {
        data->gonioAreaScale = 0;
        data->emissionMode = kModeDark;
        return 0;
    }
    // Roots that give nothing are dropped; their trees stay with the
    // render data's and are released with it.
    size_t kept = 0;
    // Packing in place is possible because kept never passes r. With four roots and root 1 dark,
    // root 2 moves to place 1 and root 3 to place 2, leaving a count of 3.
    for (size_t r = 0; r < data->rootCount; ++r) {
        if (dark[r]) {
            data->totalArea -= data->roots[r]->area;
            continue;
        }
        data->roots[kept] = data->roots[r];
        // The stored index has to follow the move. Only the root patch is renumbered, so this must
        // happen before any children grow below it.
        data->roots[kept]->root = kept;
        ++kept;
    }
    data->rootCount = kept;
    data->totalPower = LiPhotoConvertToPhoto(data->exitance) * data->totalArea;
    // Makes the scaled flux factors, weighted by area, add up to the kept area. Roots of area 1
    // and 3 with factors 2 and 0 give S = 2 and a kept area of 1, so the scale is 0.5 and 0.5 x 2
    // x 1 = 1.
    data->gonioAreaScale = data->totalArea / S;
    return 0;
}

LtStatus LiLightAreaGonioSamplesInitialise(_LtLightContext *request, _LtLightSample **slot,
                                           RlAreaRenderData *data)
{
    if (!data)
        return kRlProBadArgument;
    if (data->emissionMode == kModeGonio || data->emissionMode == kModeDiffuse)
        return LiLightAreaSamplesInitialise(request, slot, data);
    // Dark: the cleared slot says there is no light, and the first word says the request needs no
    // refinement.
    if (slot)
        *slot = nullptr;
    if (request)
        request->words[0] = 1;
    return 0;
}

LtStatus LiLightAreaGonioBindParameters(_LtGenericLight *light, _LtGenericLight *areaLight)
{
    if (!light || !areaLight)
        return kRlProBadArgument;
    light->castsShadows = areaLight->castsShadows;
    light->shadowType = areaLight->shadowType;
    light->shadowFlagsSource = areaLight->shadowFlagsSource;
    light->fallOffType = areaLight->fallOffType;
    light->fallOff = areaLight->fallOff;
    light->fallOffData = areaLight->fallOffData;
    // Only bits 0x1 and 0x4 come from the area light, and the light keeps its others: 0x12 bound
    // to 0xD becomes 0x17.
    light->lightFlags = (light->lightFlags & ~0x5u) | (areaLight->lightFlags & 0x5u);
    return 0;
}

void *LiLightAreaGonioGetPrimitive(_LtGenericLight *light)
{
    const RlAreaRenderData *data = RlAreaRenderDataOf(light);
    return data ? data->primitive : nullptr;
}

namespace
{

// A fresh map made by the kit for the area light, whose own map is set
// aside and given back; the light keeps the fresh one in place of its own.
LtStatus BorrowedShadow(_LtGenericLight *light, LtShader areaLight)
{
    // A null light also ends up as no area record, so one test covers both arguments and an alias
    // without a light.
    LtGenericLight area = light && areaLight ? LiLightAliasGetLight(areaLight) : nullptr;
    if (!area)
        return kRlProBadArgument;
    void *kept = area->shadowMap;
    // The area light's shadow creation frees the map its record holds. Left in place, the area
    // light's own map would be destroyed and then put back as a dangling pointer.
    area->shadowMap = nullptr;
    const LtStatus status = LiLightCreateShadow(areaLight);
    void *fresh = area->shadowMap;
    // Restored before the status is looked at, so that success and failure both leave the area
    // light as it was. Nothing else may use its map in the meantime.
    area->shadowMap = kept;
    if (status != 0) {
        // A map half made is not kept either.
        if (fresh)
            LiLightShadowMapDestroy(static_cast<RlShadowMap *>(fresh));
        return status;
    }
    // The old map goes only once the new one has succeeded. With a shadow resolution of 0 the area
    // light succeeds without a map, and the light then ends up with none.
    if (light->shadowMap)
        LiLightShadowMapDestroy(static_cast<RlShadowMap *>(light->shadowMap));
    light->shadowMap = fresh;
    return 0;
}

LtStatus OwnShadowDestroy(_LtGenericLight *light, LtShader areaLight)
{
    if (!light || !areaLight)
        return kRlProBadArgument;
    if (light->shadowMap)
        LiLightShadowMapDestroy(static_cast<RlShadowMap *>(light->shadowMap));
    // Cleared so that a second destroy finds nothing to free. The area light is only checked for
    // being there; its own map is not touched.
    light->shadowMap = nullptr;
    return 0;
}

} // namespace

LtStatus LiLightAreaGonioCreateShadow(_LtGenericLight *light, LtShader areaLight)
{
    return BorrowedShadow(light, areaLight);
}

LtStatus LiLightAreaGonioDestroyShadow(_LtGenericLight *light, LtShader areaLight)
{
    return OwnShadowDestroy(light, areaLight);
}

LtStatus LiLightAreaSkyCreateShadow(_LtGenericLight *light, LtShader areaLight)
{
    return BorrowedShadow(light, areaLight);
}

LtStatus LiLightAreaSkyDestroyShadow(_LtGenericLight *light, LtShader areaLight)
{
    return OwnShadowDestroy(light, areaLight);
}

void *LiLightAreaSkyGetPrimitive(_LtGenericLight *light)
{
    return LiLightAreaGonioGetPrimitive(light);
}

LtStatus LiLightSkyEvaluatePower(_LtGenericLight *light, double colour[3])
{
    if (!colour)
        return kRlProBadArgument;
    const RlSkyRenderData *sky = RlSkyLightRenderData(light);
    for (int i = 0; i < 3; ++i)
        colour[i] = sky ? sky->totalPower[i] : 0;
    return 0;
}

LtStatus LiLightAreaSkyEvaluatePower(_LtGenericLight *skyLight, double power[3])
{
    if (!power)
        return kRlProBadArgument;
    // Zeroed first, so that a light without render data returns black and success.
    power[0] = power[1] = power[2] = 0;
    const RlSkyRenderData *sky = RlSkyLightRenderData(skyLight);
    if (!sky)
        return 0;
    double P[3];
    LiLightSkyEvaluatePower(skyLight, P);
    // The three channels are added into one amount before the conversion: (1, 2, 3) is converted
    // as 6 in the sky's colour.
    return LiPhotoConvertToRadio(P[0] + P[1] + P[2], sky->colourInUse, power);
}

// ---- Area sky light ------------------------------------------------------------------

LtNat32 RlAreaSkyGridSize(double quality)
{
    // A quality of 0 gives 25 and a size of 5, 0.5 gives 5012 and 70, and 1 gives 10000 and 100.
    // Negative and NaN qualities take the least size; the upper limit keeps the cast within range.
    const double v = quality * 9975 + 25;
    if (!(v >= 25))
        return 5;
    if (v > 1e8)
        return 10000;
    const LtNat32 n = static_cast<LtNat32>(std::sqrt(std::floor(v)));
    return std::max<LtNat32>(n, 5);
}

RlAreaTypeData *LiLightAreaSkyTypeDataCreate(_LtGenericLight *, RlSkyRenderData *sky)
{
    RlAreaTypeData *t = LiLightAreaTypeDataCreate();
    if (!t || !sky)
        return t;
    t->kind = 2;
    t->data = sky;
    // A set made earlier for this sky is shared. A sky lacking either of its functions keeps kind
    // 2 without a set, which RlAreaEmission reads as dark.
    if (sky->areaSkySet || !sky->relative || !sky->zenith)
        return t;
    // The grid is capped so that a document's quality cannot ask for more
    // than a few hundred thousand values.
    const LtNat32 n = std::min<LtNat32>(RlAreaSkyGridSize(sky->minLod), 500);
    std::vector<double> planes(n), cones(n), values(size_t(n) * n);
    const double L0 = sky->zenithLuminance > 0 ? sky->zenithLuminance : sky->zenith(sky->sunAltitude);
    double S[3];
    for (int k = 0; k < 3; ++k)
        S[k] = sky->sunDirection[k];
    for (LtNat32 i = 0; i < n; ++i) {
        // Planes stop short of the full turn while cones include the horizon: for n = 5 they are
        // 0, 72, 144, 216, 288 and 0, 22.5, 45, 67.5, 90 degrees. The least grid size of 5 keeps n
        // - 1 above zero.
        planes[i] = std::min(i * 360.0 / n, 360.0);
        cones[i] = std::min(i * 90.0 / (n - 1), 90.0);
    }
    for (LtNat32 i = 0; i < n; ++i)
        for (LtNat32 j = 0; j < n; ++j) {
            double u[3];
            RlSkyDirection(sky, planes[i], cones[j], u);
            const double c = std::min(Dot(u, S), 1.0);
            const double gamma = std::acos(std::max(c, -1.0));
            // The relative function takes the altitude, not the zenith angle, hence 90 minus the
            // cone. Multiplying by the zenith's luminance makes the value absolute.
            const double v = sky->relative((90 - cones[j]) * kPi / 180, sky->sunAltitude, gamma) * L0;
            // Stored plane by plane: with n = 100, plane 2 and cone 3 land at 203.
            values[size_t(i) * n + j] = std::isfinite(v) ? v : 0;
        }
    RlEmissionSet *set =
        LiEmissionSetCreate(n, planes.data(), n, cones.data(), values.data(), kRlEmissionTypeC);
    // A set that could not be prepared is not kept; the type data is still returned, and a later
    // create over the same sky tries again.
    if (set && LiEmissionSetPreProcess(set) != 0) {
        LiEmissionSetDestroy(set);
        set = nullptr;
    }
    sky->areaSkySet = set;
    return t;
}

LtStatus LiLightAreaSkyTypeDataDestroy(RlAreaTypeData *typeData)
{
    if (!typeData)
        return 0;
    if (typeData->kind == 2 && typeData->data) {
        auto *sky = static_cast<RlSkyRenderData *>(typeData->data);
        // The set belongs to the sky's render data, which must therefore still be alive here.
        // Clearing the pointer lets another type data over the same sky be destroyed without
        // freeing the set twice.
        if (sky->areaSkySet) {
            LiEmissionSetDestroy(sky->areaSkySet);
            sky->areaSkySet = nullptr;
        }
    }
    return LiLightAreaTypeDataDestroy(typeData);
}

LtStatus LiLightAreaSkySamplesInitialise(_LtLightContext *request, _LtLightSample **slot,
                                         RlAreaRenderData *data)
{
    if (!data)
        return kRlProBadArgument;
    // Sky emission has no dark mode of its own, so the shared sampling is entered directly.
    return LiLightAreaSamplesInitialise(request, slot, data);
}
