// Merging a file set whose models are the ones loaded (two published
// documents of about a quarter of a million triangles each, with a named
// selection) into the open review, which takes only the set's review data,
// beside opening the same file set in an empty review, which reads both
// models: what a user would wait for otherwise to get that review data.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "BenchKernelModels.h"
#include "BenchRatioReporter.h"
#include "kernel/LcOpKernel.h"
#include "plugindb/LcOpDB.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "state/LcOpAutoLock.h"

namespace
{

constexpr int kMeshesPerModel = 25;

struct Files
{
    std::string folder;
    std::u16string models[2];
    std::u16string review;
    unsigned triangles = 0;
};

const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

std::u16string Wide(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

// Two models, a named selection of the second and the file set of both.
const Files &TheFiles()
{
    static Files files = [] {
        BenchStartKernel();
        Files f;
        char folder[] = "/tmp/tk-fast-merge-bench-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        f.folder = folder;
        f.models[0] = BenchWriteFieldModel(f.folder + "/pumps.tkd", 1, kMeshesPerModel, 5);
        f.models[1] = BenchWriteFieldModel(f.folder + "/pipes.tkd", 1000, kMeshesPerModel, 5);
        f.review = Wide(f.folder + "/review.tkf");
        LcOpKernel kernel;
        if (kernel.LoadFile(W(f.models[0]), nullptr) != 0 ||
            kernel.AppendFile(LcUWideString(W(f.models[1])), nullptr) != 1)
            std::abort();
        {
            LcOpSelectionSet named;
            named.m_name.SetString(W(u"pipes"));
            named.m_content.EditExplicitSelection()->AddPath(kernel.FileToPath(1));
            LcOpAutoLock lock(LcOpSelectionSetsElement::GetClass(), &kernel, 0);
            LcOpSelectionSetsElement *sets = LcOpSelectionSetsElement::Edit(&kernel, lock);
            if (!sets)
                std::abort();
            sets->Add(named);
        }
        if (kernel.SaveFile(W(f.review), nullptr) != 1)
            std::abort();
        f.triangles = kernel.GetPartition()->GetNumTris();
        return f;
    }();
    return files;
}

void BM_FastMergeOfTheLoadedFileSet(benchmark::State &state)
{
    const Files &f = TheFiles();
    LcOpKernel kernel;
    if (kernel.LoadFile(W(f.review), nullptr) != 0)
        std::abort();
    const LcUWideString review(W(f.review));
    const LcOaPartition *root = kernel.GetPartition();
    for (auto _ : state) {
        if (kernel.MergeFile(review, nullptr) != 1 || kernel.GetPartition() != root)
            std::abort();
        benchmark::DoNotOptimize(kernel.GetElementList().GetNumSlots());
    }
    state.counters["triangles"] = (double)f.triangles;
}
BENCHMARK(BM_FastMergeOfTheLoadedFileSet)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenTheFileSetAgain(benchmark::State &state)
{
    const Files &f = TheFiles();
    // A review that holds nothing yet, so that the models are read: opening
    // the set over its own models would merge it in place as well.
    for (auto _ : state) {
        state.PauseTiming();
        auto *kernel = new LcOpKernel;
        state.ResumeTiming();
        if (kernel->LoadFile(W(f.review), nullptr) != 0 ||
            kernel->GetPartition()->GetNumTris() != f.triangles)
            std::abort();
        benchmark::DoNotOptimize(kernel->GetPartition());
        state.PauseTiming();
        delete kernel;
        state.ResumeTiming();
    }
    state.counters["triangles"] = (double)f.triangles;
}
BENCHMARK(BM_OpenTheFileSetAgain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    BenchRatioReporter::Layout layout;
    layout.m_ours_width = 40;
    layout.m_peer_width = 32;
    layout.m_unit = "ms";
    const int result = BenchRatioReporter::RunAndPrint(
        argc, argv, {{"BM_FastMergeOfTheLoadedFileSet/real_time", "BM_OpenTheFileSetAgain/real_time"}},
        layout);
    const Files &f = TheFiles();
    for (const std::u16string &name : {f.models[0], f.models[1], f.review}) {
        const std::string path(name.begin(), name.end());
        unlink(path.c_str());
    }
    rmdir(f.folder.c_str());
    return result;
}
