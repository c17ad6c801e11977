// One style of each family (cartoon: line-shade; hatch: post-process; hand
// drawn: NPR edges alone; mosaic: tiled; contour: field and smear) over
// grids of 100, 200 and 400 cubes at 960 x 540, beside ImageMagick's
// "-paint 4", "-sketch 0x20+120" and "-edge 1" on a picture of the same
// size in the same run. Then every one of the twelve styles at 1920 x 1080
// on the sample plant (the shared generator's plant of 20,000 triangles,
// one mesh an item), beside the same three ImageMagick operations on the
// kit's plain scan-line picture of that view. The shipped library is
// started as a host starts it.
#include "BenchRatio.h"
#include "KitHost.h"
#include "PlantMeshes.h"
#include "liitface.h"
#include "linpr.h"
#include "lipoly.h"
#include "liscrbuf.h"
#include "lisketch.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// Declared by hand for Scene::Start, which hands them to LiInstallModule.
LI_EXPORT LtStatus LiEntryHiddenLine(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryScreenBuffer(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryPostprocess(LtNat32, LtData *);

namespace
{

constexpr LtNat32 kWidth = 960, kHeight = 540;
// The position in this list is the benchmark's first argument and so part of its name:
// "BM_SketchStyle/1/200/real_time" is "hatch" over 200 cubes. A style added here also needs its
// index in the ArgsProduct list below.
const char *const kStyles[] = {"cartoon", "hatch", "hand drawn", "mosaic", "contour"};
const char *const kPeers[] = {"BM_MagickPaint", "BM_MagickSketch", "BM_MagickEdge"};
constexpr LtNat32 kPlantWidth = 1920, kPlantHeight = 1080;
constexpr size_t kPlantTriangles = 20000;
// The twelve styles on the plant, each beside the ImageMagick operation
// nearest its kind: painted marks, pencil and ink lines, edges alone.
struct PlantStyle
{
    // peer is the name of a benchmark function below, spelled exactly as it is registered, because
    // pairs are matched by name.
    const char *name, *peer;
};
const PlantStyle kPlantStyles[] = {
    {"colour wash", "BM_MagickPaintPlant"},     {"mosaic", "BM_MagickPaintPlant"},
    {"cartoon", "BM_MagickEdgePlant"},          {"ink print", "BM_MagickEdgePlant"},
    {"soft pencil", "BM_MagickSketchPlant"},    {"contour", "BM_MagickSketchPlant"},
    {"lines and shadow", "BM_MagickEdgePlant"}, {"oil painting", "BM_MagickPaintPlant"},
    {"rough pencil", "BM_MagickSketchPlant"},   {"hatch", "BM_MagickSketchPlant"},
    {"stipple", "BM_MagickPaintPlant"},         {"hand drawn", "BM_MagickSketchPlant"},
};

} // namespace

// Names each style's run together with the ImageMagick run it is set against, 5 * 3 + 12 = 27
// pairs. The strings have to equal the names Google Benchmark builds: function, arguments, then
// "/real_time", which UseRealTime adds.
std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    // s % 3 deals the peers out in turn, so "mosaic" gets the paint operation again and "contour"
    // the sketch. All three cube counts share one peer, since the picture's size does not depend
    // on them.
    for (int s = 0; s < int(std::size(kStyles)); ++s)
        for (const char *n : {"100", "200", "400"})
            pairs.push_back({std::string("BM_SketchStyle/") + std::to_string(s) + "/" + n + "/real_time",
                             std::string(kPeers[s % 3]) + "/real_time"});
    for (int s = 0; s < int(std::size(kPlantStyles)); ++s)
        pairs.push_back({std::string("BM_SketchStylePlant/") + std::to_string(s) + "/real_time",
                         std::string(kPlantStyles[s].peer) + "/real_time"});
    return pairs;
}

namespace
{

// The kit, a view over the cube grid or the plant, a screen buffer and a
// picture of the view's size.
struct Scene
{
    explicit Scene(int cubes)
    {
        Start();
        // The side of the smallest square grid that holds them all: 10 for 100 cubes, 15 for 200
        // and 20 for 400. With 200 cubes the fourteenth and last row holds only 5.
        const int side = int(std::ceil(std::sqrt(double(cubes))));
        // The eye's distance grows with the side of the grid, so the cubes cover a similar part of
        // the picture at each count and mainly their number changes.
        const double eye[3] = {side * 1.5, side * 1.2, side * 2.5}, at[3] = {side * 1.5, side * 1.5, 0},
                     up[3] = {0, 1, 0};
        LiViewSetPinhole(nullptr, eye, at, up, 2, 70);
        LiViewSetResolution(nullptr, kWidth, kHeight, 1.0);
        // Cubes with edges of 2 stand 3 apart, which leaves gaps of 1. The sine shifts each by up
        // to 0.7 in depth, the same way in every run.
        for (int i = 0; i < cubes; ++i) {
            const double x = 3.0 * (i % side), y = 3.0 * (i / side), z = 0.7 * std::sin(i * 0.37);
            std::vector<double> p;
            // The bits of c choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is
            // (+1, -1, +1) from the centre. The face table below relies on this numbering and
            // lists each face anticlockwise as seen from outside.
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
        // Runs even when the plant could not be made, so that the destructor finds the same
        // objects to release either way.
        Finish(kPlantWidth, kPlantHeight);
    }
    void Start()
    {
        // A system is already running at this point, left by the destructor of an earlier Scene
        // for instance. It is taken down first so that the modules below go into a fresh one, and
        // they are installed before LiSystemStart.
        LiSystemTerminate();
        StartKit(Modules::NoOpenGL);
        for (LtEntryFunc entry : {LiEntryVirtualMachine, LiEntryHiddenLine, LiEntryScreenBuffer,
                                  LiEntryPostprocess, LiEntryNPR, LiEntrySketch})
            LiInstallModule(entry);
        LiSystemStart();
    }
    void Finish(LtNat32 width, LtNat32 height)
    {
        driver = LiDriverFindFromName("lidrvimg");
        LiDriverSet(driver);
        image = LiImageCreate();
        // LiImageAllocateData takes no size of its own, so width and height have to be set before
        // it.
        image->width = width;
        image->height = height;
        LiImageAllocateData(image);
        LiDriverDisplayBegin(driver);
        const LtData value = RlDataPointer(image);
        LiDriverSetControl(driver, kLiControlDriverImage, &value);
        // A null plant means the cube grid. Either way the primitives stay with their owner, and
        // the list built from them is released first in the destructor.
        std::vector<LtPrimitive> all = plant ? plant->prims : prims;
        list = LiPrimitiveListCreate(LtNat32(all.size()), all.data());
        LiPrimitiveListSet(list);
        buffer = LiScreenBufferCreate();
        LtNat32 size[2] = {width, height};
        LtData pair{};
        pair.type = 13;
        pair.value.ptr = size;
        LiScreenBufferSetControl(buffer, 0x450013, &pair);
        LiScreenBufferAllocateData(buffer, 3);
        LiScreenBufferSet(buffer);
    }
    ~Scene()
    {
        // The buffer and the list stop being current before they are destroyed, and the list goes
        // before the primitives it refers to.
        LiScreenBufferSet(nullptr);
        LiScreenBufferDestroy(buffer);
        LiPrimitiveListSet(nullptr);
        LiPrimitiveReferenceDestroy(list, 0);
        for (LtPrimitive p : prims)
            LiPrimitiveDestroy(p);
        // Reset by hand because a member's own destructor would run only after this body, when
        // LiSystemTerminate has already been called.
        plant.reset();
        LiDriverDisplayEnd(driver);
        LiImageDestroy(image);
        LiSystemTerminate();
        // Leaves a minimal system running, as the next Scene's Start begins by terminating one.
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiSystemStart();
    }
    _LtDriver *driver = nullptr;
    LtImage image = nullptr;
    LtScreenBuffer buffer = nullptr;
    std::vector<LtPrimitive> prims;
    std::unique_ptr<PlantMeshes> plant;
    bool made = true;
    LtReference *list = nullptr;
};

void BM_SketchStyle(benchmark::State &state)
{
    Scene scene(int(state.range(1)));
    // The style is created after the scene, which restarts the system, and destroyed before the
    // scene goes out of scope and terminates it. Building the scene lies outside the loop, so only
    // LiRenderStyleExecute is timed.
    LtShader style = LiShaderCreate(0x8C0001, kStyles[state.range(0)]);
    if (!style) {
        state.SkipWithError("the style is not defined");
        return;
    }
    state.SetLabel(kStyles[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(LiRenderStyleExecute(style));
    LiShaderDestroy(style);
}
BENCHMARK(BM_SketchStyle)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {100, 200, 400}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_SketchStylePlant(benchmark::State &state)
{
    std::string why;
    Scene scene(kPlantTriangles, &why);
    if (!scene.made) {
        state.SkipWithError(why.c_str());
        return;
    }
    const char *name = kPlantStyles[state.range(0)].name;
    LtShader style = LiShaderCreate(0x8C0001, name);
    if (!style) {
        state.SkipWithError("the style is not defined");
        return;
    }
    state.SetLabel(name);
    state.counters["triangles"] = double(scene.plant->triangles);
    for (auto _ : state)
        benchmark::DoNotOptimize(LiRenderStyleExecute(style));
    LiShaderDestroy(style);
}
// DenseRange includes its upper end, hence the - 1. The range and BenchPairs both follow the
// table's size, so a new row there needs no change here.
BENCHMARK(BM_SketchStylePlant)
    ->DenseRange(0, int(std::size(kPlantStyles)) - 1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// ImageMagick's operation on the picture in, timed; the picture and the
// folder go afterwards.
void MagickOn(benchmark::State &state, const char *folder, const std::string &in, const char *operation)
{
    const std::string out = std::string(folder) + "/out.ppm";
    // The timing covers the whole command: starting the shell and convert, reading the picture,
    // the operation and writing the result. Error output is dropped, so failure shows only in the
    // exit status.
    const std::string command = "convert " + in + " " + operation + " " + out + " 2>/dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ImageMagick convert is needed");
            break;
        }
    // rmdir removes only an empty folder, so both files have to go first. The loop is left by
    // break and not by return so that this also happens after a failure.
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
}

// ImageMagick on the kit's plain scan-line picture of the plant's view,
// written once before timing.
void MagickPlant(benchmark::State &state, const char *operation)
{
    // An array and not a pointer to a literal, because mkdtemp writes the name it chose over the
    // X's.
    char folder[] = "/tmp/sketchbenchXXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string in = std::string(folder) + "/plant.ppm";
    {
        // The scene lives only in this block, so the kit is shut down and its memory released
        // before convert is timed.
        std::string why;
        Scene scene(kPlantTriangles, &why);
        // The conditions are tested in order, so no file is created unless the plant was made and
        // rendered. The folder is then still empty and rmdir can remove it.
        FILE *f = scene.made && LiExecute(kAdvancedPreview) == 0 ? std::fopen(in.c_str(), "wb") : nullptr;
        if (!f) {
            rmdir(folder);
            state.SkipWithError(scene.made ? "the plant's picture was not made" : why.c_str());
            return;
        }
        std::fprintf(f, "P6 %u %u 255\n", kPlantWidth, kPlantHeight);
        // Written row by row because stride, the distance between rows in memory, may exceed the
        // 1920 * 3 = 5760 bytes of pixels that the file format wants.
        for (LtNat32 y = 0; y < kPlantHeight; ++y)
            std::fwrite(scene.image->data + size_t(y) * scene.image->stride, 3, kPlantWidth, f);
        std::fclose(f);
    }
    MagickOn(state, folder, in, operation);
}

void BM_MagickPaintPlant(benchmark::State &state)
{
    MagickPlant(state, "-paint 4");
}
BENCHMARK(BM_MagickPaintPlant)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MagickSketchPlant(benchmark::State &state)
{
    MagickPlant(state, "-sketch 0x20+120");
}
BENCHMARK(BM_MagickSketchPlant)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MagickEdgePlant(benchmark::State &state)
{
    MagickPlant(state, "-edge 1");
}
BENCHMARK(BM_MagickEdgePlant)->UseRealTime()->Unit(benchmark::kMillisecond);

// ImageMagick on a picture of the same size, written once before timing.
void Magick(benchmark::State &state, const char *operation)
{
    char folder[] = "/tmp/sketchbenchXXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string in = std::string(folder) + "/scene.ppm";
    if (FILE *f = std::fopen(in.c_str(), "wb")) {
        std::fprintf(f, "P6 %u %u 255\n", kWidth, kHeight);
        for (LtNat32 y = 0; y < kHeight; ++y)
            for (LtNat32 x = 0; x < kWidth; ++x) {
                // Squares of 24 pixels add 0 or 120 to a ramp from 0 to 99 across the width, which
                // gives edges as well as smooth areas. v stays within 0 to 219, so all three
                // channels fit a byte: at x = 480, y = 0 the square adds 0 and the ramp 50, and
                // the pixel is (50, 25, 205).
                const int v = ((x / 24 + y / 24) % 2) * 120 + int((x * 100) / kWidth);
                std::fputc(v, f);
                std::fputc(v / 2, f);
                std::fputc(255 - v, f);
            }
        std::fclose(f);
    }
    MagickOn(state, folder, in, operation);
}

void BM_MagickPaint(benchmark::State &state)
{
    Magick(state, "-paint 4");
}
BENCHMARK(BM_MagickPaint)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MagickSketch(benchmark::State &state)
{
    Magick(state, "-sketch 0x20+120");
}
BENCHMARK(BM_MagickSketch)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MagickEdge(benchmark::State &state)
{
    Magick(state, "-edge 1");
}
BENCHMARK(BM_MagickEdge)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
