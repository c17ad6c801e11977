// A mesh of a million triangles (positions, normals and texture
// coordinates) written to and read from an object stream and a tagged
// archive in a file through the IO manager, beside fwrite and fread of the same mesh's raw arrays
// (three arrays of doubles and one of 32-bit corner indices). Throughput is
// the bytes of each file a second. The archive is also read at 125k, 250k
// and 500k triangles, whose times must grow with the mesh and no faster.
#include "BenchRatioReporter.h"
#include "ge_model.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "liobject.h"
#include "limemman.h"
#include "lirlaio.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <initializer_list>
#include <vector>

namespace
{

// 500 x 1000 squares, two triangles each; fewer rows for the smaller meshes.
constexpr int kColumns = 500, kRows = 1000;

// Flat arrays: three doubles a point for positions and normals, two for uvs, and three corner
// indices a triangle.
struct Raw
{
    std::vector<double> positions, normals, uvs;
    std::vector<uint32_t> corners;
};

// Lays out (rows + 1) * 501 points row by row. At 1,000 rows that is 501,501 points, 1,000,000
// triangles and 3,000,000 corners.
Raw MakeRaw(int rows)
{
    Raw r;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= kColumns; ++x) {
            r.positions.insert(r.positions.end(), {x * 0.01, y * 0.01, 0.001 * ((x * y) % 13)});
            // Already of unit length: 0.36 + 0.64 = 1.
            r.normals.insert(r.normals.end(), {0.0, 0.6, 0.8});
            r.uvs.insert(r.uvs.end(), {x / double(kColumns), y / double(rows)});
        }
    auto at = [](int x, int y) { return uint32_t(y * (kColumns + 1) + x); };
    // Each square is cut along the diagonal from its first corner, and both halves wind the same
    // way. The square at (0, 0) gives 0, 1, 502 and 0, 502, 501.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < kColumns; ++x)
            r.corners.insert(r.corners.end(), {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y),
                                               at(x + 1, y + 1), at(x, y + 1)});
    return r;
}

const Raw &TheRaw(int rows = kRows)
{
    // Each size is made once and kept. The unique_ptr keeps a Raw at its address when the vector
    // grows, so references returned earlier stay valid after another size is added.
    static std::vector<std::pair<int, std::unique_ptr<Raw>>> made;
    for (const auto &m : made)
        if (m.first == rows)
            return *m.second;
    made.emplace_back(rows, std::make_unique<Raw>(MakeRaw(rows)));
    return *made.back().second;
}

// Builds the mesh from the same arrays the raw benchmarks write, in three stages: create and fill
// the vertices, put them in the vertex ring, then build each polygon from its corner references.
// The caller owns the result and destroys it.
LtPrimitive MeshPrimitive(int rows = kRows)
{
    const Raw &r = TheRaw(rows);
    const size_t triangles = r.corners.size() / 3;
    const LtNat32 ids[] = {LI_PROP_VERT_NORMAL, LI_PROP_VERT_TEXCOORDS};
    LtPrimitive p =
        LiPrimitiveCreate(LiContentsUnion(LiPrimTypeGetDefaultContents(kRlTypeMesh), 2, ids), kRlTypeMesh);
    if (!p)
        std::abort();
    const size_t count = r.positions.size() / 3;
    std::vector<void *> v(count);
    for (size_t i = 0; i < count; ++i) {
        v[i] = LiVertexCreate(p);
        std::memcpy(RlModelDoubles(p, v[i], LI_PROP_VERT_WORLD), &r.positions[3 * i], 24);
        std::memcpy(RlModelDoubles(p, v[i], LI_PROP_VERT_NORMAL), &r.normals[3 * i], 24);
        std::memcpy(RlModelDoubles(p, v[i], LI_PROP_VERT_TEXCOORDS), &r.uvs[2 * i], 16);
    }
    RlVertexRingInsert(p, v[0]);
    // The test comes before the decrement, so i runs from count - 1 down to 1 and each vertex goes
    // in exactly once. Four vertices go in as 0, 3, 2, 1.
    for (size_t i = count; i-- > 1;)
        RlVertexRingInsert(p, v[i]);
    void *last = nullptr;
    for (size_t t = 0; t < triangles; ++t) {
        void *polygon = LiPolygonCreate(p);
        LtReference *ring = nullptr;
        for (int k = 0; k < 3; ++k)
            ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(v[r.corners[3 * t + size_t(k)]]));
        RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring);
        // Each polygon is inserted with the one before it as its neighbour argument; the first has
        // none and passes null.
        RlPolygonRingInsert(p, polygon, last);
        last = polygon;
        LiPolygonResetProperty(p, polygon, LI_PROP_POLY_PLANE);
    }
    return p;
}

// Flushes first so that buffered bytes are counted. It leaves the position at the end of the file,
// so a reader must rewind afterwards.
long FileSize(FILE *f)
{
    std::fflush(f);
    std::fseek(f, 0, SEEK_END);
    return std::ftell(f);
}

void BM_ObjectStreamWrite(benchmark::State &state)
{
    LtPrimitive p = MeshPrimitive();
    long bytes = 0;
    for (auto _ : state) {
        // Creating, flushing and closing the temporary file all fall inside the timed loop, as
        // they do in BM_RawWrite, so both sides carry that cost.
        FILE *f = std::tmpfile();
        if (!f || LiObjectOpen(f, 2) != 0 || LiPrimitiveWrite(p, f) != 0 || LiObjectClose(f) != 0)
            std::abort();
        bytes = FileSize(f);
        std::fclose(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    LiPrimitiveDestroy(p);
}

void BM_ObjectStreamRead(benchmark::State &state)
{
    LtPrimitive p = MeshPrimitive();
    FILE *f = std::tmpfile();
    if (!f || LiObjectOpen(f, 2) != 0 || LiPrimitiveWrite(p, f) != 0 || LiObjectClose(f) != 0)
        std::abort();
    // The file is written once, outside the timed loop, and the source mesh is released before
    // reading starts.
    LiPrimitiveDestroy(p);
    const long bytes = FileSize(f);
    for (auto _ : state) {
        std::rewind(f);
        if (LiObjectOpen(f, 1) != 0)
            std::abort();
        LtPrimitive back = LiPrimitiveRead(f);
        LiObjectClose(f);
        if (!back)
            std::abort();
        // Destroying the mesh is kept off the clock, so the result covers opening, reading and
        // closing the object stream. LiObjectClose leaves the FILE open, which lets the next pass
        // rewind it.
        state.PauseTiming();
        LiPrimitiveDestroy(back);
        state.ResumeTiming();
    }
    std::fclose(f);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

// The IO manager's back end: 2 the object stream, 3 the tagged archive.
void UseBackEnd(LtNat32 mode)
{
    // The choice is a global control that lasts until it is set again, so a benchmark that selects
    // 3 must put 2 back for the object stream benchmarks.
    LtData d{};
    d.type = LtTypeEnum;
    d.value.n32 = mode;
    LiControlSet(0x950001, &d);
}

LtStatus ArchiveWrite(LtPrimitive p, FILE *f)
{
    LtObject object{};
    // The object refers to the caller's primitive by pointer, and ArchiveRead expects this same
    // kind value when it reads the file back.
    object.kind = 0x20001;
    object.value.ptr = p;
    object.byPointer = 1;
    if (LiObjectOpen(f, 2) != 0)
        return 2;
    const LtStatus status = LiObjectWrite(f, &object);
    // The close runs even when the write failed, and ORing the two statuses gives zero only if
    // both succeeded.
    return status | LiObjectClose(f);
}

void BM_ArchiveWrite(benchmark::State &state)
{
    UseBackEnd(3);
    LtPrimitive p = MeshPrimitive();
    long bytes = 0;
    for (auto _ : state) {
        FILE *f = std::tmpfile();
        if (!f || ArchiveWrite(p, f) != 0)
            std::abort();
        bytes = FileSize(f);
        std::fclose(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    LiPrimitiveDestroy(p);
    // Restores the back end that main selects at the start.
    UseBackEnd(2);
}

// Shared by the full-size benchmark and the smaller ones, so they differ only in row count. The
// source mesh is written once and destroyed before the timed reads.
void ArchiveRead(benchmark::State &state, int rows)
{
    UseBackEnd(3);
    LtPrimitive p = MeshPrimitive(rows);
    FILE *f = std::tmpfile();
    if (!f || ArchiveWrite(p, f) != 0)
        std::abort();
    LiPrimitiveDestroy(p);
    const long bytes = FileSize(f);
    for (auto _ : state) {
        std::rewind(f);
        LtObject object{};
        // The kind is checked because the pointer is cast to LtPrimitive below; the cast is right
        // only for this kind.
        if (LiObjectOpen(f, 1) != 0 || LiObjectRead(f, &object) != 0 || object.kind != 0x20001)
            std::abort();
        LiObjectClose(f);
        state.PauseTiming();
        LiPrimitiveDestroy(static_cast<LtPrimitive>(object.value.ptr));
        state.ResumeTiming();
    }
    std::fclose(f);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    // Reported beside the time so growth can be judged by size: 125 rows give 125 * 500 * 2 =
    // 125,000 triangles.
    state.counters["triangles"] = double(TheRaw(rows).corners.size() / 3);
    UseBackEnd(2);
}

void BM_ArchiveRead(benchmark::State &state)
{
    ArchiveRead(state, kRows);
}

void BM_ArchiveReadRows(benchmark::State &state)
{
    ArchiveRead(state, int(state.range(0)));
}

// The file starts with the point and triangle counts, followed by positions, normals, uvs and
// corners. BM_RawRead relies on exactly this order and on the 8-byte and 4-byte element sizes.
void WriteRaw(FILE *f)
{
    const Raw &r = TheRaw();
    const size_t counts[2] = {r.positions.size() / 3, r.corners.size() / 3};
    if (std::fwrite(counts, sizeof counts, 1, f) != 1 ||
        std::fwrite(r.positions.data(), 8, r.positions.size(), f) != r.positions.size() ||
        std::fwrite(r.normals.data(), 8, r.normals.size(), f) != r.normals.size() ||
        std::fwrite(r.uvs.data(), 8, r.uvs.size(), f) != r.uvs.size() ||
        std::fwrite(r.corners.data(), 4, r.corners.size(), f) != r.corners.size())
        std::abort();
}

void BM_RawWrite(benchmark::State &state)
{
    long bytes = 0;
    for (auto _ : state) {
        FILE *f = std::tmpfile();
        if (!f)
            std::abort();
        WriteRaw(f);
        bytes = FileSize(f);
        std::fclose(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

void BM_RawRead(benchmark::State &state)
{
    FILE *f = std::tmpfile();
    if (!f)
        std::abort();
    WriteRaw(f);
    const long bytes = FileSize(f);
    for (auto _ : state) {
        std::rewind(f);
        size_t counts[2];
        if (std::fread(counts, sizeof counts, 1, f) != 1)
            std::abort();
        // A fresh Raw on each pass puts the allocation of the arrays inside the timing, as the
        // primitive readers also build a new mesh each time. The sizes come from the counts in the
        // header.
        Raw r;
        r.positions.resize(3 * counts[0]);
        r.normals.resize(3 * counts[0]);
        r.uvs.resize(2 * counts[0]);
        r.corners.resize(3 * counts[1]);
        if (std::fread(r.positions.data(), 8, r.positions.size(), f) != r.positions.size() ||
            std::fread(r.normals.data(), 8, r.normals.size(), f) != r.normals.size() ||
            std::fread(r.uvs.data(), 8, r.uvs.size(), f) != r.uvs.size() ||
            std::fread(r.corners.data(), 4, r.corners.size(), f) != r.corners.size())
            std::abort();
        benchmark::DoNotOptimize(r.corners.data());
    }
    std::fclose(f);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

// The fixed count adds "/iterations:3" to the benchmark's name, and main looks the ratios up by
// that full name. Changing a count here means changing the strings there.
BENCHMARK(BM_ObjectStreamWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ObjectStreamRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ArchiveWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ArchiveRead)->Unit(benchmark::kMillisecond)->Iterations(3);
// The arguments are row counts, 1,000 triangles to a row, and each doubles the last. These runs
// appear in no ratio pair; their times are compared by reading the report.
BENCHMARK(BM_ArchiveReadRows)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    LiSystemInitialise();
    // The modules are installed between initialising and starting the system, and the benchmarks
    // run only once it has started.
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager, LiEntryGeometry})
        LiInstallModule(entry);
    LiSystemStart();
    LtData mode{};
    mode.type = LtTypeEnum;
    mode.value.n32 = 2;
    // Selects the object stream before any benchmark runs; the object stream benchmarks do not
    // choose a back end themselves.
    LiControlSet(0x950001, &mode);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios need finished timings, so they are printed after the run, from what the reporter
    // was given. BM_RawWrite and BM_RawRead each serve as the peer of two benchmarks.
    reporter.PrintRatios({{"BM_ObjectStreamWrite/iterations:3", "BM_RawWrite/iterations:3"},
                          {"BM_ObjectStreamRead/iterations:3", "BM_RawRead/iterations:3"},
                          {"BM_ArchiveWrite/iterations:3", "BM_RawWrite/iterations:3"},
                          {"BM_ArchiveRead/iterations:3", "BM_RawRead/iterations:3"}});
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
