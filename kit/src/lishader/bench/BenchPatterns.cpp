// Millions of samples a second of wood, granite, roof tiles and brick
// bonds over a 1920 × 1080 plane, at points and over footprints, from one
// and from sixteen threads, beside peers over the same plane and threads:
// libnoise's turbulence over Perlin noise at four octaves for wood and
// granite, and a plain floor-and-compare brick function for roof tiles and
// bricks. The ratios are printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "si_entry.h"
#include "limemman.h"
#include "lishader.h"
#include "sh_pipe.h"
#include "si_aautl.h"
#include "si_noise.h"
#include "si_pattn.h"

#include <benchmark/benchmark.h>
#include <libnoise/noise.h>

#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kPixels = double(kWidth) * kHeight;
// One pixel of a plane 8 units wide, and the footprint of an area sample:
// a few pixels wide, so that roof tiles and bricks filter (their filtering
// starts at a few hundredths of a tile or brick).
constexpr double kPixel = 8.0 / kWidth, kFootprint = 0.02;

LtStatus PixelFootprint(RlShadingContext *, double *range)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g)
        return 2;
    range[0] = g->s - kFootprint / 2, range[1] = g->s + kFootprint / 2;
    range[2] = g->t - kFootprint / 2, range[3] = g->t + kFootprint / 2;
    return 0;
}

void InstallFootprint()
{
    RlShadingContext *shading = RlShadingContextGet();
    if (shading && shading->aaState)
        for (RlAASTRangeFunc &f : static_cast<RlAAState *>(shading->aaState)->stRange)
            f = PixelFootprint;
}

// Runs rows y ≡ k (mod threads) of the plane on each of the threads, each
// with its own shading context; the work gets the thread's globals and a
// row.
template <typename Work>
void OverThePlane(int threads, Work work)
{
    if (threads == 1) {
        RlShaderGlobals *g = LiShaderGetGlobals();
        for (int y = 0; y < kHeight; ++y)
            work(g, y);
        return;
    }
    std::mutex contexts;
    LiThreadBegin();
    std::vector<std::thread> workers;
    for (int k = 0; k < threads; ++k)
        workers.emplace_back([&, k] {
            std::unique_lock<std::mutex> lock(contexts);
            const bool copied = LiContextCopy() == 0;
            if (copied)
                InstallFootprint();
            lock.unlock();
            if (RlShaderGlobals *g = copied ? LiShaderGetGlobals() : nullptr) {
                g->P = g->storageP;
                for (int y = k; y < kHeight; y += threads)
                    work(g, y);
            }
            lock.lock();
            LiContextDestroy();
        });
    for (std::thread &w : workers)
        w.join();
    LiThreadEnd();
}

LiPattern *Pattern(LtInt32 kind)
{
    LiPattern *pattern = LiPatternCreate();
    LtData value = RlDataNat32(LtNat32(kind), LtTypeEnum);
    LiPatternSetArg(pattern, 1, &value);
    if (kind == 1) {
        // Grain, so the wood's second noise runs too.
        LtData grain = RlDataReal(2, LtTypeFloat);
        LiPatternSetArg(pattern, 11, &grain);
    }
    LiPatternReset(pattern);
    return pattern;
}

// Arguments: kind (1 wood, 3 granite, 4 roof tiles, 5 bricks), area (0 or
// 1), threads.
void BM_Pattern(benchmark::State &state)
{
    LiPattern *pattern = Pattern(LtInt32(state.range(0)));
    const bool area = state.range(1) != 0;
    const int threads = int(state.range(2));
    std::vector<double> sums(size_t(kHeight), 0);
    for (auto _ : state)
        OverThePlane(threads, [&](RlShaderGlobals *g, int y) {
            double sum = 0, c[3];
            for (int x = 0; x < kWidth; ++x) {
                g->s = x * kPixel, g->t = y * kPixel;
                g->P[0] = 0.05 * g->s, g->P[1] = 0.05 * g->t, g->P[2] = 0.01 * (g->s - g->t);
                if (area)
                    LiPatternSampleArea(pattern, c);
                else
                    LiPatternSamplePoint(pattern, c);
                sum += c[0];
            }
            sums[size_t(y)] = sum;
        });
    benchmark::DoNotOptimize(sums.data());
    state.counters["Msamples/s"] =
        benchmark::Counter(kPixels * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
    LiPatternDestroy(pattern);
}

void BM_LibnoiseTurbulence(benchmark::State &state)
{
    noise::module::Perlin perlin;
    perlin.SetOctaveCount(4);
    noise::module::Turbulence turbulence;
    turbulence.SetSourceModule(0, perlin);
    const int threads = int(state.range(0));
    std::vector<double> sums(size_t(kHeight), 0);
    for (auto _ : state)
        OverThePlane(threads, [&](RlShaderGlobals *, int y) {
            double sum = 0;
            for (int x = 0; x < kWidth; ++x) {
                const double s = x * kPixel, t = y * kPixel;
                sum += turbulence.GetValue(0.05 * s, 0.05 * t, 0.01 * (s - t));
            }
            sums[size_t(y)] = sum;
        });
    benchmark::DoNotOptimize(sums.data());
    state.counters["Msamples/s"] =
        benchmark::Counter(kPixels * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// Bricks 1 wide and 0.5 high with joints 0.1, alternate courses shifted
// by half a brick: a floor and a compare per axis.
void BM_PlainBricks(benchmark::State &state)
{
    const int threads = int(state.range(0));
    std::vector<double> sums(size_t(kHeight), 0);
    for (auto _ : state)
        OverThePlane(threads, [&](RlShaderGlobals *, int y) {
            double sum = 0;
            for (int x = 0; x < kWidth; ++x) {
                const double v = y * kPixel / 0.6, course = std::floor(v);
                const double u = x * kPixel / 1.1 + (std::fmod(course, 2) != 0 ? 0.5 : 0);
                const bool mortar = u - std::floor(u) < 0.1 / 1.1 || v - course < 0.1 / 0.6;
                sum += mortar ? 0.3 : 0.8;
            }
            sums[size_t(y)] = sum;
        });
    benchmark::DoNotOptimize(sums.data());
    state.counters["Msamples/s"] =
        benchmark::Counter(kPixels * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_Pattern)
    ->ArgsProduct({{1, 3, 4, 5}, {0, 1}, {1, 16}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_LibnoiseTurbulence)
    ->Arg(1)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_PlainBricks)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryShader);
    LiSystemStart();
    RlNoiseInitialise();
    RlAAInitialise();
    InstallFootprint();
    if (RlShaderGlobals *g = LiShaderGetGlobals())
        g->P = g->storageP;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string tail = "/iterations:3/real_time";
    std::vector<std::pair<std::string, std::string>> ratios;
    for (int kind : {1, 3, 4, 5})
        for (int area : {0, 1})
            for (int threads : {1, 16}) {
                const std::string ours = "BM_Pattern/" + std::to_string(kind) + "/" + std::to_string(area) +
                                         "/" + std::to_string(threads) + tail;
                const std::string peer = (kind <= 3 ? "BM_LibnoiseTurbulence/" : "BM_PlainBricks/") +
                                         std::to_string(threads) + tail;
                ratios.push_back({ours, peer});
            }
    reporter.PrintRatios(ratios);
    benchmark::Shutdown();
    RlAATerminate();
    RlNoiseTerminate();
    LiSystemTerminate();
    return 0;
}
