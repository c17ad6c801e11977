// Checking a file set's cached models before opening it: 200 models, each
// with a validity record of 20 referenced files on disk and a plug-in of 5
// parameters, checked with LcOpSceneValidData::CheckResolvedValid; beside
// it the plain loop a developer would write instead (stat every referenced
// file and compare time and size), with the ratio. The check also compares
// the plug-in's settings and reads the collapse setting from the settings
// store, which the plain loop does not.

#include <benchmark/benchmark.h>
#include <ftw.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchRatioReporter.h"
#include "cache/LcOpSceneValidData.h"
#include "error/LcUError.h"
#include "scene/LcOpScene.h"
#include "scene/LcOpSceneCreator.h"
#include "scene/LcOpXrefResolver.h"
#include "value/LcOaData.h"

namespace
{

constexpr int kModels = 200;
constexpr int kFilesPerModel = 20;
constexpr int kParameters = 5;

class BenchCreator : public LcOpSceneCreator
{
public:
    BenchCreator()
    {
        // The five values are 0, 7, 14, 21 and 28.
        for (int i = 0; i < kParameters; ++i) {
            LcOaData v;
            v.SetInt32(i * 7);
            m_values.push_back(v);
        }
    }
    const char *GetName() const override { return "zupbench"; }
    int GetVersion() const override { return 3; }
    int GetNumParameters() const override { return (int)m_values.size(); }
    const unsigned short *GetParameter(int index, LcOaData *value) const override
    {
        // Static, because the caller gets a pointer to it that must outlive the call. All
        // parameters share this one name and differ only by index.
        static const unsigned short kName[] = {'p', 0};
        // An index out of range returns null and leaves the value untouched.
        if (index < 0 || index >= (int)m_values.size())
            return nullptr;
        *value = m_values[(size_t)index];
        return kName;
    }
    int ResolveXRef(const unsigned short *doc, const unsigned short *base, LcUWideString *ref,
                    int noDownload) override
    {
        return LcOpXrefResolver::Resolve(doc, base, ref, noDownload);
    }
    // Counting does nothing because the creator is a plain member of FileSet, whose lifetime
    // decides its own; a count that deleted it would free memory that was never allocated
    // separately.
    void Ref() override {}
    void Unref() override {}

private:
    std::vector<LcOaData> m_values;
};

std::u16string W(const std::string &s)
{
    // Each byte becomes one code unit without any decoding, which is exact for ASCII paths.
    return std::u16string(s.begin(), s.end());
}

const unsigned short *U(const std::u16string &s)
{
    // The pointer borrows the string's buffer, so the string must stay alive and unchanged while
    // it is used.
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

// The referenced files and the records made from them, once per process.
struct FileSet
{
    FileSet()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zukernel-bench-XXXXXX";
        // Fills in the X's of the pattern in place. On failure the folder stays empty and no
        // records are made, so the destructor removes nothing and BM_CheckResolvedValid reports
        // its error, as 0 is not 200.
        if (!mkdtemp(pattern.data()))
            return;
        m_folder = pattern;
        // The settings store of the run is private to it.
        setenv("XDG_CONFIG_HOME", (m_folder + "/config").c_str(), 1);
        setenv("TK_MACHINE_CONFIG", (m_folder + "/machine").c_str(), 1);
        LcUError::Initialise();
        LcOaData::Initialise();
        LcOpScene::Initialise();
        m_records.resize(kModels);
        for (int m = 0; m < kModels; ++m) {
            m_records[m].SetPluginName("zupbench");
            for (int f = 0; f < kFilesPerModel; ++f) {
                std::string path = m_folder + "/m" + std::to_string(m) + "_" + std::to_string(f) + ".dat";
                // The temporary stream closes at the end of this statement, so the file is
                // complete before its size and time are read below. Sizes run from 100 to 119
                // bytes within a model.
                std::ofstream(path) << std::string((size_t)(100 + f), 'x');
                m_paths.push_back(path);
                std::u16string name = W(path);
                m_records[m].AddXref(new LcOpCacheXref(U(name), U(name)));
                struct stat st;
                stat(path.c_str(), &st);
                // Times and sizes are pushed in step with the paths, so one index means the same
                // file in all three; they end with 200 * 20 = 4000 entries.
                m_times.push_back(st.st_mtime);
                m_sizes.push_back((long long)st.st_size);
            }
            // Runs once per model, after its 20 references are added and their files written.
            m_records[m].UpdateResolvedData(&m_creator);
        }
    }
    ~FileSet()
    {
        m_records.clear();
        // Contents are visited before their folder, so each folder is empty when it is removed.
        // Links are not followed, so nothing outside the folder is deleted.
        if (!m_folder.empty())
            nftw(
                m_folder.c_str(),
                [](const char *p, const struct stat *, int, struct FTW *) { return std::remove(p); }, 16,
                FTW_DEPTH | FTW_PHYS);
    }

    std::string m_folder;
    BenchCreator m_creator;
    std::vector<LcOpSceneValidData> m_records;
    std::vector<std::string> m_paths;
    std::vector<long> m_times;
    std::vector<long long> m_sizes;
};

// Built on the first call and shared by both benchmarks. Each calls it before its timed loop, so
// writing the files is not measured.
FileSet &Files()
{
    static FileSet files;
    return files;
}

void BM_CheckResolvedValid(benchmark::State &state)
{
    FileSet &files = Files();
    int valid = 0;
    for (auto _ : state) {
        // Reset on each pass, so that after the loop it holds the last pass's count rather than a
        // sum over passes.
        valid = 0;
        for (const LcOpSceneValidData &record : files.m_records)
            valid +=
                record.CheckResolvedValid(nullptr, nullptr, &files.m_creator) == LcOpSceneValidData::eVALID;
        benchmark::DoNotOptimize(valid);
    }
    // Records that fail the check would make the timing meaningless, so anything but 200 valid
    // ones turns the result into an error.
    if (valid != kModels)
        state.SkipWithError("a record did not check as valid");
    // The count is per pass and the library scales it by the iterations: 4000 files in a pass of 2
    // ms show as 2 million per second.
    state.counters["files"] =
        benchmark::Counter((double)(kModels * kFilesPerModel), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlainStatLoop(benchmark::State &state)
{
    FileSet &files = Files();
    int same = 0;
    for (auto _ : state) {
        same = 0;
        for (size_t i = 0; i < files.m_paths.size(); ++i) {
            struct stat st;
            // The time and size are read only when stat succeeded, since the struct is not
            // initialised otherwise.
            if (stat(files.m_paths[i].c_str(), &st) == 0 && st.st_mtime == files.m_times[i] &&
                (long long)st.st_size == files.m_sizes[i])
                ++same;
        }
        benchmark::DoNotOptimize(same);
    }
    state.counters["files"] =
        benchmark::Counter((double)(kModels * kFilesPerModel), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_CheckResolvedValid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainStatLoop)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // The two names must match the registered functions, ours first, and the unit matches the one
    // they are registered with.
    return BenchRatioReporter::RunAndPrint(argc, argv, {{"BM_CheckResolvedValid", "BM_PlainStatLoop"}},
                                           {24, 24, 12, 3, "us"});
}
