// The three anisotropic reflectances: a plastic whose diffuse and specular
// light come from the anisotropic terms, the rows of parallel cylinders
// oriented along the texture's s direction ("wrapped anisotropic"), along s
// and t blended by a bias ("wrapped woven anisotropic"), or round the
// centre of each texture cell ("wrapped circular anisotropic").
#include "lishpro.h"

#include "limemman.h"
#include "pr_aniso.h"
#include "pr_hilit.h"
#include "sh_pipe.h"
#include "st_refl.h"

#include <cmath>

namespace
{

constexpr LtNat32 kReflectanceClass = 0x50002;
constexpr LtNat32 kVersion71 = 0x07010300;

// Positions shared by the three shaders.
enum : LtNat32
{
    // These are indexes into each shader's argument array, so their order must follow
    // RL_ANISOTROPIC_COMMON: four dictionary entries for 0 to 3, then specular colour, floor
    // height and cylinder distance.
    kAmbient,
    kDiffuse,
    kSpecular,
    kRoughness,
    kSpecularColour,
    kFloorHeight,
    kCylinderDistance,
};
// The woven shader's bias and the circular shader's cell size.
constexpr LtNat32 kBias = 7, kScale = 7, kWidth = 8, kHeight = 9;
// "reflectance kd" of each shader.
constexpr LtNat32 kPlainKd = 7, kWovenKd = 8, kCircularKd = 10;

// Uniform slots: the exponent, its whole number, the highlight colour,
// then the circular shader's two cell factors, then the table.
constexpr LtNat32 kExponent = 0, kWholeExponent = 1, kHighlight = 2, kCellS = 3, kCellT = 4;
// The table's slot differs because the two cell factors take slots 3 and 4 in the circular shader.
// Each value must match the place of the LtTypeGenericPtr entry in that shader's uniform array.
constexpr LtNat32 kPlainTable = 3, kCircularTable = 5;

RlAnisotropicTable *Table(void *data, LtNat32 slot)
{
    return static_cast<RlAnisotropicTable *>(RlStUniformValue(data, slot).value.ptr);
}

// Only overwrites the pointer and frees nothing, so a caller that owns the old table has to
// release it first.
void SetTable(void *data, LtNat32 slot, RlAnisotropicTable *table)
{
    LtData v{};
    v.type = LtTypeGenericPtr;
    v.value.ptr = table;
    RlShaderDataSetItem(data, kRlStUniform, slot, &v);
}

// A cell factor 1 / size, or 1e6 for a size too small to invert.
double CellFactor(double size)
{
    // A size of 0.5 gives 2 and a size of 0 gives 1000000. The sign survives, -0.5 giving -2,
    // since only the test uses the absolute value.
    return std::fabs(size) >= 0.000001 ? 1 / size : 1000000;
}

// Shared by the three prepare callbacks, which differ in where "reflectance kd" stands, where the
// table is kept and whether there are cell factors. The exponent from RlProHighlightPrepare is
// what the new table is built from, so that call comes first.
LtStatus Prepare(void *data, LtNat32 kd, LtNat32 tableSlot, bool circular)
{
    const double e = RlProHighlightPrepare(data, kd);
    if (circular) {
        // The scale multiplies both sides of the cell: width 2 with scale 0.5 is a cell 1 wide,
        // hence a factor of 1.
        const double k = RlStReal(data, kScale);
        RlStSetReal(data, kRlStUniform, kCellS, CellFactor(RlStReal(data, kWidth) * k));
        RlStSetReal(data, kRlStUniform, kCellT, CellFactor(RlStReal(data, kHeight) * k));
    }
    // The instance owns its table, so one left by an earlier prepare is released before the slot
    // is overwritten; otherwise each further prepare would leak a table.
    if (RlAnisotropicTable *old = Table(data, tableSlot))
        LiDeallocate(old);
    SetTable(data, tableSlot, LiAnisotropicTermUniforms(e));
    return 0;
}

LtStatus PlainPrepare(void *data)
{
    return Prepare(data, kPlainKd, kPlainTable, false);
}
LtStatus WovenPrepare(void *data)
{
    return Prepare(data, kWovenKd, kPlainTable, false);
}
LtStatus CircularPrepare(void *data)
{
    return Prepare(data, kCircularKd, kCircularTable, true);
}

// A new or copied instance starts without a table: its first prepare
// makes its own.
template <LtNat32 Slot>
LtStatus Flags(void *data)
{
    // The pointer is dropped without being freed, since in a copied instance it may still belong
    // to the source. Freeing it here, or keeping it until End, would release the same table twice.
    SetTable(data, Slot, nullptr);
    return 0;
}

// The slot is a template parameter because the callback receives nothing but the instance data. It
// has to be the slot the shader's prepare uses.
template <LtNat32 Slot>
LtStatus End(void *data)
{
    if (RlAnisotropicTable *table = Table(data, Slot))
        LiDeallocate(table);
    // Clearing the slot after the release means a second End, or a later prepare, finds no table
    // to free.
    SetTable(data, Slot, nullptr);
    return 0;
}

// The two terms for one direction across the threads.
void Terms(void *data, LtNat32 tableSlot, const double *direction, double *D, double *S)
{
    // The table and exponent come from the last prepare, while distance and floor height are read
    // from the arguments at each call. Callers pass D and S already zeroed.
    RlAnisotropicTable *table = Table(data, tableSlot);
    const double e = RlStUniformReal(data, kExponent), d = RlStReal(data, kCylinderDistance),
                 h = RlStReal(data, kFloorHeight);
    LiAnisotropicDiffuseTerm(table, D, e, direction, d, h);
    LiAnisotropicSpecularTerm(table, S, e, direction, d, h);
}

// Co = (A × ambient + D × diffuse) × Co + S × highlight, channel by channel.
void Combine(RlShaderGlobals *g, void *data, const double *D, const double *S)
{
    double A[3] = {}, highlight[3];
    LiAmbientTerm(A);
    RlStUniformTriple(data, kHighlight, highlight);
    const double ka = RlStReal(data, kAmbient), kd = RlStReal(data, kDiffuse);
    // Co is both the surface colour read and the result written. With A 0.2, ka 1, D 0.6, kd 0.5,
    // Co 0.8, S 0.3 and highlight 0.5, the channel becomes (0.2 + 0.3) × 0.8 + 0.15 = 0.55. The
    // highlight is not tinted by Co.
    for (int c = 0; c < 3; ++c)
        g->Co[c] = (A[c] * ka + D[c] * kd) * g->Co[c] + S[c] * highlight[c];
}

void SetPower(RlShaderGlobals *g, void *data)
{
    // The slot holds an LtTypeInt32, so it is fetched as a whole LtData and read through i32
    // rather than with the helper for reals.
    LtData whole{};
    RlShaderDataGetItem(data, kRlStUniform, kWholeExponent, &whole);
    g->specular_power = whole.value.i32;
}

const double kNoDirection[3] = {0, 0, 0};

// Lets the evaluators index a surface derivative without testing for null: a missing one acts as a
// vector of zeros.
const double *Direction(const double *d)
{
    return d ? d : kNoDirection;
}

LtStatus PlainEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    SetPower(g, data);
    double D[3] = {}, S[3] = {};
    Terms(data, kPlainTable, Direction(g->dPds), D, S);
    Combine(g, data, D, S);
    return 0;
}

LtStatus WovenEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    SetPower(g, data);
    const double w = RlStReal(data, kBias);
    double Ds[3] = {}, Ss[3] = {}, Dt[3] = {}, St[3] = {};
    // A bias of exactly 1 or 0 needs one direction only, and the skipped terms stay zero. At w = 1
    // the blend is 0 + (Dt - 0) × 1 = Dt; at w = 0 it is Ds + (0 - Ds) × 0 = Ds.
    if (w != 1.0)
        Terms(data, kPlainTable, Direction(g->dPds), Ds, Ss);
    if (w != 0.0)
        Terms(data, kPlainTable, Direction(g->dPdt), Dt, St);
    double D[3], S[3];
    for (int c = 0; c < 3; ++c) {
        // The bias may go up to 6, so beyond 1 this extrapolates: Ds 0.4 and Dt 0.6 at w = 2 give
        // 0.8.
        D[c] = Ds[c] + (Dt[c] - Ds[c]) * w;
        S[c] = Ss[c] + (St[c] - Ss[c]) * w;
    }
    Combine(g, data, D, S);
    return 0;
}

LtStatus CircularEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    SetPower(g, data);
    const double *dPds = Direction(g->dPds), *dPdt = Direction(g->dPdt);
    // Texture coordinates become cell counts. With s = 0.8 and a cell 0.5 wide the factor is 2, so
    // u = 1.6, the cell's centre is at 1.5 and fu is 0.1.
    const double u = g->s * RlStUniformReal(data, kCellS), v = g->t * RlStUniformReal(data, kCellT);
    // The point's offset from the centre of its cell, each in [-0.5, 0.5).
    const double fu = u - (std::floor(u) + 0.5), fv = v - (std::floor(v) + 0.5);
    double V[3];
    // The offset is carried onto the surface through the two derivatives, giving a vector that
    // points away from the cell's centre. Used as the direction across the threads, it makes them
    // run in circles.
    for (int i = 0; i < 3; ++i)
        V[i] = fu * g->ds * dPds[i] + fv * g->dt * dPdt[i];
    double length = std::sqrt(V[0] * V[0] + V[1] * V[1] + V[2] * V[2]);
    // At a cell's centre the circles have no direction: the diagonal.
    if (!(length >= 0.000001)) {
        for (int i = 0; i < 3; ++i)
            V[i] = dPds[i] + dPdt[i];
        length = std::sqrt(V[0] * V[0] + V[1] * V[1] + V[2] * V[2]);
    }
    // With both derivatives missing even the diagonal has no length; the division is skipped and
    // Terms receives the zero vector.
    if (length > 0)
        for (double &x : V)
            x /= length;
    double D[3] = {}, S[3] = {};
    Terms(data, kCircularTable, V, D, S);
    Combine(g, data, D, S);
    return 0;
}

// Positions 0 to 6 of the three shaders.
constexpr RlStRange kUnit = RlStBetween(0, 1), kDistance = RlStBetween(0, 4), kRough = RlStBetween(0, 100),
                    kBiasRange = RlStBetween(0, 6), kNonNegative = RlStAtLeast(0);

// Limits are passed by address, so they must outlive the declaration; the ranges used here are
// constants at namespace scope.
RlStArgument Own(LtNat32 id, const char *name, double fallback, const RlStRange *limits, LtNat32 flags = 0x1)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataReal(fallback, LtTypeFloat),
            .flags = flags,
            .version = kRlVersion56,
            .limits = limits};
}

// A macro, since it expands to several entries inside a braced list. Adding or moving an entry
// shifts the shared positions, the kd positions and the history pairs.
#define RL_ANISOTROPIC_COMMON                                                                                \
    {.kind = RlStKind::Dictionary, .id = 10006}, {.kind = RlStKind::Dictionary, .id = 10007},                \
        {.kind = RlStKind::Dictionary, .id = 10008}, {.kind = RlStKind::Dictionary, .id = 10005},            \
        RlStSpecularColour(), Own(28, "floor height", 0.0, &kUnit),                                          \
        Own(29, "cylinder distance", 1.0, &kDistance)

// The older forms of positions 0 to 3, from the given id on.
#define RL_ANISOTROPIC_OLDER(id)                                                                             \
    Own(id, "ambient factor", 1.0, &kUnit), Own(id + 1, "diffuse factor", 0.5, &kUnit),                      \
        Own(id + 2, "specular factor", 0.5, &kUnit), Own(id + 3, "roughness", 0.1, &kRough)

constexpr LtNat32 kFlags[8] = {1, 0, 3, 0x440023, 0, 0, 0, 0};

// The arrays arrive as spans, which own nothing, so the callers keep them static. The four
// callbacks are left for the caller to fill in.
RlStDeclaration Declaration(const char *name, std::span<const RlStArgument> arguments,
                            std::span<const RlStHistory> histories, std::span<const RlStUniform> uniforms,
                            std::span<const char *const> globals)
{
    RlStDeclaration d{
        .shaderClass = kReflectanceClass,
        .name = name,
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = histories,
        .uniforms = uniforms,
        .globals = globals,
    };
    for (int i = 0; i < 8; ++i)
        d.defaultFlags[i] = kFlags[i];
    return d;
}

// The order gives the slot numbers: exponent, whole exponent, highlight colour, table. The plain
// and woven shaders share it.
const RlStUniform kPlainUniforms[] = {{"Unnamed", LtTypeFloat, 0x100},
                                      {"Unnamed", LtTypeInt32, 0x100},
                                      {"Unnamed", LtTypeColour, 0x100},
                                      {"Unnamed", LtTypeGenericPtr, 0x100}};

} // namespace

LtStatus rls_wrapped_anisotropic_reflect(void)
{
    static const RlStArgument kArguments[] = {
        RL_ANISOTROPIC_COMMON,
        RlStReflectanceKd(),
        RlStReflectanceKt(),
        RL_ANISOTROPIC_OLDER(30),
    };
    // Each pair links a current position to its older form. Seven common entries, kd and kt fill 0
    // to 8, so "ambient factor" stands at 9; the other shaders start later by the number of
    // arguments they add.
    static const RlStHistory kHistories[] = {{0, 9}, {1, 10}, {2, 11}, {3, 12}};
    static const char *const kGlobals[] = {"Co", "dPds", "specular_power"};
    RlStDeclaration d = Declaration("wrapped anisotropic", kArguments, kHistories, kPlainUniforms, kGlobals);
    d.evaluate = PlainEvaluate;
    d.prepare = PlainPrepare;
    // Prepare, setFlags and release have to name the same slot, or a value that is not a table
    // would be taken for one.
    d.setFlags = Flags<kPlainTable>;
    d.release = End<kPlainTable>;
    return RlStConstruct(d);
}

LtStatus rls_wrapped_woven_anisotropic_r(void)
{
    static const RlStArgument kArguments[] = {
        RL_ANISOTROPIC_COMMON, Own(30, "bias", 0.5, &kBiasRange), RlStReflectanceKd(),
        RlStReflectanceKt(),   RL_ANISOTROPIC_OLDER(31),
    };
    static const RlStHistory kHistories[] = {{0, 10}, {1, 11}, {2, 12}, {3, 13}};
    static const char *const kGlobals[] = {"Co", "dPds", "dPdt", "specular_power"};
    RlStDeclaration d =
        Declaration("wrapped woven anisotropic", kArguments, kHistories, kPlainUniforms, kGlobals);
    d.evaluate = WovenEvaluate;
    d.prepare = WovenPrepare;
    d.setFlags = Flags<kPlainTable>;
    d.release = End<kPlainTable>;
    return RlStConstruct(d);
}

LtStatus rls_wrapped_circular_anisotropi(void)
{
    static const RlStArgument kArguments[] = {
        RL_ANISOTROPIC_COMMON,
        {.kind = RlStKind::Dictionary, .id = 10001, .version = kVersion71},
        Own(31, "width", 1.0, &kNonNegative, 0x81),
        Own(32, "height", 1.0, &kNonNegative, 0x81),
        RlStReflectanceKd(),
        RlStReflectanceKt(),
        RL_ANISOTROPIC_OLDER(33),
    };
    static const RlStHistory kHistories[] = {{0, 12}, {1, 13}, {2, 14}, {3, 15}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100},  {"Unnamed", LtTypeInt32, 0x100},
        {"Unnamed", LtTypeColour, 0x100}, {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},  {"Unnamed", LtTypeGenericPtr, 0x100}};
    // Names the globals that CircularEvaluate reads or writes; the list has to grow with it.
    static const char *const kGlobals[] = {"Co", "s", "t", "dPds", "dPdt", "ds", "dt", "specular_power"};
    RlStDeclaration d =
        Declaration("wrapped circular anisotropic", kArguments, kHistories, kUniforms, kGlobals);
    d.evaluate = CircularEvaluate;
    d.prepare = CircularPrepare;
    d.setFlags = Flags<kCircularTable>;
    d.release = End<kCircularTable>;
    return RlStConstruct(d);
}
