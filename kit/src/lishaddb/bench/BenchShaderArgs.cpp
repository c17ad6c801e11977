// Setting and reading shader arguments by name: 10^6 stores and reads
// spread over the 20 arguments of one shader, beside the same through a
// std::unordered_map<std::string, double>; the ratio of the two is printed.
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
            LtData value = RlDataReal(i * 0.5, LtTypeFloat), out{};
            LiShaderSetArg(shader, names[i].c_str(), &value);
            LiShaderGetArg(shader, names[i].c_str(), &out);
            sum += out.value.d;
        }
    }
    benchmark::DoNotOptimize(sum);
    LiShaderDestroy(shader);
    state.SetItemsProcessed(state.iterations() * kArguments);
}

void BM_UnorderedMapSetGet(benchmark::State &state)
{
    static const std::vector<std::string> names = Names();
    std::unordered_map<std::string, double> values;
    for (const std::string &n : names)
        values[n] = 0;
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kArguments; ++i) {
            // Looked up by text each time, as the shader call takes a name.
            const char *name = names[i].c_str();
            values[name] = i * 0.5;
            sum += values.find(name)->second;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kArguments);
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatio(const std::string &ours, const std::string &peer) const
    {
        auto a = m_times.find(ours), b = m_times.find(peer);
        if (a != m_times.end() && b != m_times.end() && b->second != 0)
            std::printf("ratio %-44s / %-40s = %.3f\n", ours.c_str(), peer.c_str(), a->second / b->second);
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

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
    reporter.PrintRatio("BM_ShaderSetGetArg/iterations:50000", "BM_UnorderedMapSetGet/iterations:50000");
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
