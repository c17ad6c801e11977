// The road's scene at 1024 x 768 through the shipped library started as a
// host starts it: the sphere in the "wrapped image" colour of a 256 x 256
// image through the "spherical" texture space, box and floor in plain
// colours, all in the "constant" reflectance, drawn by the advanced
// renderer's scan line (one sample a pixel) into a kit image; beside
// POV-Ray 3.7 rendering the same meshes and camera with the same image as
// `image_map { map_type 1 }` (spherical), without anti-aliasing, on one
// thread, in the same run. POV-Ray's time includes starting it, parsing
// the scene, reading the image and writing its picture (read back, as the
// kit's stays in its image); the scene at 4 x 3 pixels shows all but the
// rendering alone. Without povray the peer reports an error and no ratio.
#include "BenchRatio.h"
#include "KitHost.h"
#include "RoadScene.h"
#include "RoadPovMask.h"
#include "lishader.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {
        {"BM_ScanLineWrappedSphere/iterations:3/real_time", "BM_PovRayWrappedSphere/iterations:3/real_time"}};
}

namespace
{

constexpr LtNat32 kWidth = 1024, kHeight = 768, kImageEdge = 256;
// Box, sphere (under the image), floor.
constexpr double kColours[3][3] = {{0.85, 0.3, 0.15}, {1, 1, 1}, {0.75, 0.75, 0.6}};

// The image both renderers wrap, written once: random texels, so that no
// cache of either sees a repeat.
struct Folder
{
    Folder()
    {
        if (!mkdtemp(path))
            return;
        image = std::string(path) + "/wrap.ppm";
        std::ofstream out(image, std::ios::binary);
        out << "P6\n" << kImageEdge << " " << kImageEdge << "\n255\n";
        std::mt19937 random(11);
        for (LtNat32 i = 0; i < 3 * kImageEdge * kImageEdge; ++i)
            out.put(static_cast<char>(random()));
        ok = bool(out);
    }
    ~Folder()
    {
        if (!image.empty())
            unlink(image.c_str());
        rmdir(path);
    }
    char path[32] = "/tmp/benchwrapsphere.XXXXXX";
    std::string image;
    bool ok = false;
};

Folder &TheFolder()
{
    static Folder folder;
    return folder;
}

std::vector<RoadMesh> Meshes()
{
    return {RoadBox(), RoadSphere(), RoadFloor()};
}

// The kit started as a host starts it (BenchRatio's main has begun the
// system with the memory module), the road as primitives in their
// materials, the view and the image-drawing driver current, made once.
struct Kit
{
    Kit()
    {
        ok = TheFolder().ok && LiInstallModule(LiEntryDriver) == 0 &&
             InstallHostModules(Modules::NoOpenGL) == 0 && OpenSessionManager() == 0 &&
             LiCallBackSet(kImageReadCallBack, reinterpret_cast<LtFunc>(ReadPpm)) == 0;
        RoadCamera camera;
        camera.width = kWidth;
        camera.height = kHeight;
        ok = ok && StartRoadImageTarget(camera, &view, &driver, &image);
        const std::vector<RoadMesh> meshes = Meshes();
        for (size_t i = 0; ok && i < meshes.size(); ++i)
            ok = Add(meshes[i], kColours[i], i == 1);
        list = ok ? LiPrimitiveListCreate(LtNat32(road.size()), road.data()) : nullptr;
        ok = list && LiPrimitiveListSet(list) == 0;
    }
    // The mesh as a primitive in the constant reflectance, of the colour or
    // of the image through the spherical space.
    bool Add(const RoadMesh &mesh, const double *colour, bool wrapped)
    {
        LtPrimitive p = RoadPrimitive(mesh);
        LtMaterial m = p ? LiMaterialCreate() : nullptr;
        if (!m)
            return false;
        road.push_back(p);
        if (LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, "constant") != 0 ||
            LiMaterialSetShaderByPrototype(m, kRlColourClass, wrapped ? "wrapped image" : "plain") != 0)
            return false;
        LtShader c = LiMaterialGetShader(m, kRlColourClass);
        if (wrapped) {
            const LtData name = RlDataText(TheFolder().image.c_str());
            LtShader space = LiShaderCreate(kRlTextureSpaceClass, "spherical");
            if (!space || LiShaderSetArg(c, "file name", &name) != 0 ||
                LiPrimitiveSetTextureSpace(p, space) != 0)
                return false;
            spaces.push_back(space);
        } else {
            LtData value{};
            value.type = LtTypeColour;
            for (int k = 0; k < 3; ++k)
                value.value.v[k] = colour[k];
            if (LiShaderSetArg(c, "colour", &value) != 0)
                return false;
        }
        return LiPrimitiveSetMaterial(p, m) == 0;
    }
    bool ok = false;
    LtView view = nullptr;
    _LtDriver *driver = nullptr;
    LtImage image = nullptr;
    std::vector<LtPrimitive> road;
    std::vector<LtShader> spaces;
    LtReference *list = nullptr;
};

Kit &TheKit()
{
    static Kit kit;
    return kit;
}

void BM_ScanLineWrappedSphere(benchmark::State &state)
{
    Kit &kit = TheKit();
    if (!kit.ok) {
        state.SkipWithError("the kit could not be set up");
        return;
    }
    for (auto _ : state)
        if (LiExecute(kAdvancedPreview) != 0) {
            state.SkipWithError("the pass failed");
            return;
        }
    // The sphere shows the image: its pixels are not all one colour.
    size_t changes = 0;
    for (size_t i = 3; i < size_t{kit.image->stride} * kHeight; i += 3)
        changes += std::memcmp(kit.image->data + i, kit.image->data + i - 3, 3) != 0;
    state.counters["colour changes"] = double(changes);
}
BENCHMARK(BM_ScanLineWrappedSphere)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// POV-Ray on the scene at the given size.
void PovRay(benchmark::State &state, LtNat32 width, LtNat32 height)
{
    Folder &folder = TheFolder();
    if (!folder.ok) {
        state.SkipWithError("no temporary folder");
        return;
    }
    RoadCamera camera;
    camera.width = width;
    camera.height = height;
    std::string scene = "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\nbackground { rgb 0 }\n" +
                        RoadCameraToPov(camera);
    const std::vector<RoadMesh> meshes = Meshes();
    for (size_t i = 0; i < meshes.size(); ++i) {
        const std::string pigment = i == 1 ? "image_map { ppm \"" + folder.image + "\" map_type 1 }"
                                           : "rgb <" + std::to_string(kColours[i][0]) + ", " +
                                                 std::to_string(kColours[i][1]) + ", " +
                                                 std::to_string(kColours[i][2]) + ">";
        scene += RoadMeshToPov(meshes[i],
                               "texture { pigment { " + pigment + " } finish { ambient 1 diffuse 0 } }");
    }
    // One thread, one sample a pixel.
    for (auto _ : state) {
        std::string why;
        if (RoadPovRender(scene, int(width), int(height), {"+WT1", "-A"}, &why).empty()) {
            state.SkipWithError(("povray did not run: " + why.substr(0, 200)).c_str());
            break;
        }
    }
}

void BM_PovRayWrappedSphere(benchmark::State &state)
{
    PovRay(state, kWidth, kHeight);
}
BENCHMARK(BM_PovRayWrappedSphere)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// POV-Ray's start, parse and image read alone: the same scene at 4 x 3
// pixels, to read its rendering time off the whole.
void BM_PovRayWrappedSphereStartOnly(benchmark::State &state)
{
    PovRay(state, 4, 3);
}
BENCHMARK(BM_PovRayWrappedSphereStartOnly)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
