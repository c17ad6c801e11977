// 10^7 points mapped through a 2D texture space's affine transform, in its
// axis-aligned form (a pure scale and offset) and its general form (a
// shear), beside Eigen's Affine2d applying the same maps to the same
// points. The ratios are printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "si_entry.h"
#include "limemman.h"
#include "lishader.h"
#include "lixform.h"
#include "si_txs2d.h"

#include <Eigen/Geometry>
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr int kRounds = 10000000;
// The maps: a 2 × 2 matrix by rows of the transform's first two columns,
// then the offset.
constexpr double kMaps[2][6] = {{2, 0, 0, 0.5, 0.25, -3}, {1, 0, 0.75, 1, 0.5, 0}};

LiTextureSpace2D *Space(const double *a)
{
    LiTextureSpace2D *space = LiTextureSpace2DCreate();
    const double m[16] = {a[0], a[1], 0, 0, a[2], a[3], 0, 0, 0, 0, 1, 0, a[4], a[5], 0, 1};
    LtTransform transform = LiTransformDefine(m);
    LtData family = RlDataNat32(5, LtTypeEnum), value = RlDataPointer(transform);
    family.value.i32 = 5;
    LiTextureSpace2DSetArg(space, 1, &family);
    LiTextureSpace2DSetArg(space, 12, &value);
    LiTransformDestroy(transform);
    LiTextureSpace2DReset(space);
    return space;
}

void BM_TextureSpace2D(benchmark::State &state)
{
    LiTextureSpace2D *space = Space(kMaps[state.range(0)]);
    double sum = 0, x = -10;
    for (auto _ : state) {
        double s = x, t = 0.5 * x;
        LiTextureSpace2DTransform(space, nullptr, &s, &t, nullptr, nullptr, nullptr, nullptr, nullptr);
        sum += s + t;
        x += 1e-6;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
    LiTextureSpace2DDestroy(space);
}

void BM_EigenAffine2d(benchmark::State &state)
{
    const double *a = kMaps[state.range(0)];
    Eigen::Affine2d map = Eigen::Affine2d::Identity();
    map.linear() << a[0], a[2], a[1], a[3];
    map.translation() << a[4], a[5];
    double sum = 0, x = -10;
    for (auto _ : state) {
        const Eigen::Vector2d p = map * Eigen::Vector2d(x, 0.5 * x);
        sum += p.x() + p.y();
        x += 1e-6;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_TextureSpace2D)->Arg(0)->Arg(1)->Iterations(kRounds);
BENCHMARK(BM_EigenAffine2d)->Arg(0)->Arg(1)->Iterations(kRounds);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryShader);
    LiSystemStart();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string rounds = "/iterations:" + std::to_string(kRounds);
    reporter.PrintRatios({{"BM_TextureSpace2D/0" + rounds, "BM_EigenAffine2d/0" + rounds},
                          {"BM_TextureSpace2D/1" + rounds, "BM_EigenAffine2d/1" + rounds}});
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
