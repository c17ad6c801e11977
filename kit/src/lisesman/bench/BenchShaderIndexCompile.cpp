// Compiling shader index sources of 5,000, 10,000 and 20,000 entries (eight
// classes, shaders of nine arguments with options, definitions with
// values), through the kit's compiler from the file to the written ".lob",
// beside a plain std::istringstream tokeniser that reads the same file and
// parses the same fields into a table of records.
#include "BenchRatio.h"
#include "../tools/ShaderIndexKit.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::string Source(int entries)
{
    std::string t = "IDENT \"bench\"\n";
    for (int c = 1; c <= 8; ++c)
        t += std::to_string(c) + " 0 class" + std::to_string(c) + " CLASS value=" + std::to_string(c) + "\n";
    // Entry numbers start at 100, clear of the classes' 1 to 8, and run on without gaps.
    int n = 100;
    // Each pass adds one shader and its nine arguments, and a block that would pass the limit is
    // left out: 5000 gives 499 blocks, 4998 entries with the classes, the last numbered 5089.
    for (int made = 8; made + 10 <= entries; made += 10) {
        const int shader = n++;
        // made runs 8, 18, 28, 38, so the parent classes go 1, 3, 5, 7 and round again.
        t += std::to_string(shader) + " " + std::to_string(1 + made % 8) + " \"shader " +
             std::to_string(shader) + "\" SHADER classic\n";
        for (int a = 0; a < 9; ++a)
            t += std::to_string(n++) + " " + std::to_string(shader) + " \"argument " + std::to_string(a) +
                 "\" FLOAT group(" + std::to_string(a) + ") level(1)\n";
    }
    return t;
}

std::string WriteSource(int entries)
{
    // The benchmarks' main started a kit of the memory module only.
    static const bool restarted = (LiSystemTerminate(), true);
    (void)restarted;
    const std::string path = shidxkit::Folder() + "/bench" + std::to_string(entries) + ".dat";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a caller opens it.
    std::ofstream(path) << Source(entries);
    return path;
}

void BM_KitCompile(benchmark::State &state)
{
    const std::string path = WriteSource(static_cast<int>(state.range(0)));
    // Swaps the four characters of ".dat", so bench5000.dat gives bench5000.lob; the compiler is
    // passed only the source path.
    const std::string output = path.substr(0, path.size() - 4) + ".lob";
    for (auto _ : state) {
        // Removing the last pass's output makes a new file each time; the removal is part of the
        // measured time.
        std::remove(output.c_str());
        if (RlShaderIndexCompile(path.c_str()) != 0)
            state.SkipWithError("compile failed");
    }
    std::remove(output.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One source line; options keep their raw words, so "group(0)" is not taken apart.
struct Record
{
    unsigned number, parent;
    std::string name, type;
    std::vector<std::string> options;
};

void BM_IstreamTokens(benchmark::State &state)
{
    const std::string path = WriteSource(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The file is read again in each pass, since the compiler also starts from the file.
        std::ifstream file(path);
        std::stringstream whole;
        whole << file.rdbuf();
        std::istringstream in(whole.str());
        std::vector<Record> table;
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string first;
            if (!(words >> first) || first == "IDENT")
                continue;
            Record r;
            r.number = static_cast<unsigned>(std::stoul(first));
            words >> r.parent;
            // Skips the blanks so that peek sees the quote. Quoted names such as "shader 100" hold
            // a space, at which a plain >> would stop.
            words >> std::ws;
            if (words.peek() == '"') {
                words.get();
                std::getline(words, r.name, '"');
            } else {
                words >> r.name;
            }
            words >> r.type;
            for (std::string o; words >> o;)
                r.options.push_back(o);
            // The table is indexed by entry number and grows with 500 to spare: number 1 makes it
            // 501 long, number 501 makes it 1001. Unused slots, such as 9 to 99, stay zeroed and
            // empty.
            if (table.size() <= r.number)
                table.resize(r.number + 500);
            table[r.number] = std::move(r);
        }
        benchmark::DoNotOptimize(table.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_KitCompile)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IstreamTokens)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    // The names must equal the registered function name plus "/" and its argument, so a changed
    // size has to be changed here too.
    return {{"BM_KitCompile/5000", "BM_IstreamTokens/5000"},
            {"BM_KitCompile/10000", "BM_IstreamTokens/10000"},
            {"BM_KitCompile/20000", "BM_IstreamTokens/20000"}};
}
