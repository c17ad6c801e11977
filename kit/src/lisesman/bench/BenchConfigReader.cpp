// Configuration lines per second: the reader's tokens over a message
// catalogue of 20,000 lines (numbers, quoted texts, comments, blank lines)
// beside std::getline with a split on blanks and commas that honours the
// same quotes, over the same bytes in memory.
#include "BenchRatio.h"
#include "sn_confg.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace
{

constexpr int kLines = 20000;

// Built on the first call and shared by both benchmarks, which call it before their timed loops.
// Multiples of 10 become comments, other multiples of 17 blank lines; i = 1 gives 1001, a quoted
// text and a bracketed one.
const std::string &Catalogue()
{
    static const std::string text = [] {
        std::string t;
        for (int i = 0; i < kLines; ++i) {
            if (i % 10 == 0)
                t += "# section " + std::to_string(i / 10) + "\n";
            else if (i % 17 == 0)
                t += "\n";
            else
                t += std::to_string(1000 + i) + ", \"Material reference " + std::to_string(i) +
                     " could not be read\" , [level 3]\n";
        }
        return t;
    }();
    return text;
}

void BM_KitConfigTokens(benchmark::State &state)
{
    const std::string &text = Catalogue();
    RlConfigInitialise();
    size_t tokens = 0;
    for (auto _ : state) {
        // Reading uses up the stream, so each pass opens a new one over the same bytes. The mode
        // is read-only, so the cast does not lead to writes into the const string.
        FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "rb");
        RlConfigFilePush(f, 1);
        int ends = 0;
        // Two null results in a row end the pass; a token after a single null resets the count.
        while (ends < 2) {
            if (const char *t = RlConfigReadToken()) {
                benchmark::DoNotOptimize(t);
                ++tokens;
                ends = 0;
            } else {
                ++ends;
            }
        }
        // Popped before fclose, while the stream is still open.
        RlConfigFilePop(1);
        std::fclose(f);
    }
    RlConfigTerminate();
    benchmark::DoNotOptimize(tokens);
    // Items are lines, not tokens, in both benchmarks, so their rates compare even if the token
    // counts differ.
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_GetlineSplit(benchmark::State &state)
{
    const std::string &text = Catalogue();
    size_t tokens = 0;
    for (auto _ : state) {
        // The stream copies the whole text, and that copy is part of the timed work.
        std::istringstream in(text);
        std::string line, token;
        while (std::getline(in, line)) {
            size_t p = line.find_first_not_of(" \t\r");
            if (p == std::string::npos || line[p] == '#')
                continue;
            while (p < line.size() && line[p] != '#') {
                size_t end;
                if (line[p] == '"' || line[p] == '[') {
                    const char close = line[p] == '"' ? '"' : ']';
                    end = line.find(close, p + 1);
                    // An unclosed quote or bracket takes the rest of the line as its token, and
                    // the npos check below then leaves the line.
                    token.assign(line, p + 1, (end == std::string::npos ? line.size() : end) - p - 1);
                } else {
                    end = line.find_first_of(" ,", p);
                    token.assign(line, p, (end == std::string::npos ? line.size() : end) - p);
                }
                benchmark::DoNotOptimize(token.data());
                ++tokens;
                if (end == std::string::npos)
                    break;
                // Skips the closing character or separator at end. In a line starting with 1001,
                // the comma is at index 4, the search starts at 5 and stops at the quote at 6.
                p = line.find_first_not_of(" \t\r", end + 1);
                if (p == std::string::npos)
                    break;
            }
        }
    }
    benchmark::DoNotOptimize(tokens);
    state.SetItemsProcessed(state.iterations() * kLines);
}

} // namespace

BENCHMARK(BM_KitConfigTokens);
BENCHMARK(BM_GetlineSplit);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    // These strings must match the names of the registered functions, so renaming one means
    // changing it here too.
    return {{"BM_KitConfigTokens", "BM_GetlineSplit"}};
}
