// The NPR line render (collect, join, orient, draw) and its collect stage
// alone at 960 x 540 over grids of 300, 600 and 1,200 cubes (about 2,700,
// 5,400 and 10,800 visible edges), with edge joining on, beside ImageMagick's
// Canny edge detector on a depth picture of the same size in the same run.
// The shipped library is started as a host starts it.
#include "BenchRatio.h"
#include "KitHost.h"
#include "linpr.h"
#include "lipoly.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

LI_EXPORT LtStatus LiEntryHiddenLine(LtNat32, LtData *);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char *n : {"300", "600", "1200"}) {
        pairs.push_back({std::string("BM_NprLineRender/") + n + "/real_time", "BM_CannyDepth/real_time"});
        pairs.push_back({std::string("BM_NprCollect/") + n + "/real_time", "BM_CannyDepth/real_time"});
    }
    return pairs;
}

namespace
{

constexpr LtNat32 kWidth = 960, kHeight = 540;

// The kit, a view over the cube grid and a picture of the view's size.
struct Scene
{
    explicit Scene(int cubes)
    {
        LiSystemTerminate();
        StartKit(Modules::NoOpenGL);
        LiInstallModule(LiEntryHiddenLine);
        LiInstallModule(LiEntryNPR);
        LiSystemStart();
        const int side = int(std::ceil(std::sqrt(double(cubes))));
        const double eye[3] = {side * 1.5, side * 1.2, side * 2.5}, at[3] = {side * 1.5, side * 1.5, 0},
                     up[3] = {0, 1, 0};
        LiViewSetPinhole(nullptr, eye, at, up, 2, 70);
        LiViewSetResolution(nullptr, kWidth, kHeight, 1.0);
        driver = LiDriverFindFromName("lidrvimg");
        LiDriverSet(driver);
        image = LiImageCreate();
        image->width = kWidth;
        image->height = kHeight;
        LiImageAllocateData(image);
        LiDriverDisplayBegin(driver);
        const LtData value = RlDataPointer(image);
        LiDriverSetControl(driver, kLiControlDriverImage, &value);
        for (int i = 0; i < cubes; ++i) {
            const double x = 3.0 * (i % side), y = 3.0 * (i / side), z = 0.7 * std::sin(i * 0.37);
            std::vector<double> p;
            for (int c = 0; c < 8; ++c)
                p.insert(p.end(), {x + (c & 1 ? 1 : -1), y + (c & 2 ? 1 : -1), z + (c & 4 ? 1 : -1)});
            const LtNat32 counts[6] = {4, 4, 4, 4, 4, 4};
            const LtNat32 faces[24] = {0, 2, 3, 1, 4, 5, 7, 6, 0, 1, 5, 4,
                                       2, 6, 7, 3, 1, 3, 7, 5, 0, 4, 6, 2};
            const LtNat32 ids[1] = {LI_PROP_VERT_WORLD};
            const double *data[1] = {p.data()};
            prims.push_back(LiPrimitiveCreateMesh(6, nullptr, counts, faces, 1, ids, data));
        }
        list = LiPrimitiveListCreate(LtNat32(prims.size()), prims.data());
        LiPrimitiveListSet(list);
        const LtData on = RlDataNat32(1, LtTypeBoolean);
        LiControlSet(LI_CONTROL_NPR_JOIN, &on);
    }
    ~Scene()
    {
        LiPrimitiveListSet(nullptr);
        LiPrimitiveReferenceDestroy(list, 0);
        for (LtPrimitive p : prims)
            LiPrimitiveDestroy(p);
        LiDriverDisplayEnd(driver);
        LiImageDestroy(image);
        LiSystemTerminate();
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiSystemStart();
    }
    _LtDriver *driver = nullptr;
    LtImage image = nullptr;
    std::vector<LtPrimitive> prims;
    LtReference *list = nullptr;
};

void BM_NprLineRender(benchmark::State &state)
{
    Scene scene(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LiExecute(0x600004));
}
BENCHMARK(BM_NprLineRender)->Arg(300)->Arg(600)->Arg(1200)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_NprCollect(benchmark::State &state)
{
    Scene scene(int(state.range(0)));
    size_t edges = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LiExecute(0x600001));
        LtData d{};
        LiControlGet(LI_CONTROL_NPR_EDGES, &d);
        edges = 0;
        if (auto *list = static_cast<RlNPREdgeList *>(d.value.ptr)) {
            RlNPREdgeList *n = list;
            do {
                ++edges;
                n = n->next;
            } while (n != list);
        }
    }
    state.counters["edges"] = double(edges);
    const LtData none = RlDataPointer(nullptr);
    LiControlSet(LI_CONTROL_NPR_EDGES, &none);
}
BENCHMARK(BM_NprCollect)->Arg(300)->Arg(600)->Arg(1200)->UseRealTime()->Unit(benchmark::kMillisecond);

// ImageMagick's Canny detector on a depth ramp picture of the same size,
// written once before timing.
void BM_CannyDepth(benchmark::State &state)
{
    char folder[] = "/tmp/nprbenchXXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string in = std::string(folder) + "/depth.pgm", out = std::string(folder) + "/edges.pgm";
    if (FILE *f = std::fopen(in.c_str(), "wb")) {
        std::fprintf(f, "P5 %u %u 255\n", kWidth, kHeight);
        for (LtNat32 y = 0; y < kHeight; ++y)
            for (LtNat32 x = 0; x < kWidth; ++x)
                std::fputc(int(((x / 24 + y / 24) % 2) * 120 + (x * 100) / kWidth), f);
        std::fclose(f);
    }
    const std::string command = "convert " + in + " -canny 0x1+10%+30% " + out + " 2>/dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ImageMagick convert is needed");
            break;
        }
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
}
BENCHMARK(BM_CannyDepth)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
