// "draft angle evaluation" (colour): whether a moulded part can be drawn
// out of its mould. Each point is classed by d = N . P, P the unit pull
// direction: an overhang faces along the pull (d > 0), a fail is steeper
// than the draft angle, a warning lies within the tolerance band past it
// and a pass turns away by at least draft plus tolerance. The filtered
// form blends the class colours by their share of the footprint.
#include "lishpro.h"

#include "lishader.h"
#include "sh_pipe.h"
#include "si_aautl.h"
#include "si_contx.h"
#include "st_cnstr.h"

#include <algorithm>
#include <cmath>

namespace
{

// Reduces the draft test to comparing one dot product with two cosines. Prepare checks the
// arguments and stores the unit pull direction and both bounds as uniforms, which the evaluations
// then read without checking again. Evaluate classes a single normal; EvaluateFiltered takes the
// span of dot products round the footprint, turns it into four class weights and falls back to
// Evaluate when it cannot. The GPU text repeats the classification with its own copies of the
// uniforms.
constexpr LtNat32 kColourClass = 0x50001;
// Flag word 7 of the GPU code: N and Co.
constexpr LtNat32 kDraftFlags7 = 0x22;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr LtStatus kReplaced = 0x20000012;
constexpr LtNat32 kShortPullMessage = 982, kBadDraftMessage = 983, kBadToleranceMessage = 984,
                  kTooSteepMessage = 985, kRenderModule = 5;
constexpr double kDefaultDraft = 1.0, kDefaultTolerance = 0.5;

// The four colours must stay together in the order pass, warning, fail, overhang, because a class
// number is added to kPassColour to find its colour.
enum : LtNat32
{
    kPull,
    kDraft,
    kTolerance,
    kPassColour,
    kWarningColour,
    kFailColour,
    kOverhangColour,
    kOldPull,
};
// Positions in kUniforms. The direction and the bounds are stored twice, once for the functions
// here and once under the names that the GPU text uses; the four colour uniforms follow the order
// of the arguments.
enum : LtNat32
{
    kFailBound,
    kPassBound,
    kUnitPull,
    kDraftUsed,
    kToleranceUsed,
    kNPullDir,
    kPassUniform,
    kWarningUniform,
    kFailUniform,
    kOverhangUniform,
    kCosineParam,
};

void Replaced(LtNat32 message)
{
    LiDiagnosticBegin(kReplaced, message, kRenderModule);
    LiDiagnosticEnd();
}

LtStatus Prepare(void *data)
{
    RlStSetFlagSet(data, 4, 1);
    double pull[3];
    RlStTriple(data, kPull, pull);
    const double length = std::sqrt(pull[0] * pull[0] + pull[1] * pull[1] + pull[2] * pull[2]);
    // A direction too short or not finite cannot be normalised, so it is reported and replaced by
    // the z axis.
    if (length >= 0.0001 && std::isfinite(length)) {
        for (double &p : pull)
            p /= length;
    } else {
        Replaced(kShortPullMessage);
        pull[0] = 0, pull[1] = 0, pull[2] = 1;
    }
    RlStSetTriple(data, kUnitPull, LtTypeVector, pull);
    RlStSetTriple(data, kNPullDir, LtTypeVector, pull);
    double draft = RlStReal(data, kDraft), tolerance = RlStReal(data, kTolerance);
    // Written as a negated range test so that NaN is replaced as well.
    if (!(draft >= 0 && draft <= 90)) {
        Replaced(kBadDraftMessage);
        draft = kDefaultDraft;
    }
    if (!(tolerance >= 0 && tolerance <= 90)) {
        Replaced(kBadToleranceMessage);
        tolerance = kDefaultTolerance;
    }
    // Each angle may be valid alone while the sum passes 90 degrees. Beyond that the cosine would
    // rise again and the pass bound could end above the fail bound, so both angles go back to
    // their defaults.
    if (draft + tolerance > 90) {
        Replaced(kTooSteepMessage);
        draft = kDefaultDraft, tolerance = kDefaultTolerance;
    }
    RlStSetReal(data, kRlStUniform, kDraftUsed, draft);
    RlStSetReal(data, kRlStUniform, kToleranceUsed, tolerance);
    // A wall at the draft angle has its normal at 90 degrees plus draft from the pull. The
    // defaults of 1 and 0.5 give cos 91 = -0.01745 for the fail bound and cos 91.5 = -0.02618 for
    // the pass bound.
    const double b = std::cos((draft + 90) * kRadiansPerDegree);
    const double c = std::cos((draft + tolerance + 90) * kRadiansPerDegree);
    RlStSetReal(data, kRlStUniform, kFailBound, b);
    RlStSetReal(data, kRlStUniform, kPassBound, c);
    for (LtNat32 k = 0; k < 4; ++k) {
        double colour[3];
        RlStColour(data, kPassColour + k, colour);
        RlStSetTriple(data, kPassUniform + k, LtTypeColour, colour);
    }
    // The GPU text reads the fail bound as x and the pass bound as y; the other two components
    // only fill the four-part type.
    const double cosines[4] = {b, c, 0, 0};
    RlStSetTriple(data, kCosineParam, kRlStTypeHPoint, cosines);
    return 0;
}

LtStatus Flags(void *data)
{
    RlStSetFlagSet(data, 7, kDraftFlags7);
    return 0;
}

// The bounds are cosines, so n has to be of unit length for the comparison to measure an angle.
double PullDot(void *data, const double *n)
{
    double pull[3];
    RlStUniformTriple(data, kUnitPull, pull);
    return n[0] * pull[0] + n[1] * pull[1] + n[2] * pull[2];
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    // A missing normal counts as the zero vector; d is then 0, which the default bounds class as a
    // fail.
    const double n0[3] = {0, 0, 0};
    const double d = PullDot(data, g->N ? g->N : n0);
    const LtNat32 k =
        RlDraftAngleClassify(d, RlStUniformReal(data, kFailBound), RlStUniformReal(data, kPassBound));
    RlStColour(data, kPassColour + k, g->Co);
    return 0;
}

// The length of [lo, hi] that lies within (from, to].
double Overlap(double lo, double hi, double from, double to)
{
    return std::max(0.0, std::min(hi, to) - std::max(lo, from));
}

// Assumes that d is spread evenly between the smallest and largest value at the polygon's
// vertices, so a class's share of that span stands for its share of the area.
LtStatus EvaluateFiltered(LtShaderPrototype prototype, RlShaderGlobals *g, void *data)
{
    LiAAContext *context = LiAAContextGet();
    LtShadeContextReference *ring = context ? LiAAContextGetPPAreaPoly(context, 3) : nullptr;
    if (!ring)
        return Evaluate(prototype, g, data);
    // Starts as an inverted span. If no vertex gives a finite d it stays inverted, the weights are
    // refused and the point evaluation takes over.
    double lo = 1, hi = -1;
    LtShadeContextReference *v = ring;
    do {
        double n[3] = {};
        LiShadeContextGetDisplacedN(v->context, n);
        const double d = PullDot(data, n);
        if (std::isfinite(d))
            lo = std::min(lo, d), hi = std::max(hi, d);
        // The vertices form a closed ring, so the walk ends on returning to the start; a null link
        // ends it too.
        v = v->next;
    } while (v && v != ring);
    const double b = RlStUniformReal(data, kFailBound), c = RlStUniformReal(data, kPassBound);
    double w[4];
    if (!RlDraftAngleWeights(lo, hi, b, c, w))
        return Evaluate(prototype, g, data);
    g->Co[0] = g->Co[1] = g->Co[2] = 0;
    for (LtNat32 k = 0; k < 4; ++k) {
        double colour[3];
        RlStColour(data, kPassColour + k, colour);
        for (int i = 0; i < 3; ++i)
            g->Co[i] += w[k] * colour[i];
    }
    return 0;
}

// The names must match those in kUniforms. Overhang starts at 0.00001 here, not at 0 as in
// RlDraftAngleClassify.
constexpr const char *kDraftGpu = R"(    float cosine_value = dot(NPullDir, N);
    if (cosine_value > 0.00001)
        Co = OverhangColour;
    else if (cosine_value > CosineParam.x)
        Co = FailColour;
    else if (cosine_value > CosineParam.y)
        Co = WarningColour;
    else
        Co = PassColour;
)";

LtData Triple(LtNat32 type, double x, double y, double z)
{
    LtData d{};
    d.type = type;
    d.value.v[0] = x, d.value.v[1] = y, d.value.v[2] = z;
    return d;
}

RlStArgument Own(LtNat32 id, const char *name, LtData fallback, const RlStRange *limits,
                 const RlStRange *second, LtNat32 version = kRlVersion56)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = fallback,
            .version = version,
            .limits = limits,
            .second = second};
}

} // namespace

// Relies on c <= b, and the order of the tests matters because each assumes that the earlier ones
// failed. A value equal to a bound falls to the class below it. With the default bounds, -0.02 is
// a warning: above -0.02618 but not above -0.01745.
LtNat32 RlDraftAngleClassify(double d, double b, double c)
{
    if (d > 0)
        return kRlDraftOverhang;
    if (d > b)
        return kRlDraftFail;
    if (d > c)
        return kRlDraftWarning;
    return kRlDraftPass;
}

bool RlDraftAngleWeights(double lo, double hi, double b, double c, double *w)
{
    const double range = hi - lo;
    // A span this narrow would make the division unstable, so w is left unwritten and the caller
    // must use the point classification.
    if (!(range >= 0.0001))
        return false;
    w[kRlDraftPass] = Overlap(lo, hi, -INFINITY, c) / range;
    w[kRlDraftWarning] = Overlap(lo, hi, c, b) / range;
    w[kRlDraftFail] = Overlap(lo, hi, b, 0) / range;
    w[kRlDraftOverhang] = Overlap(lo, hi, 0, INFINITY) / range;
    return true;
}

LtStatus rls_draft_angle_evaluation_colo(void)
{
    static constexpr RlStRange kUnit = RlStBetween(0, 1), kAngle = RlStBetween(0, 90),
                               kAngleSuggested = RlStBetween(0, 10), kAtLeast0 = RlStAtLeast(0);
    const RlStArgument arguments[] = {
        Own(23, "pull direction", Triple(LtTypeVector, 0, 0, 1), &kRlStOpen, &kUnit, kRlVersion60),
        Own(24, "draft angle", RlDataReal(1.0, LtTypeFloat), &kAngle, &kAngleSuggested),
        Own(25, "tolerance angle", RlDataReal(0.5, LtTypeFloat), &kAngle, &kAngleSuggested),
        Own(26, "pass colour", Triple(LtTypeColour, 0.2, 0.9, 0.1), &kAtLeast0, &kUnit),
        Own(27, "warning colour", Triple(LtTypeColour, 1.0, 0.7, 0.0), &kAtLeast0, &kUnit),
        Own(28, "fail colour", Triple(LtTypeColour, 1.0, 0.0, 0.3), &kAtLeast0, &kUnit),
        Own(29, "overhang colour", Triple(LtTypeColour, 0.0, 1.0, 1.0), &kAtLeast0, &kUnit),
        Own(30, "pull direction", Triple(LtTypeVector, 0, 0, 1), &kUnit, nullptr),
    };
    // Ties the current "pull direction" at position 0 to the earlier argument of the same name at
    // 7.
    static const RlStHistory kHistories[] = {{0, 7}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100},         {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeVector, 0x100},        {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},         {"NPullDir", LtTypeVector, 0x700},
        {"PassColour", LtTypeColour, 0x700},     {"WarningColour", LtTypeColour, 0x700},
        {"FailColour", LtTypeColour, 0x700},     {"OverhangColour", LtTypeColour, 0x700},
        {"CosineParam", kRlStTypeHPoint, 0x700},
    };
    static const char *const kGlobals[] = {"Co", "N"};
    return RlStConstruct({
        .shaderClass = kColourClass,
        .name = "draft angle evaluation",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .evaluateFull = EvaluateFiltered,
        .prepare = Prepare,
        .setFlags = Flags,
        .release = RlStNothing,
        .gpuText = kDraftGpu,
    });
}
