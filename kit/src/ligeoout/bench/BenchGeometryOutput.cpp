// The script of a 10^6-triangle mesh written by the geometry output module
// beside fprintf of the same numbers in the same layout, in the same run,
// each to a temporary file; MB/s of script is printed as a counter.
// TK_BENCH_GEOOUT_TRIANGLES sets the triangle count.
#include "BenchRatio.h"
#include "ge_model.h"
#include "ligeoout.h"
#include "lipoly.h"
#include "lixform.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

// These strings must match the names the benchmark library builds from the registrations below:
// Iterations(3) adds "/iterations:3" and UseRealTime adds "/real_time". Change a registration and
// its string here together.
std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_ScriptByModule/iterations:3/real_time", "BM_ScriptByFprintf/iterations:3/real_time"}};
}

namespace
{

// Side counts points along one edge, not cells. Points holds three doubles per vertex, row by row;
// indices holds three entries and counts one entry per triangle.
struct Grid
{
    LtNat32 side = 0;
    std::vector<double> points;
    std::vector<LtNat32> counts, indices;
};

const Grid &TheGrid()
{
    static const Grid grid = [] {
        const char *env = std::getenv("TK_BENCH_GEOOUT_TRIANGLES");
        const long triangles = env ? std::atol(env) : 1000000;
        Grid g;
        LtNat32 cells = 1;
        // Finds the largest square grid whose two triangles per cell do not exceed the request.
        // For 1000000 it stops at 707 cells, 999698 triangles, since 708 would need 1002528. A
        // setting of zero or one that is not a number still gives one cell.
        while (2L * (cells + 1) * (cells + 1) <= triangles)
            ++cells;
        g.side = cells + 1;
        for (LtNat32 r = 0; r < g.side; ++r)
            for (LtNat32 c = 0; c < g.side; ++c)
                g.points.insert(g.points.end(), {c * 0.37, r * 0.41, 0.001 * double((r * 7 + c * 13) % 101)});
        for (LtNat32 r = 0; r < cells; ++r)
            for (LtNat32 c = 0; c < cells; ++c) {
                // The cell's corners are a, b to its right, d in the next row and e diagonally
                // opposite a. Both triangles use the diagonal from a to e and wind the same way.
                const LtNat32 a = r * g.side + c, b = a + 1, d = a + g.side, e = d + 1;
                g.indices.insert(g.indices.end(), {a, b, e, a, e, d});
                g.counts.insert(g.counts.end(), {3, 3});
            }
        return g;
    }();
    return grid;
}

// Built once, on first use. The modules have to be installed before the system starts, and a
// failure aborts because there would be nothing to measure.
LtPrimitive TheMesh()
{
    static LtPrimitive mesh = [] {
        LiInstallModule(LiEntryTransforms);
        LiInstallModule(LiEntryGeometry);
        LiInstallModule(LiEntryPolygons);
        LiInstallModule(LiEntryGeometryOutput);
        if (LiSystemStart() != 0)
            std::abort();
        const Grid &g = TheGrid();
        const LtNat32 ids[] = {LI_PROP_VERT_WORLD};
        const double *data[] = {g.points.data()};
        LtPrimitive p = LiPrimitiveCreateMesh(LtNat32(g.counts.size()), nullptr, g.counts.data(),
                                              g.indices.data(), 1, ids, data);
        if (!p)
            std::abort();
        return p;
    }();
    return mesh;
}

// Sets the output module's stream control. A null stream sends its lines back to the driver's text
// output.
void SetStream(FILE *stream)
{
    LtData d{};
    d.type = LtTypeGenericPtr;
    d.value.ptr = stream;
    LiControlSet(0x3B0001, &d);
}

void Report(benchmark::State &state, long bytes)
{
    state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
    state.counters["MB"] = double(bytes) / 1e6;
}

void BM_ScriptByModule(benchmark::State &state)
{
    LtPrimitive mesh = TheMesh();
    long bytes = 0;
    for (auto _ : state) {
        FILE *out = std::tmpfile();
        SetStream(out);
        if (LiPrimitiveOutput(mesh) != 0)
            state.SkipWithError("the module failed");
        // The module keeps the pointer it was given, so the stream is taken back before the file
        // is closed.
        SetStream(nullptr);
        bytes = std::ftell(out);
        std::fclose(out);
    }
    // Every round writes the same text, so the length of the last one stands for all of them.
    Report(state, bytes);
}
BENCHMARK(BM_ScriptByModule)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same text written directly from the arrays with fprintf.
void BM_ScriptByFprintf(benchmark::State &state)
{
    // Follows the module's layout down to spacing, sixteen items per line and twelve significant
    // digits, so both sides write comparable text. Creating and closing the temporary file is
    // timed on both sides too.
    const Grid &g = TheGrid();
    long bytes = 0;
    for (auto _ : state) {
        FILE *out = std::tmpfile();
        const std::size_t m = g.counts.size();
        std::fprintf(out, "\nP0000000000000000  = LiPrimitiveCreateMesh %zu \\\n   [ \\\n   ", m);
        for (std::size_t i = 0; i < m; ++i)
            std::fprintf(out, (i + 1) % 16 ? " 1" : " 1 \\\n   ");
        std::fprintf(out, " \\\n   ] \\\n   [ \\\n   ");
        for (std::size_t i = 0; i < m; ++i)
            std::fprintf(out, (i + 1) % 16 ? "  %u" : "  %u \\\n   ", g.counts[i]);
        std::fprintf(out, " \\\n   ] \\\n   [ \\\n");
        for (std::size_t i = 0; i < m; ++i)
            std::fprintf(out, "     %u  %u  %u \\\n", g.indices[3 * i], g.indices[3 * i + 1],
                         g.indices[3 * i + 2]);
        std::fprintf(out, "   ] \\\n   1 [ LI_PROP_VERT_WORLD ] \\\n   [ \\\n");
        for (std::size_t i = 0; i < g.points.size(); i += 3)
            std::fprintf(out, "      %.12g   %.12g   %.12g \\\n", g.points[i], g.points[i + 1],
                         g.points[i + 2]);
        std::fprintf(out, "   ] \\\n");
        bytes = std::ftell(out);
        std::fclose(out);
    }
    Report(state, bytes);
}
BENCHMARK(BM_ScriptByFprintf)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
