// Geometry compression of a million-vertex mesh: bytes per vertex (the
// ratio against the plain arrays) and MB/s of writing and reading, with the
// writer's default settings and with quantisation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "compress/ZuglCompress.h"
#include "error/LcUError.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"
#include "value/ZuglArray2f.h"
#include "value/ZuglArray3f.h"
#include "value/ZuglArray4f.h"

namespace
{

// Times ZuglCompress on one shared mesh in both directions, once with the precisions a new
// ZuglCompress starts with and once with quantisation. Start prepares the library before each
// benchmark's loop, and Settings builds the record that picks the encoding. WriteMesh is the timed
// work of BM_Write but only untimed preparation in BM_Read, which decodes its result on each pass.
int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

// A 1000 x 1000 grid of a wavy surface, unwelded along every second row so
// that the table and the back references both have work to do.
struct Mesh
{
    ZuglArray3f coords, normals;
    ZuglArray4f colours;
    ZuglArray2f tex;
    Mesh()
    {
        const int side = 1000, n = side * side;
        coords.SetNum(n);
        normals.SetNum(n);
        colours.SetNum(n);
        tex.SetNum(n);
        for (int j = 0; j < side; ++j) {
            for (int i = 0; i < side; ++i) {
                int k = j * side + i;
                // Integer division drops the odd row: rows 2 and 3 both give 2, so y is 0.02 for
                // both and their positions, normals and texture coordinates are identical.
                int row = (j / 2) * 2; // pairs of rows share positions
                float x = i * 0.01f, y = row * 0.01f;
                float z = 0.2f * std::sin(x * 3) * std::cos(y * 2);
                coords.Set(k, ZuglVec3f(x, y, z));
                ZuglVec3f nrm(-0.6f * std::cos(x * 3) * std::cos(y * 2),
                              0.4f * std::sin(x * 3) * std::sin(y * 2), 1);
                nrm /= std::sqrt(nrm.Dot(nrm));
                // Every tenth column gets exactly +Z, which WriteNormals stores as an axis marker
                // instead of a table entry.
                normals.Set(k, (i % 10) ? nrm : ZuglVec3f(0, 0, 1));
                colours.Set(k, ZuglVec4f(0.8f, 0.8f, 0.8f, 1));
                tex.Set(k, ZuglVec2f(i / 999.0f, row / 999.0f));
            }
        }
    }
    // 48 bytes of floats per vertex, so 48,000,000 for the whole mesh.
    size_t PlainBytes() const { return (size_t)coords.GetNum() * (12 + 12 + 16 + 8); }
};

// Built on the first call and then shared; both benchmarks call it ahead of their loops, so
// construction is not timed.
const Mesh &TheMesh()
{
    static Mesh mesh;
    return mesh;
}

ZuglCompress Settings(bool quantised)
{
    ZuglCompress c;
    c.SetFlags(ZuglCompress::eALL);
    if (quantised) {
        c.SetNormalPrecision(10);
        c.SetColourPrecision(8);
        c.SetTextureCoordinatePrecision(12);
        c.SetCoordinatePrecision(0.0005f);
    }
    return c;
}

// The four arrays follow each other in the stream, so BM_Read has to read them in this same order.
std::string WriteMesh(const ZuglCompress &c, const Mesh &m)
{
    LcUStreamBuffer buffer;
    LcUWriteStream writer(&buffer);
    writer.Begin(0, 0);
    c.WriteCoords(&writer, m.coords);
    c.WriteNormals(&writer, m.normals);
    c.WriteColours(&writer, m.colours);
    c.WriteTexCoords(&writer, m.tex);
    writer.End();
    // Copied out because the buffer is destroyed on return; the copy counts towards the write
    // time.
    return std::string(reinterpret_cast<const char *>(buffer.GetAlignedBuffer()),
                       (size_t)buffer.GetAlignedSize());
}

void Start()
{
    static bool started = [] {
        LcUError::Initialise();
        LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
        ZuglCompress::Initialise();
        return true;
    }();
    (void)started;
}

void BM_Write(benchmark::State &state)
{
    Start();
    const Mesh &m = TheMesh();
    ZuglCompress c = Settings(state.range(0) != 0);
    size_t bytes = 0;
    for (auto _ : state)
        bytes = WriteMesh(c, m).size();
    // Throughput counts plain bytes, not compressed ones, so the rates of both settings compare
    // directly.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)m.PlainBytes());
    state.counters["ratio"] = (double)m.PlainBytes() / (double)bytes;
    state.counters["bytes_per_vertex"] = (double)bytes / m.coords.GetNum();
}

void BM_Read(benchmark::State &state)
{
    Start();
    const Mesh &m = TheMesh();
    // Must match the writing record: the flags choose the form of each array, and quantised
    // normals and colours are decoded with the record's own bit counts.
    ZuglCompress c = Settings(state.range(0) != 0);
    std::string bytes = WriteMesh(c, m);
    for (auto _ : state) {
        LcUStreamBuffer buffer;
        // The string is declared outside the loop and so outlives every buffer set on it.
        buffer.SetBuffer(reinterpret_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                         LcUStreamBuffer::eHINT_IN_PLACE);
        LcUReadStream reader(&buffer);
        reader.Begin(0, 0);
        ZuglArray3f coords, normals;
        ZuglArray4f colours;
        ZuglArray2f tex;
        c.ReadCoords(&reader, &coords);
        c.ReadNormals(&reader, &normals);
        c.ReadColours(&reader, &colours);
        c.ReadTexCoords(&reader, &tex);
        if (reader.IsError() || coords.GetNum() != m.coords.GetNum())
            state.SkipWithError("read failed");
        reader.End(0);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)m.PlainBytes());
}

} // namespace

BENCHMARK(BM_Write)->Arg(0)->Arg(1)->ArgName("quantised")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Arg(0)->Arg(1)->ArgName("quantised")->Unit(benchmark::kMillisecond);
