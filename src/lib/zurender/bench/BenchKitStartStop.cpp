// The rendering kit's start-up and stop as the module does them (settings,
// memory hooks, callbacks, session manager over the data library) beside a
// bare start and stop of the same kit modules with the session manager over
// the same data, in milliseconds, with the ratio printed.
#include "BenchKitFolder.h"
#include "BenchRatioReporter.h"

#include "element/LcOwVistrelElement.h"
#include "element/LcOwVistrelKitModules.h"
#include "lidriver.h"
#include "dr_drivr.h"
#include "limemman.h"
#include "lisesman.h"
#include "lisystem.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcOwResource.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

// Passes straight through to the element's kit start and stop, so a benchmark can time that pair
// without the rest of the element's start-up. Initialise hands back the kit's status, where 0
// means started.
class LcOwVistrelElementKitAccess
{
public:
    static unsigned Initialise(const unsigned short *dir) { return LcOwVistrelElement::InitialiseKIVO(dir); }
    static void Terminate() { LcOwVistrelElement::TerminateKIVO(); }
};

namespace
{

// The data library's path, filled by main before the benchmarks run: narrow for the bare start,
// wide for the module's.
std::string s_data;
LcUWideStringBuffer s_data_wide;

void BM_ModuleKitStartStop(benchmark::State &state)
{
    for (auto _ : state) {
        // A failed start ends the loop only after this pass, so the stop below still runs.
        if (LcOwVistrelElementKitAccess::Initialise(s_data_wide.GetString()) != 0)
            state.SkipWithError("the kit did not start");
        LcOwVistrelElementKitAccess::Terminate();
    }
}
BENCHMARK(BM_ModuleKitStartStop)->Unit(benchmark::kMillisecond);

void BM_BareKitStartStop(benchmark::State &state)
{
    for (auto _ : state) {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryDriver);
        LiSystemStart();
        int count = 0;
        const LcOwVistrelKitModules::Row *rows =
            LcOwVistrelKitModules::GetRows(LcOwVistrelKitModules::eREMAINING_ROWS, &count);
        // These modules go in after the first start, so a second start follows them. Rows without
        // an entry point are skipped.
        for (int i = 0; i < count; ++i)
            if (rows[i].entry)
                LiInstallModule(reinterpret_cast<LtEntryFunc>(rows[i].entry));
        LiSystemStart();
        const LtData folder = RlDataText(s_data.c_str());
        // The data folder has to be set before the session manager opens over it.
        LiControlSet(0x170007, &folder);
        if (LiSessionManagerInitialise(4) != 0)
            state.SkipWithError("the session manager did not open");
        LiSystemTerminate();
    }
}
BENCHMARK(BM_BareKitStartStop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    std::string base;
    if (!MakeBenchKitFolder(&base, &s_data))
        return 1;
    s_data_wide.SetFromUTF8String(s_data.c_str());
    BenchRatioReporter::Layout layout;
    layout.m_unit = "ms";
    // The names must match the registered ones exactly. Giving a benchmark an Arg or Iterations
    // adds a suffix such as "/iterations:10", which the pair would then need too.
    const int result = BenchRatioReporter::RunAndPrint(
        argc, argv, {{"BM_ModuleKitStartStop", "BM_BareKitStartStop"}}, layout);
    // Stops in the reverse of MakeBenchKitFolder's order, and deletes the folder only once nothing
    // started there is still running.
    LcOpDB::Terminate();
    LcUSysRegistry::Terminate();
    LcUResource::Terminate();
    std::system(("rm -rf '" + base + "'").c_str());
    return result;
}
