// A light studio of 1,000, 2,000 and 4,000 point lights dropped on the light
// page (the page's list and the review's lights replaced, one undo step),
// beside the review's lights element taking the same lights alone (one add
// per light inside one kernel edit), in milliseconds, with the ratios
// printed.
#include "BenchKitFolder.h"
#include "BenchRatioReporter.h"

#include "lisesman.h"
#include "lishader.h"
#include "sn_api.h"

#include "element/LcOwLightsElement.h"
#include "element/LcOwVistrelElement.h"
#include "kernel/LcOpKernel.h"
#include "light/LcOaLight.h"
#include "panels/ZurenderLightManager.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"
#include "util/LcOwUtil.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

// The module's own start of the kit, as the element's component runs it.
class LcOwVistrelElementKitAccess
{
public:
    // main takes a return of 0 as success and calls Terminate only after that.
    static unsigned Initialise(const unsigned short *dir) { return LcOwVistrelElement::InitialiseKIVO(dir); }
    static void Terminate() { LcOwVistrelElement::TerminateKIVO(); }
};

namespace
{
// Both benchmarks build their input here, so page and element face lights of the same kind and
// names: a count of 1000 gives "Light 0" to "Light 999".
std::vector<_LtEntity *> PointLights(int count)
{
    std::vector<_LtEntity *> lights;
    for (int i = 0; i < count; ++i)
        lights.push_back(
            LiEntityCreateLight(("Light " + std::to_string(i)).c_str(), LiShaderCreate(0x50008, "point")));
    return lights;
}

// Reads the light count back from the kernel to show that the work took effect. A kernel without a
// lights element counts as 0, which fails the callers' comparison with the expected count.
int ReviewLights(LcOpKernel &kernel)
{
    const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(&kernel));
    return lights ? lights->GetNum() : 0;
}

void BM_PageDropsAStudio(benchmark::State &state)
{
    const int count = int(state.range(0));
    // The studio is built once, outside the timing, while kernel, manager and directory are new in
    // each pass, so no pass starts with lights left by the one before.
    _LtEntity *studio = LiEntityCreateLightStudio("Bench Studio");
    for (_LtEntity *light : PointLights(count))
        LiEntitySetEntity(studio, light, nullptr, 0x20008);
    int held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LcOpKernel kernel;
        ZurenderLightManager manager;
        manager.SetState(&kernel);
        _LtEntity *directory =
            LiEntityCreateDirectory("Empty Lights Entity", reinterpret_cast<_LtEntityMask *>(5));
        manager.SetListDirectory(directory);
        manager.GetList().SetContext(nullptr, nullptr, directory);
        state.ResumeTiming();
        manager.OnAddEntity(directory, studio);
        state.PauseTiming();
        held = ReviewLights(kernel);
        // The timer must be running when a pass ends, because the library stops it itself after
        // the last one. The manager and then the kernel are destroyed after this line, so their
        // teardown is part of the measured time, as the kernel's is in the peer.
        state.ResumeTiming();
    }
    if (held != count)
        state.SkipWithError("the review does not hold the studio's lights");
    LiEntityDestroy(studio);
}
BENCHMARK(BM_PageDropsAStudio)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_ElementAddsTheLights(benchmark::State &state)
{
    const int count = int(state.range(0));
    // One set of lights serves all passes. It is destroyed after the loop, when the kernels it was
    // added to are gone.
    const std::vector<_LtEntity *> lights = PointLights(count);
    int held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LcOpKernel kernel;
        state.ResumeTiming();
        kernel.BeginEdit(nullptr);
        for (_LtEntity *light : lights)
            LcOwLightsElement::DeltaAddLight(&kernel, light);
        kernel.EndEdit();
        state.PauseTiming();
        held = ReviewLights(kernel);
        state.ResumeTiming();
    }
    if (held != count)
        state.SkipWithError("the review does not hold the lights");
    for (_LtEntity *light : lights)
        LiEntityDestroy(light);
}
BENCHMARK(BM_ElementAddsTheLights)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt chooses its platform plug-in while QApplication is constructed, so this must come first;
    // "offscreen" needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt gets an argument list of its own, and the real one goes to the benchmark run.
    // QApplication holds a reference to the count, so count and array are declared before it and
    // outlive it.
    int qtArgc = 1;
    char name[] = "BenchLightStudioDrop";
    char *qtArgv[] = {name, nullptr};
    QApplication qt(qtArgc, qtArgv);
    std::string base, data;
    if (!MakeBenchKitFolder(&base, &data))
        return 1;
    LcUWideStringBuffer wide;
    wide.SetFromUTF8String(data.c_str());
    int result = 1;
    if (LcOwVistrelElementKitAccess::Initialise(wide.GetString()) == 0) {
        LcOwUtil::Initialise();
        LcOpKernel::Initialise();
        LcOaLight::Initialise();
        LcOwLightsElement::Initialise();
        BenchRatioReporter::Layout layout;
        layout.m_unit = "ms";
        layout.m_ours_width = 30;
        layout.m_peer_width = 34;
        // Each pair names two registered runs as function name, slash and Arg value, so a size
        // changed at a BENCHMARK line must be changed here too.
        result =
            BenchRatioReporter::RunAndPrint(argc, argv,
                                            {{"BM_PageDropsAStudio/1000", "BM_ElementAddsTheLights/1000"},
                                             {"BM_PageDropsAStudio/2000", "BM_ElementAddsTheLights/2000"},
                                             {"BM_PageDropsAStudio/4000", "BM_ElementAddsTheLights/4000"}},
                                            layout);
        LcOwLightsElement::Terminate();
        LcOaLight::Terminate();
        LcOpKernel::Terminate();
        LcOwUtil::Terminate();
        LcOwVistrelElementKitAccess::Terminate();
    }
    // These run even when the kit did not start; the folder goes last, after everything that was
    // started from it has been shut down.
    LcOpDB::Terminate();
    LcUSysRegistry::Terminate();
    LcUResource::Terminate();
    std::system(("rm -rf '" + base + "'").c_str());
    return result;
}
