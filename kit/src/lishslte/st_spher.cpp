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
        const RlStVector along = RlStUnit(RlStCross(pole, d));
        RlStStore(along, g->dPds);
        RlStStore(RlStUnit(RlStCross(along, d)), g->dPdt);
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
    auto real = [](LtNat32 id, const char *name) {
        return RlStArgument{.kind = RlStKind::Own,
                            .id = id,
                            .name = name,
                            .fallback = RlDataReal(1.0, LtTypeFloat),
                            .version = kRlVersion56,
                            .limits = &kFromZero};
    };
    auto place = [](LtNat32 id, const char *name, double x, LtNat32 flags, LtNat32 version) {
        LtData p{};
        p.type = LtTypePoint;
        p.value.v[0] = x;
        return RlStArgument{.kind = RlStKind::Own,
                            .id = id,
                            .name = name,
                            .fallback = p,
                            .flags = flags,
                            .version = version,
                            .limits = &kRlStOpen};
    };
    LtData axis{};
    axis.type = LtTypeVector;
    axis.value.v[2] = 1;
    // The 7.2 centre and origin are in scene units (flag 0x80): the entity
    // layer rescales them with the session's units.
    const RlStArgument arguments[] = {
        real(23, "latitude scale"),
        real(24, "longitude scale"),
        place(25, "centre point", 0, 0x81, kVersion72),
        place(26, "origin", 1, 0x81, kVersion72),
        {.kind = RlStKind::Own,
         .id = 27,
         .name = "axis direction",
         .fallback = axis,
         .version = kRlVersion56,
         .limits = &kRlStOpen,
         .second = &kUnit},
        place(29, "origin", 1, 0x1, kRlVersion56),
        place(28, "centre point", 0, 0x1, kRlVersion56),
    };
    static const RlStHistory kHistories[] = {{2, 6}, {3, 5}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100},  {"Unnamed", LtTypeFloat, 0x100},  {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},  {"Unnamed", LtTypeVector, 0x100}, {"Unnamed", LtTypeVector, 0x100},
        {"Unnamed", LtTypeVector, 0x100},
    };
    static const char *const kGlobals[] = {"P", "s", "t", "dPds", "dPdt", "ds", "dt"};
    return RlStConstruct({
        .shaderClass = 0x50005,
        .name = "spherical",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
    });
}
