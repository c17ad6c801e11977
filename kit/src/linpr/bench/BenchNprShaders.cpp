// The NPR module's shaders one shading point at a time (4,096 points a
// run, each lit by the kit's eye light) beside the kit's own shaders of
// the same class in the same run: the marble beside the lite "blue
// marble", the wood beside the classic "wood", "technical" and the two
// cartoons beside "plastic", and the atmosphere beside the lite "fog".
// The shipped library is started as a host starts it.
#include "BenchRatio.h"
#include "KitHost.h"
#include "lishaddb.h"
#include "lishader.h"
#include "linpr.h"
#include "sh_pipe.h"
#include "sh_rayrq.h"
#include "si_light.h"
#include "st_cnstr.h"

#include <cmath>
#include <string>
#include <vector>

LI_EXPORT LtStatus LiEntryHiddenLine(LtNat32, LtData *);

namespace
{

struct Row
{
    LtNat32 shaderClass;
    const char *name, *peer;
};

const Row kRows[] = {
    {0x50001, "npr blue marble", "blue marble"}, {0x50001, "npr simple wood", "wood"},
    {0x50002, "technical", "plastic"},           {0x50002, "phong cartoon", "plastic"},
    {0x50002, "phong cartoon 3", "plastic"},     {0x50002, "3band mphong", "plastic"},
    {0x50006, "npr atmospheric", "fog"},
};

std::string Run(const char *name)
{
    std::string run = std::string("BM_Shade/") + name + "/real_time";
    for (char &c : run)
        if (c == ' ')
            c = '_';
    return run;
}

} // namespace

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const Row &r : kRows)
        pairs.push_back({Run(r.name), Run(r.peer)});
    return pairs;
}

namespace
{

// The kit with the NPR module, a view and light shading under the eye
// light, made once.
void Start()
{
    static const bool started = [] {
        LiSystemTerminate();
        StartKit(Modules::NoOpenGL);
        LiInstallModule(LiEntryHiddenLine);
        LiInstallModule(LiEntryNPR);
        LiSystemStart();
        const double eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        LiViewSetPinhole(nullptr, eye, at, up, 2, 90);
        LiViewSetResolution(nullptr, 320, 240, 1.0);
        LtNat32 flags = 0;
        LiLightShadingInitialise(0, &flags);
        return true;
    }();
    (void)started;
}

void BM_Shade(benchmark::State &state, LtNat32 shaderClass, const char *name)
{
    Start();
    LtShader s = LiShaderCreate(shaderClass, name);
    if (!s) {
        state.SkipWithError(name);
        return;
    }
    LiShaderReset(s);
    LiShaderPrerender(s);
    RlShaderGlobals *g = LiShaderGetGlobals();
    g->N = g->storageN;
    g->P = g->storageP;
    g->Pw = g->storagePw;
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
    // Points over a hemisphere facing the eye light, each its own normal.
    std::vector<std::array<double, 3>> points;
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) {
            const double a = 0.098 * i, b = 0.024 * j;
            points.push_back({std::cos(a) * std::sin(b), std::sin(a) * std::sin(b), std::cos(b)});
        }
    for (auto _ : state) {
        for (const auto &p : points) {
            for (int k = 0; k < 3; ++k) {
                g->P[k] = g->Pw[k] = g->N[k] = p[k];
                g->Co[k] = 0.5;
                g->unitI[k] = -p[k];
            }
            g->xi = 100 * p[0] + 160, g->yi = 100 * p[1] + 120, g->modI = 10 - p[2];
            RlLightGroupsClearEvaluated(RlShadingContextGet());
            LiShadingInitialisePoint(g->P, g->N);
            evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s));
        }
        benchmark::DoNotOptimize(g->Co[0]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points.size()));
    LiShaderDestroy(s);
}

const bool g_registered = [] {
    std::vector<std::pair<LtNat32, const char *>> all;
    for (const Row &r : kRows) {
        all.push_back({r.shaderClass, r.name});
        bool seen = false;
        for (const auto &a : all)
            seen = seen || std::string(a.second) == r.peer;
        if (!seen)
            all.push_back({r.shaderClass, r.peer});
    }
    for (const auto &[shaderClass, name] : all) {
        std::string run = std::string("BM_Shade/") + name;
        for (char &c : run)
            if (c == ' ')
                c = '_';
        benchmark::RegisterBenchmark(run.c_str(), BM_Shade, shaderClass, name)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace
