// The geometry module's hot paths beside what a programmer would write
// without it: interning contents of known property sets beside a std::map
// keyed by the sixteen mask words; a generic property read (the record's
// offset, then the handle key resolved) beside a plain struct member; the
// fast world-and-normal interpolator beside the general one and beside a
// hand-written lerp of a plain struct.
#include "BenchRatio.h"
#include "ge_vars.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace
{

// The module's initialise steps, once, inside the started kit.
void Geometry()
{
    // A static's initialiser runs once, on the first call, so each benchmark can call this without
    // repeating the steps. The && chain fixes their order and stops at the first one that returns
    // a non-zero status.
    static const bool ready = [] {
        return RlGeometryModuleInitialise() == 0 && RlUnitsCreateTable() == 0 &&
               RlPropertyTablesInitialise() == 0 && RlContentsInitialise() == 0;
    }();
    if (!ready)
        std::abort();
}

// 100,000 lookups over 64 sets make 1,562 full rounds and 32 more, so sets 0 to 31 are looked up
// once more than the rest.
constexpr int kSets = 64, kMatches = 100000;

// Known id sets: the default's properties plus a few of the built-ins.
const std::vector<std::vector<LtNat32>> &Sets()
{
    static const std::vector<std::vector<LtNat32>> sets = [] {
        const LtNat32 pool[] = {267, 269,  265,  262,  266,  518,  521,  522,  523,  772, 773,
                                774, 1027, 1028, 1030, 1031, 1034, 1035, 1036, 1044, 1045};
        // The fixed seed gives both lookup benchmarks the same sets on every run. Picks may
        // repeat, so a set of six ids can hold fewer than six distinct properties.
        std::mt19937 random(5);
        std::vector<std::vector<LtNat32>> out(kSets);
        for (auto &s : out)
            for (int i = 0; i < 6; ++i)
                s.push_back(pool[random() % std::size(pool)]);
        return out;
    }();
    return sets;
}

typedef std::array<LtNat32, 16> MaskKey;

// Sets one bit per id: the high byte picks a group of four words, the low byte the word in that
// group and the bit. Id 325 is 0x145, low byte 69, so it sets bit 5 of word 2. Ids need a high
// byte of 1 to 4 and a low byte below 128, or the bit lands in another group's word or past the
// array.
MaskKey KeyOf(const std::vector<LtNat32> &ids)
{
    MaskKey key{};
    // The default's properties, as LiContentsMatch starts from them.
    for (LtNat32 id : {257u, 258u, 261u, 325u, 514u, 769u, 770u, 771u, 776u, 1025u, 1026u})
        key[((id >> 8) - 1) * 4 + (id & 0xFF) / 32] |= 1u << (id % 32);
    // Because bits are ORed in, repeated ids and their order make no difference to the key.
    for (LtNat32 id : ids)
        key[((id >> 8) - 1) * 4 + (id & 0xFF) / 32] |= 1u << (id % 32);
    return key;
}

void BM_ContentsMatch(benchmark::State &state)
{
    Geometry();
    const auto &sets = Sets();
    // Matching each set once before the clock starts means the timed loop only asks for sets that
    // have been matched before.
    for (const auto &s : sets)
        LiContentsMatch(static_cast<LtNat32>(s.size()), s.data());
    for (auto _ : state) {
        for (int i = 0; i < kMatches; ++i) {
            const auto &s = sets[i % kSets];
            benchmark::DoNotOptimize(LiContentsMatch(static_cast<LtNat32>(s.size()), s.data()));
        }
    }
    state.SetItemsProcessed(state.iterations() * kMatches);
}

void BM_StdMapByMaskWords(benchmark::State &state)
{
    const auto &sets = Sets();
    std::map<MaskKey, int> known;
    for (int i = 0; i < kSets; ++i)
        known.emplace(KeyOf(sets[i]), i);
    for (auto _ : state) {
        // The key is built inside the timed loop because LiContentsMatch is also handed the bare
        // id list; both sides start from the same input.
        for (int i = 0; i < kMatches; ++i)
            benchmark::DoNotOptimize(known.find(KeyOf(sets[i % kSets])));
    }
    state.SetItemsProcessed(state.iterations() * kMatches);
}

constexpr int kReads = 1000000;

struct Target
{
    double weight;
};

void BM_PropertyReadResolved(benchmark::State &state)
{
    Geometry();
    const LtNat32 id = LiVertexDeclareProperty("bench:target", LtTypeGenericPtr, 1);
    LtContents c = LiContentsMatch(1, &id);
    RlLayout *vertices = RlContentsLayout(c, 3);
    Target target{2.5};
    std::vector<unsigned char> record(vertices->recordSize);
    // The record holds a 32-bit key for the target, not its address, so each read below has to
    // turn the key back into a pointer.
    const LtNat32 key = RlGeomKeyAdd(&target, kRlKeyGeneric);
    std::memcpy(record.data() + LiContentsFindOffset(c, id), &key, sizeof key);
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kReads; ++i) {
            LtData value{};
            // The read yields a pointer to the stored value; the key is copied out from there and
            // then looked up to reach the target.
            RlEntityGetProperty(vertices, nullptr, record.data(), id, &value);
            LtNat32 k;
            std::memcpy(&k, value.value.ptr, sizeof k);
            sum += static_cast<Target *>(RlGeomKeyFind(k, kRlKeyGeneric))->weight;
        }
        benchmark::DoNotOptimize(sum);
    }
    // The target is a local, so its key must go before the function returns or it would outlive
    // what it refers to.
    RlGeomKeyRemove(key);
    state.SetItemsProcessed(state.iterations() * kReads);
}

struct PlainVertex
{
    double world[3];
    Target *target;
};

void BM_PlainStructMember(benchmark::State &state)
{
    Target target{2.5};
    PlainVertex v{{0, 0, 0}, &target};
    // The pointer itself is volatile, so it is loaded again on each pass and the compiler cannot
    // fold the loop into one read and a multiplication.
    PlainVertex *volatile at = &v;
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kReads; ++i)
            sum += at->target->weight;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}

constexpr int kVertices = 100000;

struct Pairs
{
    LtContents contents;
    std::vector<std::vector<unsigned char>> records;
};

// Built on first use and shared by both interpolator benchmarks, so they blend the same records.
Pairs &VertexPairs()
{
    static Pairs p = [] {
        Geometry();
        const LtNat32 normal = LI_PROP_VERT_NORMAL;
        Pairs made{LiContentsMatch(1, &normal), {}};
        const LtNat32 size = LiContentsGetEntitySize(made.contents, 8);
        std::mt19937 random(3);
        std::uniform_real_distribution<double> u(-1, 1);
        // One record more than kVertices, since pass i blends records i and i + 1.
        for (int i = 0; i < kVertices + 1; ++i) {
            std::vector<unsigned char> r(size);
            // Five random draws and a constant 1: three for the position, the rest for the normal.
            // BM_HandWrittenLerp uses the same seed and draw order, so its vertices hold the same
            // values; change both together.
            double values[6] = {u(random), u(random), u(random), u(random), u(random), 1};
            std::memcpy(r.data() + LiContentsFindOffset(made.contents, 1025), values, 24);
            std::memcpy(r.data() + LiContentsFindOffset(made.contents, 1030), values + 3, 24);
            made.records.push_back(std::move(r));
        }
        return made;
    }();
    return p;
}

// Times whichever interpolator it is given over neighbouring records, overwriting one destination,
// so only the function differs between its two callers.
void Interpolate(benchmark::State &state, LtVertexInterpolateFunc f)
{
    Pairs &p = VertexPairs();
    std::vector<unsigned char> dest(p.records[0].size());
    const double weights[2] = {0.25, 0.75};
    for (auto _ : state) {
        for (int i = 0; i < kVertices; ++i) {
            void *sources[2] = {p.records[i].data(), p.records[i + 1].data()};
            f(nullptr, p.contents, 2, sources, weights, dest.data());
        }
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_FastInterpolator(benchmark::State &state)
{
    LtVertexInterpolateFunc f = LiContentsGetVertexInterpolateFunc(VertexPairs().contents);
    // Without this check a different interpolator could be timed under the fast one's name. After
    // SkipWithError the timed loop in Interpolate runs no passes.
    if (f != RlVertexInterpolateWorldNormal)
        state.SkipWithError("the layout did not get the fast interpolator");
    Interpolate(state, f);
}

void BM_GeneralInterpolator(benchmark::State &state)
{
    Interpolate(state, LiVertexInterpolate);
}

struct LerpVertex
{
    double world[3], normal[3];
};

void BM_HandWrittenLerp(benchmark::State &state)
{
    std::vector<LerpVertex> v(kVertices + 1);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> u(-1, 1);
    for (LerpVertex &x : v)
        x = {{u(random), u(random), u(random)}, {u(random), u(random), 1}};
    LerpVertex dest{};
    const double w0 = 0.25, w1 = 0.75;
    for (auto _ : state) {
        for (int i = 0; i < kVertices; ++i) {
            const LerpVertex &a = v[i], &b = v[i + 1];
            for (int j = 0; j < 3; ++j) {
                dest.world[j] = w0 * a.world[j] + w1 * b.world[j];
                dest.normal[j] = w0 * a.normal[j] + w1 * b.normal[j];
            }
            const double l = std::sqrt(dest.normal[0] * dest.normal[0] + dest.normal[1] * dest.normal[1] +
                                       dest.normal[2] * dest.normal[2]);
            // Both normals have z = 1 and the weights sum to 1, so the blended z is 1 and the
            // length is at least 1, never zero.
            for (double &n : dest.normal)
                n /= l;
            benchmark::DoNotOptimize(&dest);
        }
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

} // namespace

BENCHMARK(BM_ContentsMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdMapByMaskWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyReadResolved)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainStructMember)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastInterpolator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralInterpolator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandWrittenLerp)->Unit(benchmark::kMillisecond);

// Each pair is (ours, peer) and must spell the registered names. The benchmarks above take no
// arguments or fixed iteration counts, so their names carry no suffix; adding either would change
// them here too.
std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_ContentsMatch", "BM_StdMapByMaskWords"},
            {"BM_PropertyReadResolved", "BM_PlainStructMember"},
            {"BM_FastInterpolator", "BM_GeneralInterpolator"},
            {"BM_FastInterpolator", "BM_HandWrittenLerp"}};
}
