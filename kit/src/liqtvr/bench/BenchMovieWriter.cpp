// The panoramic movie writer beside libjpeg-turbo writing the same tiles
// alone: the default panorama of a 320 x 240 view at 90 degrees (32 strips
// painted by a render hook, 24 JPEG tiles of 792 x 104, the movie atoms)
// into a scratch file, and the kit's in-memory JPEG codec compressing 24
// tiles of the same pixels. The ratio is the movie's overhead over the
// coding: strips, assembly, atoms and file writes.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "KitHost.h"
#include "liqtvr.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

LI_EXPORT LtStatus LiEntryQuickTimeVR(LtNat32, LtData *);

namespace
{

constexpr LtNat32 kTileWidth = 792, kTileHeight = 104, kTiles = 24;

LtStatus Paint(LtImage image, LtNat32 frame, LtNat32)
{
    for (LtNat32 y = 0; y < image->height; ++y)
        for (LtNat32 x = 0; x < image->width; ++x) {
            unsigned char *p = image->data + size_t(y) * image->stride + size_t(x) * 3;
            p[0] = static_cast<unsigned char>(x * 255 / image->width);
            p[1] = static_cast<unsigned char>((y + frame * 13) & 0xFF);
            p[2] = static_cast<unsigned char>(frame * 8);
        }
    return 0;
}

void BM_PanoramicMovie(benchmark::State &state)
{
    for (auto _ : state) {
        FILE *file = std::tmpfile();
        if (LiQuickTimeVRPanoramicMovie(file) != 0) {
            state.SkipWithError("the movie failed");
            return;
        }
    }
    state.counters["s/panorama"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_JpegTilesAlone(benchmark::State &state)
{
    LtImage tile = LiImageCreate();
    tile->width = kTileWidth;
    tile->height = kTileHeight;
    LiImageAllocateData(tile);
    Paint(tile, 1, 1);
    for (auto _ : state) {
        for (LtNat32 i = 0; i < kTiles; ++i) {
            void *data = nullptr;
            LtNat32 size = 0;
            if (LiDriverJPGCompress(tile, &data, &size) != 0) {
                state.SkipWithError("the codec failed");
                return;
            }
            benchmark::DoNotOptimize(data);
            LiDeallocate(data);
        }
    }
    LiImageDestroy(tile);
}

BENCHMARK(BM_PanoramicMovie)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegTilesAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (StartKit(Modules::NoOpenGL) != 0 || OpenSessionManager() != 0 ||
        LiInstallModule(LiEntryQuickTimeVR) != 0 || LiSystemStart() != 0)
        return 1;
    LiCallBackSet(RL_QTVR_CB_RENDER_HOOK, reinterpret_cast<LtFunc>(Paint));
    RoadCamera camera;
    LtView view = RoadViewCreate(camera);
    LiViewSet(view);
    LiDriverSet(LiDriverFindFromName("lidrvimg"));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_PanoramicMovie/real_time", "BM_JpegTilesAlone/real_time"}});
    benchmark::Shutdown();
    LiViewSet(nullptr);
    LiViewDestroy(view);
    LiSystemTerminate();
    return 0;
}
