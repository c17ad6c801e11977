// The NPR line render (collect, join, orient, draw) and its collect stage
// alone at 960 x 540 over grids of 300, 600 and 1,200 cubes (about 2,700,
// 5,400 and 10,800 visible edges), with edge joining on, beside ImageMagick's
// Canny edge detector on a depth picture of the same size in the same run.
// Then the same two at 1920 x 1080 on the sample plant (the shared
// generator's plant of 20,000, 40,000 and 80,000 triangles, one mesh an
// item), beside Canny on the kit's depth picture of the largest plant's
// view. The shipped library is started as a host starts it.
#include "BenchRatio.h"
#include "KitHost.h"
#include "PlantMeshes.h"
#include "linpr.h"
#include "lipoly.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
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
    for (const char *n : {"20000", "40000", "80000"}) {
        pairs.push_back(
            {std::string("BM_NprLineRenderPlant/") + n + "/real_time", "BM_CannyPlant/real_time"});
        pairs.push_back({std::string("BM_NprCollectPlant/") + n + "/real_time", "BM_CannyPlant/real_time"});
    }
    return pairs;
}

namespace
{

constexpr LtNat32 kWidth = 960, kHeight = 540;
constexpr LtNat32 kPlantWidth = 1920, kPlantHeight = 1080;

// The kit, a view over the cube grid or the plant and a picture of the
// view's size.
struct Scene
{
    explicit Scene(int cubes)
    {
        Start();
        const int side = int(std::ceil(std::sqrt(double(cubes))));
        const double eye[3] = {side * 1.5, side * 1.2, side * 2.5}, at[3] = {side * 1.5, side * 1.5, 0},
                     up[3] = {0, 1, 0};
        LiViewSetPinhole(nullptr, eye, at, up, 2, 70);
        LiViewSetResolution(nullptr, kWidth, kHeight, 1.0);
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
        Finish(kWidth, kHeight);
    }
    // The plant at 1920 x 1080; made is false, with why, when it could not
    // be had.
    Scene(size_t triangles, std::string *why)
    {
        Start();
        plant = std::make_unique<PlantMeshes>();
        made = MakePlant(triangles, plant.get(), why);
        SetPlantView(*plant, kPlantWidth, kPlantHeight);
        Finish(kPlantWidth, kPlantHeight);
    }
    void Start()
    {
        LiSystemTerminate();
        StartKit(Modules::NoOpenGL);
        LiInstallModule(LiEntryHiddenLine);
        LiInstallModule(LiEntryNPR);
        LiSystemStart();
    }
    void Finish(LtNat32 width, LtNat32 height)
    {
        driver = LiDriverFindFromName("lidrvimg");
        LiDriverSet(driver);
        image = LiImageCreate();
        image->width = width;
        image->height = height;
        LiImageAllocateData(image);
        LiDriverDisplayBegin(driver);
        const LtData value = RlDataPointer(image);
        LiDriverSetControl(driver, kLiControlDriverImage, &value);
        std::vector<LtPrimitive> all = plant ? plant->prims : prims;
        list = LiPrimitiveListCreate(LtNat32(all.size()), all.data());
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
        plant.reset();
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
    std::unique_ptr<PlantMeshes> plant;
    bool made = true;
    LtReference *list = nullptr;
};

// The number of edges the collect stage left in the module's list.
size_t CollectedEdges()
{
    LtData d{};
    LiControlGet(LI_CONTROL_NPR_EDGES, &d);
    size_t edges = 0;
    if (auto *list = static_cast<RlNPREdgeList *>(d.value.ptr)) {
        RlNPREdgeList *n = list;
        do {
            ++edges;
            n = n->next;
        } while (n != list);
    }
    return edges;
}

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
        edges = CollectedEdges();
    }
    state.counters["edges"] = double(edges);
    const LtData none = RlDataPointer(nullptr);
    LiControlSet(LI_CONTROL_NPR_EDGES, &none);
}
BENCHMARK(BM_NprCollect)->Arg(300)->Arg(600)->Arg(1200)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_NprLineRenderPlant(benchmark::State &state)
{
    std::string why;
    Scene scene(size_t(state.range(0)), &why);
    if (!scene.made) {
        state.SkipWithError(why.c_str());
        return;
    }
    state.counters["triangles"] = double(scene.plant->triangles);
    for (auto _ : state)
        benchmark::DoNotOptimize(LiExecute(0x600004));
}
BENCHMARK(BM_NprLineRenderPlant)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_NprCollectPlant(benchmark::State &state)
{
    std::string why;
    Scene scene(size_t(state.range(0)), &why);
    if (!scene.made) {
        state.SkipWithError(why.c_str());
        return;
    }
    size_t edges = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LiExecute(0x600001));
        edges = CollectedEdges();
    }
    state.counters["edges"] = double(edges);
    state.counters["triangles"] = double(scene.plant->triangles);
    const LtData none = RlDataPointer(nullptr);
    LiControlSet(LI_CONTROL_NPR_EDGES, &none);
}
BENCHMARK(BM_NprCollectPlant)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// ImageMagick's Canny detector on the picture in, timed; the picture and
// the folder go afterwards.
void CannyOn(benchmark::State &state, const char *folder, const std::string &in)
{
    const std::string out = std::string(folder) + "/edges.pgm";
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

// ImageMagick's Canny detector on a depth ramp picture of the same size,
// written once before timing.
void BM_CannyDepth(benchmark::State &state)
{
    char folder[] = "/tmp/nprbenchXXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string in = std::string(folder) + "/depth.pgm";
    if (FILE *f = std::fopen(in.c_str(), "wb")) {
        std::fprintf(f, "P5 %u %u 255\n", kWidth, kHeight);
        for (LtNat32 y = 0; y < kHeight; ++y)
            for (LtNat32 x = 0; x < kWidth; ++x)
                std::fputc(int(((x / 24 + y / 24) % 2) * 120 + (x * 100) / kWidth), f);
        std::fclose(f);
    }
    CannyOn(state, folder, in);
}
BENCHMARK(BM_CannyDepth)->UseRealTime()->Unit(benchmark::kMillisecond);

// The depth picture of the plant's view: the kit's scan line with every
// item in the NPR module's "z colour", white at the plant's nearest reach
// and black beyond its farthest; false when it could not be drawn.
bool DrawPlantDepth(Scene &scene)
{
    LtMaterial depth = LiMaterialCreate();
    if (!depth)
        return false;
    bool drawn = LiMaterialSetShaderByPrototype(depth, 0x50001, "z colour") == 0 &&
                 LiMaterialSetShaderByPrototype(depth, 0x50002, "constant") == 0;
    if (LtShader z = drawn ? LiMaterialGetShader(depth, 0x50001) : nullptr) {
        double size = 0;
        for (int i = 0; i < 3; ++i)
            size = std::max(size, scene.plant->hi[i] - scene.plant->lo[i]);
        // The eye stands 0.64 of the plant's extent from its centre.
        LtData white{}, black{};
        white.type = black.type = LtTypeColour;
        white.value.v[0] = white.value.v[1] = white.value.v[2] = 1;
        const LtData nearZ = RlDataReal(0.04 * size, LtTypeFloat), farZ = RlDataReal(1.3 * size, LtTypeFloat);
        drawn = LiShaderSetArg(z, "near colour", &white) == 0 &&
                LiShaderSetArg(z, "far colour", &black) == 0 && LiShaderSetArg(z, "near z", &nearZ) == 0 &&
                LiShaderSetArg(z, "far z", &farZ) == 0;
    }
    for (LtPrimitive p : scene.plant->prims)
        drawn = drawn && LiPrimitiveSetMaterial(p, depth) == 0;
    drawn = drawn && LiExecute(kAdvancedPreview) == 0;
    for (LtPrimitive p : scene.plant->prims)
        LiPrimitiveSetMaterial(p, nullptr);
    LiMaterialDestroy(depth);
    return drawn;
}

// ImageMagick's Canny detector on the kit's depth picture of the largest
// plant's view (its first channel, as grey), written once before timing.
void BM_CannyPlant(benchmark::State &state)
{
    char folder[] = "/tmp/nprbenchXXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string in = std::string(folder) + "/plant.pgm";
    {
        std::string why;
        Scene scene(80000, &why);
        FILE *f = scene.made && DrawPlantDepth(scene) ? std::fopen(in.c_str(), "wb") : nullptr;
        if (!f) {
            rmdir(folder);
            state.SkipWithError(scene.made ? "the plant's depth picture was not made" : why.c_str());
            return;
        }
        std::fprintf(f, "P5 %u %u 255\n", kPlantWidth, kPlantHeight);
        for (LtNat32 y = 0; y < kPlantHeight; ++y)
            for (LtNat32 x = 0; x < kPlantWidth; ++x)
                std::fputc(scene.image->data[size_t(y) * scene.image->stride + 3 * x], f);
        std::fclose(f);
    }
    CannyOn(state, folder, in);
}
BENCHMARK(BM_CannyPlant)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
