// Setting and reading shader arguments by name: 10^6 stores and reads
// spread over the 20 arguments of one shader, beside the same through a
// std::unordered_map<std::string, double>; the ratio of the two is printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "FakeShaderConstructors.h"
#include "limemman.h"
#include "lishaddb.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

constexpr int kArguments = 20;
// 50000 rounds over 20 arguments make 1,000,000 set and get pairs. The number is also spelled out
// in the benchmark names main passes to PrintRatios, so the two must change together.
constexpr int kRounds = 50000;

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (int i = 0; i < kArguments; ++i)
        names.push_back("argument " + std::to_string(i));
    return names;
}

void BM_ShaderSetGetArg(benchmark::State &state)
{
    static const std::vector<std::string> names = Names();
    // Static, so the prototype is defined once however often the library calls this function. The
    // definition takes c_str() pointers into names, which is static too and so keeps them valid.
    static const bool defined = [] {
        FakeShaderDefinition wide{.shaderClass = 0x50002, .name = "bench wide"};
        for (const std::string &n : names)
            wide.arguments.push_back({n.c_str(), RlDataReal(0, LtTypeFloat)});
        return FakeShaderConstruct(wide) == 0;
    }();
    if (!defined) {
        state.SkipWithError("prototype not defined");
        return;
    }
    LtShader shader = LiShaderCreate(0x50002, "bench wide");
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kArguments; ++i) {
            // Zeroing out on each pass means a get that stored nothing would add 0 to the sum, not
            // the previous argument's value.
            LtData value = RlDataReal(i * 0.5, LtTypeFloat), out{};
            LiShaderSetArg(shader, names[i].c_str(), &value);
            LiShaderGetArg(shader, names[i].c_str(), &out);
            sum += out.value.d;
        }
    }
    // Using the sum keeps the compiler from dropping the reads as dead work.
    benchmark::DoNotOptimize(sum);
    LiShaderDestroy(shader);
    state.SetItemsProcessed(state.iterations() * kArguments);
}

void BM_UnorderedMapSetGet(benchmark::State &state)
{
    static const std::vector<std::string> names = Names();
    std::unordered_map<std::string, double> values;
    // The keys go in before timing starts, so the loop only overwrites existing entries and never
    // inserts a node.
    for (const std::string &n : names)
        values[n] = 0;
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kArguments; ++i) {
            // Looked up by text each time, as the shader call takes a name.
            const char *name = names[i].c_str();
            // Both this line and the find build a temporary std::string from the pointer. The
            // longest key, "argument 19", has 11 characters, which common standard libraries hold
            // without a heap allocation.
            values[name] = i * 0.5;
            sum += values.find(name)->second;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kArguments);
}

} // namespace

// A fixed iteration count makes the library append "/iterations:50000" to the reported name, which
// is the form PrintRatios is given.
BENCHMARK(BM_ShaderSetGetArg)->Iterations(kRounds);
BENCHMARK(BM_UnorderedMapSetGet)->Iterations(kRounds);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiSystemStart();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_ShaderSetGetArg/iterations:50000", "BM_UnorderedMapSetGet/iterations:50000"}});
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
