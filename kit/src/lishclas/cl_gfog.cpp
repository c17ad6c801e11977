// The "ground fog" foreground, declared through the standard set's
// table-driven constructor. The transmission of height fog is integrated
// in closed form over the part of the ray inside the fog layer.
#include "cl_gfog.h"

#include "cl_pattern.h"
#include "liview.h"
#include "sh_pipe.h"

#include <cmath>

namespace
{

// Argument slots, counted from 0 in the order of the argument table in rls_ground_fog_foreground.
// The code reads arguments by position, so an entry added to the table before the last one needs
// its enumerator here.
enum : LtNat32
{
    kDistance,
    kHeight,
    kColour,
    kGroundPoint,
    kGroundNormal,
    kMaxDensity,
    kIgnoreBackground,
};
// A ray of length 1e20 or more has met no surface. kFloor is exp(-60), the value the density
// reaches at the cut-off of 60 in Evaluate, so switching to it makes no step.
constexpr double kBackgroundRay = 1e20, kFloor = 8.75651076269652e-27;

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The background distance follows the view current at each pre-render:
// the far clip when it lies beyond 100000.
LtStatus Prerender(void *data)
{
    double nearClip = 0, farClip = 0;
    const bool got = LiViewGetClipping(nullptr, &nearClip, &farClip) == 0;
    RlStSetReal(data, kRlStUniform, kRlGroundFogBackground, got && farClip > 100000 ? farClip : 100000);
    return 0;
}

LtStatus Prepare(void *data)
{
    RlStSetFlagSet(data, 4, 2);
    const double D = RlStReal(data, kDistance), H = RlStReal(data, kHeight);
    // A distance that is not positive is treated as 1, which keeps the reciprocal finite.
    RlStSetReal(data, kRlStUniform, kRlGroundFogInverseDistance, D > 0 ? 1 / D : 1);
    RlStSetReal(data, kRlStUniform, kRlGroundFogInverseHeight, H > 0 ? 1 / H : 1);
    double n[3], p[3];
    RlStTriple(data, kGroundNormal, n);
    RlStTriple(data, kGroundPoint, p);
    // A zero (or not finite) normal counts as up.
    const double length = std::sqrt(Dot(n, n));
    if (length > 0 && std::isfinite(length)) {
        for (double &c : n)
            c /= length;
    } else {
        n[0] = 0, n[1] = 0, n[2] = 1;
    }
    RlStSetTriple(data, kRlGroundFogNormal, LtTypeVector, n);
    // With this offset, Dot(n, x) + offset is the height of x above the plane. Normal (0, 0, 1)
    // and ground point (0, 0, 2) give -2, so a point at z = 5 has height 3.
    RlStSetReal(data, kRlStUniform, kRlGroundFogOffset, -(n[2] * p[2] + n[1] * p[1] + n[0] * p[0]));
    // At 14 fog heights the density is down to exp(-14), under a millionth of its ground value, so
    // the fog is cut off there.
    RlStSetReal(data, kRlStUniform, kRlGroundFogTop, H * 14);
    RlStSetReal(data, kRlStUniform, kRlGroundFogFloor, kFloor);
    const double m = RlStReal(data, kMaxDensity);
    // A max density of 0.8 leaves a transmission of at least 0.2; values outside 0 to 1 are
    // clamped first.
    RlStSetReal(data, kRlStUniform, kRlGroundFogLeast, 1 - (m < 0 ? 0 : m > 1 ? 1 : m));
    return Prerender(data);
}

// Finds the path length L inside the fog and the heights h0 and h1 at its two ends, turns them
// into a transmission T, then blends "Co" towards the fog colour. Each early return leaves "Co"
// untouched.
LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const double inverseDistance = RlStUniformReal(data, kRlGroundFogInverseDistance);
    const double d = g->modI;
    double T = 0;
    // Uniform fog: with distance 1000, a ray of length 500 keeps exp(-0.5), about 0.61. The
    // negated test also sends a NaN height here.
    if (!(RlStReal(data, kHeight) > 0)) {
        T = std::exp(-(d * inverseDistance));
    } else {
        double n[3];
        RlStUniformTriple(data, kRlGroundFogNormal, n);
        const double c = RlStUniformReal(data, kRlGroundFogOffset);
        double h0 = Dot(n, g->E) + c;
        const bool above = h0 > 0;
        if (!above)
            h0 = 0;
        const double base = RlStUniformReal(data, kRlGroundFogTop);
        // The top is raised to twice the eye height so that the eye stays below it. With fog
        // height 10 and the eye at 100, 14 * 10 = 140 becomes 200.
        const double top = 2 * h0 > base ? 2 * h0 : base;
        // The climb per unit length. It is kept at least 0.000001 from 0 because the path lengths
        // below divide by it.
        double s = Dot(n, g->unitI);
        if (s < 0 && s > -0.000001)
            s = -0.000001;
        else if (s >= 0 && s < 0.000001)
            s = 0.000001;
        const bool grazing = std::fabs(s) < 0.1 && above;
        // The length at which a ray of slope 0.1 would reach the top. Flatter rays longer than
        // this get a lowered end height: h0 = 20, top = 140 and w = 1200 turn a hit at height 50
        // and distance 2400 into 25.
        const double w = grazing ? (top - h0) * 10 : 0;
        double L = 0, h1 = 0;
        auto toSurface = [&](double hp) {
            L = d;
            h1 = hp;
            if (grazing && d > w)
                h1 = hp * (top - h0) / d * 10;
        };
        auto toTop = [&] {
            L = (top - h0) / s;
            h1 = top;
            if (grazing && L > w)
                h1 = s * top * 10;
        };
        if (d < kBackgroundRay) {
            const double hp = (g->Pw ? Dot(n, g->Pw) : 0) + c;
            if (s < 0) {
                if (!above)
                    return 0;
                // The surface lies under the plane, so the fog path ends where the ray crosses it:
                // h0 = 20 and s = -0.5 give L = 40.
                if (hp < 0) {
                    L = -(h0 / s);
                    h1 = 0;
                } else {
                    toSurface(hp);
                }
            } else {
                if (hp <= 0)
                    return 0;
                if (hp > top) {
                    toTop();
                } else if (above) {
                    toSurface(hp);
                } else {
                    // The eye is under the plane and h0 was set to 0, so only the stretch above
                    // the plane counts: hp = 30 and s = 0.5 give 60.
                    L = hp / s;
                    h1 = hp;
                }
            }
        } else if (s < 0) {
            if (!above)
                return 0;
            L = -(h0 / s);
            h1 = 0;
        } else {
            toTop();
        }
        const double inverseHeight = RlStUniformReal(data, kRlGroundFogInverseHeight);
        const double floor = RlStUniformReal(data, kRlGroundFogFloor);
        const double a = h0 * inverseHeight, b = h1 * inverseHeight;
        const double ea = a < 60 ? std::exp(-a) : floor, eb = b < 60 ? std::exp(-b) : floor;
        // The mean of exp(-h) between the two scaled heights; a = 0 and b = 1 give about 0.632.
        // Nearly equal ends would divide 0 by 0, so their average is used.
        const double mean = std::fabs(ea - eb) < 0.000001 ? (ea + eb) * 0.5 : (ea - eb) / (b - a);
        const double tau = mean * (L * inverseDistance);
        T = tau > 14 ? 0 : std::exp(-tau);
    }
    const double least = RlStUniformReal(data, kRlGroundFogLeast);
    // Written as a negation so that a NaN transmission also becomes the least one.
    if (!(T >= least))
        T = least;
    if (LtData ignore{}; RlShaderDataGetItem(data, kRlStArgument, kIgnoreBackground, &ignore) == 0 &&
                         ignore.value.n32 != 0 && d > RlStUniformReal(data, kRlGroundFogBackground))
        return 0;
    double F[3];
    RlStColour(data, kColour, F);
    for (int i = 0; i < 3; ++i)
        g->Co[i] = T <= 0.001 ? F[i] : (g->Co[i] - F[i]) * T + F[i];
    return 0;
}

LtData Triple(LtNat32 type, double x, double y, double z)
{
    LtData v{};
    v.type = type;
    v.value.v[0] = x, v.value.v[1] = y, v.value.v[2] = z;
    return v;
}

} // namespace

LtStatus rls_ground_fog_foreground(void)
{
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1),
                               kSigned = RlStBetween(-1, 1);
    const RlStArgument arguments[] = {
        RlClOwn(23, "fog distance", RlClReal(1000), &kAtLeast0, &kAtLeast0),
        RlClOwn(24, "fog height", RlClReal(0), &kRlStOpen, &kRlStOpen),
        RlClOwn(25, "fog colour", Triple(LtTypeColour, 1, 1, 1), &kAtLeast0, &kUnit),
        RlClOwn(26, "ground point", Triple(LtTypePoint, 0, 0, 0), &kRlStOpen),
        RlClOwn(27, "ground normal", Triple(LtTypeVector, 0, 0, 1), &kRlStOpen, &kSigned, kRlVersion60),
        RlClOwn(28, "max density", RlClReal(1), &kUnit),
        {.kind = RlStKind::Own,
         .id = 29,
         .name = "ignore background",
         .fallback = RlDataNat32(1, LtTypeBoolean),
         .version = kRlVersion56},
        RlClOwn(30, "ground normal", Triple(LtTypeVector, 0, 0, 1), &kSigned),
    };
    static const RlStHistory kHistories[] = {{4, 7}};
    // In the order of RlGroundFogPrivate; the third entry is the vector because it holds the
    // normal.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeVector, 0x100},
        {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100},
    };
    static const char *const kGlobals[] = {"Co", "Pw", "E", "unitI", "modI"};
    return RlStConstruct({
        .shaderClass = 0x50006,
        .name = "ground fog",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 1, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
        .prerender = Prerender,
    });
}
