// "depth of field": the post-process shader that blurs a rendered image as
// a thin lens of a given focal length and f-number would. Its prepare entry
// turns the arguments, the view's clipping and angle and the image size
// into the lens model the scatter blur reads from the uniforms: the
// distance in focus, the sharp zone's limits, the greatest blur circles at
// the nearest and farthest depths, and the near and far blur ramps.
// Distances are rescaled by a depth scale when the far clipping distance
// is very large or very small, so squared depths stay well inside a
// double's range.
#include "lishader.h"
#include "liview.h"
#include "pp_dof.h"
#include "pp_state.h"
#include "st_cnstr.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

constexpr LtStatus kRefused = 0x20000012, kWarning = 0x8000000;
constexpr LtNat32 kUniformParam = 0x100;
constexpr double kPi = 3.14159265358979323846;
// A zone that reaches infinity keeps this far limit (and its square 1e20).
constexpr double kNoFarLimit = 1e10;
// A near or far focus is given when it is at least this far from zero.
constexpr double kGiven = 1e-6;
// The scale keeps far clipping distances between 1 and this.
constexpr double kLargestFar = 100000;

void Post(LtStatus status, LtNat32 message)
{
    LiDiagnosticBegin(status, message, kLiPostprocessModule);
    LiDiagnosticEnd();
}

double Argument(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v.value.d;
}

void SetBoolean(void *data, LtNat32 index, bool value)
{
    LtData v = RlDataNat32(value ? 1 : 0, LtTypeBoolean);
    RlShaderDataSetItem(data, kRlStUniform, index, &v);
}

void SetReal(void *data, LtNat32 index, double value)
{
    RlStSetReal(data, kRlStUniform, index, value);
}

// Whether x counts as 1 (relative to its size).
bool IsOne(double x)
{
    return std::fabs(x - 1) < (std::fabs(x) + 2) * 1e-6;
}

// The ramp of one side: for a blur factor above 1 a line through 1 at the
// zone limit's circle and the factor a tenth of the way on to the greatest
// circle; otherwise the factor itself.
void Ramp(void *data, double blur, double greatest, double limitCircle, LtNat32 end, LtNat32 slope,
          LtNat32 offset)
{
    if (blur > 1 && greatest > 0) {
        const double X = limitCircle + 0.1 * (greatest - limitCircle);
        const double s = X != limitCircle ? (blur - 1) / (X - limitCircle) : 0.0;
        SetReal(data, end, X);
        SetReal(data, slope, s);
        SetReal(data, offset, 1 - limitCircle * s);
    } else {
        SetReal(data, end, greatest);
        SetReal(data, slope, blur);
        SetReal(data, offset, 0);
    }
}

LtStatus Prepare(void *data)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    LtScreenBuffer in = g ? RlPostprocessBuffer(g->Bi) : nullptr;
    LtScreenBuffer out = g ? RlPostprocessBuffer(g->Bo) : nullptr;
    LtStatus status = 0;
    auto fail = [&](LtNat32 message) {
        Post(kRefused, message);
        status = kRefused;
    };
    LtNat32 contents = 0;
    if (!in || LiScreenBufferCheckContents(in, &contents) || !(contents & LI_SCREEN_BUFFER_DEPTH))
        fail(824);
    const double focal = Argument(data, kRlDofArgFocalLength), aperture = Argument(data, kRlDofArgAperture);
    const double focusPlane = Argument(data, kRlDofArgFocusPlane);
    const double nearFocus = Argument(data, kRlDofArgNearFocus), farFocus = Argument(data, kRlDofArgFarFocus);
    const double nearBlur = Argument(data, kRlDofArgNearBlur), farBlur = Argument(data, kRlDofArgFarBlur);
    const double units = Argument(data, kRlDofArgUnits);
    LtData ignore{};
    RlShaderDataGetItem(data, kRlStArgument, kRlDofArgIgnoreBackground, &ignore);
    // The comparisons are written so that a value that is not a number
    // fails them.
    if (!(focal > 0))
        fail(794);
    if (!(aperture > 0))
        fail(795);
    if (!(farFocus >= 0))
        fail(797);
    if (!(nearFocus >= 0))
        fail(798);
    const bool nearGiven = std::fabs(nearFocus) >= kGiven, farGiven = std::fabs(farFocus) >= kGiven;
    if (nearGiven && farGiven && !(nearFocus < farFocus))
        fail(796);
    if (!(nearBlur >= 0) || !std::isfinite(nearBlur))
        fail(800);
    if (!(farBlur >= 0) || !std::isfinite(farBlur))
        fail(799);
    if (!(units > 0))
        fail(801);
    if (status)
        return RlPostprocessSetStatus(status);

    SetBoolean(data, kRlDofIgnoreBackground, ignore.value.n32 != 0);
    SetReal(data, kRlDofTiny, 0.001);
    double nearClip = 0, farClip = 0, eye[3], at[3], up[3], angle = 0;
    LtNat32 projection = 0;
    if (LiViewGetClipping(LiViewGet(), &nearClip, &farClip) ||
        LiViewGetPinhole(LiViewGet(), eye, at, up, &projection, &angle) || !(farClip > 0) ||
        !std::isfinite(farClip) || !(nearClip >= 0) || !std::isfinite(nearClip) ||
        !(angle > 0 && angle < 180)) {
        // Without a camera there is no lens model to make.
        Post(kRefused, 805);
        return RlPostprocessSetStatus(kRefused);
    }
    double k = 1;
    bool scaled = false;
    if (farClip > kLargestFar) {
        k = kLargestFar / farClip;
        scaled = true;
    } else if (farClip < 1) {
        k = 1 / farClip;
        scaled = true;
    }
    const double far = farClip * k;
    SetReal(data, kRlDofScale, k);
    SetBoolean(data, kRlDofScaled, scaled);
    SetReal(data, kRlDofFarClip, far);
    SetReal(data, kRlDofNearFocus, nearFocus * k);
    SetReal(data, kRlDofFarFocus, farFocus * k);
    SetReal(data, kRlDofFocusPlane, focusPlane * k);
    SetReal(data, kRlDofScale2, k * k);
    SetReal(data, kRlDofFarClip2, far * far);
    const double f = k * (0.001 / units) * focal;
    SetReal(data, kRlDofFocal, f);

    const double N = nearFocus * k, F = farFocus * k;
    double s = focusPlane * k, An = 0, Am = 0, n = 0, m = kNoFarLimit;
    bool bad = false;
    if (nearGiven && farGiven) {
        if (f >= N) {
            Post(kRefused, 804);
            bad = true;
        }
        s = 2 * N * F / (N + F);
        An = 0.001 * N * s / (s - N);
        Am = 0.001 * F * s / (F - s);
        n = N;
        m = F;
    } else if (nearGiven) {
        if (f >= N) {
            Post(kRefused, 804);
            bad = true;
        }
        if (s <= N) {
            Post(kRefused, 802);
            bad = true;
        }
        const double H = s * N / (s - N);
        An = Am = 0.001 * H;
        n = N;
        m = s < H ? H * s / (H - s) : kNoFarLimit;
    } else if (farGiven) {
        if (!(F > s)) {
            Post(kRefused, 803);
            bad = true;
        }
        const double H = F * s / (F - s);
        An = Am = 0.001 * H;
        n = s * H / (s + H);
        m = F;
    } else {
        const double A = f / aperture, H = A / 0.001;
        n = H * s / (H + s);
        m = s < H ? H * s / (H - s) : kNoFarLimit;
        An = Am = A;
    }
    const double m2 = m == kNoFarLimit ? 1e20 : m * m;
    SetReal(data, kRlDofNearAperture, An);
    SetReal(data, kRlDofFarAperture, Am);
    SetReal(data, kRlDofNearLimit, n);
    SetReal(data, kRlDofNearLimit2, n * n);
    SetReal(data, kRlDofFarLimit, m);
    SetReal(data, kRlDofFarLimit2, m2);
    if (!(s > f)) {
        Post(kRefused, 805);
        bad = true;
    }
    if (bad)
        return RlPostprocessSetStatus(kRefused);

    const double v = s * f / (s - f);
    SetReal(data, kRlDofImageDistance, v);
    LtData w{}, h{};
    if (!out || LiScreenBufferGetControl(out, LI_CONTROL_SCREEN_BUFFER_WIDTH, &w) ||
        LiScreenBufferGetControl(out, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &h)) {
        Post(kRefused, 753);
        return RlPostprocessSetStatus(kRefused);
    }
    const double extent = 2 * std::tan(angle / 2 * kPi / 180) * v;
    const double ppu = std::min(w.value.n32, h.value.n32) / extent;
    SetReal(data, kRlDofPixelsPerUnit, ppu);
    SetReal(data, kRlDofZoneThreshold, 0.9 * std::sqrt(extent / kPi));
    const double l = std::max(1.1 * f, nearClip * k);
    SetReal(data, kRlDofNearest, l);
    SetReal(data, kRlDofNearest2, l * l);
    const double n2 = n * n, l2 = l * l, far2 = far * far;
    const double nearCircle = l2 < n2 || l2 > m2 ? RlDofCircle(ppu, An, f, v, l) : 0.0;
    const double farCircle = far2 < n2 || far2 > m2 ? RlDofCircle(ppu, Am, f, v, far) : 0.0;
    // Lengths that overflow or lose all precision leave no lens to model.
    for (double value : {f, s, v, ppu, l, nearCircle, farCircle, An, Am, n})
        if (!std::isfinite(value)) {
            Post(kRefused, 805);
            return RlPostprocessSetStatus(kRefused);
        }
    SetReal(data, kRlDofGreatestNear, nearCircle);
    SetReal(data, kRlDofGreatestFar, farCircle);
    SetBoolean(data, kRlDofNearBlurs, !IsOne(nearBlur));
    SetBoolean(data, kRlDofFarBlurs, !IsOne(farBlur));
    // A circle is never wider than twice the image: the count of kernels
    // stays within what a blur of the image can use.
    const double widest = 2.0 * std::max(w.value.n32, h.value.n32) + 1;
    const double wanted = std::max(nearBlur * nearCircle + 1, farBlur * farCircle + 1);
    const double kernels = std::isnan(wanted) ? widest : std::clamp(wanted, 1.0, widest);
    RlStSetInt(data, kRlDofKernels, static_cast<LtInt32>(kernels));

    LtData black{};
    black.type = LtTypeColour;
    LtStatus bo = LiScreenBufferClear(out, LI_SCREEN_BUFFER_COLOUR, &black);
    const LtData on = RlDataNat32(1, LtTypeBoolean), one = RlDataReal(1.0, LtTypeFloat);
    bo |= LiScreenBufferSetControl(out, LI_CONTROL_SCREEN_BUFFER_ACCUMULATE, &on);
    bo |= LiScreenBufferSetControl(out, LI_CONTROL_SCREEN_BUFFER_WEIGHT, &one);
    RlStSetInt(data, kRlDofWeighting, 1);
    if (farBlur * farCircle < 1)
        Post(kWarning, 807);
    if (nearBlur * nearCircle < 1)
        Post(kWarning, 808);
    if (static_cast<LtInt32>(kernels) == 1)
        Post(kWarning, 806);
    Ramp(data, nearBlur, nearCircle, RlDofCircle(ppu, An, f, v, n), kRlDofNearEnd, kRlDofNearSlope,
         kRlDofNearOffset);
    Ramp(data, farBlur, farCircle, RlDofCircle(ppu, Am, f, v, m), kRlDofFarEnd, kRlDofFarSlope,
         kRlDofFarOffset);
    return RlPostprocessSetStatus(bo);
}

} // namespace

double RlDofCircle(double pixelsPerUnit, double aperture, double f, double v, double d)
{
    const double image = d * f / (d - f);
    return pixelsPerUnit * aperture * std::fabs(image - v) / image;
}

LtStatus rls_depth_of_field_postprocess(void)
{
    static const RlStRange kAtLeast0 = RlStAtLeast(0), kApertures = RlStBetween(1, 50),
                           kSuggestedFocal = RlStBetween(0, 200), kSuggestedAperture = RlStBetween(1, 16),
                           kSuggestedBlur = RlStBetween(0.1, 10), kSuggestedUnits = RlStBetween(0, 1000);
    auto real = [](LtNat32 id, const char *name, double fallback, LtNat32 liflags, const RlStRange *valid,
                   const RlStRange *suggested) {
        return RlStArgument{.kind = RlStKind::Own,
                            .id = id,
                            .name = name,
                            .fallback = RlDataReal(fallback, LtTypeFloat),
                            .version = kRlVersion56,
                            .limits = valid,
                            .second = suggested,
                            .auxiliary = liflags};
    };
    const RlStArgument arguments[] = {
        real(23, "focal length", 50.0, 0, &kAtLeast0, &kSuggestedFocal),
        real(24, "aperture", 5.6, 0x210, &kApertures, &kSuggestedAperture),
        real(25, "focus plane", 9.0, 0x40, &kAtLeast0, nullptr),
        real(26, "near focus", 0.0, 0, &kAtLeast0, nullptr),
        real(27, "far focus", 0.0, 0x012CF400, &kAtLeast0, nullptr),
        real(28, "near blur", 1.0, 0xB0, &kAtLeast0, &kSuggestedBlur),
        real(29, "far blur", 1.0, 0, &kAtLeast0, &kSuggestedBlur),
        {.kind = RlStKind::Own,
         .id = 30,
         .name = "ignore background",
         .fallback = RlDataNat32(0, LtTypeBoolean),
         .version = kRlVersion56,
         .auxiliary = 0x210},
        real(31, "units", 1.0, 0, &kAtLeast0, &kSuggestedUnits),
    };
    static const std::array<RlStUniform, kRlDofUniformCount> kUniforms = [] {
        std::array<RlStUniform, kRlDofUniformCount> u{};
        for (LtNat32 i = 0; i < kRlDofUniformCount; ++i)
            u[i] = {"Unnamed", LtTypeFloat, kUniformParam};
        u[kRlDofKernels].type = u[kRlDofWeighting].type = LtTypeInt32;
        u[kRlDofIgnoreBackground].type = u[kRlDofNearBlurs].type = u[kRlDofFarBlurs].type = LtTypeBoolean;
        u[kRlDofUnused].type = u[kRlDofScaled].type = LtTypeBoolean;
        return u;
    }();
    static const char *const kGlobals[] = {"Bi", "Bo"};
    return RlStConstruct({
        .shaderClass = kLiPostprocessClass,
        .name = "depth of field",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = RlDofEvaluate,
        .prepare = Prepare,
    });
}
