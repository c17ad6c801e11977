// Material thumbnails through the shipped library started as a host starts
// it: a 48 x 48 thumbnail of a red material on the material preview
// scene's sphere, drawn by the full ray tracer, beside POV-Ray 3.7 drawing
// the same sphere, camera and lights at 48 x 48 on one thread in the same
// run (POV-Ray's time includes starting it, parsing and writing its
// picture). The thumbnails of 25, 50 and 100 materials in a row show the
// cost growing with their number and not with the thumbnails drawn before:
// the preview scene is built once and keeps no entity of the last.
#include "BenchRatio.h"
#include "KitHost.h"
#include "lidrvtif.h"
#include "RoadPovMask.h"
#include "lishader.h"
#include "sn_api.h"

#include <string>
#include <vector>

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {
        {"BM_MaterialThumbnail/iterations:10/real_time", "BM_PovRayThumbnailSphere/iterations:10/real_time"}};
}

namespace
{

constexpr LtNat32 kPreviewAction = 0x8001, kPreviewVariable = 0x8040;

// The kit started as a host starts it (BenchRatio's main has begun the
// system with the memory module), the session manager open, a session
// whose views the preview views follow.
struct Kit
{
    Kit()
    {
        // The TIFF driver reads the scene's wall patterns, as in the program.
        ok = LiInstallModule(LiEntryDriver) == 0 && LiInstallModule(LiEntryDriverTif) == 0 &&
             InstallHostModules(Modules::NoOpenGL) == 0 && OpenSessionManager() == 0;
        session = ok ? LiEntityCreateSession("thumbnails", nullptr) : nullptr;
        ok = session && LiSessionSet(session) == 0;
    }
    // A material entity in a red "plain" colour; none when it cannot be made.
    LtEntity Material(const char *name)
    {
        LtMaterial material = LiMaterialCreate();
        if (!material)
            return nullptr;
        LtEntity e = nullptr;
        if (LiMaterialSetShaderByPrototype(material, kRlColourClass, "plain") == 0) {
            LtData red{};
            red.type = LtTypeColour;
            red.value.v[0] = 1;
            if (LiShaderSetArg(LiMaterialGetShader(material, kRlColourClass), "colour", &red) == 0)
                e = LiEntityCreateMaterial(name, material);
        }
        LiMaterialDestroy(material);
        return e;
    }
    bool ok = false;
    LtEntity session = nullptr;
};

Kit &TheKit()
{
    static Kit kit;
    return kit;
}

// Draws the material's thumbnail; false when it fails or leaves no image.
bool Thumbnail(LtEntity material)
{
    LtData image{};
    return LiEntityAction(material, kPreviewAction, nullptr) == 0 &&
           LiEntityGetVariable(material, kPreviewVariable, &image) == 0 && image.value.ptr;
}

void BM_MaterialThumbnail(benchmark::State &state)
{
    Kit &kit = TheKit();
    LtEntity material = kit.ok ? kit.Material("bench material") : nullptr;
    if (!material) {
        state.SkipWithError("the kit could not be set up");
        return;
    }
    // The preview scene is built by the first thumbnail, outside the timing.
    if (!Thumbnail(material)) {
        state.SkipWithError("the thumbnail failed");
        LiEntityDestroy(material);
        return;
    }
    for (auto _ : state)
        if (!Thumbnail(material)) {
            state.SkipWithError("the thumbnail failed");
            break;
        }
    LiEntityDestroy(material);
}
BENCHMARK(BM_MaterialThumbnail)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

// The thumbnails of n materials, one each.
void BM_MaterialThumbnails(benchmark::State &state)
{
    Kit &kit = TheKit();
    std::vector<LtEntity> materials;
    for (int i = 0; kit.ok && i < state.range(0); ++i)
        if (LtEntity e = kit.Material(("material " + std::to_string(i)).c_str()))
            materials.push_back(e);
    if (materials.size() != size_t(state.range(0))) {
        state.SkipWithError("the materials could not be made");
    } else {
        for (auto _ : state)
            for (LtEntity e : materials)
                if (!Thumbnail(e)) {
                    state.SkipWithError("a thumbnail failed");
                    break;
                }
        state.counters["seconds per thumbnail"] =
            benchmark::Counter(double(state.range(0)),
                               benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    for (LtEntity e : materials)
        LiEntityDestroy(e);
}
BENCHMARK(BM_MaterialThumbnails)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// POV-Ray on the preview scene's sphere (radius 1.7 at (-0.6, -0.2, -0.2))
// in red, under an ambient light of 0.1 and a parallel light of 0.9 from
// (3, -2, 5), seen from the preview camera, in front of the scene's white
// background.
void BM_PovRayThumbnailSphere(benchmark::State &state)
{
    const std::string scene =
        "#version 3.7;\n"
        "global_settings { assumed_gamma 1.0 ambient_light rgb 0.1 }\n"
        "background { rgb 1 }\n"
        "camera { perspective location <3.0, -5.4687, 1.4> sky <0, 0, 1> up <0, 0, 1> right <-1, 0, 0>\n"
        "         angle 41.5548 look_at <-0.919165, -0.623629, -0.7> }\n"
        "light_source { <3, -2, 5> rgb 0.9 parallel point_at <0, 0, 0> }\n"
        "sphere { <-0.6, -0.2, -0.2>, 1.7 texture { pigment { rgb <1, 0, 0> } finish { ambient 1 diffuse 1 } "
        "} }\n";
    for (auto _ : state) {
        std::string why;
        if (RoadPovRender(scene, 48, 48, {"+WT1", "-A"}, &why).empty()) {
            state.SkipWithError(("povray did not run: " + why.substr(0, 200)).c_str());
            break;
        }
    }
}
BENCHMARK(BM_PovRayThumbnailSphere)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
