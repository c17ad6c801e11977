// Appending a second model of about half a million triangles (50 height
// fields of 10,082 triangles) to an open review of a smaller model, beside
// opening the same second model alone in an empty review: what the user
// waits for when adding a file compared with opening it. Both run on the
// same files in the same iteration; only the append itself, and only the
// load itself, are timed.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/document/TkdTestBoxes.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "kernel/LcOpKernel.h"
#include "light/LcOaLight.h"
#include "plugindb/LcOpDB.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "viewer/LcOaViewer.h"

namespace
{

constexpr int kGrid = 72;

struct Files
{
    std::string folder;
    std::u16string first;
    std::u16string second;
    unsigned second_triangles = 0;
};

std::u16string Write(const std::string &path, int meshes, unsigned *triangles)
{
    LcOpTkdDocument doc;
    LcOaPartition *root = new LcOaPartition;
    for (int m = 0; m < meshes; ++m) {
        LcOaExGroup *group = new LcOaExGroup;
        group->AddAttribute(new LcOaExTransform(LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1),
                                                            LcLVec3f(kGrid * (m % 10), kGrid * (m / 10), 0)),
                                                0));
        group->AddChild(TkdStoredMesh((unsigned)m + 1, kGrid));
        root->AddChild(group);
    }
    doc.SetPartition(root);
    if (root->Update() != 1)
        std::abort();
    if (triangles)
        *triangles = root->GetNumTris();
    std::u16string name(path.begin(), path.end());
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    if (writer.Save(reinterpret_cast<const unsigned short *>(name.c_str()), &doc, nullptr) !=
        LcOpTkdWriter::eSAVED)
        std::abort();
    return name;
}

const Files &TheFiles()
{
    static Files files = [] {
        LcOpKernel::Initialise();
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaViewer::Initialise();
        LcOaLight::Initialise();
        LcOaPublishAttribute::Initialise();
        TkdStartBoxClasses();
        LcOpDB::LoadPlugins(nullptr, 0);
        Files f;
        char folder[] = "/tmp/tk-append-bench-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        f.folder = folder;
        f.first = Write(f.folder + "/first.tkd", 10, nullptr);
        f.second = Write(f.folder + "/second.tkd", 50, &f.second_triangles);
        return f;
    }();
    return files;
}

const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_AppendSecondModelBesideLoadingItAlone(benchmark::State &state)
{
    const Files &f = TheFiles();
    double append = 0.0, alone = 0.0;
    for (auto _ : state) {
        {
            LcOpKernel kernel;
            if (kernel.LoadFile(W(f.first), nullptr) != 0)
                std::abort();
            auto start = std::chrono::steady_clock::now();
            if (kernel.AppendFile(LcUWideString(W(f.second)), nullptr) != 1 || kernel.GetFileCount() != 2)
                std::abort();
            append += Seconds(start);
            benchmark::DoNotOptimize(kernel.GetPartition());
        }
        {
            LcOpKernel kernel;
            auto start = std::chrono::steady_clock::now();
            if (kernel.LoadFile(W(f.second), nullptr) != 0 ||
                kernel.GetPartition()->GetNumTris() != f.second_triangles)
                std::abort();
            alone += Seconds(start);
            benchmark::DoNotOptimize(kernel.GetPartition());
        }
    }
    double n = (double)state.iterations();
    state.counters["append_ms"] = 1000.0 * append / n;
    state.counters["load_alone_ms"] = 1000.0 * alone / n;
    state.counters["append_over_load"] = alone > 0.0 ? append / alone : 0.0;
    state.counters["triangles"] = (double)f.second_triangles;
}
BENCHMARK(BM_AppendSecondModelBesideLoadingItAlone)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Files &f = TheFiles();
    std::string first(f.first.begin(), f.first.end()), second(f.second.begin(), f.second.end());
    unlink(first.c_str());
    unlink(second.c_str());
    rmdir(f.folder.c_str());
    return 0;
}
