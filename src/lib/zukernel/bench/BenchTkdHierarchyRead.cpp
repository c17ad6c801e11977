// Opening a paged published document of n named geometry nodes in groups of
// 64 (the plant's layout: every item a distinct box with a name of its own),
// which reads the partition, its logical hierarchy, fragments and spatial
// hierarchy and leaves the geometry in the file. Ours is the reader as it
// is; beside it, in the same iteration on the same file, the peer is the
// same reader whose document stream also records every object it reads in
// its context, as every document read used to although only the archive
// asks that table anything. Three doubling sizes show how each grows.

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "../tests/document/TkdTestBoxes.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdDocumentReadStream.h"
#include "document/LcOpTkdReader.h"
#include "document/LcOpTkdWriter.h"
#include "object/LcOaBaseStreamContext.h"

namespace
{

constexpr int kItemsPerGroup = 64;

std::string &Folder()
{
    static std::string folder = [] {
        TkdStartBoxClasses();
        char path[] = "/tmp/tkd-hierarchy-bench-XXXXXX";
        if (!mkdtemp(path))
            std::abort();
        return std::string(path);
    }();
    return folder;
}

std::string PathFor(int items)
{
    return Folder() + "/plant-" + std::to_string(items) + ".tkd";
}

const std::u16string &Document(int items)
{
    static std::map<int, std::u16string> made;
    auto found = made.find(items);
    if (found != made.end())
        return found->second;
    const std::string path = PathFor(items);
    std::u16string name(path.begin(), path.end());
    LcOpTkdDocument doc;
    LcOaPartition *root = new LcOaPartition;
    LcOaExGroup *group = nullptr;
    for (int i = 0; i < items; ++i) {
        if (i % kItemsPerGroup == 0) {
            group = new LcOaExGroup;
            root->AddChild(group);
        }
        LcOaExGeometry *node = TkdStoredBox(i);
        std::u16string label = u"item";
        for (char c : std::to_string(i))
            label += char16_t(c);
        node->AddAttribute(new LcOaExNameAttribute(reinterpret_cast<const unsigned short *>(label.c_str())));
        group->AddChild(node);
    }
    doc.SetPartition(root);
    if (root->Update() != 1)
        std::abort();
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    if (writer.Save(reinterpret_cast<const unsigned short *>(name.c_str()), &doc, nullptr) !=
        LcOpTkdWriter::eSAVED)
        std::abort();
    return made[items] = name;
}

// The peer: the context of the document stream records every object read.
class NotingReader : public LcOpTkdReader
{
public:
    LcUReadChunk *CreateLeadingChunk(LcOpTkdDocumentReadStream *stream, const char *) override
    {
        stream->GetBaseStreamContext()->SetNoteReadObjects(1);
        return nullptr;
    }
};

double Open(const std::u16string &name, int items, LcOpTkdReader *reader)
{
    auto start = std::chrono::steady_clock::now();
    LcOpTkdDocument doc;
    reader->SetReadSettings(0);
    if (reader->Read(reinterpret_cast<const unsigned short *>(name.c_str()), &doc, nullptr) != 0 ||
        !doc.GetPartition() || doc.GetPartition()->GetNumTris() != 12u * (unsigned)items)
        std::abort();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(doc.GetPartition());
    return seconds;
}

void BM_TkdOpenHierarchyBesideNoting(benchmark::State &state)
{
    const int items = (int)state.range(0);
    const std::u16string &name = Document(items);
    double ours = 0.0, peer = 0.0;
    for (auto _ : state) {
        LcOpTkdReader plain;
        NotingReader noting;
        ours += Open(name, items, &plain);
        peer += Open(name, items, &noting);
    }
    double n = (double)state.iterations();
    state.counters["ours_ms"] = 1000.0 * ours / n;
    state.counters["peer_ms"] = 1000.0 * peer / n;
    state.counters["ours_over_peer"] = peer > 0.0 ? ours / peer : 0.0;
    state.counters["items"] = items;
}
BENCHMARK(BM_TkdOpenHierarchyBesideNoting)
    ->Arg(16000)
    ->Arg(32000)
    ->Arg(64000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int items : {16000, 32000, 64000})
        unlink(PathFor(items).c_str());
    rmdir(Folder().c_str());
    return 0;
}
