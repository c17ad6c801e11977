// Journal throughput: a typical statement (a result pointer, a name, an
// integer, a real and a string) through the journal's default output,
// which flushes the file after every line, beside the same text written
// with a buffered fwrite, what an application logging its own calls would
// do.
#include "BenchRatio.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace
{

struct TempFile
{
    TempFile()
    {
        char pattern[] = "/tmp/benchjournalXXXXXX";
        int fd = mkstemp(pattern);
        path = pattern;
        file = fdopen(fd, "w");
    }
    ~TempFile()
    {
        std::fclose(file);
        unlink(path.c_str());
    }
    std::string path;
    FILE *file;
};

void Journal(FILE *file, LtNat32 on)
{
    LtData v{};
    v.type = LtTypeGenericPtr;
    v.value.ptr = file;
    LiControlSet(0x10005, &v);
    v.type = LtTypeBitfield;
    v.value.n32 = on;
    LiControlSet(0x10006, &v);
}

void BM_JournalStatement(benchmark::State &state)
{
    TempFile out;
    Journal(out.file, 1);
    int object = 0;
    int32_t i = 0;
    for (auto _ : state) {
        if (LiJournalLock()) {
            LiJournalGenericPtr(&object);
            LiJournalFunction("LiEntityCreateMaterial", nullptr);
            LiJournalInt32(++i);
            LiJournalDouble(0.125 * i);
            LiJournalString("Brushed steel");
            LiJournalEnd();
            LiJournalUnlock();
        }
    }
    Journal(nullptr, 0);
    state.SetItemsProcessed(state.iterations());
}

void BM_BufferedFwrite(benchmark::State &state)
{
    TempFile out;
    int object = 0;
    int32_t i = 0;
    char line[256];
    for (auto _ : state) {
        ++i;
        int n = std::snprintf(
            line, sizeof line, "P%016llX = LiEntityCreateMaterial %d %.17g \"Brushed steel\" \n",
            static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&object)), i, 0.125 * i);
        std::fwrite(line, 1, static_cast<size_t>(n), out.file);
    }
    state.SetItemsProcessed(state.iterations());
}

// The journal's cost while it is off: what every journalled kit call pays.
void BM_JournalOff(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LiJournalLock());
}

} // namespace

BENCHMARK(BM_JournalStatement);
BENCHMARK(BM_BufferedFwrite);
BENCHMARK(BM_JournalOff);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_JournalStatement", "BM_BufferedFwrite"}};
}
