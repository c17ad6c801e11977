// Saving a review of about a million triangles (100 distinct height fields
// of 10,082 triangles) as a published document: the writer merges, numbers
// and compresses the geometry, writes it to an exclusive temporary file,
// syncs it and renames it over the target. Beside it the same number of
// bytes written with plain fwrite and fsync, the least any safe save of that
// size costs; the ratio is ours over the plain write. The same review saved
// in the older format of archive version 19, which the built-in plug-ins
// also offer, stands beside the current one: every geometry is written
// again as strips without indices, so its ratio is the older format's cost
// over the current one's.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/document/TkdTestBoxes.h"
#include "BenchRatioReporter.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdWriter.h"

namespace
{

constexpr int kMeshes = 100;
constexpr int kGrid = 72;

struct Review
{
    std::string folder;
    std::string path;
    std::u16string name;
    LcOpTkdDocument *doc = nullptr;
    long long bytes = 0;
};

Review &TheReview()
{
    static Review review = [] {
        TkdStartBoxClasses();
        Review r;
        char folder[] = "/tmp/tk-save-bench-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        r.folder = folder;
        r.path = r.folder + "/review.tkd";
        r.name.assign(r.path.begin(), r.path.end());
        r.doc = new LcOpTkdDocument;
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
        r.doc->SetPartition(root);
        if (root->Update() != 1)
            std::abort();
        return r;
    }();
    return review;
}

long long Save(Review &r, int version = LcOpTkdFormat::kCurrentVersion)
{
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    if (writer.Save(reinterpret_cast<const unsigned short *>(r.name.c_str()), r.doc, nullptr, version) !=
        LcOpTkdWriter::eSAVED)
        std::abort();
    struct stat st
    {};
    stat(r.path.c_str(), &st);
    return (long long)st.st_size;
}

void BM_SaveReview(benchmark::State &state)
{
    Review &r = TheReview();
    for (auto _ : state)
        r.bytes = Save(r);
    state.SetBytesProcessed((int64_t)state.iterations() * r.bytes);
    state.counters["file_MB"] = (double)r.bytes / 1e6;
    state.counters["triangles"] = (double)r.doc->GetPartition()->GetNumTris();
}
BENCHMARK(BM_SaveReview)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SaveReviewVersion19(benchmark::State &state)
{
    Review &r = TheReview();
    long long bytes = 0;
    for (auto _ : state)
        bytes = Save(r, 19);
    state.SetBytesProcessed((int64_t)state.iterations() * bytes);
    state.counters["file_MB"] = (double)bytes / 1e6;
}
BENCHMARK(BM_SaveReviewVersion19)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PlainWriteAndSync(benchmark::State &state)
{
    Review &r = TheReview();
    if (!r.bytes)
        r.bytes = Save(r);
    std::vector<unsigned char> bytes((size_t)r.bytes, 0x5A);
    const std::string path = r.folder + "/plain.bin";
    for (auto _ : state) {
        FILE *file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
            std::fflush(file) != 0 || fsync(fileno(file)) != 0)
            std::abort();
        std::fclose(file);
    }
    unlink(path.c_str());
    state.SetBytesProcessed((int64_t)state.iterations() * r.bytes);
}
BENCHMARK(BM_PlainWriteAndSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    BenchRatioReporter::Layout layout;
    layout.m_unit = "ms";
    int result = BenchRatioReporter::RunAndPrint(
        argc, argv,
        {{"BM_SaveReview/iterations:5/real_time", "BM_PlainWriteAndSync/iterations:5/real_time"},
         {"BM_SaveReviewVersion19/iterations:5/real_time", "BM_SaveReview/iterations:5/real_time"}},
        layout);
    Review &r = TheReview();
    unlink(r.path.c_str());
    rmdir(r.folder.c_str());
    return result;
}
