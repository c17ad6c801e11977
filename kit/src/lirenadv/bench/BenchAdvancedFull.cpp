// The anti-aliased pass "Full" of the advanced renderer over the road's
// scene, its lines handed to a scan-line output that drops them, beside
// POV-Ray 3.7 rendering the same meshes and camera with 36 samples a pixel
// (+A0.0 +AM1 +R6) on one thread, in the same run; the z-buffer pass
// "Preview" and the standard renderer's "Phong" beside POV-Ray without
// anti-aliasing. Two scenes: the road as the picture tests draw it (box,
// sphere of 4k triangles, floor) at 640 x 480, and the road at full-HD
// scale, 1920 x 1080 with a sphere of about 100k triangles. POV-Ray's time
// includes starting it and parsing the scene. Both are single-threaded.
// Without povray the peers report an error and no ratio.
#include "BenchRatio.h"
#include "RoadScene.h"
#include "TkTestRunProgram.h"
#include "dr_drivr.h"
#include "dr_image.h"
#include "ligeom.h"
#include "lipoly.h"
#include "lirenadv.h"
#include "liview.h"
#include "rn_std.h"
#include "sn_prim.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {
        {"BM_AdvancedFull/iterations:3/real_time", "BM_PovRayAntiAliased/iterations:3/real_time"},
        {"BM_AdvancedPreview/iterations:3/real_time", "BM_PovRayCentreSamples/iterations:3/real_time"},
        {"BM_AdvancedFullLarge/iterations:1/real_time", "BM_PovRayAntiAliasedLarge/iterations:1/real_time"},
        {"BM_AdvancedPreviewLarge/iterations:1/real_time",
         "BM_PovRayCentreSamplesLarge/iterations:1/real_time"},
        {"BM_StandardPhongLarge/iterations:1/real_time",
         "BM_PovRayCentreSamplesLarge/iterations:1/real_time"}};
}

namespace
{

// The two scenes: size of the picture and of the sphere.
struct Scale
{
    LtNat32 width, height;
    int slices, stacks;
};
const Scale kRoad{640, 480, 64, 32};
// 256 x 196 gives 99,840 triangles on the sphere (quads counted as two).
const Scale kLarge{1920, 1080, 256, 196};

std::vector<RoadMesh> Meshes(const Scale &scale)
{
    return {RoadBox(), RoadSphere(scale.slices, scale.stacks), RoadFloor()};
}

size_t g_lines = 0;

LtStatus DropLine(LtInt32, const void *)
{
    ++g_lines;
    return 0;
}

// The kit with the renderers and the road camera, made once; each scene's
// primitives are made once and become the current list, at the scene's
// resolution, before its passes.
struct Kit
{
    Kit()
    {
        for (LtEntryFunc entry : {LiEntryDriver, LiEntryTransforms, LiEntryPolygons, LiEntryGeometry,
                                  LiEntryView, LiEntryStandardRenderer, LiEntryAdvancedRenderer})
            ok = ok && LiInstallModule(entry) == 0;
        ok = ok && LiSystemStart() == 0;
        const RoadCamera camera;
        ok = ok && LiViewSetPinhole(nullptr, camera.from, camera.to, camera.up, 2, camera.angle) == 0;
        ok = ok && LiViewSetClipping(nullptr, 0.1, 100) == 0;
        ok = ok && LiCallBackSet(0xC0001, reinterpret_cast<LtFunc>(DropLine)) == 0;
    }
    bool Use(const Scale &scale)
    {
        std::vector<LtPrimitive> &made = scenes[scale.width];
        if (made.empty())
            for (const RoadMesh &mesh : Meshes(scale))
                if (LtPrimitive p = RoadPrimitive(mesh))
                    made.push_back(p);
        if (made.size() != 3)
            return false;
        LtReference *list = LiPrimitiveListCreate(static_cast<LtNat32>(made.size()), made.data());
        return ok && list && LiPrimitiveListSet(list) == 0 &&
               LiViewSetResolution(nullptr, scale.width, scale.height, 1.0) == 0 && LiSystemUpdate() == 0;
    }
    bool ok = true;
    std::map<LtNat32, std::vector<LtPrimitive>> scenes;
};

Kit &TheKit()
{
    static Kit kit;
    return kit;
}

void Pass(benchmark::State &state, LtNat32 pass, const Scale &scale = kRoad)
{
    Kit &kit = TheKit();
    if (!kit.ok || !kit.Use(scale)) {
        state.SkipWithError("the kit could not be set up");
        return;
    }
    g_lines = 0;
    for (auto _ : state)
        if (LiExecute(pass) != 0) {
            state.SkipWithError("the pass failed");
            return;
        }
    // Every line of every render reached the output.
    state.counters["lines"] = double(g_lines) / double(state.iterations());
}

void BM_AdvancedFull(benchmark::State &state)
{
    Pass(state, kRlAdvancedFull);
}
BENCHMARK(BM_AdvancedFull)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_AdvancedPreview(benchmark::State &state)
{
    Pass(state, kRlAdvancedPreview);
}
BENCHMARK(BM_AdvancedPreview)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_AdvancedFullLarge(benchmark::State &state)
{
    Pass(state, kRlAdvancedFull, kLarge);
}
BENCHMARK(BM_AdvancedFullLarge)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_AdvancedPreviewLarge(benchmark::State &state)
{
    Pass(state, kRlAdvancedPreview, kLarge);
}
BENCHMARK(BM_AdvancedPreviewLarge)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The standard renderer's Phong pass (module 12) over the same scene.
void BM_StandardPhongLarge(benchmark::State &state)
{
    Pass(state, kRlStandardPhong, kLarge);
}
BENCHMARK(BM_StandardPhongLarge)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The road camera at the scene's size, for POV-Ray's aspect.
RoadCamera PovCamera(const Scale &scale)
{
    RoadCamera camera;
    camera.width = scale.width;
    camera.height = scale.height;
    return camera;
}

// POV-Ray on the same meshes and camera, white on black, one thread.
void PovRay(benchmark::State &state, const std::vector<std::string> &antialiasing, const Scale &scale = kRoad)
{
    char folder[] = "/tmp/benchadvfull.XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string scene = std::string(folder) + "/scene.pov", image = std::string(folder) + "/scene.ppm";
    {
        std::ofstream out(scene);
        out << "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\nbackground { rgb 0 }\n"
            << RoadCameraToPov(PovCamera(scale));
        for (const RoadMesh &mesh : Meshes(scale))
            out << RoadMeshToPov(mesh, "texture { pigment { rgb 1 } finish { ambient 1 diffuse 0 } }");
    }
    std::vector<std::string> command = {"povray",
                                        "+I" + scene,
                                        "+O" + image,
                                        "+FP",
                                        "+W" + std::to_string(scale.width),
                                        "+H" + std::to_string(scale.height),
                                        "-D",
                                        "-V",
                                        "+WT1",
                                        "-GA"};
    command.insert(command.end(), antialiasing.begin(), antialiasing.end());
    for (auto _ : state) {
        std::string why;
        if (TkTestRunProgram(command, &why) != 0) {
            state.SkipWithError(("povray did not run: " + why.substr(0, 200)).c_str());
            break;
        }
    }
    unlink(scene.c_str());
    unlink(image.c_str());
    rmdir(folder);
}

void BM_PovRayAntiAliased(benchmark::State &state)
{
    PovRay(state, {"+A0.0", "+AM1", "+R6"});
}
BENCHMARK(BM_PovRayAntiAliased)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PovRayCentreSamples(benchmark::State &state)
{
    PovRay(state, {"-A"});
}
BENCHMARK(BM_PovRayCentreSamples)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PovRayAntiAliasedLarge(benchmark::State &state)
{
    PovRay(state, {"+A0.0", "+AM1", "+R6"}, kLarge);
}
BENCHMARK(BM_PovRayAntiAliasedLarge)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PovRayCentreSamplesLarge(benchmark::State &state)
{
    PovRay(state, {"-A"}, kLarge);
}
BENCHMARK(BM_PovRayCentreSamplesLarge)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
