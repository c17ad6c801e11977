// Opening a published document of about a million triangles (100 distinct
// height fields of 10,082 triangles): paged, the model is ready once its
// partition, hierarchies and directories are read and the geometry stays in
// the file; beside it the same document read whole, every geometry loaded
// at once (the "Disable Paged read" setting, and what a reader without
// paging has to do), with the ratio. Both on the same file in the same
// iteration.
//
// Beside it, paging in every geometry of a document of n boxes written with
// one geometry stream, against the same document with a stream per
// geometry, asking ahead in windows as a drawing pass's fragment queue does;
// three doubling sizes show how each grows.

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <map>
#include <vector>

#include "../tests/document/TkdTestBoxes.h"
#include "document/LcOpTkdGeomPageFile.h"
#include "fragment/LcOaFragment.h"
#include "paged/ZuglGeomRef.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdReader.h"
#include "document/LcOpTkdWriter.h"

namespace
{

constexpr int kMeshes = 100;
constexpr int kGrid = 72;

struct Published
{
    std::string folder;
    std::string path;
    std::u16string name;
    long long bytes = 0;
    unsigned triangles = 0;
};

const Published &Document()
{
    static Published published = [] {
        TkdStartBoxClasses();
        Published p;
        char folder[] = "/tmp/tkd-bench-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        p.folder = folder;
        p.path = p.folder + "/plant.tkd";
        p.name.assign(p.path.begin(), p.path.end());
        LcOpTkdDocument doc;
        LcOaPartition *root = new LcOaPartition;
        for (int m = 0; m < kMeshes; ++m) {
            LcOaExGroup *group = new LcOaExGroup;
            group->AddAttribute(
                new LcOaExTransform(LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1),
                                                LcLVec3f(kGrid * (m % 10), kGrid * (m / 10), 0)),
                                    0));
            group->AddChild(TkdStoredMesh((unsigned)m + 1, kGrid));
            root->AddChild(group);
        }
        doc.SetPartition(root);
        if (root->Update() != 1)
            std::abort();
        p.triangles = root->GetNumTris();
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        if (writer.Save(reinterpret_cast<const unsigned short *>(p.name.c_str()), &doc, nullptr) !=
            LcOpTkdWriter::eSAVED)
            std::abort();
        struct stat st
        {};
        stat(p.path.c_str(), &st);
        p.bytes = (long long)st.st_size;
        return p;
    }();
    return published;
}

double Open(const Published &p, int disablePaging)
{
    auto start = std::chrono::steady_clock::now();
    LcOpTkdDocument doc;
    LcOpTkdReader reader;
    reader.SetReadSettings(0);
    reader.EditSettings().m_disable_paged_read = disablePaging;
    if (reader.Read(reinterpret_cast<const unsigned short *>(p.name.c_str()), &doc, nullptr) != 0 ||
        !doc.GetPartition() || doc.GetPartition()->GetNumTris() != p.triangles)
        std::abort();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(doc.GetPartition());
    return seconds;
}

void BM_TkdOpenPagedBesideWhole(benchmark::State &state)
{
    const Published &p = Document();
    double paged = 0.0, whole = 0.0;
    for (auto _ : state) {
        paged += Open(p, 0);
        whole += Open(p, 1);
    }
    double n = (double)state.iterations();
    state.counters["paged_ms"] = 1000.0 * paged / n;
    state.counters["whole_ms"] = 1000.0 * whole / n;
    state.counters["whole_over_paged"] = paged > 0.0 ? whole / paged : 0.0;
    state.counters["file_MB"] = (double)p.bytes / 1e6;
    state.counters["triangles"] = (double)p.triangles;
}
BENCHMARK(BM_TkdOpenPagedBesideWhole)->Unit(benchmark::kMillisecond)->Iterations(5);

// The fragment queue's limit: how many geometries a drawing pass asks for
// ahead of the one it draws.
constexpr size_t kAskAhead = 500;

struct Layouts
{
    std::u16string multi;
    std::u16string single;
};

const Layouts &BoxDocuments(int boxes)
{
    static std::map<int, Layouts> made;
    auto found = made.find(boxes);
    if (found != made.end())
        return found->second;
    const Published &p = Document();
    Layouts layouts;
    for (int single : {0, 1}) {
        std::string path = p.folder + (single ? "/single-" : "/multi-") + std::to_string(boxes) + ".tkd";
        std::u16string name(path.begin(), path.end());
        LcOpTkdDocument doc;
        if (!TkdFillBoxes(&doc, boxes, 1))
            std::abort();
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        writer.EditSettings().m_single_geom_stream = single;
        if (writer.Save(reinterpret_cast<const unsigned short *>(name.c_str()), &doc, nullptr) !=
            LcOpTkdWriter::eSAVED)
            std::abort();
        (single ? layouts.single : layouts.multi) = name;
    }
    return made[boxes] = layouts;
}

double PageInEvery(const std::u16string &name, int boxes)
{
    LcOpTkdDocument doc;
    LcOpTkdReader reader;
    reader.SetReadSettings(0);
    if (reader.Read(reinterpret_cast<const unsigned short *>(name.c_str()), &doc, nullptr) != 0 ||
        !doc.GetPageFile())
        std::abort();
    std::vector<LcOaFragment *> fragments;
    doc.GetPartition()->GetFragments(&fragments);
    if (fragments.size() != (size_t)boxes)
        std::abort();
    auto start = std::chrono::steady_clock::now();
    size_t asked = 0;
    for (size_t i = 0; i < fragments.size(); ++i) {
        for (; asked < fragments.size() && asked < i + kAskAhead; ++asked)
            fragments[asked]->GetGeomRef()->PrepareGeometry();
        if (!fragments[i]->GetGeomRef()->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT))
            std::abort();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_TkdPageInSingleStreamBesideMulti(benchmark::State &state)
{
    const int boxes = (int)state.range(0);
    const Layouts &layouts = BoxDocuments(boxes);
    double single = 0.0, multi = 0.0;
    for (auto _ : state) {
        single += PageInEvery(layouts.single, boxes);
        multi += PageInEvery(layouts.multi, boxes);
    }
    double n = (double)state.iterations();
    state.counters["single_ms"] = 1000.0 * single / n;
    state.counters["multi_ms"] = 1000.0 * multi / n;
    state.counters["single_over_multi"] = multi > 0.0 ? single / multi : 0.0;
    state.counters["geometries"] = boxes;
}
BENCHMARK(BM_TkdPageInSingleStreamBesideMulti)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Published &p = Document();
    unlink(p.path.c_str());
    for (int boxes : {1000, 2000, 4000}) {
        for (const char *layout : {"/single-", "/multi-"})
            unlink((p.folder + layout + std::to_string(boxes) + ".tkd").c_str());
    }
    rmdir(p.folder.c_str());
    return 0;
}
