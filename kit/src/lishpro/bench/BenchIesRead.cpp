// Reading IES files of three doubling sizes through the photometric
// reader, beside a bare from_chars loop over the same bytes (the least any
// reader of the numbers must do). Bytes processed are the file's, so the
// counters read as MB/s.
#include "../lishpro.h"
#include "BenchRatio.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

// An IES file with planes x 181 candela values, and its path.
std::string MakeFile(int planes)
{
    // The header promises 181 vertical angles and the given number of planes; the loops below must
    // write just as many.
    std::string text =
        "IESNA:LM-63-1995\nTILT=NONE\n1 1000 1 181 " + std::to_string(planes) + " 1 2 0 0 0\n1 1 0\n";
    // The line break after each value with remainder 9 puts ten numbers on a line; the final one,
    // 180, gets a space and the break that follows the loop.
    for (int c = 0; c <= 180; ++c)
        text += std::to_string(c) + (c % 10 == 9 ? "\n" : " ");
    text += "\n";
    for (int p = 0; p < planes; ++p)
        text += std::to_string(360.0 * p / planes) + (p % 10 == 9 ? "\n" : " ");
    text += "\n";
    // One block of 181 values per plane. Plane 4 at cone 10 gives 1000 + 1 + 15, written as
    // 1016.000000, so the values keep one width and the file grows in step with the planes.
    for (int p = 0; p < planes; ++p) {
        for (int c = 0; c <= 180; ++c)
            text += std::to_string(1000.0 + p * 0.25 + c * 1.5) + (c % 10 == 9 ? "\n" : " ");
        text += "\n";
    }
    const char *tmp = std::getenv("TMPDIR");
    // The process id and plane count keep concurrent runs and different sizes from sharing a file.
    // An unset or empty TMPDIR falls back to /tmp.
    const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/tk-bench-ies-" +
                             std::to_string(getpid()) + "-" + std::to_string(planes) + ".ies";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string Bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_IesRead(benchmark::State &state)
{
    RlProModuleInitialise();
    const std::string path = MakeFile(int(state.range(0)));
    // Measured once, outside the timed loop, purely for the byte counter.
    const size_t size = Bytes(path).size();
    for (auto _ : state) {
        RlEmissionSet *set = nullptr;
        // A set is released only after a read that returned 0; the release is part of the timed
        // work.
        if (LiEmissionSetRead(path.c_str(), &set) == 0)
            LiEmissionSetDestroy(set);
        benchmark::DoNotOptimize(set);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size));
    std::remove(path.c_str());
    RlProModuleTerminate();
}

void BM_FromCharsLoop(benchmark::State &state)
{
    const std::string path = MakeFile(int(state.range(0)));
    const std::string text = Bytes(path);
    // The text is already in memory, so the timed loop touches no file, unlike the reader's.
    std::remove(path.c_str());
    for (auto _ : state) {
        double sum = 0;
        const char *p = text.data(), *end = p + text.size();
        while (p < end) {
            // from_chars does not skip leading blanks itself.
            while (p < end && (*p == ' ' || *p == '\n'))
                ++p;
            double v = 0;
            const auto r = std::from_chars(p, end, v);
            // No number starts here, as at IESNA:LM-63-1995, so the whole word is passed over;
            // without this the loop would stay on the same character forever.
            if (r.ptr == p) {
                while (p < end && *p != ' ' && *p != '\n')
                    ++p;
                continue;
            }
            sum += v;
            p = r.ptr;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}

} // namespace

BENCHMARK(BM_IesRead)->Arg(36)->Arg(72)->Arg(144);
BENCHMARK(BM_FromCharsLoop)->Arg(36)->Arg(72)->Arg(144);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    // These names must match the registered ones, function and argument, for a pair to be found.
    for (const char *n : {"36", "72", "144"})
        pairs.emplace_back(std::string("BM_IesRead/") + n, std::string("BM_FromCharsLoop/") + n);
    return pairs;
}
