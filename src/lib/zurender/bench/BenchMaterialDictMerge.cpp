// Appending and overlaying material dictionaries at three doubling sizes:
// n materials with 20 n assignments are merged with another n materials,
// half of whose names the first already holds, and 20 n assignments of the
// same nodes. The summary prints each size's time and its growth per
// doubling; anything well above 2 would mean the merge grows faster than the
// dictionaries.
#include "MaterialTestModel.h"

#include "dictionary/LcOwMaterialDict.h"
#include "material/LcOwMaterial.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace
{

constexpr int kSizes[] = {1000, 2000, 4000};
constexpr int kAssignmentsPerMaterial = 20;

MaterialTestModel *g_model = nullptr;

std::u16string Name(const char *stem, int i)
{
    const std::string text = stem + std::to_string(i);
    return std::u16string(text.begin(), text.end());
}

// n materials named "<stem> i" (i from first), user materials, each a plain
// colour of its own, and 20 n assignments over the model's nodes.
std::unique_ptr<LcOwMaterialDict> MakeDict(int n, int first, double red)
{
    auto dict = std::make_unique<LcOwMaterialDict>();
    for (int i = 0; i < n; ++i) {
        LcOaVistrelMaterial description;
        auto *colour = new LcOaShader;
        colour->SetName("plain");
        colour->AddColorArg("colour", red, i / double(n), 0.25);
        description.SetShader(LcOaVistrelMaterial::eCOLOR, colour);
        const std::u16string name = Name("Material ", first + i);
        LcOwMaterial *material =
            dict->AddTKMaterial(reinterpret_cast<const unsigned short *>(name.c_str()), description);
        material->SetType(LcOwSerialize::eENTITY_USER);
    }
    for (int i = 0; i < n * kAssignmentsPerMaterial; ++i)
        dict->AddMaterialMapping(g_model->m_more[i]->GetFirstInstance(), dict->GetMaterial(i % n));
    return dict;
}

std::map<std::pair<int, int>, double> g_seconds; // (kind, n) → seconds per merge

template <bool kOverlay>
void BM_Merge(benchmark::State &state)
{
    const int n = (int)state.range(0);
    const std::u16string qualifier = u"source";
    for (auto _ : state) {
        std::unique_ptr<LcOwMaterialDict> ours = MakeDict(n, 0, 0.1);
        std::unique_ptr<LcOwMaterialDict> theirs = MakeDict(n, n / 2, 0.9);
        const auto start = std::chrono::steady_clock::now();
        if (kOverlay)
            ours->OverlayContents(theirs.get(), reinterpret_cast<const unsigned short *>(qualifier.c_str()));
        else
            ours->AppendContents(theirs.get(), reinterpret_cast<const unsigned short *>(qualifier.c_str()));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (ours->GetNumMaterials() < n)
            state.SkipWithError("the merge lost materials");
        benchmark::DoNotOptimize(ours.get());
    }
}

void BM_MaterialDictAppend(benchmark::State &state)
{
    BM_Merge<false>(state);
}
void BM_MaterialDictOverlay(benchmark::State &state)
{
    BM_Merge<true>(state);
}
BENCHMARK(BM_MaterialDictAppend)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaterialDictOverlay)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Keeps each run's mean time per merge for the growth summary.
class GrowthReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.benchmark_name();
            const int kind = name.find("Overlay") != std::string::npos ? 1 : 0;
            const int n = std::stoi(name.substr(name.find('/') + 1));
            g_seconds[{kind, n}] = run.GetAdjustedRealTime() / 1000.0;
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    LcUResource::Initialise();
    LcUSysRegistry::Initialise();
    int result = 0;
    {
        MaterialTestModel model(kSizes[2] * kAssignmentsPerMaterial);
        g_model = &model;
        benchmark::Initialize(&argc, argv);
        GrowthReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        for (int kind = 0; kind < 2; ++kind) {
            std::printf("%s:", kind ? "overlay" : "append");
            double previous = 0;
            for (int n : kSizes) {
                const auto it = g_seconds.find({kind, n});
                if (it == g_seconds.end())
                    continue;
                std::printf("  n=%d %.3f ms", n, it->second * 1000.0);
                if (previous > 0)
                    std::printf(" (x%.2f)", it->second / previous);
                previous = it->second;
            }
            std::printf("\n");
        }
        g_model = nullptr;
    }
    LcUSysRegistry::Terminate();
    LcUResource::Terminate();
    return result;
}
