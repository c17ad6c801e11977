// "arbitrary plane": the point projected onto a plane of any orientation,
// given by a normal and an up vector; s grows along up x normal, t along
// s x normal. The prepare entry builds the plane's frame, so a sample is
// two dot products.
#include "st_space.h"
#include "sh_pipe.h"

namespace
{

enum : LtNat32
{
    kScale,  // arguments read by the entries; slots 5 to 8 are older
    kAspect, // definitions of up, origin and scale
    kOrigin,
    kNormal,
    kUp,
};
enum : LtNat32
{
    kS, // uniforms: the unit directions of growing s and t, the
    kT, // reciprocal lengths of s and t and the lengths themselves
    kSReciprocal,
    kTReciprocal,
    kSLength,
    kTLength,
};

LtStatus Prepare(void *data)
{
    double aspect = RlStReal(data, kAspect);
    if (std::fabs(aspect) < kRlStSmall)
        aspect = 1;
    const double scale = RlStReal(data, kScale);
    // A scale of 0 is the unit scale; the aspect ratio goes with it.
    RlStSetReal(data, kRlStUniform, kSReciprocal, scale == 0 ? 1.0 : 1 / scale);
    RlStSetReal(data, kRlStUniform, kTReciprocal, scale == 0 ? 1.0 : 1 / (aspect * scale));
    RlStSetReal(data, kRlStUniform, kSLength, scale == 0 ? 1.0 : scale);
    RlStSetReal(data, kRlStUniform, kTLength, scale == 0 ? 1.0 : aspect * scale);
    // The normal is used as given, not normalised.
    RlStVector n = RlStArgumentVector(data, kNormal);
    if (RlStLength(n) < kRlStSmall)
        n = {0, 0, 1};
    RlStVector s = RlStCross(RlStArgumentVector(data, kUp), n);
    if (RlStLength(s) < kRlStSmall)
        s = RlStPerpendicular(n);
    s = RlStUnit(s);
    RlStSetUniformVector(data, kS, s);
    RlStSetUniformVector(data, kT, RlStUnit(RlStCross(s, n)));
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const RlStVector s = RlStUniformVector(data, kS), t = RlStUniformVector(data, kT);
    const RlStVector d = RlStVectorOf(g->P) - RlStArgumentVector(data, kOrigin);
    g->s = RlStDot(d, s) * RlStUniformReal(data, kSReciprocal);
    g->t = RlStDot(d, t) * RlStUniformReal(data, kTReciprocal);
    RlStStore(s, g->dPds);
    RlStStore(t, g->dPdt);
    g->ds = RlStUniformReal(data, kSLength);
    g->dt = RlStUniformReal(data, kTLength);
    return 0;
}

} // namespace

LtStatus rls_arbitrary_plane_texture_spa(void)
{
    static constexpr RlStRange kFromZero = RlStAtLeast(0), kUnit = RlStBetween(-1, 1),
                               kToLargest = RlStBetween(0, 100000);
    constexpr RlStVector kZero{0, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};
    const RlStArgument arguments[] = {
        RlStSpaceReal(23, "scale", 1, 0x07000300, &kFromZero),
        RlStSpaceReal(24, "aspect ratio", 1, kRlVersion56, &kFromZero),
        RlStSpaceTriple(LtTypePoint, 25, "origin", kZero, kRlStSceneUnits, 0x07010300, &kRlStOpen),
        RlStSpaceTriple(LtTypeVector, 26, "normal vector", kZ, 0x1, kRlVersion56, &kRlStOpen, &kUnit),
        {.kind = RlStKind::Dictionary, .id = 10003, .version = kRlVersion60},
        RlStSpaceTriple(LtTypeVector, 31, "up vector", kY, 0x1, kRlVersion56, &kUnit),
        RlStSpaceTriple(LtTypePoint, 28, "origin", kZero, 0x1, kRlVersion56, &kRlStOpen),
        RlStSpaceReal(29, "scale", 1, kRlVersion60, &kToLargest),
        RlStSpaceReal(30, "scale", 1, kRlVersion56, &kFromZero),
    };
    static const RlStHistory kHistories[] = {{0, 7, 8}, {2, 6}, {4, 5}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeVector, 0x100}, {"Unnamed", LtTypeVector, 0x100}, {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},  {"Unnamed", LtTypeFloat, 0x100},  {"Unnamed", LtTypeFloat, 0x100},
    };
    RlStDeclaration d = RlStSpaceDeclaration("arbitrary plane", Evaluate, Prepare);
    d.arguments = arguments;
    d.histories = kHistories;
    d.uniforms = kUniforms;
    d.globals = kRlStPointGlobals;
    return RlStConstruct(d);
}
