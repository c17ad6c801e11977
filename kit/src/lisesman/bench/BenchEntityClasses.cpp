// 1,000,000 entity class look-ups by number and by name over the 24
// built-in classes and 40 registered ones, beside std::unordered_map.
#include "BenchRatio.h"
#include "sn_class.h"

#include <random>
#include <string>
#include <unordered_map>

namespace
{

constexpr int kLookups = 1000000;

// The two vectors run in parallel: numbers[i] and names[i] belong to the same class, so one index
// drawn by Picks serves look-ups by number and by name.
struct Classes
{
    std::vector<LtNat32> numbers;
    std::vector<std::string> names;
};

// Starts the class registry and leaves it running, so a caller has to end with
// RlEntityClassesTerminate before the next benchmark registers the same names again.
Classes Register()
{
    RlEntityClassesInitialise();
    Classes c;
    // Numbers 1 to 24 are passed in explicitly. Zero is left out because the loop below passes it
    // for classes whose number is read back from the result.
    for (LtNat32 n = 1; n < 25; ++n) {
        c.names.push_back("built-in " + std::to_string(n));
        RlEntityClassCreate(c.names.back().c_str(), n);
        c.numbers.push_back(n);
    }
    for (int i = 0; i < 40; ++i) {
        c.names.push_back("registered " + std::to_string(i));
        c.numbers.push_back(RlEntityClassCreate(c.names.back().c_str(), 0)->number);
    }
    return c;
}

std::vector<size_t> Picks(size_t n)
{
    std::mt19937 random(3);
    std::vector<size_t> picks(kLookups);
    // The fixed seed gives the kit and the standard container the same sequence. With 24 + 40
    // classes n is 64, so a draw of 130 picks index 2; n must not be zero.
    for (size_t &p : picks)
        p = random() % n;
    return picks;
}

void BM_KitClassByNumber(benchmark::State &state)
{
    Classes c = Register();
    auto picks = Picks(c.numbers.size());
    for (auto _ : state)
        for (size_t p : picks)
            benchmark::DoNotOptimize(RlEntityClassFind(c.numbers[p]));
    RlEntityClassesTerminate();
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_KitClassByName(benchmark::State &state)
{
    Classes c = Register();
    auto picks = Picks(c.names.size());
    for (auto _ : state)
        for (size_t p : picks)
            benchmark::DoNotOptimize(RlEntityClassFindByName(c.names[p].c_str()));
    RlEntityClassesTerminate();
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_StdClassByNumber(benchmark::State &state)
{
    Classes c = Register();
    // Filled before timing starts, so the loop measures look-ups alone.
    std::unordered_map<LtNat32, _LtEntityClass *> byNumber;
    for (LtNat32 n : c.numbers)
        byNumber[n] = RlEntityClassFind(n);
    auto picks = Picks(c.numbers.size());
    for (auto _ : state)
        for (size_t p : picks)
            benchmark::DoNotOptimize(byNumber.find(c.numbers[p]));
    RlEntityClassesTerminate();
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_StdClassByName(benchmark::State &state)
{
    Classes c = Register();
    std::unordered_map<std::string, _LtEntityClass *> byName;
    for (const std::string &n : c.names)
        byName[n] = RlEntityClassFindByName(n.c_str());
    auto picks = Picks(c.names.size());
    // The keys are already std::string objects, so find builds no temporary string.
    for (auto _ : state)
        for (size_t p : picks)
            benchmark::DoNotOptimize(byName.find(c.names[p]));
    RlEntityClassesTerminate();
    state.SetItemsProcessed(state.iterations() * kLookups);
}

} // namespace

BENCHMARK(BM_KitClassByNumber);
BENCHMARK(BM_StdClassByNumber);
BENCHMARK(BM_KitClassByName);
BENCHMARK(BM_StdClassByName);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_KitClassByNumber", "BM_StdClassByNumber"}, {"BM_KitClassByName", "BM_StdClassByName"}};
}
