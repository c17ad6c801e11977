// "uv layout": texture coordinates from the primitive's surface parameters
// u and v, laid out by the 2D layout "st layout" uses. t runs against v
// unless the user reflects it, so an image stands upright on a surface
// whose v grows upwards. Derivatives are made only under the full ray
// tracer (entry 3), where the surface's dPdu and dPdv are at hand.
#include "sn_stlay.h"

#include <span>

namespace
{

constexpr LtStatus kMissing = 0x20000012;
constexpr LtNat32 kVersion = 0x05060300;

enum : LtNat32
{
    kAngle,
    kScaleU,
    kScaleV,
    kOffsetU,
    kOffsetV,
    kReflectU,
    kReflectV,
    kOffsetCentre,
};
enum : LtNat32
{
    kSignS = 8,
    kSignT = 9,
};

LtStatus Prepare(void *data)
{
    const RlLayout2D l =
        RlLayout2DMake(RlStReal(data, kAngle), RlStReal(data, kScaleU), RlStReal(data, kScaleV),
                       RlStReal(data, kOffsetU), RlStReal(data, kOffsetV), RlLayoutFlag(data, kOffsetCentre));
    RlLayout2DStore(data, l);
    RlStSetReal(data, kRlStUniform, kSignS, RlLayoutFlag(data, kReflectU) ? -1 : 1);
    RlStSetReal(data, kRlStUniform, kSignT, RlLayoutFlag(data, kReflectV) ? 1 : -1);
    return 0;
}

// s and t from u and v; a negative sign stands for the coordinate that
// runs the other way (u reflected, v not reflected).
void Coordinates(RlShaderGlobals *g, const RlLayout2D &l, double sSign, double tSign)
{
    const double u = g->u, v = g->v;
    g->s = l.a * u + l.c * v + l.e;
    g->t = l.b * u + l.d * v + l.f;
    if (sSign < 0)
        g->s = 1 - g->s;
    if (tSign < 0)
        g->t = 1 - g->t;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    Coordinates(g, RlLayout2DLoad(data), RlLayoutUniform(data, kSignS), RlLayoutUniform(data, kSignT));
    return 0;
}

LtStatus EvaluateFull(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const RlLayout2D l = RlLayout2DLoad(data);
    const double sSign = RlLayoutUniform(data, kSignS), tSign = RlLayoutUniform(data, kSignT);
    Coordinates(g, l, sSign, tSign);
    if (!g->dPdu || !g->dPdv || !g->dPds || !g->dPdt)
        return 0;
    for (int i = 0; i < 3; ++i) {
        const double pu = g->du * g->dPdu[i], pv = g->dv * g->dPdv[i];
        g->dPds[i] = l.a * pu + l.c * pv;
        g->dPdt[i] = l.b * pu + l.d * pv;
    }
    RlLayout2DNormalise(g, sSign, tSign);
    return 0;
}

} // namespace

LtStatus RlUvLayoutShaderRegister()
{
    if (!RlStConstruct || !LiShaderPrototypeFindFromName || !LiShaderPrototypeSetEntryCode)
        return kMissing;
    if (LiShaderPrototypeFindFromName(kRlLayoutShaderClass, "uv layout"))
        return 0;
    static constexpr RlStRange kTurn = RlStBetween(-180, 180);
    auto real = RlLayoutReal;
    auto boolean = RlLayoutBoolean;
    const RlStArgument arguments[] = {
        real(23, "angle", 0, &kTurn),
        real(24, "u scale", 1, &kRlStOpen),
        real(25, "v scale", 1, &kRlStOpen),
        real(26, "u offset", 0, &kRlStOpen),
        real(27, "v offset", 0, &kRlStOpen),
        boolean(28, "u reflect"),
        boolean(29, "v reflect"),
        boolean(30, "offset centre"),
    };
    static const char *const kGlobals[] = {"s",    "t",    "dPds", "dPdt", "u",  "v",
                                           "dPdu", "dPdv", "du",   "dv",   "ds", "dt"};
    const LtStatus status = RlStConstruct({
        .shaderClass = kRlLayoutShaderClass,
        .name = "uv layout",
        .version = kVersion,
        .arguments = arguments,
        .uniforms = std::span(kRlLayoutUniforms, 10),
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 1, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
    });
    if (status)
        return status;
    // The constructor gives both evaluate entries one routine; under the
    // full ray tracer this one also makes the derivatives.
    LtData full{};
    full.type = LtTypeFunc;
    full.value.func = reinterpret_cast<LtFunc>(EvaluateFull);
    return LiShaderPrototypeSetEntryCode(LiShaderPrototypeFindFromName(kRlLayoutShaderClass, "uv layout"), 3,
                                         0, &full);
}
