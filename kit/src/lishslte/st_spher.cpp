// "spherical": s is the longitude around an axis through a centre,
// measured from a reference meridian through the origin point; t the
// angle from the lower pole. The prepare entry turns centre, origin and
// axis into a right-handed orthonormal frame (R, Q, A) kept in the
// uniforms, so a sample costs dot products and two arccos calls.
#include "st_space.h"
#include "sh_pipe.h"

namespace
{

enum : LtNat32
{
    kLatitudeScale,  // arguments read by the entries; slots 5 and 6 are
    kLongitudeScale, // the older "origin" and "centre point"
    kCentre,
    kOrigin,
    kAxis,
};
enum : LtNat32
{
    kAround,           // uniforms: 2 pi x latitude scale and its reciprocal,
    kAroundReciprocal, // pi x longitude scale and its reciprocal,
    kPolar,            // then the frame
    kPolarReciprocal,
    kPole,
    kReference,
    kSide,
};

// Below this a scale is taken as this: the angles are divided by it.
constexpr double kSmallestScale = 1e-6;

void PrepareScale(void *data, LtNat32 argument, double turn, LtNat32 slot)
{
    const double scale = RlStReal(data, argument);
    const double value = turn * (scale < kSmallestScale ? kSmallestScale : scale);
    RlStSetReal(data, kRlStUniform, slot, value);
    RlStSetReal(data, kRlStUniform, slot + 1, 1 / value);
}

LtStatus Prepare(void *data)
{
    PrepareScale(data, kLatitudeScale, 2 * kRlStPi, kAround);
    PrepareScale(data, kLongitudeScale, kRlStPi, kPolar);
    const RlStVector a = RlStAxisDirection(RlStArgumentVector(data, kAxis));
    RlStVector r = RlStArgumentVector(data, kOrigin) - RlStArgumentVector(data, kCentre);
    if (RlStLength(r) < kRlStSmall)
        r = RlStPerpendicular(a);
    r = RlStUnit(r);
    RlStVector q = RlStCross(a, r);
    if (RlStLength(q) < kRlStSmall)
        q = RlStPerpendicular(a);
    q = RlStUnit(q);
    RlStSetUniformVector(data, kPole, RlStUnit(RlStCross(r, q)));
    RlStSetUniformVector(data, kReference, r);
    RlStSetUniformVector(data, kSide, q);
    return 0;
}

// The angle whose cosine is c, with c beyond +-1 taken as +-1 and the
// angle at c >= 1 given as atOne.
double Angle(double c, double atOne)
{
    if (c >= 1)
        return atOne;
    if (c <= -1)
        return kRlStPi;
    return std::acos(c);
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const RlStVector pole = RlStUniformVector(data, kPole), side = RlStUniformVector(data, kSide);
    const RlStVector d = RlStVectorOf(g->P) - RlStArgumentVector(data, kCentre);
    const double h = RlStDot(d, pole);
    const RlStVector p = d - h * pole;
    const double l = RlStLength(p), m = l < kRlStSmall ? kRlStSmall : l;
    const double phi = Angle(RlStDot((1 / m) * p, RlStUniformVector(data, kReference)), 0);
    g->s = (RlStDot(d, side) > 0 ? phi : 2 * kRlStPi - phi) * RlStUniformReal(data, kAroundReciprocal);
    const double length = RlStLength(d);
    const double theta = length < kRlStSmall ? kRlStSmall : Angle(-h / length, kRlStSmall);
    g->t = -theta * RlStUniformReal(data, kPolarReciprocal);
    if (l >= kRlStSmall) {
        g->ds = l * RlStUniformReal(data, kAround);
        g->dt = length * RlStUniformReal(data, kPolar);
        const RlStVector along = RlStUnitOr(RlStCross(pole, d), side);
        RlStStore(along, g->dPds);
        RlStStore(RlStUnitOr(RlStCross(along, d), pole), g->dPdt);
    } else {
        // On the axis the meridians meet: any pair of frame directions.
        g->ds = g->dt = 1;
        RlStStore(side, g->dPds);
        RlStStore(pole, g->dPdt);
    }
    return 0;
}

} // namespace

LtStatus rls_spherical_texture_space(void)
{
    static constexpr RlStRange kFromZero = RlStAtLeast(0), kUnit = RlStBetween(-1, 1);
    constexpr LtNat32 kVersion72 = 0x07020300;
    constexpr RlStVector kZero{0, 0, 0}, kX{1, 0, 0}, kZ{0, 0, 1};
    const RlStArgument arguments[] = {
        RlStSpaceReal(23, "latitude scale", 1, kRlVersion56, &kFromZero),
        RlStSpaceReal(24, "longitude scale", 1, kRlVersion56, &kFromZero),
        RlStSpaceTriple(LtTypePoint, 25, "centre point", kZero, kRlStSceneUnits, kVersion72, &kRlStOpen),
        RlStSpaceTriple(LtTypePoint, 26, "origin", kX, kRlStSceneUnits, kVersion72, &kRlStOpen),
        RlStSpaceTriple(LtTypeVector, 27, "axis direction", kZ, 0x1, kRlVersion56, &kRlStOpen, &kUnit),
        RlStSpaceTriple(LtTypePoint, 29, "origin", kX, 0x1, kRlVersion56, &kRlStOpen),
        RlStSpaceTriple(LtTypePoint, 28, "centre point", kZero, 0x1, kRlVersion56, &kRlStOpen),
    };
    static const RlStHistory kHistories[] = {{2, 6}, {3, 5}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100},  {"Unnamed", LtTypeFloat, 0x100},  {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},  {"Unnamed", LtTypeVector, 0x100}, {"Unnamed", LtTypeVector, 0x100},
        {"Unnamed", LtTypeVector, 0x100},
    };
    RlStDeclaration d = RlStSpaceDeclaration("spherical", Evaluate, Prepare);
    d.arguments = arguments;
    d.histories = kHistories;
    d.uniforms = kUniforms;
    d.globals = kRlStPointGlobals;
    return RlStConstruct(d);
}
