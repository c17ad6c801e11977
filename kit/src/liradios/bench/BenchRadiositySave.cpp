// A solution's save at three doubling sizes (about 25,000, 50,000 and
// 100,000 elements, each its own patch) into memory through the mesh
// writer, beside zlib's compress2 of the same bytes in the same run, as
// the data-object form compresses them; its restore from memory onto a
// one-primitive scene beside zlib's uncompress of the compressed bytes;
// MB/s of saved mesh are printed as counters.
#include "BenchRatio.h"
#include "RadiosityGrid.h"
#include "ligeops.h"
#include "limeshio.h"
#include "lishaddb.h"
#include "lishslte.h"
#include "liview.h"
#include "rp_sarch.h"
#include "rp_state.h"

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

// The four benchmarks share one started kit and one cached grid solution. Each calls StartKit
// first, then SolutionOf builds the grid for its size, or hands back the bytes it already has. The
// save benchmark writes the live solution again, the two zlib ones work on the cached bytes, and
// the restore one reads a copy of them onto the single square of SceneOfOne. BenchPairs names
// which result is divided by which.
LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);

// Each pair holds the kit's benchmark first and its zlib peer second. The strings must match the
// names the library builds from the registrations at the end, function, Arg and the real_time
// suffix, so a size changed in one place must change in the other.
std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    // A grid has 2 * k * k elements, so these give 25,088, 49,928 and 100,352; each k is about
    // 1.41 times the one before.
    for (int k : {112, 158, 224}) {
        pairs.push_back({"BM_SolutionSave/" + std::to_string(k) + "/real_time",
                         "BM_Compress2/" + std::to_string(k) + "/real_time"});
        pairs.push_back({"BM_SolutionRestore/" + std::to_string(k) + "/real_time",
                         "BM_Uncompress/" + std::to_string(k) + "/real_time"});
    }
    return pairs;
}

namespace
{

bool StartKit()
{
    // The static initialiser runs once per process, and its result is kept, so after a failed
    // start every later benchmark skips too. All modules are installed before the system is
    // started.
    static bool started = [] {
        LiSystemInitialise();
        for (LtEntryFunc e : {LiEntryMemory, LiEntryShaderDatabase, LiEntryVirtualMachine, LiEntryGeometry,
                              LiEntryGeometryOperators, LiEntryView, LiEntryShader, LiEntrySuperLiteShaders,
                              LiEntryRadiosity, LiEntryMeshIO})
            LiInstallModule(e);
        return LiSystemStart() == 0;
    }();
    return started;
}

// The solution of one grid of k x k squares, and its saved bytes.
const std::vector<unsigned char> &SolutionOf(int k)
{
    // One size is cached at a time. The returned reference is to this one vector, so a call with
    // another k overwrites what an earlier caller still refers to.
    static int made = 0;
    static std::vector<unsigned char> bytes;
    if (made == k)
        return bytes;
    LiExecute(0x60006);
    Grid(k, 0.0, true);
    made = k;
    RlRadiositySaveToMemory(&bytes);
    return bytes;
}

void BM_SolutionSave(benchmark::State &state)
{
    if (!StartKit()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    const size_t size = SolutionOf(static_cast<int>(state.range(0))).size();
    std::vector<unsigned char> bytes;
    for (auto _ : state) {
        // The save takes no solution argument: it writes whatever the kit currently holds, which
        // SolutionOf has to have built beforehand.
        if (RlRadiositySaveToMemory(&bytes) != 0) {
            state.SkipWithError("the save failed");
            return;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["MB/s"] =
        benchmark::Counter(double(size) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["elements"] = double(2 * state.range(0) * state.range(0));
}

void BM_Compress2(benchmark::State &state)
{
    if (!StartKit()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    const std::vector<unsigned char> &bytes = SolutionOf(static_cast<int>(state.range(0)));
    // compressBound gives the worst-case packed size, so the output cannot run out of room even if
    // the data does not shrink.
    std::vector<unsigned char> out(compressBound(static_cast<uLong>(bytes.size())));
    for (auto _ : state) {
        // compress2 reads room as the capacity and overwrites it with the packed size, so it is
        // set afresh on every pass.
        uLongf room = static_cast<uLongf>(out.size());
        benchmark::DoNotOptimize(compress2(out.data(), &room, bytes.data(), static_cast<uLong>(bytes.size()),
                                           Z_DEFAULT_COMPRESSION));
    }
    state.counters["MB/s"] =
        benchmark::Counter(double(bytes.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// The scene a saved grid is restored onto: one square, the current list.
void SceneOfOne()
{
    static bool made = [] {
        static const LtNat32 kIds[] = {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS, LI_PROP_POLY_VREFS,
                                       LI_PROP_POLY_NEXT,  LI_PROP_VERT_WORLD, LI_PROP_VERT_NEXT};
        LtContents contents = LiContentsMatch(static_cast<LtNat32>(std::size(kIds)), kIds);
        LtPrimitive p = LiPrimitiveCreate(contents, LI_PRIM_TYPE_MESH);
        RlGenericReference *ring = nullptr;
        static const double kCorners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        // The corners run counter-clockwise seen from above, so the square faces up like the saved
        // grid, and covers the same unit square at z = 0. Here at is a reference to an array, so
        // sizeof at is the full three doubles.
        for (const auto &at : kCorners) {
            void *v = LiVertexCreate(p);
            std::memcpy(RlModelDoubles(p, v, LI_PROP_VERT_WORLD), at, sizeof at);
            RlVertexRingInsert(p, v);
            ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(v));
        }
        void *polygon = LiPolygonCreate(p);
        RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring);
        RlPolygonRingInsert(p, polygon, nullptr);
        return LiPrimitiveListSet(LiPrimitiveReferenceAppend(nullptr, LiPrimitiveReferenceCreate(p))) == 0;
    }();
    (void)made;
}

void BM_SolutionRestore(benchmark::State &state)
{
    if (!StartKit()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    const std::vector<unsigned char> bytes = SolutionOf(static_cast<int>(state.range(0)));
    SceneOfOne();
    for (auto _ : state) {
        // The command before each restore runs with the clock stopped, so only the restore itself
        // is timed.
        state.PauseTiming();
        LiExecute(0x60003);
        state.ResumeTiming();
        // Only bit 2 of the status counts as failure: a status of 1 carries on, while 3 stops the
        // run.
        if (const LtStatus status = RlRadiosityRestoreFromMemory(bytes.data(), bytes.size()); status & 2) {
            state.SkipWithError(("the restore failed: " + std::to_string(status)).c_str());
            return;
        }
    }
    state.counters["MB/s"] =
        benchmark::Counter(double(bytes.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Uncompress(benchmark::State &state)
{
    if (!StartKit()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    const std::vector<unsigned char> &bytes = SolutionOf(static_cast<int>(state.range(0)));
    std::vector<unsigned char> packed(compressBound(static_cast<uLong>(bytes.size()))), out(bytes.size());
    uLongf packedCount = static_cast<uLongf>(packed.size());
    // Packed once outside the loop, at the level BM_Compress2 uses; packedCount then holds the
    // real packed length that uncompress needs.
    compress2(packed.data(), &packedCount, bytes.data(), static_cast<uLong>(bytes.size()),
              Z_DEFAULT_COMPRESSION);
    for (auto _ : state) {
        uLongf room = static_cast<uLongf>(out.size());
        benchmark::DoNotOptimize(uncompress(out.data(), &room, packed.data(), packedCount));
    }
    // The rate counts unpacked bytes, not packed ones, so it compares directly with the restore's.
    state.counters["MB/s"] =
        benchmark::Counter(double(bytes.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

// Benchmarks run in registration order by default. The save comes before the restore, which
// changes the kit's live solution while SolutionOf's cache tracks only bytes.
BENCHMARK(BM_SolutionSave)->Arg(112)->Arg(158)->Arg(224)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compress2)->Arg(112)->Arg(158)->Arg(224)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolutionRestore)->Arg(112)->Arg(158)->Arg(224)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Uncompress)->Arg(112)->Arg(158)->Arg(224)->UseRealTime()->Unit(benchmark::kMillisecond);
