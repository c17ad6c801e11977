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
//
// The geometry is compressed on one thread per processor ("Save Workers").
// Beside that save stand the same save on one thread, and pigz with as many
// threads at zlib's default level compressing the same uncompressed bytes
// (the document saved with compression off) into a file that is then
// synced: the rates are in megabytes of that uncompressed input a second,
// so the ratios are ratios of wall time.
//
// A plant of many small named items (boxes in groups of 100, at three
// doubling sizes) spends much of its save on the chunks besides the
// geometry: the fragment records, the hierarchies and the properties. Its
// save with workers stands beside the same save with every chunk on the
// writing thread (those chunks deflated there, and the geometry chunk
// written before them instead of beside them, as before), and beside the
// save on one thread.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../tests/document/TkdTestBoxes.h"
#include "BenchRatioReporter.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdWriteStream.h"
#include "document/LcOpTkdWriter.h"

extern char **environ;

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

// workers: the "Save Workers" setting (0: one per processor).
long long Save(Review &r, int version = LcOpTkdFormat::kCurrentVersion, int workers = 0, int compressed = 1,
               const std::string *path = nullptr)
{
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    writer.EditSettings().m_save_workers = workers;
    writer.EditSettings().m_zlib_compression = compressed;
    if (path) {
        std::u16string name(path->begin(), path->end());
        if (writer.Save(reinterpret_cast<const unsigned short *>(name.c_str()), r.doc, nullptr, version) !=
            LcOpTkdWriter::eSAVED)
            std::abort();
        struct stat st
        {};
        stat(path->c_str(), &st);
        return (long long)st.st_size;
    }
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

int Cores()
{
    unsigned n = std::thread::hardware_concurrency();
    return n ? (int)n : 1;
}

// The review saved with compression off: what the compressors take in.
const std::string &UncompressedDocument(long long *bytes)
{
    static long long size = 0;
    static const std::string path = [] {
        Review &r = TheReview();
        std::string p = r.folder + "/uncompressed.tkd";
        size = Save(r, LcOpTkdFormat::kCurrentVersion, 1, 0, &p);
        return p;
    }();
    *bytes = size;
    return path;
}

void SetInputRate(benchmark::State &state)
{
    long long input = 0;
    UncompressedDocument(&input);
    state.SetBytesProcessed((int64_t)state.iterations() * input);
    state.counters["input_MB"] = (double)input / 1e6;
    state.counters["threads"] = Cores();
}

void BM_SaveReviewWorkers(benchmark::State &state)
{
    Review &r = TheReview();
    long long bytes = 0;
    for (auto _ : state)
        bytes = Save(r, LcOpTkdFormat::kCurrentVersion, 0);
    SetInputRate(state);
    state.counters["file_MB"] = (double)bytes / 1e6;
}
BENCHMARK(BM_SaveReviewWorkers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SaveReviewOneThread(benchmark::State &state)
{
    Review &r = TheReview();
    long long bytes = 0;
    for (auto _ : state)
        bytes = Save(r, LcOpTkdFormat::kCurrentVersion, 1);
    SetInputRate(state);
    state.counters["file_MB"] = (double)bytes / 1e6;
}
BENCHMARK(BM_SaveReviewOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// pigz -p <cores> -6 over the uncompressed document into a file, synced.
void BM_PigzSameInput(benchmark::State &state)
{
    Review &r = TheReview();
    long long input = 0;
    const std::string &in = UncompressedDocument(&input);
    const std::string out = r.folder + "/pigz.gz";
    const std::string threads = std::to_string(Cores());
    long long written = 0;
    for (auto _ : state) {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> args = {"pigz", "-6", "-p", threads, "-c", in};
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "pigz", &files, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("pigz did not run (install it: scripts/packages.txt)");
            posix_spawn_file_actions_destroy(&files);
            break;
        }
        posix_spawn_file_actions_destroy(&files);
        int fd = open(out.c_str(), O_RDONLY);
        if (fd < 0 || fsync(fd) != 0)
            std::abort();
        close(fd);
        struct stat st
        {};
        stat(out.c_str(), &st);
        written = (long long)st.st_size;
    }
    unlink(out.c_str());
    SetInputRate(state);
    state.counters["file_MB"] = (double)written / 1e6;
}
BENCHMARK(BM_PigzSameInput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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

struct Plant
{
    std::string path;
    std::u16string name;
    LcOpTkdDocument *doc = nullptr;
};

Plant &ThePlant(int items)
{
    static std::map<int, Plant> plants;
    Plant &p = plants[items];
    if (p.doc)
        return p;
    Review &r = TheReview();
    p.path = r.folder + "/plant" + std::to_string(items) + ".tkd";
    p.name.assign(p.path.begin(), p.path.end());
    p.doc = new LcOpTkdDocument;
    LcOaPartition *root = new LcOaPartition;
    LcOaExGroup *group = nullptr;
    for (int i = 0; i < items; ++i) {
        if (i % 100 == 0) {
            group = new LcOaExGroup;
            root->AddChild(group);
        }
        LcOaExGeometry *box = TkdStoredBox(i * 0.25);
        std::u16string label = u"item" + std::u16string(1, char16_t(u'A' + i % 26));
        for (char c : std::to_string(i))
            label.push_back(char16_t(c));
        box->AddAttribute(new LcOaExNameAttribute(reinterpret_cast<const unsigned short *>(label.c_str())));
        group->AddChild(box);
    }
    p.doc->SetPartition(root);
    if (root->Update() != 1)
        std::abort();
    return p;
}

// The writer as it was before the chunks' deflate went beside their
// writing and the geometry chunk beside the later chunks: every chunk
// written, and all but the geometry deflated, on the writing thread.
class ChunksOnOneThreadWriter : public LcOpTkdWriter
{
protected:
    void AddLeadingChunks(LcOpTkdWriteStream *stream, LcOpTkdDocument *) override
    {
        stream->SetWriteThreads(0);
    }
};

void SavePlant(benchmark::State &state, int workers, int chunkThreads)
{
    Plant &p = ThePlant((int)state.range(0));
    for (auto _ : state) {
        ChunksOnOneThreadWriter before;
        LcOpTkdWriter now;
        LcOpTkdWriter &writer = chunkThreads ? now : before;
        writer.SetReadSettings(0);
        writer.EditSettings().m_save_workers = workers;
        if (writer.Save(reinterpret_cast<const unsigned short *>(p.name.c_str()), p.doc, nullptr) !=
            LcOpTkdWriter::eSAVED)
            std::abort();
    }
    struct stat st
    {};
    stat(p.path.c_str(), &st);
    state.counters["file_MB"] = (double)st.st_size / 1e6;
    state.counters["items"] = (double)state.range(0);
}

void BM_SavePlantWorkers(benchmark::State &state)
{
    SavePlant(state, 0, 1);
}
void BM_SavePlantChunksOnOneThread(benchmark::State &state)
{
    SavePlant(state, 0, 0);
}
void BM_SavePlantOneThread(benchmark::State &state)
{
    SavePlant(state, 1, 1);
}
BENCHMARK(BM_SavePlantWorkers)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_SavePlantChunksOnOneThread)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_SavePlantOneThread)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    BenchRatioReporter::Layout layout;
    layout.m_unit = "ms";
    int result = BenchRatioReporter::RunAndPrint(
        argc, argv,
        {{"BM_SaveReview/iterations:5/real_time", "BM_PlainWriteAndSync/iterations:5/real_time"},
         {"BM_SaveReviewWorkers/iterations:5/real_time", "BM_PigzSameInput/iterations:5/real_time"},
         {"BM_SaveReviewOneThread/iterations:5/real_time", "BM_SaveReviewWorkers/iterations:5/real_time"},
         {"BM_SaveReviewVersion19/iterations:5/real_time", "BM_SaveReview/iterations:5/real_time"},
         {"BM_SavePlantWorkers/20000/iterations:5/real_time",
          "BM_SavePlantChunksOnOneThread/20000/iterations:5/real_time"},
         {"BM_SavePlantWorkers/40000/iterations:5/real_time",
          "BM_SavePlantChunksOnOneThread/40000/iterations:5/real_time"},
         {"BM_SavePlantWorkers/80000/iterations:5/real_time",
          "BM_SavePlantChunksOnOneThread/80000/iterations:5/real_time"},
         {"BM_SavePlantOneThread/20000/iterations:5/real_time",
          "BM_SavePlantWorkers/20000/iterations:5/real_time"},
         {"BM_SavePlantOneThread/40000/iterations:5/real_time",
          "BM_SavePlantWorkers/40000/iterations:5/real_time"},
         {"BM_SavePlantOneThread/80000/iterations:5/real_time",
          "BM_SavePlantWorkers/80000/iterations:5/real_time"}},
        layout);
    Review &r = TheReview();
    unlink(r.path.c_str());
    unlink((r.folder + "/uncompressed.tkd").c_str());
    for (int items : {20000, 40000, 80000})
        unlink((r.folder + "/plant" + std::to_string(items) + ".tkd").c_str());
    rmdir(r.folder.c_str());
    return result;
}
