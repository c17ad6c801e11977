// A solution's save at three doubling sizes (about 25,000, 50,000 and
// 100,000 elements, each its own patch) into memory through the mesh
// writer, beside zlib's compress2 of the same bytes in the same run, as
// the data-object form compresses them; MB/s of saved mesh are printed as
// counters.
#include "BenchRatio.h"
#include "RadiosityGrid.h"
#include "limeshio.h"
#include "rp_sarch.h"
#include "rp_state.h"

#include <zlib.h>

#include <string>
#include <vector>

LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int k : {112, 158, 224})
        pairs.push_back({"BM_SolutionSave/" + std::to_string(k) + "/real_time",
                         "BM_Compress2/" + std::to_string(k) + "/real_time"});
    return pairs;
}

namespace
{

bool StartKit()
{
    static bool started = [] {
        LiSystemInitialise();
        for (LtEntryFunc e :
             {LiEntryMemory, LiEntryVirtualMachine, LiEntryGeometry, LiEntryRadiosity, LiEntryMeshIO})
            LiInstallModule(e);
        return LiSystemStart() == 0;
    }();
    return started;
}

// The solution of one grid of k x k squares, and its saved bytes.
const std::vector<unsigned char> &SolutionOf(int k)
{
    static int made = 0;
    static std::vector<unsigned char> bytes;
    if (made == k)
        return bytes;
    LiExecute(0x60006);
    Grid(k, 0.0, true);
    made = k;
    RlRadiositySaveToMemory(&bytes);
    return bytes;
}

void BM_SolutionSave(benchmark::State &state)
{
    if (!StartKit()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    const size_t size = SolutionOf(static_cast<int>(state.range(0))).size();
    std::vector<unsigned char> bytes;
    for (auto _ : state) {
        if (RlRadiositySaveToMemory(&bytes) != 0) {
            state.SkipWithError("the save failed");
            return;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["MB/s"] =
        benchmark::Counter(double(size) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["elements"] = double(2 * state.range(0) * state.range(0));
}

void BM_Compress2(benchmark::State &state)
{
    if (!StartKit()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    const std::vector<unsigned char> &bytes = SolutionOf(static_cast<int>(state.range(0)));
    std::vector<unsigned char> out(compressBound(static_cast<uLong>(bytes.size())));
    for (auto _ : state) {
        uLongf room = static_cast<uLongf>(out.size());
        benchmark::DoNotOptimize(compress2(out.data(), &room, bytes.data(), static_cast<uLong>(bytes.size()),
                                           Z_DEFAULT_COMPRESSION));
    }
    state.counters["MB/s"] =
        benchmark::Counter(double(bytes.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_SolutionSave)->Arg(112)->Arg(158)->Arg(224)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compress2)->Arg(112)->Arg(158)->Arg(224)->UseRealTime()->Unit(benchmark::kMillisecond);
