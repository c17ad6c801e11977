// "multilayer paint" (reflectance): car paint as three layers, a clear
// lacquer on top (a highlight, a Fresnel-weighted mirror and the
// transmission into the layers below), a metallic flake layer (a conductor
// whose normal a fractal flake pattern bumps, or a reflectance shader put
// in its place) and a diffuse base coat in the surface colour.
#include "lishpro.h"

#include "lishaddb.h"
#include "limemman.h"
#include "sh_pipe.h"
#include "sh_rayrq.h"
#include "si_disp.h"
#include "si_fres.h"
#include "si_noise.h"
#include "st_refl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// Used for three things: the class this shader registers under, the limit on its metallic shader
// argument, and the class Prepare demands before it accepts that shader.
constexpr LtNat32 kReflectanceClass = 0x50002;
constexpr LtNat32 kNonReflectanceMessage = 1148;
// Serves both as the argument's default and as the index Prepare falls back to when the given
// refraction is below 1.
constexpr double kDefaultRefraction = 1.59144;
// The CPU's most flake octaves and its highest sharpness: a document's
// value past the limits is cut, so no height loops for long.
constexpr LtInt32 kMostOctaves = 10, kMostPower = 10;

// Positions in the argument list of rls_multilayer_paint_reflectanc, not argument ids. The first
// fifteen entries there must stay in this order, or Prepare reads the wrong values.
enum : LtNat32
{
    kLacquerSpecular,
    kLacquerTransmission,
    kLacquerMirror,
    kLacquerRoughness,
    kLacquerRefraction,
    kMetallicLayer,
    kMetallicRoughness,
    kMetallicFlakes,
    kMetallicShader,
    kMetallicScale,
    kMetallicAmplitude,
    kMetallicDetail,
    kMetallicSharpness,
    kBaseAmbient,
    kBaseDiffuse,
};

// The complex refractive index of the flakes' metal per channel, by the
// "metallic flakes" choice.
constexpr double kMetalN[3][3] = {
    {1.44955, 1.06063, 0.821856}, {0.197957, 0.174719, 0.161444}, {0.321011, 0.709687, 1.4925}};
// Rows and channels match kMetalN, so one flake choice picks the same row from both tables.
constexpr double kMetalK[3][3] = {
    {5.584, 3.55415, 2.42014}, {3.82834, 3.14067, 2.27324}, {3.49822, 2.11088, 1.76885}};

// The per-instance state, kept behind uniform 0. Flags allocates it zeroed, Prepare fills it,
// Evaluate and the flake height callback only read it, and End frees it.
struct PaintRecord
{
    double lacquerSpecular, lacquerTransmission, lacquerMirror, lacquerRoughness, lacquerRefraction;
    double metallicLayer;
    // Weights of the built-in metal. Prepare sets them to constants; no argument feeds them.
    double metalAmbient, metalDiffuse, metalSpecular, metalMirror;
    double metallicRoughness;
    double metalN[3], metalK[3];
    LtInt32 flakeType;
    // Null means that the built-in metal shades the flake layer.
    LtShader metallicShader;
    double metallicScale, metallicAmplitude;
    LtInt32 metallicDetail, metallicSharpness;
    // baseLayer is what metallicLayer leaves of 1, so the two layers below the lacquer share the
    // transmitted light.
    double baseLayer, baseAmbient, baseDiffuse;
    // Derived in Prepare from the arguments above, so that evaluation needs no further checks on
    // them.
    double lacquerExponent, metallicExponent, inverseMetallicScale, refractiveIndex;
    // Indexed by n or k (0 or 1), then flake choice, then channel.
    double table[2][3][3];
};

// Gives null when the allocation in Flags failed or End has run, so callers have to test the
// result.
PaintRecord *RecordOf(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, 0, &v);
    return static_cast<PaintRecord *>(v.value.ptr);
}

LtInt32 IntArgument(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v.value.i32;
}

// The type is tested before the pointer is used, so an argument that holds something other than a
// shader counts as none.
LtShader ShaderArgument(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v.type == LtTypeShader ? static_cast<LtShader>(v.value.ptr) : nullptr;
}

// The cap keeps a roughness or scale of zero from dividing by zero: 0.1 gives 10, while 0 and
// 0.00005 both give 10000. The cap meets the true inverse at 0.0001, so there is no jump for
// positive values.
double Inverse(double v)
{
    return std::fabs(v) >= 0.0001 ? 1 / v : 1e4;
}

// Declared ahead because IsPaint recognises a paint by this function's address.
LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data);

// Compares the first function of the shader's evaluation pair, which works for any instance of
// this paint whatever its arguments are.
bool IsPaint(LtShader shader)
{
    const LtFunc *pair = RlShaderGetEvaluationPair(shader);
    return pair && pair[0] == reinterpret_cast<LtFunc>(Evaluate);
}

// Whether the paint with this instance data is reached again through its
// metallic shader, along any chain of paints. Each is walked once.
bool HoldsItself(void *self)
{
    // Needed for loops that do not pass through self: with A leading to B, B to C and C back to B,
    // the walk from A would otherwise never end. It returns false there, as A itself is not
    // reached again.
    std::vector<void *> seen;
    for (LtShader shader = ShaderArgument(self, kMetallicShader); shader && IsPaint(shader);) {
        void *data = RlShaderGetDataFast(shader);
        if (data == self)
            return true;
        if (!data || std::find(seen.begin(), seen.end(), data) != seen.end())
            return false;
        seen.push_back(data);
        shader = ShaderArgument(data, kMetallicShader);
    }
    return false;
}

// Runs before the record can be used. A failed allocation still returns 0 and stores a null
// pointer, which Prepare, Evaluate and End each take as nothing to do.
LtStatus Flags(void *data)
{
    auto *record = static_cast<PaintRecord *>(LiAllocate(sizeof(PaintRecord)));
    if (record) {
        // Zeroing leaves metallicShader null and the layer weights at 0 until Prepare has run.
        std::memset(record, 0, sizeof *record);
        for (int i = 0; i < 3; ++i)
            for (int c = 0; c < 3; ++c)
                record->table[0][i][c] = kMetalN[i][c], record->table[1][i][c] = kMetalK[i][c];
    }
    const LtData v = RlDataPointer(record);
    RlShaderDataSetItem(data, kRlStUniform, 0, &v);
    return 0;
}

LtStatus End(void *data)
{
    if (PaintRecord *record = RecordOf(data))
        LiDeallocate(record);
    // The item is cleared after the free so that a later RecordOf finds null and not a dangling
    // pointer.
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, 0, &none);
    return 0;
}

// Or-ing in 0x40000002 gives the diagnostic a non-zero status even when the enquiry itself
// succeeded and only the class was wrong.
void PostNonReflectance(LtStatus status)
{
    LiDiagnosticBegin(status | 0x40000002, kNonReflectanceMessage, kRlProModule);
    LiDiagnosticString("non-reflectance shader");
    LiDiagnosticString("metallic shader");
    LiDiagnosticString("mulitlayer paint");
    LiDiagnosticEnd();
}

// Turns the arguments into the record's ready-to-use values. A metallic shader of the wrong class
// is reported but still returns 0, as the paint can shade with its built-in metal.
LtStatus Prepare(void *data)
{
    PaintRecord *r = RecordOf(data);
    if (!r)
        return 0;
    r->lacquerSpecular = RlStReal(data, kLacquerSpecular);
    r->lacquerTransmission = RlStReal(data, kLacquerTransmission);
    r->lacquerMirror = RlStReal(data, kLacquerMirror);
    r->lacquerRoughness = RlStReal(data, kLacquerRoughness);
    r->lacquerRefraction = RlStReal(data, kLacquerRefraction);
    // Clamped so that the base layer's share, 1 minus this, also stays within 0 to 1: a layer of
    // 0.3 leaves 0.7 for the base.
    r->metallicLayer = std::clamp(RlStReal(data, kMetallicLayer), 0.0, 1.0);
    r->metalAmbient = r->metalDiffuse = 0.1;
    r->metalSpecular = r->metalMirror = 0.8;
    r->metallicRoughness = RlStReal(data, kMetallicRoughness);
    LtData flakes{};
    // The value is read unsigned, so a negative choice is also past the last row and becomes row
    // 0.
    RlShaderDataGetItem(data, kRlStArgument, kMetallicFlakes, &flakes);
    // A choice past the table's rows is its first.
    const LtNat32 row = flakes.value.n32 <= 2 ? flakes.value.n32 : 0;
    std::copy_n(r->table[0][row], 3, r->metalN);
    std::copy_n(r->table[1][row], 3, r->metalK);
    r->flakeType = static_cast<LtInt32>(row);
    r->metallicScale = RlStReal(data, kMetallicScale);
    r->metallicAmplitude = RlStReal(data, kMetallicAmplitude);
    r->metallicDetail = IntArgument(data, kMetallicDetail);
    r->metallicSharpness = IntArgument(data, kMetallicSharpness);
    r->baseLayer = 1 - r->metallicLayer;
    r->baseAmbient = RlStReal(data, kBaseAmbient);
    r->baseDiffuse = RlStReal(data, kBaseDiffuse);
    r->lacquerExponent = Inverse(r->lacquerRoughness);
    r->metallicExponent = Inverse(r->metallicRoughness);
    r->inverseMetallicScale = Inverse(r->metallicScale);
    // The argument's range starts at 0, so values below 1 can arrive: 0.5 becomes 1.59144, while
    // 1.3 is kept.
    r->refractiveIndex = r->lacquerRefraction < 1 ? kDefaultRefraction : r->lacquerRefraction;
    // Cleared before the checks, so each path that refuses the new shader also drops the one from
    // an earlier prepare.
    r->metallicShader = nullptr;
    // A metallic shader that leads back to this paint would shade without
    // end: refused, the built-in metal shades instead.
    if (HoldsItself(data))
        return kRlProRefused;
    if (LtShader shader = ShaderArgument(data, kMetallicShader)) {
        LtNat32 shaderClass = 0;
        const LtStatus status = LiShaderEnquire(shader, &shaderClass, nullptr, nullptr, nullptr);
        if (status != 0 || shaderClass != kReflectanceClass) {
            PostNonReflectance(status);
        } else {
            r->metallicShader = shader;
            LiShaderReset(shader);
        }
    }
    return 0;
}

// Evaluations of one thread nest through the metallic shaders a paint
// runs; a paint met again inside itself uses its built-in metal.
constexpr int kDeepestNesting = 16;
// A stack of the instance data whose metallic shaders are now running on this thread; only the
// first t_depth entries are valid. Being per thread, it does not mistake the same paint shading on
// another thread for a recursion.
thread_local const void *t_running[kDeepestNesting];
thread_local int t_depth = 0;

// The largest channel, the later one of equals.
double Largest(const double *c)
{
    double g = c[0];
    for (int i = 1; i < 3; ++i)
        if (c[i] >= g)
            g = c[i];
    return g;
}

// Writes the flake layer's colour to M. A is the ambient light, C the surface colour and unbumped
// the normal before the flakes tilted it; g->N holds the tilted one at this point.
void Metal(RlShaderGlobals *g, const PaintRecord &r, void *data, const double *A, const double *C,
           const double *unbumped, double *M)
{
    // A full stack counts as running, so a chain deeper than 16 falls back to the built-in metal
    // and never writes past the array.
    bool running = t_depth == kDeepestNesting;
    for (int i = 0; i < t_depth; ++i)
        running = running || t_running[i] == data;
    if (r.metallicShader && !running) {
        t_running[t_depth++] = data;
        // The shader runs even if the push fails, and the pop is then skipped to keep pushes and
        // pops paired.
        const bool pushed = LiShaderPushEnvironment() == 0;
        LiShaderExecute(r.metallicShader);
        // The metallic shader leaves its result in g->Co, which is read before its environment is
        // popped.
        std::copy_n(g->Co, 3, M);
        if (pushed)
            LiShaderPopEnvironment();
        --t_depth;
        return;
    }
    double D[3] = {}, S[3] = {}, F[3] = {}, R2[3] = {};
    // Diffuse light is gathered again here because the D of Evaluate was computed with the
    // unbumped normal.
    LiDiffuseTermWithNormal(D, g->N);
    for (int i = 0; i < 3; ++i)
        M[i] = (r.metalAmbient * A[i] + r.metalDiffuse * D[i]) * C[i];
    // Not multiplied by C: the highlight takes its tint from the metal's own refractive index per
    // channel.
    LiSpecularFresnelTerm(S, r.metalN, r.metalK, r.metallicExponent);
    for (int i = 0; i < 3; ++i)
        M[i] += r.metalSpecular * S[i];
    LiFresnelReflect(F, R2, r.metalN, r.metalK);
    // A tilted flake can mirror into the real surface. The reflected direction is therefore tested
    // against the unbumped normal, and for unit vectors anything more than about 84 degrees from
    // it (cosine 0.1 or less) traces no ray.
    const double along = R2[0] * unbumped[0] + R2[1] * unbumped[1] + R2[2] * unbumped[2];
    if (along > 0.1) {
        for (double &f : F)
            f *= r.metalMirror;
        // One ray serves three channels, so it carries the largest weight: F of 0.9, 0.7 and 0.5
        // becomes 0.72, 0.56 and 0.4 after the mirror factor, and the ray gets 0.72.
        const double weight = Largest(F);
        double traced[3] = {};
        LiRayTraceReflected(traced, g->Pw, R2, weight);
        for (int i = 0; i < 3; ++i)
            M[i] += F[i] * traced[i];
    }
}

// On entry g->Co holds the surface colour; on return it holds the sum of lacquer highlight, metal,
// base coat and mirror. Without a record or a normal the colour is left as it came.
LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    PaintRecord *record = RecordOf(data);
    if (!record || !g->N)
        return 0;
    const PaintRecord &r = *record;
    LiClampNormal(g->N, g->Ng, g->unitI);
    double C[3], A[3] = {}, D[3] = {}, H[3] = {};
    // Saved first, since g->Co is about to become the accumulator.
    std::copy_n(g->Co, 3, C);
    std::fill_n(g->Co, 3, 0.0);
    LiAmbientTerm(A);
    LiDiffuseTerm(D);
    LiSpecularTerm(H, r.lacquerExponent);
    for (int i = 0; i < 3; ++i) {
        H[i] *= r.lacquerSpecular;
        if (g->reverse)
            H[i] *= C[i];
        g->Co[i] += H[i];
    }
    double f = 0, R[3] = {};
    // Stays 1 when the Fresnel call returns 0: the layers below then get no light and the mirror
    // takes full weight.
    double mirror = 1;
    if (LiFresnelSolidReflect(&f, R, nullptr, r.refractiveIndex) != 0) {
        // The light that reaches the lower layers. With f = 0.04 and transmission 0.9 it is 0.96 *
        // 0.9 = 0.864; a metallic layer of 0.3 takes 0.2592 of that and the base 0.6048.
        const double T = (1 - f) * r.lacquerTransmission;
        if (r.metallicLayer > 0) {
            double unbumped[3], M[3] = {};
            std::copy_n(g->N, 3, unbumped);
            if (g->P) {
                // Dividing the position by the scale makes flakes grow with it: a scale of 2
                // halves the coordinates, so the pattern is twice as large.
                const double k = r.inverseMetallicScale;
                const double p[3] = {g->P[0] * k, g->P[1] * k, g->P[2] * k};
                // Replaces g->N with the bumped normal, taking heights from the callback, which
                // receives this record as its user pointer.
                LiCalculateNormal3D(g->N, p, RlMultilayerPaintFlakeHeight, record);
            }
            Metal(g, r, data, A, C, unbumped, M);
            // Only the metal may see the bumped normal, so the smooth one is put back before
            // anything else is shaded.
            std::copy_n(unbumped, 3, g->N);
            for (int i = 0; i < 3; ++i)
                g->Co[i] += T * r.metallicLayer * M[i];
        }
        // D and A date from before the bump, so the base coat looks smooth under the flakes.
        for (int i = 0; i < 3; ++i)
            g->Co[i] += T * r.baseLayer * (r.baseDiffuse * D[i] + r.baseAmbient * A[i]) * C[i];
        // Written as a negation so that an f that is not a number also stops here, with the other
        // layers already in g->Co.
        if (!(f > 0))
            return 0;
        mirror = f;
    }
    double traced[3] = {};
    LiRayTraceReflected(traced, g->Pw, R, mirror);
    for (int i = 0; i < 3; ++i)
        g->Co[i] += mirror * r.lacquerMirror * traced[i];
    return 0;
}

RlStArgument Own(LtNat32 id, const char *name, LtData fallback, const RlStRange *limits,
                 const RlStRange *second = nullptr, LtNat32 version = kRlVersion56, LtNat32 flags = 1)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = fallback,
            .flags = flags,
            .version = version,
            .limits = limits,
            .second = second};
}

LtData Real(double v)
{
    return RlDataReal(v, LtTypeFloat);
}

LtData Int(LtInt32 v)
{
    LtData d{};
    d.type = LtTypeInt32;
    d.value.i32 = v;
    return d;
}

} // namespace

// Sums octaves of folded noise, each at twice the frequency and half the weight of the one before.
// With detail 3 and noise values 0.3, 0.5 and 0.9 the sum is 0.2 + 0 + 0.4 * 0.25 = 0.3; sharpness
// 2 squares it to 0.09, and an amplitude of 0.1 gives a height of 0.009.
double RlMultilayerPaintFlakeHeight(const double *point, void *record)
{
    const auto *r = static_cast<const PaintRecord *>(record);
    if (!r || !point)
        return 0;
    double p[3] = {point[0], point[1], point[2]};
    double s = 0, a = 1;
    // A detail of 0 or less runs no octave, so the height is 0 and the surface stays flat.
    for (LtInt32 i = 0; i < std::min(r->metallicDetail, kMostOctaves); ++i, a *= 0.5) {
        s += std::fabs(0.5 - LiNoise3(p)) * a;
        for (double &c : p)
            c *= 2;
    }
    // Sharpness 1 or less keeps the plain sum; a higher value raises it to that power.
    double h = s;
    for (LtInt32 i = 1; i < std::min(r->metallicSharpness, kMostPower); ++i)
        h *= s;
    return r->metallicAmplitude * h;
}

LtStatus rls_multilayer_paint_reflectanc(void)
{
    static constexpr RlStRange kUnit = RlStBetween(0, 1), kAtLeast0 = RlStAtLeast(0),
                               kRefraction = RlStBetween(0, 2), kScaleSuggested = RlStBetween(0, 10),
                               kTen = RlStBetween(0, 10);
    static constexpr LtNat32 kFlakes[] = {0, 1, 2}, kReflectances[] = {kReflectanceClass};
    const LtData none = RlDataNat32(0, LtTypeEnum);
    // New entries must not shift the existing ones: the enum and kHistories both refer to them by
    // position.
    const RlStArgument arguments[] = {
        Own(23, "lacquer specular factor", Real(0.3), &kUnit),
        Own(24, "lacquer transmission factor", Real(0.9), &kUnit),
        {.kind = RlStKind::Clone,
         .id = 10009,
         .newId = 25,
         .name = "lacquer mirror factor",
         .fallback = Real(0.2)},
        Own(26, "lacquer roughness", Real(0.1), &kUnit),
        Own(27, "lacquer refraction", Real(kDefaultRefraction), &kRefraction),
        {.kind = RlStKind::Dictionary, .id = 10067, .version = kRlVersion60},
        Own(29, "metallic roughness", Real(0.1), &kUnit),
        {.kind = RlStKind::Own,
         .id = 30,
         .name = "metallic flakes",
         .fallback = none,
         .version = kRlVersion56,
         .limitValues = kFlakes,
         .secondValues = kFlakes},
        {.kind = RlStKind::Own,
         .id = 31,
         .name = "metallic shader",
         .type = LtTypeShader,
         .version = kRlVersion60,
         .limitValues = kReflectances},
        Own(32, "metallic scale", Real(1.0), &kAtLeast0, &kScaleSuggested, 0x07010300, 0x11),
        Own(34, "metallic amplitude", Real(0.1), &kRlStOpen, &kUnit, 0x07010300),
        Own(36, "metallic detail", Int(3), &kTen),
        Own(37, "metallic sharpness", Int(1), &kTen),
        {.kind = RlStKind::Clone,
         .id = 10006,
         .newId = 38,
         .name = "base ambient factor",
         .fallback = Real(0.2)},
        Own(39, "base diffuse factor", Real(0.7), &kUnit),
        RlStReflectanceKd(),
        RlStReflectanceKt(),
        Own(33, "metallic scale", Real(1.0), &kTen),
        Own(35, "metallic amplitude", Real(0.1), &kUnit),
        Own(40, "lacquer mirror factor", Real(0.2), &kUnit),
        Own(41, "metallic layer factor", Real(0.0), &kUnit),
        {.kind = RlStKind::Own,
         .id = 42,
         .name = "metallic shader",
         .type = LtTypeShader,
         .version = kRlVersion56},
        Own(43, "base ambient factor", Real(0.2), &kUnit),
    };
    // Pairs of positions in the list above that describe the same setting: {9, 17} joins the two
    // "metallic scale" entries.
    static const RlStHistory kHistories[] = {{2, 19}, {5, 20}, {8, 21}, {9, 17}, {10, 18}, {13, 22}};
    // The single uniform is the pointer to the PaintRecord, which RecordOf reads at index 0.
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeGenericPtr, 0x100}};
    static const char *const kGlobals[] = {"Co", "Pw", "P", "Ng", "N", "unitI", "reverse", "raytrace"};
    return RlStConstruct({
        .shaderClass = kReflectanceClass,
        .name = "multilayer paint",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 16, 1, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
        .setFlags = Flags,
        .release = End,
    });
}
