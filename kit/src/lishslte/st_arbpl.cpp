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
    auto real = [](LtNat32 id, LtNat32 version, const RlStRange *limits, const char *name = "scale") {
        return RlStArgument{.kind = RlStKind::Own,
                            .id = id,
                            .name = name,
                            .fallback = RlDataReal(1.0, LtTypeFloat),
                            .version = version,
                            .limits = limits};
    };
    auto triple = [](LtNat32 type, LtNat32 id, const char *name, double y, double z, LtNat32 flags,
                     LtNat32 version, const RlStRange *limits, const RlStRange *second) {
        LtData v{};
        v.type = type;
        v.value.v[1] = y;
        v.value.v[2] = z;
        return RlStArgument{.kind = RlStKind::Own,
                            .id = id,
                            .name = name,
                            .fallback = v,
                            .flags = flags,
                            .version = version,
                            .limits = limits,
                            .second = second};
    };
    // The 7.1 origin is in scene units (flag 0x80).
    const RlStArgument arguments[] = {
        real(23, 0x07000300, &kFromZero),
        real(24, kRlVersion56, &kFromZero, "aspect ratio"),
        triple(LtTypePoint, 25, "origin", 0, 0, 0x81, 0x07010300, &kRlStOpen, nullptr),
        triple(LtTypeVector, 26, "normal vector", 0, 1, 0x1, kRlVersion56, &kRlStOpen, &kUnit),
        {.kind = RlStKind::Dictionary, .id = 10003, .version = kRlVersion60},
        triple(LtTypeVector, 31, "up vector", 1, 0, 0x1, kRlVersion56, &kUnit, nullptr),
        triple(LtTypePoint, 28, "origin", 0, 0, 0x1, kRlVersion56, &kRlStOpen, nullptr),
        real(29, kRlVersion60, &kToLargest),
        real(30, kRlVersion56, &kFromZero),
    };
    static const RlStHistory kHistories[] = {{0, 7, 8}, {2, 6}, {4, 5}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeVector, 0x100}, {"Unnamed", LtTypeVector, 0x100}, {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},  {"Unnamed", LtTypeFloat, 0x100},  {"Unnamed", LtTypeFloat, 0x100},
    };
    static const char *const kGlobals[] = {"P", "s", "t", "dPds", "dPdt", "ds", "dt"};
    return RlStConstruct({
        .shaderClass = 0x50005,
        .name = "arbitrary plane",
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
