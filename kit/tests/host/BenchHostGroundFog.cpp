// The road's scene at 1024 x 768 under a uniform "ground fog" (distance 8)
// through the shipped library started as a host starts it: box, sphere and
// floor in plain colours and the "constant" reflectance, traced by the full
// ray tracer's pass on the kit's default workers (one a hardware thread);
// beside POV-Ray 3.7 tracing the same meshes and camera under
// `fog { fog_type 1 distance 8 }` with +WT16, without anti-aliasing, in the
// same run. POV-Ray's time includes starting it, parsing the scene and
// writing its picture; the scene at 4 x 3 pixels shows all but the
// rendering alone. Without povray the peer reports an error and no ratio.
#include "BenchRatio.h"
#include "KitHost.h"
#include "RoadPovMask.h"
#include "RoadScene.h"
#include "lishader.h"
#include "rc_api.h"

#include <cstring>
#include <string>
#include <vector>

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_RayFullGroundFog/iterations:3/real_time", "BM_PovRayGroundFog16/iterations:3/real_time"}};
}

namespace
{

constexpr LtNat32 kWidth = 1024, kHeight = 768;
// The full ray tracer's pass.
constexpr LtNat32 kRayFull = 0x890001;
constexpr double kFogDistance = 8, kFogColour[3] = {0.8, 0.85, 0.9};
// Box, sphere, floor: each redder than blue, so that only the fog makes a
// pixel bluer than red.
constexpr double kColours[3][3] = {{0.85, 0.3, 0.15}, {0.3, 0.7, 0.2}, {0.75, 0.75, 0.6}};

std::vector<RoadMesh> Meshes()
{
    return {RoadBox(), RoadSphere(), RoadFloor()};
}

// The kit started as a host starts it (BenchRatio's main has begun the
// system with the memory module), the road as primitives in their
// materials, the fog current, the view and the image-drawing driver
// current, made once.
struct Kit
{
    Kit()
    {
        ok = LiInstallModule(LiEntryDriver) == 0 && InstallHostModules(Modules::NoOpenGL) == 0 &&
             OpenSessionManager() == 0;
        RoadCamera camera;
        camera.width = kWidth;
        camera.height = kHeight;
        ok = ok && StartRoadImageTarget(camera, &view, &driver, &image);
        const std::vector<RoadMesh> meshes = Meshes();
        for (size_t i = 0; ok && i < meshes.size(); ++i)
            ok = Add(meshes[i], kColours[i]);
        list = ok ? LiPrimitiveListCreate(LtNat32(road.size()), road.data()) : nullptr;
        ok = list && LiPrimitiveListSet(list) == 0;
        fog = ok ? LiShaderCreate(kRlForegroundClass, "ground fog") : nullptr;
        LtData colour{};
        colour.type = LtTypeColour;
        for (int k = 0; k < 3; ++k)
            colour.value.v[k] = kFogColour[k];
        const LtData distance = RlDataReal(kFogDistance, LtTypeFloat);
        ok = fog && LiShaderSetArg(fog, "fog colour", &colour) == 0 &&
             LiShaderSetArg(fog, "fog distance", &distance) == 0 && LiForegroundSet(fog) == 0;
    }
    // The mesh as a primitive in the constant reflectance of the colour.
    bool Add(const RoadMesh &mesh, const double *colour)
    {
        LtPrimitive p = RoadPrimitive(mesh);
        LtMaterial m = p ? LiMaterialCreate() : nullptr;
        if (!m)
            return false;
        road.push_back(p);
        if (LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, "constant") != 0 ||
            LiMaterialSetShaderByPrototype(m, kRlColourClass, "plain") != 0)
            return false;
        LtData value{};
        value.type = LtTypeColour;
        for (int k = 0; k < 3; ++k)
            value.value.v[k] = colour[k];
        return LiShaderSetArg(LiMaterialGetShader(m, kRlColourClass), "colour", &value) == 0 &&
               LiPrimitiveSetMaterial(p, m) == 0;
    }
    bool ok = false;
    LtView view = nullptr;
    _LtDriver *driver = nullptr;
    LtImage image = nullptr;
    LtShader fog = nullptr;
    std::vector<LtPrimitive> road;
    LtReference *list = nullptr;
};

Kit &TheKit()
{
    static Kit kit;
    return kit;
}

void BM_RayFullGroundFog(benchmark::State &state)
{
    Kit &kit = TheKit();
    if (!kit.ok) {
        state.SkipWithError("the kit could not be set up");
        return;
    }
    for (auto _ : state) {
        const LtStatus status = LiExecute(kRayFull);
        LiRayTraceTerminate();
        if (status != 0) {
            state.SkipWithError(("the pass failed with " + std::to_string(status)).c_str());
            return;
        }
    }
    // The fog tints what it covers towards its blue-grey.
    size_t fogged = 0;
    for (size_t i = 0; i + 2 < size_t{kit.image->stride} * kHeight; i += 3)
        fogged += kit.image->data[i + 2] > kit.image->data[i];
    if (fogged == 0)
        state.SkipWithError("the picture shows no fog");
    state.counters["fogged pixels"] = double(fogged);
}
BENCHMARK(BM_RayFullGroundFog)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// POV-Ray on the scene at the given size, on 16 threads.
void PovRay(benchmark::State &state, LtNat32 width, LtNat32 height)
{
    RoadCamera camera;
    camera.width = width;
    camera.height = height;
    std::string scene = "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\nbackground { rgb 0 }\n" +
                        RoadCameraToPov(camera);
    const std::vector<RoadMesh> meshes = Meshes();
    for (size_t i = 0; i < meshes.size(); ++i)
        scene += RoadMeshToPov(meshes[i], "texture { pigment { rgb <" + std::to_string(kColours[i][0]) +
                                              ", " + std::to_string(kColours[i][1]) + ", " +
                                              std::to_string(kColours[i][2]) +
                                              "> } finish { ambient 1 diffuse 0 } }");
    scene += "fog { fog_type 1 distance " + std::to_string(kFogDistance) + " rgb <" +
             std::to_string(kFogColour[0]) + ", " + std::to_string(kFogColour[1]) + ", " +
             std::to_string(kFogColour[2]) + "> }\n";
    for (auto _ : state) {
        std::string why;
        if (RoadPovRender(scene, int(width), int(height), {"+WT16", "-A"}, &why).empty()) {
            state.SkipWithError(("povray did not run: " + why.substr(0, 200)).c_str());
            break;
        }
    }
}

void BM_PovRayGroundFog16(benchmark::State &state)
{
    PovRay(state, kWidth, kHeight);
}
BENCHMARK(BM_PovRayGroundFog16)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// POV-Ray's start, parse and writing alone: the same scene at 4 x 3 pixels.
void BM_PovRayGroundFogStartOnly(benchmark::State &state)
{
    PovRay(state, 4, 3);
}
BENCHMARK(BM_PovRayGroundFogStartOnly)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
