// Mesh files of a 10^6-triangle grid saved and loaded in the binary and
// the text form, beside assimp's command-line export of the same mesh to
// binary and ASCII PLY (assimp-utils), timed in the same run.
// TK_BENCH_MESH_TRIANGLES sets the triangle count.
#include "../../../tests/fakes/FakeGeometry.cpp"
#include "../../../tests/fakes/FakePrimitiveShading.cpp"
#include "../../../tests/fakes/TestMeshes.cpp"
#include "BenchRatio.h"
#include "lipoly.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// These strings must match the names Google Benchmark builds from the registrations below,
// including the argument, the iteration count and the real-time suffix. Argument 1 pairs the
// binary forms and 2 the text forms.
std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_MeshSaveLoad/1/iterations:3/real_time", "BM_AssimpExportPly/1/iterations:3/real_time"},
            {"BM_MeshSaveLoad/2/iterations:3/real_time", "BM_AssimpExportPly/2/iterations:3/real_time"}};
}

namespace
{

const std::string &Dir()
{
    static std::string dir = [] {
        // mkdtemp rewrites the X's in place, so the pattern has to be a writable array. If it
        // fails, the files go straight into /tmp.
        char pattern[] = "/tmp/meshbenchXXXXXX";
        return std::string(mkdtemp(pattern) ? pattern : "/tmp");
    }();
    return dir;
}

// One column of Grid's 500 rows holds 1000 triangles, so the default 1000000 gives 1000 columns
// and 2500 gives 2. Values up to 1000, or text that doesn't parse, give one column.
int Columns()
{
    const char *n = std::getenv("TK_BENCH_MESH_TRIANGLES");
    long triangles = n ? std::strtol(n, nullptr, 10) : 1000000;
    return static_cast<int>(triangles > 1000 ? triangles / 1000 : 1);
}

// Built once, on the first call, which also starts the kit and writes grid.ply. Both benchmarks
// call it before their timed loop, so this setup is not measured.
LtPrimitive Grid()
{
    static LtPrimitive grid = [] {
        // The geometry module first: the mesh module makes its default
        // contents when it starts.
        LiInstallModule(LiEntryGeometry);
        LiInstallModule(LiEntryTransforms);
        LiInstallModule(LiEntryPolygons);
        LiInstallModule(FakeNeighbourModulesEntry);
        LiInstallModule(LiEntryMeshIO);
        LiSystemStart();
        // The row count is tied to the divisor in Columns(): changing one alone makes the triangle
        // count wrong.
        const int columns = Columns(), rows = 500;
        std::vector<std::array<double, 3>> positions;
        for (int y = 0; y <= rows; ++y)
            for (int x = 0; x <= columns; ++x)
                positions.push_back({x * 0.01, y * 0.01, (x * y % 7) * 0.001});
        std::vector<std::vector<int>> faces;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                // Vertices lie row by row, columns + 1 to a row. With 1000 columns, the cell at x
                // = 2, y = 1 has a = 1003, b = 1004, c = 2004, d = 2005; its two triangles share
                // the edge a-d and wind the same way.
                int a = y * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
                faces.push_back({a, b, d});
                faces.push_back({a, d, c});
            }
        LtPrimitive p = TestMeshCreate(positions, faces);
        // The same mesh as a binary PLY for assimp to read.
        FILE *f = std::fopen((Dir() + "/grid.ply").c_str(), "wb");
        std::fprintf(f,
                     "ply\nformat binary_little_endian 1.0\nelement vertex %zu\nproperty double x\n"
                     "property double y\nproperty double z\nelement face %zu\n"
                     "property list uchar int vertex_indices\nend_header\n",
                     positions.size(), faces.size());
        for (auto &position : positions)
            std::fwrite(position.data(), 8, 3, f);
        for (auto &face : faces) {
            // Each face is a count byte and three 4-byte indices, as the header's list property
            // declares. Numbers go out in host byte order, which agrees with the header on a
            // little-endian host.
            unsigned char three = 3;
            std::fwrite(&three, 1, 1, f);
            for (int i : face)
                std::fwrite(&i, 4, 1, f);
        }
        std::fclose(f);
        return p;
    }();
    return grid;
}

// Save and load take no file argument, so the stream has to be set here before either is called.
void UseFile(FILE *file)
{
    LtData d{};
    d.type = LtTypeGenericPtr;
    d.value.ptr = file;
    LiControlSet(0x460001, &d);
}

void BM_MeshSaveLoad(benchmark::State &state)
{
    LtPrimitive grid = Grid();
    LtReference list{nullptr, grid};
    // A list of one primitive is a ring: its only node points to itself.
    list.next = &list;
    const LtNat32 ids[] = {LI_PROP_VERT_WORLD, LI_PROP_POLY_PLANE};
    LtData form{};
    form.type = LtTypeEnum;
    form.value.n32 = static_cast<LtNat32>(state.range(0));
    LiControlSet(0x460002, &form);
    std::string path = Dir() + (state.range(0) == 1 ? "/grid.rlmb" : "/grid.rlma");
    for (auto _ : state) {
        FILE *out = std::fopen(path.c_str(), "wb");
        UseFile(out);
        if (LiMeshSave(&list, 2, ids) != 0)
            state.SkipWithError("save failed");
        // Closing flushes the buffered output, so the load below reads a complete file.
        std::fclose(out);
        FILE *in = std::fopen(path.c_str(), "rb");
        UseFile(in);
        LtReference *back = LiMeshLoad();
        std::fclose(in);
        // Drops the closed stream from the control before the next pass opens another.
        UseFile(nullptr);
        if (!back)
            state.SkipWithError("load failed");
        LiPrimitiveReferenceDestroy(back, 1);
    }
    // Items are polygons, counted the same way in both benchmarks so that their rates compare.
    state.SetItemsProcessed(state.iterations() * int64_t(TestPolygons(grid).size()));
}
BENCHMARK(BM_MeshSaveLoad)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_AssimpExportPly(benchmark::State &state)
{
    LtPrimitive grid = Grid();
    // Each run reads grid.ply as well as writing the export, and a missing assimp shows up as a
    // nonzero shell status.
    std::string command = "assimp export " + Dir() + "/grid.ply " + Dir() + "/out.ply -f " +
                          (state.range(0) == 1 ? "plyb" : "ply") + " > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("assimp export failed (is assimp-utils installed?)");
    state.SetItemsProcessed(state.iterations() * int64_t(TestPolygons(grid).size()));
}
// The export runs in a child process: wall time is what compares.
BENCHMARK(BM_AssimpExportPly)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
