// The "add displacement" pipeline per shaded point beside the standard
// pipeline order over the same steps (the database's own order, without
// the displacement's correction), at 4096, 8192 and 16384 points of
// random normals. Both run over the fake database's steps, so the ratio
// is the cost of the correction and its branches.
#include "BenchRatio.h"
#include "FakeMaterials.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "sn_dpipe.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{

LtStatus StandardPipeline(LtShaderPrototype, RlShaderGlobals *s, void *)
{
    double saved[kRlPipelineSavedCount] = {};
    LiPipelineBegin(s, saved);
    LiPipelineExecuteTextureSpace(s);
    LiPipelineExecuteMaterialTextureSpace(s);
    LiPipelineExecuteDisplacement(s);
    LiPipelineInitialiseTransparency(s);
    if (LiPipelineHasTransparency(s))
        LiPipelineExecuteTransparency(s);
    LiPipelineExecuteColour(s);
    LiPipelineExecuteReflectance(s);
    LiPipelineExecuteForeground(s);
    return LiPipelineEnd(s, saved);
}

// The shader globals of n points, "N" pointing at each record's own storage.
std::vector<RlShaderGlobals> Points(size_t n)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<RlShaderGlobals> points(n);
    for (RlShaderGlobals &p : points) {
        p.N = p.storageN;
        double v[3] = {unit(random), unit(random), unit(random) + 1.5};
        const double m = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int i = 0; i < 3; ++i)
            p.N[i] = v[i] / m;
    }
    return points;
}

RlPipelineFunc Defined()
{
    FakePipeline() = FakePipelineScript{};
    FakePipeline().logSteps = false;
    FakePipeline().displaced[0] = 0.1, FakePipeline().displaced[2] = 0.995;
    // The kit again with the shader database, where the pipeline is defined.
    static const bool started = [] {
        LiSystemTerminate();
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryShaderDatabase);
        return LiSystemStart() == 0 && rls_add_displacement_pipeline() == 0;
    }();
    LtShaderPrototype p = started ? LiShaderPrototypeFindFromName(0x5000E, "add displacement") : nullptr;
    LtData entry{};
    return p && LiShaderPrototypeGetEntryCode(p, 2, 0, &entry) == 0
               ? reinterpret_cast<RlPipelineFunc>(entry.value.func)
               : nullptr;
}

void Run(benchmark::State &state, RlPipelineFunc pipeline)
{
    std::vector<RlShaderGlobals> points = Points(static_cast<size_t>(state.range(0)));
    if (!pipeline) {
        state.SkipWithError("the pipeline is not defined");
        return;
    }
    for (auto _ : state)
        for (RlShaderGlobals &p : points) {
            pipeline(nullptr, &p, nullptr);
            benchmark::DoNotOptimize(p.Co[0]);
        }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AddDisplacement(benchmark::State &state)
{
    Run(state, Defined());
}

void BM_StandardPipeline(benchmark::State &state)
{
    FakePipeline().logSteps = false;
    Run(state, StandardPipeline);
}

BENCHMARK(BM_AddDisplacement)->Arg(4096)->Arg(8192)->Arg(16384);
BENCHMARK(BM_StandardPipeline)->Arg(4096)->Arg(8192)->Arg(16384);

} // namespace

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char *n : {"4096", "8192", "16384"})
        pairs.push_back({std::string("BM_AddDisplacement/") + n, std::string("BM_StandardPipeline/") + n});
    return pairs;
}
