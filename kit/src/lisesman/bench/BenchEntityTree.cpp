// Naming 2,500, 5,000 and 10,000 siblings that all ask for the name "Red"
// (each gets the next free "Red (n)") beside counting names with
// std::unordered_map, and 100,000 finds by path in trees of 100 folders of
// 25, 50 and 100 entities beside std::map<std::string> keyed by the whole
// path. A find walks each folder's children as the folder's class lists
// them, so its cost follows the folder's size where the map's follows its
// logarithm.
#include "BenchRatio.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_entty.h"

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

// One set of sizes serves both kinds of run: a sibling count when naming, a total of entities when
// finding. Keep them multiples of kFolders, since the find runs divide by it and an integer
// division drops any remainder.
constexpr int kSizes[] = {2500, 5000, 10000};
constexpr int kFolders = 100, kFinds = 100000;

// The data behind an entity of the class "folder". It lists child handles in the order they were
// added and does not own them; Tree::made decides when they are destroyed.
struct Folder
{
    std::vector<LtEntity> children;
};

LtStatus FolderFree(LtEntity, void *data, LtNat32)
{
    delete static_cast<Folder *>(data);
    return 0;
}

// Keeps the child list in step with the tree. A word with bit 0 set changes nothing; otherwise
// 0x10000 takes the entity out and its absence appends it. So 0x10000 removes, 0x10001 does
// nothing and 0 appends.
int FolderOperation(LtEntity, void *data, LtEntity entity, LtEntity, LtNat32 word)
{
    auto &c = static_cast<Folder *>(data)->children;
    if (word & 1)
        return 0;
    // Removing drops all entries equal to the handle and leaves the list as it was if there are
    // none. Appending does not look for duplicates.
    if (word & 0x10000)
        c.erase(std::remove(c.begin(), c.end(), entity), c.end());
    else
        c.push_back(entity);
    return 0;
}

// Offers the children from the last added to the first, passing filter and flags on untouched. An
// empty folder gives a null list and a count of 0.
int FolderChildren(LtEntity, void *data, void *filter, LtNat32 flags, LtEntityRef *out)
{
    auto *f = static_cast<Folder *>(data);
    *out = nullptr;
    int count = 0;
    for (auto it = f->children.rbegin(); it != f->children.rend(); ++it)
        RlEntityChildListAdd(out, *it, static_cast<_LtEntityMask *>(filter), flags, &count);
    return count;
}

// The entity records with a folder class, for one benchmark.
struct Tree
{
    Tree()
    {
        RlEntityClassesInitialise();
        RlEntityRecordsInitialise();
        folder = RlEntityClassCreate("folder", 0);
        // The casts to LtFunc hide the signatures from the compiler, so a change to a callback's
        // parameters must be checked by hand against what the class calls.
        RlEntityClassSetCallBack(folder, RlClassFree, reinterpret_cast<LtFunc>(FolderFree));
        RlEntityClassSetCallBack(folder, RlClassChildOperation, reinterpret_cast<LtFunc>(FolderOperation));
        RlEntityClassSetCallBack(folder, RlClassChildren, reinterpret_cast<LtFunc>(FolderChildren));
    }
    ~Tree()
    {
        // Entities go first, while their class and its callbacks still exist; the records and then
        // the classes end in the reverse of their starting order.
        for (LtEntity e : made)
            RlEntityDestroy(e, 0xC0000000);
        RlEntityNameIndexesClear();
        RlEntityRecordsTerminate();
        RlEntityClassesTerminate();
    }
    LtEntity Make(const char *name)
    {
        // Leaves get a Folder too, because all entities here share one class whose callbacks cast
        // the data to Folder without a check.
        made.push_back(RlEntityCreate(name, folder, new Folder));
        return made.back();
    }
    _LtEntityClass *folder = nullptr;
    std::vector<LtEntity> made;
};

// Both sides time making and naming the siblings only: starting the
// records and taking the tree or the containers down again are not timed.
void BM_KitNameSiblings(benchmark::State &state)
{
    const int siblings = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // A new tree for each iteration means the names start out free again, so iterations do
        // equal work.
        auto tree = std::make_unique<Tree>();
        LtEntity box = tree->Make("box");
        state.ResumeTiming();
        for (int i = 0; i < siblings; ++i)
            RlEntitySetEntity(tree->Make("Red"), box, nullptr, 0x40020000);
        benchmark::DoNotOptimize(RlEntityGetName(tree->made.back()));
        state.PauseTiming();
        // Destroying the tree here keeps it out of the timing; left to the end of the scope, it
        // would run after ResumeTiming.
        tree.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * siblings);
}

void BM_StdNameSiblings(benchmark::State &state)
{
    const int siblings = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto counts = std::make_unique<std::unordered_map<std::string, unsigned>>();
        auto names = std::make_unique<std::vector<std::string>>();
        names->reserve(static_cast<size_t>(siblings));
        for (int i = 0; i < siblings; ++i) {
            // The first pass counts 1 and gives "Red", the second counts 2 and gives "Red (2)".
            // Given names are entered as well, so 2,500 siblings leave 2,500 keys in the map.
            const unsigned n = ++(*counts)["Red"];
            names->push_back(n == 1 ? std::string("Red") : "Red (" + std::to_string(n) + ")");
            (*counts)[names->back()] = 1;
        }
        benchmark::DoNotOptimize(names->back());
        state.PauseTiming();
        counts.reset();
        names.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * siblings);
}

std::vector<std::string> FindPaths(int perFolder)
{
    // The fixed seed gives both find benchmarks the same paths. The remainders stay within the
    // folders and entities made, so with 25 per folder the entity part runs from e0 to e24 and
    // lookups do not miss.
    std::mt19937 random(5);
    std::vector<std::string> paths(kFinds);
    for (std::string &p : paths)
        p = "f" + std::to_string(random() % kFolders) + "/e" + std::to_string(random() % unsigned(perFolder));
    return paths;
}

void BM_KitFindByPath(benchmark::State &state)
{
    const int perFolder = static_cast<int>(state.range(0)) / kFolders;
    Tree tree;
    LtEntity top = tree.Make("top");
    for (int f = 0; f < kFolders; ++f) {
        // Names such as "e0" recur in all folders, which is why a find needs the folder part.
        // Paths are relative to top and leave its name out.
        LtEntity folder = tree.Make(("f" + std::to_string(f)).c_str());
        RlEntitySetEntity(folder, top, nullptr, 0x40020000);
        for (int e = 0; e < perFolder; ++e)
            RlEntitySetEntity(tree.Make(("e" + std::to_string(e)).c_str()), folder, nullptr, 0x40020000);
    }
    const std::vector<std::string> paths = FindPaths(perFolder);
    for (auto _ : state)
        for (const std::string &p : paths)
            benchmark::DoNotOptimize(RlEntityFindByPath(top, p.c_str()));
    state.SetItemsProcessed(state.iterations() * kFinds);
}

void BM_StdFindByPath(benchmark::State &state)
{
    const int perFolder = static_cast<int>(state.range(0)) / kFolders;
    // The tree only supplies handles to store as map values; they are not placed under one
    // another, as the map's key already holds the whole path.
    Tree tree;
    std::map<std::string, LtEntity> byPath;
    for (int f = 0; f < kFolders; ++f)
        for (int e = 0; e < perFolder; ++e) {
            const std::string name = "e" + std::to_string(e);
            byPath["f" + std::to_string(f) + "/" + name] = tree.Make(name.c_str());
        }
    const std::vector<std::string> paths = FindPaths(perFolder);
    for (auto _ : state)
        for (const std::string &p : paths)
            benchmark::DoNotOptimize(byPath.find(p));
    state.SetItemsProcessed(state.iterations() * kFinds);
}

} // namespace

// Each Arg adds "/2500" or the like to the benchmark's name, and BenchPairs must spell the same
// suffix.
#define SIZES ->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMillisecond)
BENCHMARK(BM_KitNameSiblings) SIZES;
BENCHMARK(BM_StdNameSiblings) SIZES;
BENCHMARK(BM_KitFindByPath) SIZES;
BENCHMARK(BM_StdFindByPath) SIZES;

// Pairs the kit's run with its peer at the same size, such as "BM_KitFindByPath/5000" with
// "BM_StdFindByPath/5000". It stands outside the unnamed namespace so that other source files can
// link to it.
std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char *run : {"NameSiblings/", "FindByPath/"})
        for (int n : kSizes) {
            const std::string suffix = run + std::to_string(n);
            pairs.push_back({"BM_Kit" + suffix, "BM_Std" + suffix});
        }
    return pairs;
}
