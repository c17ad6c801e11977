// "st layout": the 2D layout of texture coordinates an earlier texture
// space made (shifted, turned, scaled, mirrored), with their derivative
// directions; and the layout arithmetic "uv layout" shares. The prepare
// entry keeps the layout in uniforms and, for the OpenGL renderer, its
// inverse as a kit transform in "texture transformation 2d".
#include "sn_stlay.h"

#include <cmath>

namespace
{

constexpr LtStatus kMissing = 0x20000012, kNoMemory = 0x20000006;
constexpr LtNat32 kVersion = 0x05060300;

enum : LtNat32
{
    kRotation,
    kScaleS,
    kScaleT,
    kOffsetS,
    kOffsetT,
    kOriginS,
    kOriginT,
    kReflectS,
    kReflectT,
    kOffsetCentre,
    kDecalMode,
    kTransform2D,
};
// Uniform slots after the layout's eight: the two signs and the
// reciprocal determinant.
enum : LtNat32
{
    kSignS = 8,
    kSignT = 9,
    kInverseDeterminant = 10,
};

// Below these magnitudes a scale is not inverted, a layout counts as
// singular, and a derivative vector is too short to be made a unit one.
constexpr double kSmallestScale = 0.0001, kLargestReciprocal = 10000;
constexpr double kSmallestDeterminant = 1e-30;
constexpr double kSmallestLength = 0.00001;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;

double Reciprocal(double scale)
{
    if (std::fabs(scale) < kSmallestScale || std::isnan(scale))
        return scale > 0 ? kLargestReciprocal : -kLargestReciprocal;
    return 1 / scale;
}

// The transform held in "texture transformation 2d" goes.
void DropTransform(void *data)
{
    LtData held{};
    RlShaderDataGetItem(data, kRlStArgument, kTransform2D, &held);
    if (held.value.ptr)
        LiTransformDestroy(static_cast<LtTransform>(held.value.ptr));
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStArgument, kTransform2D, &none);
}

// The layout's origin by decal mode: 0 shifts t by one (images are laid
// from their top edge), 1 keeps the origin, 2 takes the user's; the
// offsets move it further.
void Origin(void *data, double *s, double *t)
{
    LtData mode{};
    RlShaderDataGetItem(data, kRlStArgument, kDecalMode, &mode);
    *s = 0;
    *t = mode.value.n32 == 0 ? -1 : 0;
    if (mode.value.n32 == 2) {
        *s = RlStReal(data, kOriginS);
        *t = RlStReal(data, kOriginT);
    }
    *s += RlStReal(data, kOffsetS);
    *t += RlStReal(data, kOffsetT);
}

LtStatus Prepare(void *data)
{
    RlStSetFlagSet(data, 5, 5);
    double originS = 0, originT = 0;
    Origin(data, &originS, &originT);
    const RlLayout2D l =
        RlLayout2DMake(RlStReal(data, kRotation), RlStReal(data, kScaleS), RlStReal(data, kScaleT), originS,
                       originT, RlLayoutFlag(data, kOffsetCentre));
    RlLayout2DStore(data, l);
    const bool reflectS = RlLayoutFlag(data, kReflectS), reflectT = RlLayoutFlag(data, kReflectT);
    RlStSetReal(data, kRlStUniform, kSignS, reflectS ? -1 : 1);
    RlStSetReal(data, kRlStUniform, kSignT, reflectT ? -1 : 1);
    const double determinant = l.a * l.d - l.b * l.c;
    RlStSetReal(data, kRlStUniform, kInverseDeterminant,
                std::fabs(determinant) < kSmallestDeterminant ? 1 : 1 / determinant);

    // The mapping with the reflections folded in, as rows that a point (a
    // row vector) multiplies on the left; the argument holds its inverse.
    DropTransform(data);
    const double a = reflectS ? -l.a : l.a, c = reflectS ? -l.c : l.c, e = reflectS ? 1 - l.e : l.e;
    const double b = reflectT ? -l.b : l.b, d = reflectT ? -l.d : l.d, f = reflectT ? 1 - l.f : l.f;
    const LtFloat matrix[16] = {a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, e, f, 0, 1};
    LtTransform transform = LiTransformDefine(matrix);
    // A layout too far from invertible (both scales huge) has no transform
    // to keep: the prepare fails and the argument stays without one.
    if (!transform)
        return kNoMemory;
    const LtStatus status = LiTransformInvert(transform);
    const LtData held = RlDataPointer(transform);
    RlShaderDataSetItem(data, kRlStArgument, kTransform2D, &held);
    return status;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const RlLayout2D l = RlLayout2DLoad(data);
    const double sSign = RlLayoutUniform(data, kSignS), tSign = RlLayoutUniform(data, kSignT);
    const double q = RlLayoutUniform(data, kInverseDeterminant);
    const double x = g->s, y = g->t;
    g->s = l.a * x + l.c * y + l.e;
    g->t = l.b * x + l.d * y + l.f;
    if (sSign < 0)
        g->s = 1 - g->s;
    if (tSign < 0)
        g->t = 1 - g->t;
    if (g->dPds && g->dPdt) {
        double dPds[3], dPdt[3];
        for (int i = 0; i < 3; ++i) {
            const double ps = g->ds * g->dPds[i], pt = g->dt * g->dPdt[i];
            dPds[i] = q * (l.d * ps - l.b * pt);
            dPdt[i] = q * (-l.c * ps + l.a * pt);
        }
        for (int i = 0; i < 3; ++i) {
            g->dPds[i] = dPds[i];
            g->dPdt[i] = dPdt[i];
        }
        RlLayout2DNormalise(g, sSign, tSign);
    }
    return 0;
}

// A copy starts without a transform: the one in the argument is the
// original's.
LtStatus SetFlags(void *data)
{
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStArgument, kTransform2D, &none);
    return 0;
}

LtStatus Release(void *data)
{
    DropTransform(data);
    return 0;
}

} // namespace

RlStArgument RlLayoutReal(LtNat32 id, const char *name, double fallback, const RlStRange *limits)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataReal(fallback, LtTypeFloat),
            .version = kVersion,
            .limits = limits};
}

RlStArgument RlLayoutBoolean(LtNat32 id, const char *name)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataNat32(0, LtTypeBoolean),
            .version = kVersion};
}

const RlStUniform kRlLayoutUniforms[11] = {
    {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100},
    {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100},
    {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100},
    {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100}};

double RlLayoutUniform(void *data, LtNat32 slot)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, slot, &v);
    return v.value.d;
}

bool RlLayoutFlag(void *data, LtNat32 argument)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, argument, &v);
    return v.value.n32 != 0;
}

RlLayout2D RlLayout2DMake(double degrees, double sScale, double tScale, double originS, double originT,
                          bool centre)
{
    const double r = degrees * kRadiansPerDegree, cosR = std::cos(r), sinR = std::sin(r);
    RlLayout2D l{};
    l.ks = Reciprocal(sScale);
    l.kt = Reciprocal(tScale);
    l.a = cosR * l.ks;
    l.b = -sinR * l.kt;
    l.c = sinR * l.ks;
    l.d = cosR * l.kt;
    l.e = (-originS * cosR - originT * sinR) * l.ks;
    l.f = (originS * sinR - originT * cosR) * l.kt;
    if (centre) {
        l.e += 0.5;
        l.f += 0.5;
    }
    return l;
}

void RlLayout2DStore(void *data, const RlLayout2D &l)
{
    const double values[8] = {l.a, l.b, l.c, l.d, l.e, l.f, l.ks, l.kt};
    for (LtNat32 i = 0; i < 8; ++i)
        RlStSetReal(data, kRlStUniform, i, values[i]);
}

RlLayout2D RlLayout2DLoad(void *data)
{
    return {RlLayoutUniform(data, 0), RlLayoutUniform(data, 1), RlLayoutUniform(data, 2),
            RlLayoutUniform(data, 3), RlLayoutUniform(data, 4), RlLayoutUniform(data, 5),
            RlLayoutUniform(data, 6), RlLayoutUniform(data, 7)};
}

void RlLayout2DNormalise(RlShaderGlobals *g, double sSign, double tSign)
{
    const double *p = g->dPds, *q = g->dPdt;
    g->ds = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    g->dt = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    if (g->ds >= kSmallestLength)
        for (int i = 0; i < 3; ++i)
            g->dPds[i] = g->dPds[i] / g->ds * sSign;
    if (g->dt >= kSmallestLength)
        for (int i = 0; i < 3; ++i)
            g->dPdt[i] = g->dPdt[i] / g->dt * tSign;
}

LtStatus RlStLayoutShaderRegister()
{
    if (!RlStConstruct || !LiShaderPrototypeFindFromName)
        return kMissing;
    if (LiShaderPrototypeFindFromName(kRlLayoutShaderClass, "st layout"))
        return 0;
    static constexpr RlStRange kTurn = RlStBetween(-180, 180);
    static constexpr LtNat32 kModes[] = {0, 1, 2};
    auto real = RlLayoutReal;
    auto boolean = RlLayoutBoolean;
    const RlStArgument arguments[] = {
        real(23, "rotation", 0, &kTurn),
        real(24, "s scale", 1, &kRlStOpen),
        real(25, "t scale", 1, &kRlStOpen),
        real(26, "s offset", 0, &kRlStOpen),
        real(27, "t offset", 0, &kRlStOpen),
        real(28, "s origin", 0, &kRlStOpen),
        real(29, "t origin", 0, &kRlStOpen),
        boolean(30, "s reflect"),
        boolean(31, "t reflect"),
        boolean(32, "offset centre"),
        {.kind = RlStKind::Own,
         .id = 33,
         .name = "decal mode",
         .fallback = RlDataNat32(0, LtTypeEnum),
         .version = kVersion,
         .limitValues = kModes},
        {.kind = RlStKind::Own,
         .id = 19,
         .name = "texture transformation 2d",
         .fallback = RlDataPointer(nullptr),
         .flags = 0x5,
         .version = kVersion},
    };
    static const char *const kGlobals[] = {"s", "t", "dPds", "dPdt", "ds", "dt"};
    return RlStConstruct({
        .shaderClass = kRlLayoutShaderClass,
        .name = "st layout",
        .version = kVersion,
        .arguments = arguments,
        .uniforms = kRlLayoutUniforms,
        .globals = kGlobals,
        .defaultFlags = {1, 0, 3, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
        .setFlags = SetFlags,
        .release = Release,
    });
}
