// An area light's light at shading points under a unit square emitter cut
// into 1, 16 and 256 roots, a wall hiding the part of it with x below 0.1
// (so the sampling refines along the shadow edge), beside a plain uniform
// Monte Carlo estimate of the same irradiance over the square, drawn with
// as many points as it needs to reach the same error as the area light.
// Items are shading points.
#include "../pr_area.h"
#include "BenchRatioReporter.h"
#include "ge_model.h"
#include "ligeom.h"
#include "ligeops.h"
#include "limemman.h"
#include "lipoly.h"
#include "sh_light.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{

constexpr double kPi = 3.141592653589793, kEdge = 0.1;
// The shading point for WallShadow, which doesn't get it through its arguments. It must be set
// before any sampling, and as it is shared, one point at a time can be worked on.
double g_point[3];

LtStatus WallShadow(LtGenericLight, void *, LtLightSample sample, LtNat32 *lit)
{
    // Finds where the ray meets the emitter. The distance in a sample stops 0.001 short of the
    // surface, so that is added back before comparing x with the wall's edge.
    const double x = g_point[0] + sample->direction[0] * (sample->distance[0] + 0.001);
    sample->shadowFactor = x < kEdge ? 0 : 1;
    *lit = x < kEdge ? 0 : 1;
    return 0;
}

// The shading points: along a line under the square, facing up at it.
const double kPoints[4][3] = {{0, 0, -1}, {0.15, 0.1, -1}, {-0.2, 0.05, -0.8}, {0.3, -0.25, -1.2}};

// Owns the emitter mesh and the area light's render data and frees both in its destructor, so a
// copy would free them twice.
struct Scene
{
    LtPrimitive primitive = nullptr;
    RlAreaRenderData *data = nullptr;
    _LtGenericLight light{};

    explicit Scene(int k)
    {
        static const LtNat32 kIds[] = {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS, LI_PROP_POLY_VREFS,
                                       LI_PROP_POLY_NEXT,  LI_PROP_POLY_PLANE, LI_PROP_VERT_WORLD,
                                       LI_PROP_VERT_NEXT};
        // The 7 is the length of kIds and must change with it.
        primitive = LiPrimitiveCreate(LiContentsMatch(7, kIds), LI_PRIM_TYPE_MESH | 0x80);
        std::vector<void *> v;
        for (int j = 0; j <= k; ++j)
            for (int i = 0; i <= k; ++i) {
                void *vertex = LiVertexCreate(primitive);
                double *w = RlModelDoubles(primitive, vertex, LI_PROP_VERT_WORLD);
                // The vertices lie row by row, so vertex (i, j) has index j * (k + 1) + i. For k =
                // 4 the coordinates run -0.5, -0.25, 0, 0.25, 0.5.
                w[0] = -0.5 + double(i) / k, w[1] = -0.5 + double(j) / k, w[2] = 0;
                RlVertexRingInsert(primitive, vertex);
                v.push_back(vertex);
            }
        // Clockwise seen from above: the squares face down.
        for (int j = 0; j < k; ++j)
            for (int i = 0; i < k; ++i) {
                void *polygon = LiPolygonCreate(primitive);
                RlGenericReference *ring = nullptr;
                // Neighbouring squares share vertices through these indices: with k = 4 the first
                // square is 0, 5, 6, 1. The order matters, because the shading points lie below
                // and the light must face them.
                for (int c :
                     {j * (k + 1) + i, (j + 1) * (k + 1) + i, (j + 1) * (k + 1) + i + 1, j * (k + 1) + i + 1})
                    ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(v[size_t(c)]));
                RlModelSetLink(primitive, polygon, LI_PROP_POLY_VREFS, ring);
                RlPolygonRingInsert(primitive, polygon, nullptr);
            }
        data = LiLightAreaRenderDataCreate();
        // One value is reused for all arguments, so its type has to be set before each change of
        // kind.
        LtData value{};
        value.type = LtTypeGenericPtr;
        value.value.ptr = primitive;
        LiLightAreaRenderDataSetArg(data, kRlAreaArgPrimitive, &value);
        value.type = LtTypeColour;
        value.value.v[0] = value.value.v[1] = value.value.v[2] = 1;
        LiLightAreaRenderDataSetArg(data, kRlAreaArgColour, &value);
        value.type = LtTypeFloat;
        for (auto [argument, v] : {std::pair{kRlAreaArgMinLod, 1.0},
                                   {kRlAreaArgMaxLod, 3.0},
                                   {kRlAreaArgIntensity, 1.0},
                                   {kRlAreaArgErrorBound, 0.001}}) {
            value.value.d = v;
            LiLightAreaRenderDataSetArg(data, argument, &value);
        }
        light.fallOffType = 5;
        light.fallOff = reinterpret_cast<LtFunc>(LiLightFallOff);
        light.shadowEvaluator = reinterpret_cast<LtFunc>(WallShadow);
        // Comes last, once the arguments and the light's fall-off and shadow functions are in
        // place.
        LiLightAreaRenderDataPrerender(data, &light);
    }
    // The render data goes first because it was given a pointer to the primitive.
    ~Scene()
    {
        LiLightAreaRenderDataDestroy(data);
        LiPrimitiveDestroy(primitive);
    }

    double Irradiance(const double *point)
    {
        _LtLightContext request{};
        request.light = &light;
        request.shadows = 1;
        std::memcpy(request.point, point, sizeof request.point);
        request.direction[2] = 1;
        // WallShadow reads this global during the calls below, so it has to match the request's
        // point.
        std::memcpy(g_point, point, sizeof g_point);
        _LtLightSample *list = nullptr;
        // Refinement runs only if the first sampling succeeded and left words[0] at zero.
        if (LiLightAreaSamplesInitialise(&request, &list, data) == 0 && !request.words[0])
            LiLightAreaRefineSolution(&request, &list, data);
        double sum = 0;
        // The samples are linked through visible. The walk ends at a null link or on coming back
        // to the first sample, and an empty list gives 0.
        for (_LtLightSample *s = list; s;) {
            // One channel is enough, as the light is white.
            sum += s->colour[0] * s->diffuse;
            s = s->visible;
            if (s == list)
                break;
        }
        return sum;
    }
};

// M/pi cos cos / d^2 times the square's area at one point of the square.
double Integrand(const double *p, double x, double y)
{
    if (x < kEdge)
        return 0;
    const double v[3] = {x - p[0], y - p[1], -p[2]};
    const double d2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // The receiver faces straight up and the square straight down, so the cosine is the same at
    // both ends and appears squared. From (0, 0, -1) to (0.1, 0, 0) d2 is 1.01 and the result is
    // about 0.312.
    const double c = v[2] / std::sqrt(d2);
    return c * c / (kPi * d2);
}

double Reference(const double *p)
{
    // A midpoint sum over 2000 by 2000 cells. The wall's edge falls exactly between cells 1199 and
    // 1200 (centres 0.09975 and 0.10025), so no cell straddles the shadow. The square's area is 1,
    // so the mean is the integral.
    const int n = 2000;
    double sum = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            sum += Integrand(p, -0.5 + (i + 0.5) / n, -0.5 + (j + 0.5) / n);
    return sum / (double(n) * n);
}

int RootsSide(int64_t roots)
{
    // The side is the square root of the count; any count other than 1 or 16 is treated as 256.
    return roots == 1 ? 1 : roots == 16 ? 4 : 16;
}

void BM_AreaLight(benchmark::State &state)
{
    // Built outside the timed loop, so the mesh and the prerender step don't count.
    Scene scene(RootsSide(state.range(0)));
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Irradiance(kPoints[i++ % 4]));
    state.SetItemsProcessed(state.iterations());
    state.counters["patches"] = double(RlAreaTreeCount(scene.data).patches);
}

void BM_UniformMonteCarlo(benchmark::State &state)
{
    Scene scene(RootsSide(state.range(0)));
    // The area light's error over the points, and the draws a uniform
    // estimate needs for a standard error that small.
    double error = 0, spread = 0;
    // A fixed seed keeps the sequence of draws repeatable.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(-0.5, 0.5);
    for (const auto &p : kPoints) {
        const double reference = Reference(p);
        error = std::max(error, std::fabs(scene.Irradiance(p) - reference) / reference);
        double m = 0, m2 = 0;
        for (int k = 0; k < 100000; ++k) {
            const double x = Integrand(p, unit(random), unit(random));
            m += x, m2 += x * x;
        }
        m /= 100000;
        // The standard deviation relative to the mean, at the worst of the four points. The inner
        // max keeps a variance that rounding has pushed below zero out of the square root.
        spread = std::max(spread, std::sqrt(std::max(0.0, m2 / 100000 - m * m)) / m);
    }
    error = std::max(error, 1e-5);
    // The standard error falls with the square root of the draws: a spread of 1.2 and an error of
    // 0.01 need 14400. The floor on the error avoids a division by zero, and the cap of 1e7 limits
    // the run time, so a capped run may not reach the area light's error.
    const auto draws = static_cast<size_t>(std::min(1e7, std::ceil(std::pow(spread / error, 2))));
    state.counters["draws"] = double(draws);
    state.counters["area light error"] = error;
    size_t i = 0;
    for (auto _ : state) {
        const double *p = kPoints[i++ % 4];
        g_point[0] = p[0], g_point[1] = p[1], g_point[2] = p[2];
        double sum = 0;
        for (size_t k = 0; k < draws; ++k) {
            const double x = unit(random), y = unit(random);
            // The same shadow test per draw as the area light's samples.
            _LtLightSample s{};
            const double v[3] = {x - p[0], y - p[1], -p[2]};
            const double d = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            for (int c = 0; c < 3; ++c)
                s.direction[c] = v[c] / d;
            // Shortened by the same 0.001 that WallShadow adds back.
            s.distance[0] = d - 0.001;
            LtNat32 lit = 0;
            WallShadow(nullptr, nullptr, &s, &lit);
            // Integrand is already zero behind the wall; the shadow call is there so that each
            // draw pays for a test as a light sample does.
            sum += lit ? Integrand(p, x, y) : 0;
        }
        benchmark::DoNotOptimize(sum / double(draws));
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_AreaLight)->Arg(1)->Arg(16)->Arg(256);
BENCHMARK(BM_UniformMonteCarlo)->Arg(1)->Arg(16)->Arg(256);

int main(int argc, char **argv)
{
    // The library has to be up before a benchmark builds a Scene, hence a main of its own: modules
    // are installed between initialising and starting the system.
    LiSystemInitialise();
    for (LtEntryFunc entry : {LiEntryMemory, LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators})
        LiInstallModule(entry);
    LiInstallModule(LiEntryProShaders);
    LiSystemStart();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::pair<std::string, std::string>> pairs;
    // These names must match the registered benchmarks and their arguments, since the ratios are
    // looked up by name.
    for (const char *n : {"1", "16", "256"})
        pairs.emplace_back(std::string("BM_AreaLight/") + n, std::string("BM_UniformMonteCarlo/") + n);
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
