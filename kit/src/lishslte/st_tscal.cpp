// "scale" (tone): maps a rendered colour of physical brightness to a
// displayable one. The luminance of the colour, in the kit's own XYZ-like
// space, is scaled by "scale factor" and the luminous efficacy K, clamped
// to 1 and raised to the display's gamma; the chromaticity is kept, and a
// result outside the unit cube is moved toward its grey until it fits. The
// inverse entry maps a displayed colour back, and the automatic set-up
// takes the scale factor from a post-process shader's exposure run.
#include "st_cnstr.h"
#include "st_kit.h"
#include "licolour.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr LtNat32 kScaleFactor = 0, kSetupName = 1, kSetupShader = 2; // arguments
constexpr LtNat32 kReciprocal = 0, kGamma = 1;                        // uniforms
// The image driver's display gamma.
constexpr LtNat32 kGammaControl = 0x1A0007;
constexpr LtNat32 kPostProcessClass = 0x440001;
// 179 lumens per watt over pi: radiance to luminance.
constexpr double kEfficacy = 56.97746962689853, kInverseEfficacy = 0.01755079694742901;
// Below these the colour is black or has no luminance to scale: it is kept.
constexpr double kSmallestSum = 0.0001, kSmallestShare = 0.0001;
// A factor this small is not inverted; the inverse then scales by the cap.
constexpr double kSmallestFactor = 0.00001, kReciprocalCap = 100000.0;
// A gamma below this would raise to a huge power.
constexpr double kSmallestGamma = 0.01;

void ToXyz(const double *c, double *xyz)
{
    xyz[0] = 0.478 * c[0] + 0.299 * c[1] + 0.175 * c[2];
    xyz[1] = 0.263 * c[0] + 0.655 * c[1] + 0.082 * c[2];
    xyz[2] = 0.02 * c[0] + 0.16 * c[1] + 0.908 * c[2];
}

void FromXyz(const double *xyz, double *c)
{
    c[0] = 2.739 * xyz[0] - 1.145 * xyz[1] - 0.424 * xyz[2];
    c[1] = -1.119 * xyz[0] + 2.029 * xyz[1] + 0.033 * xyz[2];
    c[2] = 0.138 * xyz[0] - 0.333 * xyz[1] + 1.105 * xyz[2];
}

// The chromaticity (x, y) of a colour; false when the colour is to be kept.
bool Chromaticity(const double *xyz, double *x, double *y)
{
    const double sum = xyz[0] + xyz[1] + xyz[2];
    if (!std::isfinite(sum) || std::fabs(sum) < kSmallestSum)
        return false;
    *x = xyz[0] / sum;
    *y = xyz[1] / sum;
    return std::fabs(*y) >= kSmallestShare;
}

// The colour of luminance L at chromaticity (x, y).
void WithLuminance(double luminance, double x, double y, double *c)
{
    const double xyz[3] = {luminance * x / y, luminance, luminance * (1 - x - y) / y};
    FromXyz(xyz, c);
}

double Gamma(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kGamma, &v);
    return std::fmax(v.value.d, kSmallestGamma);
}

LtStatus Prepare(void *data)
{
    const double factor = RlStReal(data, kScaleFactor);
    RlStSetReal(data, kRlStUniform, kReciprocal,
                std::fabs(factor) >= kSmallestFactor ? 1 / factor : kReciprocalCap);
    LtData gamma{};
    double taken = 1.0;
    if (LiControlGet(kGammaControl, &gamma) == 0 && (gamma.type == LtTypeFloat || gamma.type == LtTypeDouble))
        taken = std::fmax(gamma.value.d, kSmallestGamma);
    RlStSetReal(data, kRlStUniform, kGamma, taken);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    double xyz[3], x, y;
    ToXyz(g->Co, xyz);
    if (!Chromaticity(xyz, &x, &y))
        return 0;
    const double scaled = std::clamp(xyz[1] * RlStReal(data, kScaleFactor) * kEfficacy, 0.0, 1.0);
    WithLuminance(std::pow(scaled, 1 / Gamma(data)), x, y, g->Co);
    if (std::any_of(g->Co, g->Co + 3, [](double v) { return !(v >= 0 && v <= 1); }))
        LiColourClip(g->Co);
    return 0;
}

LtStatus Inverse(void *data)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g)
        return 0;
    double xyz[3], x, y;
    ToXyz(g->Co, xyz);
    if (!Chromaticity(xyz, &x, &y))
        return 0;
    LtData reciprocal{};
    RlShaderDataGetItem(data, kRlStUniform, kReciprocal, &reciprocal);
    const double luminance =
        std::pow(std::clamp(xyz[1], 0.0, 1.0), Gamma(data)) * reciprocal.value.d * kInverseEfficacy;
    WithLuminance(luminance, x, y, g->Co);
    if (std::any_of(g->Co, g->Co + 3, [](double v) { return !(v >= 0); }))
        LiColourClipNonNegative(g->Co);
    return 0;
}

// The post-process shader's answer to a named value.
typedef LtStatus (*ToneParameterGet)(LtShader shader, const char *name, LtData *value);

LtStatus AutoSetup(void *data)
{
    RlShaderAutoSetup *record = LiShaderAutoSetupGet();
    LtData given{}, name{};
    RlShaderDataGetItem(data, kRlStArgument, kSetupShader, &given);
    RlShaderDataGetItem(data, kRlStArgument, kSetupName, &name);
    auto post = static_cast<LtShader>(given.value.ptr);
    bool made = false;
    if (!post && name.type == LtTypeString && name.value.str) {
        post = LiShaderCreate(kPostProcessClass, name.value.str);
        made = post != nullptr;
        if (post)
            LiShaderAutoSetup(post, record);
    }
    if (post && LiShaderAutoSetupSetBuffer(record) == 0) {
        LiShaderAutoSetupPostProcess(post);
        LtData get{};
        int found = 0;
        if (LiShaderGetPredefinedArg(post, "tone parameter get", &get, &found) == 0 && found &&
            get.value.ptr) {
            LtData value{};
            if (reinterpret_cast<ToneParameterGet>(get.value.ptr)(post, "scale factor", &value) == 0 &&
                (value.type == LtTypeFloat || value.type == LtTypeDouble))
                RlStSetReal(data, kRlStArgument, kScaleFactor, value.value.d);
        }
    }
    LiShaderAutoSetupResetBuffer(record);
    if (made)
        LiShaderDestroy(post);
    return 0;
}

} // namespace

LtStatus rls_scale_tone(void)
{
    static constexpr LtNat32 kPostProcess[] = {kPostProcessClass};
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "scale factor",
         .fallback = RlDataReal(1.0, LtTypeFloat),
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 24,
         .name = "auto setup shader name",
         .fallback = RlDataText("tone contrast scale"),
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 25,
         .name = "auto setup shader",
         .fallback = RlDataNat32(0, LtTypeShader),
         .version = kRlVersion60,
         .limitValues = kPostProcess},
        {.kind = RlStKind::Own,
         .id = 26,
         .name = "auto setup shader",
         .fallback = RlDataNat32(0, LtTypeShader),
         .version = kRlVersion56},
    };
    static const RlStHistory kHistories[] = {{2, 3}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100}};
    static const char *const kGlobals[] = {"Co"};
    return RlStConstruct({
        .shaderClass = 0x5000C,
        .name = "scale",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440023, 0x10, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
        .inverse = Inverse,
        .autoSetup = AutoSetup,
    });
}
