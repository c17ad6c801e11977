// Conversions of path and name texts as documents load them: 8-bit (ANSI or
// UTF-8) to UTF-16 and back, for names and paths of realistic lengths.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "string/LcUString.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Names of parts and paths of model files, mostly ASCII with some accented
// and CJK names, as a large assembly holds them.
std::vector<std::string> Texts(bool paths)
{
    const char *names[] = {"Flange_DN150_PN16", "Schraube M12x40 DIN 933", "Gehäuse-Unterteil",
                           "泵体组件",          "Pump housing (rev. C)",   "Écrou hexagonal",
                           "Pipe run 1201-A",   "Bracket_support_left"};
    std::vector<std::string> v;
    // The two remainders run at different periods, and the appended number keeps all 1000 texts
    // distinct. For i = 20 the name is entry 4, giving "Pump housing (rev. C)_20"; as a path it
    // lies under "area 3" and ends in ".tkd".
    for (int i = 0; i < 1000; ++i) {
        std::string s = names[i % 8];
        s += "_" + std::to_string(i);
        if (paths)
            s = "/home/user/projects/plant-12/models/area " + std::to_string(i % 17) + "/" + s + ".tkd";
        v.push_back(s);
    }
    return v;
}

// Runs the string start-up from a constructor, so that a function-local static performs it once
// however often the library re-enters that benchmark function. Each benchmark holds its own static
// and so does not depend on another having run first.
struct Started
{
    Started() { LcUString::Initialise(); }
};

void BM_AnsiToWide(benchmark::State &state)
{
    static Started started;
    std::vector<std::string> texts = Texts(state.range(0) != 0);
    LcUWideStringBuffer out;
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string &t : texts) {
            LcUString::ExtractWideString(t.c_str(), &out);
            // Summed over every pass, so the total goes to SetBytesProcessed without being
            // multiplied by the iterations, unlike the item count.
            bytes += t.size();
        }
        benchmark::DoNotOptimize(out.GetString());
    }
    state.SetBytesProcessed(int64_t(bytes));
    state.SetItemsProcessed(int64_t(state.iterations() * texts.size()));
}
// Argument 0 converts the bare names, 1 the longer paths; the other conversions here use the same
// pair.
BENCHMARK(BM_AnsiToWide)->Arg(0)->Arg(1);

void BM_WideToAnsi(benchmark::State &state)
{
    static Started started;
    std::vector<LcUWideString> texts;
    // The wide texts are built ahead of the timed loop, so only the conversion back to 8-bit is
    // measured.
    for (const std::string &t : Texts(state.range(0) != 0)) {
        LcUWideString w;
        w.SetFromUTF8String(t.c_str());
        texts.push_back(w);
    }
    LcUStringBuffer out;
    for (auto _ : state) {
        for (const LcUWideString &t : texts)
            LcUWideString::ExtractMultiString(t, &out);
        benchmark::DoNotOptimize(out.GetString());
    }
    // One iteration converts the whole list, so the time per iteration covers 1000 texts and the
    // item rate gives the cost of one.
    state.SetItemsProcessed(int64_t(state.iterations() * texts.size()));
}
BENCHMARK(BM_WideToAnsi)->Arg(0)->Arg(1);

// Takes the same input texts as BM_AnsiToWide, so the item rates of the two conversions can be
// compared directly.
void BM_UTF8ToWide(benchmark::State &state)
{
    static Started started;
    std::vector<std::string> texts = Texts(state.range(0) != 0);
    LcUWideStringBuffer out;
    for (auto _ : state) {
        for (const std::string &t : texts)
            LcUString::UTF8ToWideString(t.c_str(), &out);
        benchmark::DoNotOptimize(out.GetString());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * texts.size()));
}
BENCHMARK(BM_UTF8ToWide)->Arg(0)->Arg(1);

void BM_WideToUTF8(benchmark::State &state)
{
    static Started started;
    std::vector<LcUWideString> texts;
    for (const std::string &t : Texts(state.range(0) != 0)) {
        LcUWideString w;
        w.SetFromUTF8String(t.c_str());
        texts.push_back(w);
    }
    LcUStringBuffer out;
    for (auto _ : state) {
        for (const LcUWideString &t : texts)
            LcUWideString::ExtractUTF8String(t, &out);
        benchmark::DoNotOptimize(out.GetString());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * texts.size()));
}
BENCHMARK(BM_WideToUTF8)->Arg(0)->Arg(1);

} // namespace
