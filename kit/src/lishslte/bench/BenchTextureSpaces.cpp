// 10^6 evaluations of each texture space through its evaluate entry (the
// instance data read through the shader database, as the shading state
// runs it) beside a hand-written loop of the same formula with its
// constants in local variables; the time per evaluation and the ratio of
// the two are printed. Both ways must give the same sums before they are
// timed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "FakeShaderConstructors.h"
#include "si_entry.h"
#include "ligeom.h"
#include "limemman.h"
#include "lishader.h"
#include "lishslte.h"
#include "lixform.h"
#include "ss_entry.h"
#include "st_cnstr.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

LI_EXPORT LtStatus LiPrimitiveSetTransform(_LtPrimitive *primitive, LtTransform transform);

namespace
{

constexpr int kPoints = 1000000;
constexpr double kPi = 3.14159265358979323846;

void PointAt(int p, double *P, double *N)
{
    const double a = p * 1e-5;
    P[0] = 1.5 * std::cos(a) + 0.1;
    P[1] = 1.5 * std::sin(3 * a) - 0.2;
    P[2] = std::sin(a);
    N[0] = std::cos(7 * a);
    N[1] = std::sin(5 * a);
    N[2] = 0.6;
}

struct Globals
{
    RlShaderGlobals g{};
    double dPdu[3] = {1, 0, 0}, dPdv[3] = {0, 1, 0};
    Globals()
    {
        g.N = g.storageN;
        g.P = g.storageP;
        g.Pw = g.storagePw;
        g.dPds = g.storageDPds;
        g.dPdt = g.storageDPdt;
        g.dPdu = dPdu;
        g.dPdv = dPdv;
    }
};

double Sum(const RlShaderGlobals &g)
{
    return g.s + g.t + g.ds + g.dt + g.dPds[0] + g.dPds[1] + g.dPds[2] + g.dPdt[0] + g.dPdt[1] + g.dPdt[2];
}

struct Space
{
    const char *name;
    LtShader shader;
    // The primitive shaded, for the space that reads it.
    LtPrimitive primitive;
};
std::vector<Space> g_spaces;

double ThroughTheEntry(LtShader s, LtPrimitive primitive, int count)
{
    Globals globals;
    RlShaderGlobals *g = &globals.g;
    g->prim = primitive;
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
    LtShaderPrototype prototype = LiShaderGetShaderPrototype(s);
    void *data = RlShaderGetDataFast(s);
    double sum = 0;
    for (int p = 0; p < count; ++p) {
        PointAt(p, g->P, g->N);
        g->Pw[0] = g->P[0], g->Pw[1] = g->P[1], g->Pw[2] = g->P[2];
        g->u = g->P[0], g->v = g->P[1], g->du = g->dv = 0.01;
        g->s = g->P[0], g->t = g->P[1], g->ds = g->dt = 1;
        for (int i = 0; i < 3; ++i)
            g->dPds[i] = i == 0, g->dPdt[i] = i == 1;
        evaluate(prototype, g, data);
        sum += Sum(*g);
    }
    return sum;
}

// The same formulas written out, with the spaces' default frames: every
// plane at scale 2, the sphere and the cylinder about +z from +x, the
// "layout" with "s scale" 2 and "t offset" 0.5, the "transformation" of a
// scaling by 4 and 0.5 and the "local auto axis" on a primitive scaled by
// 2 whose "P" is the world point.
struct Out
{
    double s, t, ds, dt, a[3], b[3];
};

double SumOf(const Out &o)
{
    return o.s + o.t + o.ds + o.dt + o.a[0] + o.a[1] + o.a[2] + o.b[0] + o.b[1] + o.b[2];
}

Out Plane(const std::string &name, const double *P, const double *N)
{
    const double r = 0.5;
    if (name == "z plane")
        return {P[0] * r, -P[1] * r, 2, 2, {1, 0, 0}, {0, -1, 0}};
    if (name == "y plane")
        return {-P[0] * r, -P[2] * r, 2, 2, {-1, 0, 0}, {0, 0, -1}};
    if (name == "x plane")
        return {P[1] * r, -P[2] * r, 2, 2, {0, 1, 0}, {0, 0, -1}};
    // "auto axis" at scale 1.
    const double x = std::fabs(N[0]), y = std::fabs(N[1]), z = std::fabs(N[2]);
    if (x > y && x > z)
        return N[0] < 0 ? Out{-P[1], -P[2], 1, 1, {0, -1, 0}, {0, 0, -1}}
                        : Out{P[1], -P[2], 1, 1, {0, 1, 0}, {0, 0, -1}};
    if (x <= y && y > z)
        return N[1] < 0 ? Out{P[0], -P[2], 1, 1, {1, 0, 0}, {0, 0, -1}}
                        : Out{-P[0], -P[2], 1, 1, {-1, 0, 0}, {0, 0, -1}};
    return N[2] < 0 ? Out{P[0], P[1], 1, 1, {1, 0, 0}, {0, 1, 0}}
                    : Out{P[0], -P[1], 1, 1, {1, 0, 0}, {0, -1, 0}};
}

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void CrossUnit(const double *a, const double *b, double *out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
    const double l = std::sqrt(Dot(out, out));
    for (int i = 0; i < 3; ++i)
        out[i] /= l;
}

// The frame about +z from +x, in locals: reference R, side Q, pole A.
constexpr double kR[3] = {1, 0, 0}, kQ[3] = {0, 1, 0}, kA[3] = {0, 0, 1};

Out Sphere(const double *P)
{
    const double d[3] = {P[0], P[1], P[2]}, h = Dot(d, kA);
    const double p[3] = {d[0] - h * kA[0], d[1] - h * kA[1], d[2] - h * kA[2]};
    const double l = std::sqrt(Dot(p, p)), m = l < 0.001 ? 0.001 : l;
    const double c = Dot(p, kR) / m, phi = c >= 1 ? 0 : c <= -1 ? kPi : std::acos(c);
    const double D = std::sqrt(Dot(d, d));
    const double g = D < 0.001 ? 1 : -h / D;
    const double theta = g >= 1 ? 0.001 : g <= -1 ? kPi : std::acos(g);
    Out o{(Dot(d, kQ) > 0 ? phi : 2 * kPi - phi) / (2 * kPi), -theta / kPi, l * 2 * kPi, D * kPi, {}, {}};
    CrossUnit(kA, d, o.a);
    CrossUnit(o.a, d, o.b);
    return o;
}

Out Cylinder(const double *P)
{
    const double d[3] = {P[0], P[1], P[2]}, h = Dot(d, kA);
    const double p[3] = {d[0] - h * kA[0], d[1] - h * kA[1], d[2] - h * kA[2]};
    const double l = std::sqrt(Dot(p, p)), m = l < 0.001 ? 0.001 : l;
    const double radial[3] = {p[0] / m, p[1] / m, p[2] / m};
    const double c = Dot(radial, kR), phi = c >= 1 ? 0.001 : c <= -1 ? kPi : std::acos(c);
    Out o{(Dot(d, kQ) > 0 ? phi : 2 * kPi - phi) / (2 * kPi), -h, m * 2 * kPi, 1, {}, {0, 0, -1}};
    CrossUnit(kA, radial, o.a);
    return o;
}

// The plane frame of the default normal and up, in locals.
Out Arbitrary(const double *P)
{
    static constexpr double kS[3] = {1, 0, 0}, kT[3] = {0, -1, 0}, kOrigin[3] = {0, 0, 0};
    const double d[3] = {P[0] - kOrigin[0], P[1] - kOrigin[1], P[2] - kOrigin[2]};
    return {Dot(d, kS), Dot(d, kT), 1, 1, {kS[0], kS[1], kS[2]}, {kT[0], kT[1], kT[2]}};
}

// "local auto axis" on the primitive scaled by 2: the point carried back
// through the transform and stretched by the factors, the normal through
// the inverse's transpose, and ds, dt over the factors.
Out LocalAutoAxis(const double *P, const double *N)
{
    constexpr double kInverse = 0.5, kFactor = 2;
    const double q[3] = {P[0] * kInverse * kFactor, P[1] * kInverse * kFactor, P[2] * kInverse * kFactor};
    const double n[3] = {N[0] * kFactor, N[1] * kFactor, N[2] * kFactor};
    Out o = Plane("auto axis", q, n);
    o.ds /= kFactor;
    o.dt /= kFactor;
    return o;
}

double ByHand(const std::string &name, int count)
{
    double sum = 0;
    for (int p = 0; p < count; ++p) {
        double P[3], N[3];
        PointAt(p, P, N);
        Out o{};
        if (name == "uv")
            o = {P[0], 1 - P[1], 0.01, 0.01, {1, 0, 0}, {0, -1, 0}};
        else if (name == "spherical")
            o = Sphere(P);
        else if (name == "cylindrical")
            o = Cylinder(P);
        else if (name == "arbitrary plane")
            o = Arbitrary(P);
        else if (name == "layout")
            o = {P[0] / 2, P[1] - 0.5, 2, 1, {1, 0, 0}, {0, 1, 0}};
        else if (name == "transformation")
            o = {P[0] / 4, P[1] / 0.5, 4, 0.5, {1, 0, 0}, {0, 1, 0}};
        else if (name == "local auto axis")
            o = LocalAutoAxis(P, N);
        else
            o = Plane(name, P, N);
        sum += SumOf(o);
    }
    return sum;
}

LtStatus Construct()
{
    LtStatus status = rls_shader_arguments_dictionary();
    for (auto c : {rls_z_plane_texture_space, rls_y_plane_texture_space, rls_x_plane_texture_space,
                   rls_uv_texture_space, rls_spherical_texture_space, rls_cylindrical_texture_space,
                   rls_auto_axis_texture_space, rls_arbitrary_plane_texture_spa, rls_layout_texture_space,
                   rls_transformation_texture_spac, rls_local_auto_axis_texture_spa})
        status |= c();
    return status;
}

LtStatus ConstructorsEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 241},
        .initialise = Construct,
        .name = "bench shader constructors",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

LtTransform Scaling(double x, double y, double z)
{
    LtTransform t = LiTransformCreate();
    if (t && LiTransformScale(t, x, y, z) != 0) {
        LiTransformDestroy(t);
        return nullptr;
    }
    return t;
}

// A polygon primitive scaled by 2 whose "P" is the world point.
LtPrimitive ScaledPrimitive()
{
    LtPrimitive p =
        LiPrimitiveCreate(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_POLYGON), LI_PRIM_TYPE_POLYGON);
    LtTransform twice = Scaling(2, 2, 2);
    const bool placed = p && twice && LiPrimitiveSetTransform(p, twice) == 0 &&
                        LiPrimitiveSetFlags(p, 0x40000000 | 0x20000000) == 0;
    if (twice)
        LiTransformDestroy(twice);
    if (!placed && p) {
        LiPrimitiveDestroy(p);
        return nullptr;
    }
    return p;
}

bool SetUp()
{
    for (const char *name : {"z plane", "y plane", "x plane", "uv", "spherical", "cylindrical", "auto axis",
                             "arbitrary plane", "layout", "transformation", "local auto axis"}) {
        LtShader s = LiShaderCreate(0x50005, name);
        if (!s)
            return false;
        const std::string space = name;
        const LtData two = RlDataReal(2, LtTypeFloat), half = RlDataReal(0.5, LtTypeFloat);
        if (space == "z plane" || space == "y plane" || space == "x plane")
            LiShaderSetArg(s, "scale", &two);
        if (space == "layout") {
            LiShaderSetArg(s, "s scale", &two);
            LiShaderSetArg(s, "t offset", &half);
        }
        // "transformation" copies the transform it is given at its
        // prepare: the caller's lives until then.
        LtTransform given = space == "transformation" ? Scaling(4, 0.5, 1) : nullptr;
        if (given) {
            const LtData value = RlDataPointer(given);
            LiShaderSetArg(s, "transformation", &value);
        }
        LtPrimitive primitive = space == "local auto axis" ? ScaledPrimitive() : nullptr;
        const bool ready = (space != "transformation" || given) &&
                           (space != "local auto axis" || primitive) && LiShaderReset(s) == 0;
        if (given)
            LiTransformDestroy(given);
        if (!ready)
            return false;
        g_spaces.push_back({name, s, primitive});
    }
    return true;
}

// One timed run of 10^6 evaluations, with the time per evaluation.
template <typename F>
void Register(const std::string &name, F loop)
{
    benchmark::RegisterBenchmark(name.c_str(),
                                 [loop](benchmark::State &state) {
                                     for (auto _ : state)
                                         benchmark::DoNotOptimize(loop());
                                     state.counters["time per evaluate"] = benchmark::Counter(
                                         static_cast<double>(state.iterations()) * kPoints,
                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
                                 })
        ->Iterations(3)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    // The primitive model before the transforms, which declare the
    // primitives' transform property.
    LiInstallModule(LiEntryGeometry);
    LiInstallModule(LiEntryTransforms);
    LiInstallModule(LiEntryShader);
    LiInstallModule(LiEntrySuperLiteShaders);
    LiInstallModule(ConstructorsEntry);
    LiSystemStart();
    if (!SetUp()) {
        std::fprintf(stderr, "the texture spaces could not be set up\n");
        return 1;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const Space &space : g_spaces) {
        // Both ways must agree before they are timed.
        const double ours = ThroughTheEntry(space.shader, space.primitive, 1000),
                     peer = ByHand(space.name, 1000);
        if (std::fabs(ours - peer) > 1e-9 * std::fmax(1.0, std::fabs(peer))) {
            std::fprintf(stderr, "%s: the entry gives %.17g, the plain loop %.17g\n", space.name, ours, peer);
            return 1;
        }
        const std::string entry = std::string("entry/") + space.name,
                          hand = std::string("by hand/") + space.name;
        LtShader shader = space.shader;
        LtPrimitive primitive = space.primitive;
        const std::string name = space.name;
        Register(entry, [shader, primitive] { return ThroughTheEntry(shader, primitive, kPoints); });
        Register(hand, [name] { return ByHand(name, kPoints); });
        pairs.push_back({entry + "/iterations:3/real_time", hand + "/iterations:3/real_time"});
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    for (const Space &space : g_spaces) {
        LiShaderDestroy(space.shader);
        if (space.primitive)
            LiPrimitiveDestroy(space.primitive);
    }
    LiSystemTerminate();
    return 0;
}
