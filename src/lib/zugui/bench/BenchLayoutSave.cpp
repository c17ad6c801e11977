// Saving the layout of a frame with 21 dock bars (each its dock state and
// its three sizes, 11 values) into the settings store: the application
// profile's save, one batch in one locked edit, beside one store write per
// value. Every save changes every value, so none is skipped as unchanged.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchRatioReporter.h"
#include "profile/LcOmAppProfile.h"
#include "registry/LcUSysRegistry.h"

namespace
{
constexpr int kBars = 21;
const char *const kValues[] = {"Visible",    "Floating",    "DockArea",   "XPos",
                               "YPos",       "sizeHorzCX",  "sizeHorzCY", "sizeVertCX",
                               "sizeVertCY", "sizeFloatCX", "sizeFloatCY"};

// A private settings folder for the run.
struct Settings
{
    Settings()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zugui-bench-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_folder = pattern;
        std::filesystem::create_directory(m_folder + "/machine");
        setenv("XDG_CONFIG_HOME", (m_folder + "/config").c_str(), 1);
        setenv("TK_MACHINE_CONFIG", (m_folder + "/machine").c_str(), 1);
        LcUSysRegistry::Initialise();
        LcOmAppProfile::SetRegistryKey("Bench");
    }
    ~Settings()
    {
        LcUSysRegistry::Terminate();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::string m_folder;
};

Settings &Store()
{
    static Settings settings;
    return settings;
}

std::string Section(int bar)
{
    return "Bars\\Bar" + std::to_string(bar);
}

void BM_LayoutOneBatch(benchmark::State &state)
{
    Store();
    int round = 0;
    for (auto _ : state) {
        ++round;
        LcOmAppProfileSave save;
        for (int b = 0; b < kBars; ++b) {
            const std::string section = Section(b);
            for (int v = 0; v < 11; ++v)
                LcOmAppProfile::WriteProfileInt(section.c_str(), kValues[v], round + v);
        }
    }
}
BENCHMARK(BM_LayoutOneBatch)->Unit(benchmark::kMillisecond);

void BM_LayoutWritePerValue(benchmark::State &state)
{
    Store();
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int b = 0; b < kBars; ++b) {
            const std::string section = "Bench\\" + Section(b);
            for (int v = 0; v < 11; ++v)
                LcUSysRegistry::SetInt32(section.c_str(), kValues[v], round + v, LcUSysRegistry::eUser);
        }
    }
}
BENCHMARK(BM_LayoutWritePerValue)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return BenchRatioReporter::RunAndPrint(argc, argv, {{"BM_LayoutOneBatch", "BM_LayoutWritePerValue"}},
                                           {24, 26, 12, 3, "ms"});
}
