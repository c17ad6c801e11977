// Message lookups: 10^6 texts looked up by number in a catalogue of 2,000
// messages, on one thread and split over two, beside glibc's dgettext on a
// .mo of the same texts made with msgfmt. The catalogue reads every text
// from its file (a seek and a line read under one lock); gettext keeps its
// catalogue mapped and hashes the key.
#include "BenchRatio.h"
#include "BenchSessionKit.h"
#include "sn_msgs.h"
#include "sn_shidx.h"

#include <libintl.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int kMessages = 2000;
constexpr int kLookups = 1000000;

std::string Message(int i)
{
    return "Message number " + std::to_string(i) + " of the benchmark catalogue";
}

std::string g_folder;

// The kit with its session manager over a folder holding the catalogue and
// the .mo of the same texts, made once.
void EnsureKit()
{
    if (!g_folder.empty())
        return;
    char folder[] = "/tmp/bench-messages-XXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    g_folder = folder;
    std::atexit([] { std::filesystem::remove_all(g_folder); });
    std::filesystem::create_directories(g_folder + "/english_us");
    std::filesystem::create_directories(g_folder + "/locale/en_US/LC_MESSAGES");
    std::ofstream catalogue(g_folder + "/english_us/bench"), po(g_folder + "/bench.po");
    catalogue << "nonewline\n";
    po << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    for (int i = 1; i <= kMessages; ++i) {
        catalogue << i << " " << Message(i) << "\n";
        po << "msgid \"" << i << "\"\nmsgstr \"" << Message(i) << "\"\n";
    }
    catalogue.close();
    po.close();
    const std::string msgfmt =
        "msgfmt -o '" + g_folder + "/locale/en_US/LC_MESSAGES/bench.mo' '" + g_folder + "/bench.po'";
    if (std::system(msgfmt.c_str()) != 0)
        std::abort();
    // gettext translates only outside the C locale.
    setenv("LANGUAGE", "en_US", 1);
    setenv("LC_ALL", "en_US.UTF-8", 1);
    std::setlocale(LC_MESSAGES, "");
    bindtextdomain("bench", (g_folder + "/locale").c_str());
    if (Message(5) != dgettext("bench", "5")) {
        std::fprintf(stderr, "gettext does not translate here\n");
        std::abort();
    }
    benchkit::StartSessionKit();
    LtData directory{};
    directory.type = LtTypeString;
    directory.value.str = g_folder.c_str();
    LiControlSet(0x170007, &directory);
    // The session manager opens with the shader index the build put beside
    // the library (lib/ beside this program's bin/).
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string index = program.substr(0, program.rfind("/bin/")) + "/lib/shaders.lob";
    RlShaderIndexSetFileName(index.c_str());
    LiSessionManagerInitialise(0);
    const char *text = RlMessageLookup("bench", 5, nullptr, 0);
    if (!text || Message(5) != text) {
        std::fprintf(stderr, "the catalogue does not answer: %s\n", text ? text : "none");
        std::abort();
    }
}

// Looks up `count` numbers spread over the catalogue; the checksum keeps
// the work.
size_t KitLookups(int count, int start)
{
    size_t sum = 0;
    for (int i = 0; i < count; ++i)
        if (const char *t = RlMessageLookup("bench", 1 + (start + i * 7) % kMessages, nullptr, 0))
            sum += static_cast<unsigned char>(t[16]);
    return sum;
}

size_t GettextLookups(int count, int start)
{
    size_t sum = 0;
    char key[16];
    for (int i = 0; i < count; ++i) {
        std::snprintf(key, sizeof key, "%d", 1 + (start + i * 7) % kMessages);
        sum += static_cast<unsigned char>(dgettext("bench", key)[16]);
    }
    return sum;
}

template <typename F>
void OnThreads(benchmark::State &state, F lookups)
{
    EnsureKit();
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<std::thread> pool;
        std::vector<size_t> sums(static_cast<size_t>(threads));
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&, t] { sums[static_cast<size_t>(t)] = lookups(kLookups / threads, t * 13); });
        for (std::thread &t : pool)
            t.join();
        benchmark::DoNotOptimize(sums.data());
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_KitMessageLookup(benchmark::State &state)
{
    OnThreads(state, KitLookups);
}

void BM_Dgettext(benchmark::State &state)
{
    OnThreads(state, GettextLookups);
}

} // namespace

BENCHMARK(BM_KitMessageLookup)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dgettext)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_KitMessageLookup/1/real_time", "BM_Dgettext/1/real_time"},
            {"BM_KitMessageLookup/2/real_time", "BM_Dgettext/2/real_time"}};
}
