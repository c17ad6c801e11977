// "cylindrical": s is the angle around an axis through a centre, measured
// from the half-plane through the origin point; t the height along the
// axis. The prepare entry keeps the foot of the origin on the axis and the
// frame (a, R, Q) in the uniforms.
#include "st_space.h"
#include "sh_pipe.h"

namespace
{

enum : LtNat32
{
    kAroundScale, // arguments read by the entries; slots 5 and 6 are the
    kAlongScale,  // older "origin" and "centre point"
    kCentre,
    kAxis,
    kOrigin,
};
enum : LtNat32
{
    kAround,           // uniforms: 2 pi x scale around axis and its reciprocal,
    kAroundReciprocal, // the scale along the axis and its reciprocal, the
    kAlong,            // foot point and the frame
    kAlongReciprocal,
    kFoot,
    kDirection,
    kReference,
    kSide,
};

// Below this a scale around the axis is taken as this.
constexpr double kSmallestScale = 1e-6;

LtStatus Prepare(void *data)
{
    const double around = RlStReal(data, kAroundScale);
    const double turn = 2 * kRlStPi * (std::fabs(around) < kSmallestScale ? kSmallestScale : around);
    RlStSetReal(data, kRlStUniform, kAround, turn);
    RlStSetReal(data, kRlStUniform, kAroundReciprocal, 1 / turn);
    const double along = RlStReal(data, kAlongScale);
    RlStSetReal(data, kRlStUniform, kAlong, along == 0 ? 1.0 : along);
    RlStSetReal(data, kRlStUniform, kAlongReciprocal, along == 0 ? 1.0 : 1 / along);
    const RlStVector a = RlStAxisDirection(RlStArgumentVector(data, kAxis));
    const RlStVector centre = RlStArgumentVector(data, kCentre), origin = RlStArgumentVector(data, kOrigin);
    const RlStVector foot = centre + RlStDot(origin - centre, a) * a;
    // O - F is perpendicular to a; taken off a once more, it stays so when
    // rounding of far points left part of a in it.
    RlStVector r = origin - foot;
    r = r - RlStDot(r, a) * a;
    if (RlStLength(r) < kRlStSmall)
        r = RlStPerpendicular(a);
    r = RlStUnit(r);
    // Far along the axis, what rounding leaves of O - F may itself lie
    // along the axis: the half-plane then has no side, and the reference
    // is the fallback perpendicular.
    RlStVector side = RlStCross(a, r);
    if (RlStLength(side) < kRlStSmall) {
        r = RlStUnit(RlStPerpendicular(a));
        side = RlStCross(a, r);
    }
    RlStSetUniformVector(data, kFoot, foot, LtTypePoint);
    RlStSetUniformVector(data, kDirection, a);
    RlStSetUniformVector(data, kReference, r);
    RlStSetUniformVector(data, kSide, RlStUnit(side));
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const RlStVector a = RlStUniformVector(data, kDirection);
    const RlStVector d = RlStVectorOf(g->P) - RlStUniformVector(data, kFoot);
    const double h = RlStDot(d, a);
    const RlStVector p = d - h * a;
    const double l = RlStLength(p), m = l < kRlStSmall ? kRlStSmall : l;
    const RlStVector radial = (1 / m) * p;
    const double c = RlStDot(radial, RlStUniformVector(data, kReference));
    // On the reference half-plane itself the angle is taken as 0.001, so
    // that s there is just below a whole turn rather than 0.
    const double phi = c >= 1 ? kRlStSmall : c <= -1 ? kRlStPi : std::acos(c);
    const RlStVector side = RlStUniformVector(data, kSide);
    g->s = (RlStDot(d, side) > 0 ? phi : 2 * kRlStPi - phi) * RlStUniformReal(data, kAroundReciprocal);
    g->t = -h * RlStUniformReal(data, kAlongReciprocal);
    g->ds = m * RlStUniformReal(data, kAround);
    g->dt = RlStUniformReal(data, kAlong);
    RlStStore(l >= kRlStSmall ? RlStUnitOr(RlStCross(a, radial), side) : side, g->dPds);
    RlStStore(-a, g->dPdt);
    return 0;
}

} // namespace

LtStatus rls_cylindrical_texture_space(void)
{
    static constexpr RlStRange kFromZero = RlStAtLeast(0), kUnit = RlStBetween(-1, 1);
    constexpr LtNat32 kVersion72 = 0x07020300;
    constexpr RlStVector kZero{0, 0, 0}, kX{1, 0, 0}, kZ{0, 0, 1};
    const RlStArgument arguments[] = {
        RlStSpaceReal(23, "scale around axis", 1, kRlVersion56, &kFromZero),
        RlStSpaceReal(24, "scale along axis", 1, kRlVersion56, &kFromZero),
        RlStSpaceTriple(LtTypePoint, 25, "centre point", kZero, kRlStSceneUnits, kVersion72, &kRlStOpen),
        RlStSpaceTriple(LtTypeVector, 26, "axis direction", kZ, 0x1, kRlVersion56, &kRlStOpen, &kUnit),
        RlStSpaceTriple(LtTypePoint, 27, "origin", kX, kRlStSceneUnits, kVersion72, &kRlStOpen),
        RlStSpaceTriple(LtTypePoint, 29, "origin", kX, 0x1, kRlVersion56, &kRlStOpen),
        RlStSpaceTriple(LtTypePoint, 28, "centre point", kZero, 0x1, kRlVersion56, &kRlStOpen),
    };
    static const RlStHistory kHistories[] = {{2, 6}, {4, 5}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100},  {"Unnamed", LtTypeFloat, 0x100},  {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},  {"Unnamed", LtTypePoint, 0x100},  {"Unnamed", LtTypeVector, 0x100},
        {"Unnamed", LtTypeVector, 0x100}, {"Unnamed", LtTypeVector, 0x100},
    };
    RlStDeclaration d = RlStSpaceDeclaration("cylindrical", Evaluate, Prepare);
    d.arguments = arguments;
    d.histories = kHistories;
    d.uniforms = kUniforms;
    d.globals = kRlStPointGlobals;
    return RlStConstruct(d);
}
