// The interactive image renderer on the lit road through the shipped
// library started as a host starts it: box, sphere and floor in the matte
// reflectance under a point, a distant and the ambient light. After the
// sphere's colour changes, a cache rendering (which shades again only the
// sphere's pixels from what the regeneration kept) beside a fresh
// regeneration of the changed scene, and beside POV-Ray 3.7 rendering the
// changed scene on one thread (the IIR passes run one thread; 16 threads
// printed too), one sample a pixel, in the same run. The picture at three
// doubling pixel counts (512 x 384, 724 x 543, 1024 x 768): both of the
// kit's passes grow with the pixels. POV-Ray's time includes starting it,
// parsing the scene and writing its picture; without povray its runs
// report an error and no ratio.
#include "BenchRatio.h"
#include "KitHost.h"
#include "RoadPovMask.h"
#include "RoadScene.h"
#include "liiir.h"
#include "liscrbuf.h"
#include "lishader.h"

#include <sstream>
#include <string>
#include <vector>

LI_EXPORT LtStatus LiEntryScreenBuffer(LtNat32, LtData *);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char *size : {"512", "724", "1024"}) {
        const std::string cache =
            std::string("BM_IIRCacheRenderingAfterSphereColour/") + size + "/iterations:4/real_time";
        pairs.push_back(
            {cache, std::string("BM_IIRRegenerationAfterSphereColour/") + size + "/iterations:4/real_time"});
        pairs.push_back({cache, std::string("BM_PovRayChangedSphere/") + size + "/1/iterations:2/real_time"});
    }
    pairs.push_back({"BM_IIRCacheRenderingAfterSphereColour/1024/iterations:4/real_time",
                     "BM_PovRayChangedSphere/1024/16/iterations:2/real_time"});
    for (const char *count : {"64", "128", "256"})
        pairs.push_back(
            {std::string("BM_IIRCacheRenderingOfManySpheres/") + count + "/iterations:4/real_time",
             std::string("BM_IIRRegenerationOfManySpheres/") + count + "/iterations:4/real_time"});
    return pairs;
}

namespace
{

constexpr LtNat32 kLightClass = 0x50008;
constexpr LtNat32 kRegeneration = 0x720005, kCacheRendering = 0x720004;
// Box, sphere, floor; the sphere's two colours in turn.
constexpr double kColours[3][3] = {{0.85, 0.3, 0.15}, {0.2, 0.7, 0.35}, {0.75, 0.75, 0.6}};
constexpr double kSphereColours[2][3] = {{0.2, 0.7, 0.35}, {0.7, 0.2, 0.55}};
constexpr double kPointAt[3] = {-3, 4, 3}, kDistantFrom[3] = {3, 5, 2};

LtData Triple(LtNat32 type, const double *v)
{
    LtData d{};
    d.type = type;
    for (int k = 0; k < 3; ++k)
        d.value.v[k] = v[k];
    return d;
}

// The kit started as a host starts it (BenchRatio's main has begun the
// system with the memory module), with the screen buffers and the
// interactive renderer; the lit road; an IIR object and the application's
// screen buffer, made once.
struct Kit
{
    Kit()
    {
        ok = LiInstallModule(LiEntryDriver) == 0 && InstallHostModules(Modules::NoOpenGL) == 0 &&
             LiInstallModule(LiEntryScreenBuffer) == 0 && LiInstallModule(LiEntryIIR) == 0 &&
             (LiSystemStart() & 2) == 0;
        const RoadMesh meshes[3] = {RoadBox(), RoadSphere(), RoadFloorGrid(8)};
        for (int i = 0; ok && i < 3; ++i) {
            road[i] = RoadPrimitive(meshes[i]);
            materials[i] = road[i] ? LiMaterialCreate() : nullptr;
            ok = materials[i] && LiMaterialSetShaderByPrototype(materials[i], kRlColourClass, "plain") == 0 &&
                 LiMaterialSetShaderByPrototype(materials[i], kRlReflectanceClass, "matte") == 0 &&
                 SetColour(i, kColours[i]) && LiPrimitiveSetMaterial(road[i], materials[i]) == 0;
        }
        list = ok ? LiPrimitiveListCreate(3, road) : nullptr;
        ok = list && LiPrimitiveListSet(list) == 0;
        const char *kinds[3] = {"point", "distant", "ambient"};
        const double *from[3] = {kPointAt, kDistantFrom, nullptr};
        const double intensities[3] = {0.6, 0.5, 0};
        for (int i = 0; ok && i < 3; ++i) {
            LtShader light = LiShaderCreate(kLightClass, kinds[i]);
            ok = light != nullptr;
            if (ok && from[i]) {
                const LtData at = Triple(LtTypePoint, from[i]),
                             intensity = RlDataReal(intensities[i], LtTypeFloat);
                ok = LiShaderSetArg(light, "location", &at) == 0 &&
                     LiShaderSetArg(light, "intensity", &intensity) == 0;
            }
            RlGenericReference *one = ok ? LiGenericReferenceCreate(light) : nullptr;
            lights = lights ? LiGenericReferenceAppend(lights, one) : one;
        }
        ok = ok && LiLightListSet(reinterpret_cast<LtShaderReference *>(lights)) == 0;
        object = ok ? LiIIRObjectCreate() : nullptr;
        ok = object && LiIIRObjectSet(object) == 0;
    }
    bool SetColour(int i, const double *c)
    {
        const LtData colour = Triple(LtTypeColour, c);
        return LiShaderSetArg(LiMaterialGetShader(materials[i], kRlColourClass), "colour", &colour) == 0;
    }
    // The view, the image-drawing driver's image and the application's
    // buffer at the size, and a regeneration of the view.
    bool Size(LtNat32 width)
    {
        Release();
        RoadCamera camera;
        camera.width = width;
        camera.height = width * 3 / 4;
        bool made = StartRoadImageTarget(camera, &view, &driver, &image);
        buffer = made ? LiScreenBufferCreate() : nullptr;
        const LtData w = RlDataNat32(camera.width), h = RlDataNat32(camera.height);
        made = buffer && LiScreenBufferSetControl(buffer, LI_CONTROL_SCREEN_BUFFER_WIDTH, &w) == 0 &&
               LiScreenBufferSetControl(buffer, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &h) == 0 &&
               LiScreenBufferAllocateData(buffer, LI_SCREEN_BUFFER_COLOUR) == 0 &&
               LiScreenBufferSet(buffer) == 0;
        return made && (LiSystemUpdate() & 2) == 0 && LiExecute(kRegeneration) == 0;
    }
    void Release()
    {
        LiScreenBufferSet(nullptr);
        if (buffer)
            LiScreenBufferDestroy(buffer);
        buffer = nullptr;
        if (driver)
            LiDriverDisplayEnd(driver);
        if (image)
            LiImageDestroy(image);
        image = nullptr;
        if (view) {
            LiViewSet(nullptr);
            LiViewDestroy(view);
        }
        view = nullptr;
    }
    bool ok = false;
    LtPrimitive road[3] = {};
    LtMaterial materials[3] = {};
    LtReference *list = nullptr;
    RlGenericReference *lights = nullptr;
    LtIIRObject object = nullptr;
    LtView view = nullptr;
    _LtDriver *driver = nullptr;
    LtImage image = nullptr;
    LtScreenBuffer buffer = nullptr;
};

Kit &TheKit()
{
    static Kit kit;
    return kit;
}

// Each iteration gives the sphere its other colour and runs the pass.
void AfterSphereColour(benchmark::State &state, LtNat32 pass)
{
    Kit &kit = TheKit();
    if (!kit.ok || !kit.Size(LtNat32(state.range(0)))) {
        state.SkipWithError("the kit could not be set up");
        return;
    }
    int turn = 0;
    for (auto _ : state) {
        turn ^= 1;
        if (!kit.SetColour(1, kSphereColours[turn]) || (LiSystemUpdate() & 2) || LiExecute(pass) != 0) {
            state.SkipWithError("the pass failed");
            break;
        }
    }
    kit.Release();
}

void BM_IIRCacheRenderingAfterSphereColour(benchmark::State &state)
{
    AfterSphereColour(state, kCacheRendering);
}
BENCHMARK(BM_IIRCacheRenderingAfterSphereColour)
    ->Arg(512)
    ->Arg(724)
    ->Arg(1024)
    ->Iterations(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_IIRRegenerationAfterSphereColour(benchmark::State &state)
{
    AfterSphereColour(state, kRegeneration);
}
BENCHMARK(BM_IIRRegenerationAfterSphereColour)
    ->Arg(512)
    ->Arg(724)
    ->Arg(1024)
    ->Iterations(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Many small spheres over the floor, each in a matte of its own: the
// change detection of a cache rendering walks every surface, so its time
// grows with their number while one sphere's colour changes.
struct Spheres
{
    explicit Spheres(int count)
    {
        const int side = 16;
        for (int i = 0; i < count; ++i) {
            RoadMesh mesh = RoadSphere(8, 6);
            const double x = -3.0 + 6.0 * (i % side) / (side - 1), z = -2.0 + 4.0 * (i / side) / 15.0;
            for (size_t k = 0; k < mesh.positions.size(); k += 3) {
                mesh.positions[k] = mesh.positions[k] * 0.15 + x;
                mesh.positions[k + 1] = mesh.positions[k + 1] * 0.15 + 0.2;
                mesh.positions[k + 2] = mesh.positions[k + 2] * 0.15 + z;
            }
            LtPrimitive p = RoadPrimitive(mesh);
            LtMaterial m = p ? LiMaterialCreate() : nullptr;
            if (!m)
                return;
            primitives.push_back(p);
            materials.push_back(m);
            if (LiMaterialSetShaderByPrototype(m, kRlColourClass, "plain") != 0 ||
                LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, "matte") != 0 ||
                LiPrimitiveSetMaterial(p, m) != 0)
                return;
        }
        list = LiPrimitiveListCreate(LtNat32(primitives.size()), primitives.data());
        ok = list && LiPrimitiveListSet(list) == 0;
    }
    ~Spheres()
    {
        LiPrimitiveListSet(TheKit().list);
        if (list)
            LiPrimitiveReferenceDestroy(list, 0);
        for (LtPrimitive p : primitives)
            LiPrimitiveDestroy(p);
        for (LtMaterial m : materials)
            LiMaterialDestroy(m);
    }
    bool SetColour(const double *c)
    {
        const LtData colour = Triple(LtTypeColour, c);
        return LiShaderSetArg(LiMaterialGetShader(materials[0], kRlColourClass), "colour", &colour) == 0;
    }
    std::vector<LtPrimitive> primitives;
    std::vector<LtMaterial> materials;
    LtReference *list = nullptr;
    bool ok = false;
};

// Each iteration gives the first sphere its other colour and runs the
// pass, at 256 x 192.
void ManySpheres(benchmark::State &state, LtNat32 pass)
{
    Kit &kit = TheKit();
    Spheres spheres(int(state.range(0)));
    if (!kit.ok || !spheres.ok || !kit.Size(256)) {
        state.SkipWithError("the kit could not be set up");
        return;
    }
    int turn = 0;
    for (auto _ : state) {
        turn ^= 1;
        if (!spheres.SetColour(kSphereColours[turn]) || (LiSystemUpdate() & 2) || LiExecute(pass) != 0) {
            state.SkipWithError("the pass failed");
            break;
        }
    }
    kit.Release();
}

void BM_IIRCacheRenderingOfManySpheres(benchmark::State &state)
{
    ManySpheres(state, kCacheRendering);
}
BENCHMARK(BM_IIRCacheRenderingOfManySpheres)
    ->Arg(64)
    ->Arg(128)
    ->Arg(256)
    ->Iterations(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_IIRRegenerationOfManySpheres(benchmark::State &state)
{
    ManySpheres(state, kRegeneration);
}
BENCHMARK(BM_IIRRegenerationOfManySpheres)
    ->Arg(64)
    ->Arg(128)
    ->Arg(256)
    ->Iterations(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

std::string PovVector(const double *v)
{
    std::ostringstream out;
    out.precision(17);
    out << "<" << v[0] << ", " << v[1] << ", " << v[2] << ">";
    return out.str();
}

// POV-Ray on the changed scene at the size, on the number of threads.
void BM_PovRayChangedSphere(benchmark::State &state)
{
    RoadCamera camera;
    camera.width = LtNat32(state.range(0));
    camera.height = camera.width * 3 / 4;
    std::string scene = "#version 3.7;\nglobal_settings { assumed_gamma 1.0 ambient_light rgb 0.1 }\n"
                        "background { rgb 0 }\n" +
                        RoadCameraToPov(camera);
    scene += "light_source { " + PovVector(kPointAt) + " color rgb 0.6 }\n";
    const double to[3] = {0, 0, 0};
    scene += "light_source { " + PovVector(kDistantFrom) + " color rgb 0.5 parallel point_at " +
             PovVector(to) + " }\n";
    const RoadMesh meshes[3] = {RoadBox(), RoadSphere(), RoadFloorGrid(8)};
    for (int i = 0; i < 3; ++i)
        scene += RoadMeshToPov(meshes[i], "texture { pigment { rgb " +
                                              PovVector(i == 1 ? kSphereColours[1] : kColours[i]) +
                                              " } finish { ambient 0.1 diffuse 1 } } no_shadow");
    const std::string threads = "+WT" + std::to_string(state.range(1));
    for (auto _ : state) {
        std::string why;
        if (RoadPovRender(scene, int(camera.width), int(camera.height), {threads, "-A", "File_Gamma=1.0"},
                          &why)
                .empty()) {
            state.SkipWithError(("povray did not run: " + why.substr(0, 200)).c_str());
            break;
        }
    }
}
BENCHMARK(BM_PovRayChangedSphere)
    ->Args({512, 1})
    ->Args({724, 1})
    ->Args({1024, 1})
    ->Args({1024, 16})
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
