// One evaluate of "st layout" (turned, scaled and offset: coordinates and
// derivative directions) and of "uv layout" under the full ray tracer,
// per point of 10^6 random points, each beside a hand-written loop of the
// same formulas over the same points with the coefficients in locals. The
// ratio is what the shader's entry, its uniforms read through the shader
// database and its guards cost over the arithmetic itself.
#include "BenchRatio.h"
#include "lishaddb.h"
#include "lixform.h"
#include "sn_stlay.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr size_t kPoints = 1000000;

// Built on the first call and shared by the four benchmarks, which work on copies so that the
// inputs stay the same for all. The points hold pointers into themselves, so an element copied
// elsewhere needs its dPds and dPdt set again.
std::vector<RlShaderGlobals> &Points()
{
    static std::vector<RlShaderGlobals> points = [] {
        std::mt19937_64 random(11);
        std::uniform_real_distribution<double> unit(-1, 1);
        // Static because the points keep these addresses after the lambda has returned. Both are
        // unit vectors: 0.6 and 0.8 squared add up to 1.
        static double dPdu[3] = {1, 0, 0}, dPdv[3] = {0, 0.6, 0.8};
        std::vector<RlShaderGlobals> out(kPoints);
        for (RlShaderGlobals &g : out) {
            g.s = unit(random), g.t = unit(random), g.u = unit(random), g.v = unit(random);
            g.dPds = g.storageDPds, g.dPdt = g.storageDPdt, g.dPdu = dPdu, g.dPdv = dPdv;
            g.dPds[0] = 1, g.dPdt[1] = 1;
            // ds and dt fall between 0.5 and 1.5, so the st derivatives never start with a zero
            // length.
            g.ds = 1 + unit(random) / 2, g.dt = 1 + unit(random) / 2, g.du = 0.01, g.dv = 0.02;
        }
        return out;
    }();
    return points;
}

// The kit again with the shader database and the transforms module, the
// two shaders registered, made and prepared once.
struct Shaders
{
    // Both stay null if any checked step of the setup fails, which Run turns into a skipped
    // benchmark.
    LtShader st = nullptr, uv = nullptr;
};

const Shaders &Made()
{
    // Runs once, and a failure is kept as well: later calls get the same null handles without
    // another try. The running kit is terminated first so that the modules can be installed before
    // the new start.
    static const Shaders shaders = [] {
        Shaders s;
        LiSystemTerminate();
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryShaderDatabase);
        LiInstallModule(LiEntryTransforms);
        if (LiSystemStart() != 0 || RlStLayoutShaderRegister() != 0 || RlUvLayoutShaderRegister() != 0)
            return s;
        s.st = LiShaderCreate(kRlLayoutShaderClass, "st layout");
        s.uv = LiShaderCreate(kRlLayoutShaderClass, "uv layout");
        // These values must match the RlLayout2DMake calls in the hand-written loops, or the ratio
        // would compare different layouts.
        const LtData rotation = RlDataReal(30, LtTypeFloat), scale = RlDataReal(2, LtTypeFloat),
                     half = RlDataReal(0.5, LtTypeFloat), offset = RlDataReal(0.25, LtTypeFloat);
        for (LtShader shader : {s.st, s.uv})
            if (!shader)
                return Shaders{};
        LiShaderSetArg(s.st, "rotation", &rotation);
        LiShaderSetArg(s.st, "s scale", &scale);
        LiShaderSetArg(s.st, "t scale", &half);
        LiShaderSetArg(s.st, "s offset", &offset);
        LiShaderSetArg(s.uv, "angle", &rotation);
        LiShaderSetArg(s.uv, "u scale", &scale);
        LiShaderSetArg(s.uv, "v scale", &half);
        // Comes after the arguments are set, so that the shaders are prepared with these values
        // and not their defaults.
        if (LiShaderReset(s.st) != 0 || LiShaderReset(s.uv) != 0)
            return Shaders{};
        return s;
    }();
    return shaders;
}

void Run(benchmark::State &state, LtShader shader, int entry)
{
    if (!shader) {
        state.SkipWithError("the layout shaders are not defined");
        return;
    }
    // Entry 2 takes the first function of the pair and entry 3 the second; other numbers would
    // read outside it. Function, prototype and data are fetched before the loop, so the timing
    // covers the calls and not these lookups.
    auto f = reinterpret_cast<RlStageFunc>(RlShaderGetEvaluationPair(shader)[entry - 2]);
    LtShaderPrototype prototype = RlShaderGetShaderPrototypeFast(shader);
    void *data = RlShaderGetDataFast(shader);
    std::vector<RlShaderGlobals> &points = Points();
    for (auto _ : state)
        for (RlShaderGlobals &g : points) {
            RlShaderGlobals p = g;
            // The copied pointers still lead to g's storage. Without this line the results would
            // be written into the shared points and change the input of later passes.
            p.dPds = p.storageDPds, p.dPdt = p.storageDPdt;
            f(prototype, &p, data);
            benchmark::DoNotOptimize(p.s);
            benchmark::DoNotOptimize(p.ds);
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
}

// The layout's normalisation of one vector, as the shaders make it.
inline void Normalise(double *v, double *length, double sign)
{
    *length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A shorter vector keeps its components and ignores the sign, though its length is still
    // stored. With sign -1, (3, 0, 4) gives length 5 and (-0.6, 0, -0.8).
    if (*length >= 0.00001)
        for (int i = 0; i < 3; ++i)
            v[i] = v[i] / *length * sign;
}

void BM_StLayoutShader(benchmark::State &state)
{
    Run(state, Made().st, 2);
}

void BM_StLayoutByHand(benchmark::State &state)
{
    const RlLayout2D l = RlLayout2DMake(30, 2, 0.5, 0.25, -1, false);
    // The inverse of the determinant, needed because derivatives by the new s and t follow the
    // inverse of the matrix that maps the coordinates. It requires a determinant other than zero.
    const double q = 1 / (l.a * l.d - l.b * l.c);
    std::vector<RlShaderGlobals> &points = Points();
    for (auto _ : state)
        for (RlShaderGlobals &g : points) {
            RlShaderGlobals p = g;
            p.dPds = p.storageDPds, p.dPdt = p.storageDPdt;
            // Both old coordinates are kept, since the formula for t still needs the s that the
            // next line overwrites.
            const double x = p.s, y = p.t;
            p.s = l.a * x + l.c * y + l.e;
            p.t = l.b * x + l.d * y + l.f;
            double s[3], t[3];
            for (int i = 0; i < 3; ++i) {
                // Direction times length restores the full derivative vector; Normalise later
                // splits the result into direction and length again.
                const double ps = p.ds * p.dPds[i], pt = p.dt * p.dPdt[i];
                s[i] = q * (l.d * ps - l.b * pt);
                t[i] = q * (-l.c * ps + l.a * pt);
            }
            for (int i = 0; i < 3; ++i)
                p.dPds[i] = s[i], p.dPdt[i] = t[i];
            Normalise(p.dPds, &p.ds, 1);
            Normalise(p.dPdt, &p.dt, 1);
            benchmark::DoNotOptimize(p.s);
            benchmark::DoNotOptimize(p.ds);
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
}

void BM_UvLayoutShader(benchmark::State &state)
{
    Run(state, Made().uv, 3);
}

void BM_UvLayoutByHand(benchmark::State &state)
{
    // Same rotation and scales as the st loop but no offset, as the "uv layout" shader is given
    // none.
    const RlLayout2D l = RlLayout2DMake(30, 2, 0.5, 0, 0, false);
    std::vector<RlShaderGlobals> &points = Points();
    for (auto _ : state)
        for (RlShaderGlobals &g : points) {
            RlShaderGlobals p = g;
            p.dPds = p.storageDPds, p.dPdt = p.storageDPdt;
            p.s = l.a * p.u + l.c * p.v + l.e;
            // t is flipped here, which is why dPdt is normalised with sign -1 below.
            p.t = 1 - (l.b * p.u + l.d * p.v + l.f);
            for (int i = 0; i < 3; ++i) {
                // The coefficients apply directly here, without the inverse. For these points pu
                // is (0.01, 0, 0) and pv is (0, 0.012, 0.016).
                const double pu = p.du * p.dPdu[i], pv = p.dv * p.dPdv[i];
                p.dPds[i] = l.a * pu + l.c * pv;
                p.dPdt[i] = l.b * pu + l.d * pv;
            }
            Normalise(p.dPds, &p.ds, 1);
            Normalise(p.dPdt, &p.dt, -1);
            benchmark::DoNotOptimize(p.s);
            benchmark::DoNotOptimize(p.ds);
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
}

BENCHMARK(BM_StLayoutShader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StLayoutByHand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UvLayoutShader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UvLayoutByHand)->Unit(benchmark::kMillisecond);

} // namespace

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    // No size suffix, because these benchmarks are registered without an Arg.
    return {{"BM_StLayoutShader", "BM_StLayoutByHand"}, {"BM_UvLayoutShader", "BM_UvLayoutByHand"}};
}
