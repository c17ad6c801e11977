// Appending a second model of about half a million triangles (50 height
// fields of 10,082 triangles) to an open review of a smaller model whose
// fields equal the second model's first ones (one in five), beside opening
// the same second model alone in an empty review: what the user waits for
// when adding a file compared with opening it. Both run on the same files
// in the same iteration; only the append itself, and only the load itself,
// are timed. The half and double sizes, with as many shared fields in
// proportion, show how the append grows with the model.
//
// Besides the wall clock, the processor time of every thread of the
// process over the same spans: work handed to other threads shows there.
//
// Appending a copy of the open model's file, beside opening the copy alone:
// every geometry of the copy equals one already loaded and lies at the same
// place in equal bytes of the file.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "BenchKernelModels.h"
#include "kernel/LcOpKernel.h"
#include "plugindb/LcOpDB.h"

namespace
{

struct Files
{
    std::string folder;
    std::u16string first;
    std::u16string second;
    unsigned second_triangles = 0;
    // A model of as many fields as the second and a byte copy of its file.
    std::u16string whole;
    std::u16string copy;
    unsigned whole_triangles = 0;
};

std::string Narrow(const std::u16string &s)
{
    return std::string(s.begin(), s.end());
}

void CopyFile(const std::u16string &from, const std::u16string &to)
{
    FILE *in = std::fopen(Narrow(from).c_str(), "rb");
    FILE *out = std::fopen(Narrow(to).c_str(), "wb");
    if (!in || !out)
        std::abort();
    char piece[65536];
    for (size_t n; (n = std::fread(piece, 1, sizeof piece, in)) > 0;)
        if (std::fwrite(piece, 1, n, out) != n)
            std::abort();
    std::fclose(in);
    if (std::fclose(out) != 0)
        std::abort();
}

std::map<int, Files> &AllFiles()
{
    static std::map<int, Files> files;
    return files;
}

// The two models of a second model of meshes fields, written once.
const Files &TheFiles(int meshes)
{
    auto found = AllFiles().find(meshes);
    if (found != AllFiles().end())
        return found->second;
    BenchStartKernel();
    Files f;
    char folder[] = "/tmp/tk-append-bench-XXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    f.folder = folder;
    f.first = BenchWriteFieldModel(f.folder + "/first.tkd", 1, meshes / 5, 10);
    f.second = BenchWriteFieldModel(f.folder + "/second.tkd", 1, meshes, 10, &f.second_triangles);
    f.whole = BenchWriteFieldModel(f.folder + "/whole.tkd", 101, meshes, 10, &f.whole_triangles);
    const std::string copy = f.folder + "/copy.tkd";
    f.copy = std::u16string(copy.begin(), copy.end());
    CopyFile(f.whole, f.copy);
    return AllFiles().emplace(meshes, f).first->second;
}

const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor seconds of all the process's threads.
double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

// Appends the file appended to a kernel holding base, and opens appended
// alone in a kernel of its own, timing both.
void AppendBesideLoadingAlone(benchmark::State &state, const std::u16string &base,
                              const std::u16string &appended, unsigned triangles)
{
    double append = 0.0, alone = 0.0, append_cpu = 0.0, alone_cpu = 0.0;
    for (auto _ : state) {
        {
            LcOpKernel kernel;
            if (kernel.LoadFile(W(base), nullptr) != 0)
                std::abort();
            auto start = std::chrono::steady_clock::now();
            const double cpu = ProcessSeconds();
            if (kernel.AppendFile(LcUWideString(W(appended)), nullptr) != 1 || kernel.GetFileCount() != 2)
                std::abort();
            append += Seconds(start);
            append_cpu += ProcessSeconds() - cpu;
            benchmark::DoNotOptimize(kernel.GetPartition());
        }
        {
            LcOpKernel kernel;
            auto start = std::chrono::steady_clock::now();
            const double cpu = ProcessSeconds();
            if (kernel.LoadFile(W(appended), nullptr) != 0 ||
                kernel.GetPartition()->GetNumTris() != triangles)
                std::abort();
            alone += Seconds(start);
            alone_cpu += ProcessSeconds() - cpu;
            benchmark::DoNotOptimize(kernel.GetPartition());
        }
    }
    double n = (double)state.iterations();
    state.counters["append_ms"] = 1000.0 * append / n;
    state.counters["load_alone_ms"] = 1000.0 * alone / n;
    state.counters["append_over_load"] = alone > 0.0 ? append / alone : 0.0;
    state.counters["append_cpu_ms"] = 1000.0 * append_cpu / n;
    state.counters["load_alone_cpu_ms"] = 1000.0 * alone_cpu / n;
    state.counters["cpu_append_over_load"] = alone_cpu > 0.0 ? append_cpu / alone_cpu : 0.0;
    state.counters["triangles"] = (double)triangles;
}

void BM_AppendSecondModelBesideLoadingItAlone(benchmark::State &state)
{
    const Files &f = TheFiles((int)state.range(0));
    AppendBesideLoadingAlone(state, f.first, f.second, f.second_triangles);
}
BENCHMARK(BM_AppendSecondModelBesideLoadingItAlone)
    ->Arg(50)
    ->Arg(25)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

void BM_AppendCopyOfTheOpenModelBesideLoadingItAlone(benchmark::State &state)
{
    const Files &f = TheFiles((int)state.range(0));
    AppendBesideLoadingAlone(state, f.whole, f.copy, f.whole_triangles);
}
BENCHMARK(BM_AppendCopyOfTheOpenModelBesideLoadingItAlone)
    ->Arg(50)
    ->Arg(25)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &entry : AllFiles()) {
        const Files &f = entry.second;
        for (const std::u16string *name : {&f.first, &f.second, &f.whole, &f.copy})
            unlink(Narrow(*name).c_str());
        rmdir(f.folder.c_str());
    }
    return 0;
}
