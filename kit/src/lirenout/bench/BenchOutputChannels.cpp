// The output renderer beside the plain "Intermediate" pass it runs: the
// road's scene (box, sphere, floor) at three doubling sizes, its lines
// dropped and its surfaces shaded by the shading services, with the
// colour, depth and material channels enabled and filled but sent to no
// driver, so the ratio is what collecting the channels adds to the render.
#include "BenchRatio.h"
#include "RoadScene.h"
#include "dr_drivr.h"
#include "dr_image.h"
#include "liitface.h"
#include "ligeom.h"
#include "limultit.h"
#include "lipoly.h"
#include "lirenadv.h"
#include "lirenout.h"
#include "lishaddb.h"
#include "lishader.h"
#include "lishslte.h"
#include "si_entry.h"
#include "liview.h"

#include <map>
#include <string>
#include <vector>

LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryRLAIO(LtNat32 query, LtData *answer);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char *size : {"320", "640", "1280"})
        pairs.push_back({std::string("BM_OutputChannels/") + size + "/iterations:3/real_time",
                         std::string("BM_PlainIntermediate/") + size + "/iterations:3/real_time"});
    return pairs;
}

namespace
{

LtStatus DropLine(LtInt32, const void *)
{
    return 0;
}

// The kit in the order the materials module installs it (the shading
// module starts only after the multithreading, archive and view modules),
// the road camera, the three channels enabled and the road's scene as
// the current list.
struct Kit
{
    Kit()
    {
        for (LtEntryFunc entry :
             {LiEntryMultiThread, LiEntryRLAIO, LiEntryShaderDatabase, LiEntryView, LiEntryGeometry,
              LiEntryTransforms, LiEntryPolygons, LiEntryShader, LiEntryInterfaces, LiEntryStandardRenderer,
              LiEntryAdvancedRenderer, LiEntryDriver, LiEntryOutputRenderer})
            ok = ok && LiInstallModule(entry) == 0;
        ok = ok && LiSystemStart() == 0 && LiModuleIsInitialised(5, 0) == 0;
        // The default material's shaders; a prototype the kit already
        // holds answers a status of its own, which is no failure here.
        rls_shader_arguments_dictionary();
        rls_plain_colour();
        rls_matte_reflectance();
        const RoadCamera camera;
        ok = ok && LiViewSetPinhole(nullptr, camera.from, camera.to, camera.up, 2, camera.angle) == 0;
        ok = ok && LiViewSetClipping(nullptr, 0.1, 100) == 0;
        for (LtNat32 id : {kRlChannelColour, kRlChannelDepth, kRlChannelMaterial}) {
            LtOutputChannel c = nullptr;
            ok = ok && LiOutputChannelFindById(id, &c) == 0 &&
                 LiOutputChannelStatusSet(c, kRlChannelEnabled) == 0;
        }
        for (const RoadMesh &mesh : {RoadBox(), RoadSphere(64, 32), RoadFloor()})
            if (LtPrimitive p = RoadPrimitive(mesh))
                made.push_back(p);
        list = made.size() == 3 ? LiPrimitiveListCreate(LtNat32(made.size()), made.data()) : nullptr;
        ok = ok && list && LiPrimitiveListSet(list) == 0;
    }
    // The scene at the width's size, the image driver current over an
    // image of that size (the output renderer begins and ends its image).
    bool Use(LtNat32 width)
    {
        const LtNat32 height = width * 3 / 4;
        _LtDriver *driver = LiDriverFindFromName("lidrvimg");
        if (!ok || !driver || LiDriverSet(driver) != 0)
            return false;
        if (image)
            LiImageDestroy(image);
        image = LiImageCreate();
        if (!image)
            return false;
        image->width = width;
        image->height = height;
        const LtData value = RlDataPointer(image);
        return LiImageAllocateData(image) == 0 && LiDriverDisplayBegin(driver) == 0 &&
               LiDriverSetControl(driver, kLiControlDriverImage, &value) == 0 &&
               LiViewSetResolution(nullptr, width, height, 1.0) == 0 && LiSystemUpdate() == 0 &&
               LiCallBackSet(0xC0001, reinterpret_cast<LtFunc>(DropLine)) == 0;
    }
    bool ok = true;
    std::vector<LtPrimitive> made;
    LtReference *list = nullptr;
    LtImage image = nullptr;
};

Kit &TheKit()
{
    static Kit kit;
    return kit;
}

void Pass(benchmark::State &state, LtNat32 pass)
{
    if (!TheKit().Use(LtNat32(state.range(0)))) {
        state.SkipWithError("the kit could not be set up");
        return;
    }
    for (auto _ : state)
        if (const LtStatus status = LiExecute(pass); status != 0) {
            state.SkipWithError(("the pass failed with status " + std::to_string(status)).c_str());
            return;
        }
    state.counters["pixels"] = double(state.range(0)) * double(state.range(0) * 3 / 4);
}

void BM_OutputChannels(benchmark::State &state)
{
    Pass(state, kRlOutputPass);
}
BENCHMARK(BM_OutputChannels)
    ->Arg(320)
    ->Arg(640)
    ->Arg(1280)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_PlainIntermediate(benchmark::State &state)
{
    Pass(state, kRlAdvancedIntermediate);
}
BENCHMARK(BM_PlainIntermediate)
    ->Arg(320)
    ->Arg(640)
    ->Arg(1280)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
