// Merging a file set whose models are the ones loaded (two published
// documents of about a quarter of a million triangles each, with a named
// selection) into the open review, which takes only the set's review data,
// beside opening the same file set again, which is what a user would do
// otherwise to get that review data.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "../tests/document/TkdTestBoxes.h"
#include "BenchRatioReporter.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "kernel/LcOpKernel.h"
#include "light/LcOaLight.h"
#include "plugindb/LcOpDB.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "standard/LcOpStandardElements.h"
#include "state/LcOpAutoLock.h"
#include "viewer/LcOaViewer.h"

namespace
{

constexpr int kGrid = 72;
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

// A published document of meshes height fields side by side.
std::u16string WriteModel(const std::string &path, unsigned seed, int meshes)
{
    LcOpTkdDocument doc;
    LcOaPartition *root = new LcOaPartition;
    for (int m = 0; m < meshes; ++m) {
        LcOaExGroup *group = new LcOaExGroup;
        group->AddAttribute(new LcOaExTransform(LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1),
                                                            LcLVec3f(kGrid * (m % 5), kGrid * (m / 5), 0)),
                                                0));
        group->AddChild(TkdStoredMesh(seed + (unsigned)m, kGrid));
        root->AddChild(group);
    }
    doc.SetPartition(root);
    if (root->Update() != 1)
        std::abort();
    const std::u16string name = Wide(path);
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    if (writer.Save(W(name), &doc, nullptr) != LcOpTkdWriter::eSAVED)
        std::abort();
    return name;
}

// Two models, a named selection of the second and the file set of both.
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
        char folder[] = "/tmp/tk-fast-merge-bench-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        f.folder = folder;
        f.models[0] = WriteModel(f.folder + "/pumps.tkd", 1, kMeshesPerModel);
        f.models[1] = WriteModel(f.folder + "/pipes.tkd", 1000, kMeshesPerModel);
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
    LcOpKernel kernel;
    for (auto _ : state) {
        if (kernel.LoadFile(W(f.review), nullptr) != 0 || kernel.GetPartition()->GetNumTris() != f.triangles)
            std::abort();
        benchmark::DoNotOptimize(kernel.GetPartition());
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
