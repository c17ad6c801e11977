// Blowfish and Adler-32 throughput: binary streams of mixed values and arrays
// written and read through the Blowfish filter, without it, and a plain
// memcpy of the same bytes; Adler-32 against zlib's adler32.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "checksum/LcUChecksum.h"
#include "error/LcUError.h"
#include "stream/LcUBlowfishFilter.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"

namespace {

int Accept(int, const LcUComponent *, int, const void *, const char *) { return 1; }

void Setup()
{
    static bool done = [] {
        LcUError::Initialise();
        LcUError::SetHandler(Accept, -1, nullptr, -1);
        LcUStream::Initialise();
        LcUBlowfishFilter::Initialise();
        return true;
    }();
    (void)done;
}

// A mesh-like record set: scalars, a short text and three arrays (about 2 MB).
struct Data
{
    std::vector<double> positions = std::vector<double>(3 * 4096);
    std::vector<float> normals = std::vector<float>(3 * 4096);
    std::vector<int> indices = std::vector<int>(3 * 8192);
    Data()
    {
        for (size_t i = 0; i < positions.size(); ++i)
            positions[i] = (double)i * 0.25;
        for (size_t i = 0; i < normals.size(); ++i)
            normals[i] = (float)i * 0.5f;
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = (int)i;
    }
};

const int kRecords = 8;

void WriteRecords(LcUWriteStream &w, const Data &d)
{
    for (int r = 0; r < kRecords; ++r) {
        w.WriteInt32(r);
        w.WriteDouble(r * 1.5);
        w.WriteString("mesh");
        for (int i = 0; i < 64; ++i) {
            w.WriteNat8((unsigned char)i);
            w.WriteNat32((unsigned)i);
            w.WriteSingle((float)i);
        }
        w.WriteDoubleArray(d.positions.data(), (long)d.positions.size());
        w.WriteSingleArray(d.normals.data(), (long)d.normals.size());
        w.WriteInt32Array(d.indices.data(), (long)d.indices.size());
    }
}

void ReadRecords(LcUReadStream &r, Data &d)
{
    LcUStringBuffer text;
    for (int k = 0; k < kRecords; ++k) {
        r.ReadInt32();
        r.ReadDouble();
        r.ReadString(&text);
        for (int i = 0; i < 64; ++i) {
            r.ReadNat8();
            r.ReadNat32();
            r.ReadSingle();
        }
        r.ReadDoubleArray(d.positions.data(), (long)d.positions.size());
        r.ReadSingleArray(d.normals.data(), (long)d.normals.size());
        r.ReadInt32Array(d.indices.data(), (long)d.indices.size());
    }
}

// Arg 0: plain stream; 1: through the Blowfish filter.
void BM_Write(benchmark::State &state)
{
    Setup();
    Data d;
    LcUBlowfishFilter filter("benchmark key");
    LcUStreamBuffer buffer;
    int64_t bytes = 0;
    for (auto _ : state) {
        LcUWriteStream w(&buffer);
        if (state.range(0))
            w.AddActiveFilter(&filter);
        w.Begin(0, 0);
        WriteRecords(w, d);
        w.End();
        bytes = buffer.GetAlignedSize();
        benchmark::DoNotOptimize(buffer.GetAlignedBuffer());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetLabel(state.range(0) ? "blowfish" : "plain");
}
BENCHMARK(BM_Write)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Read(benchmark::State &state)
{
    Setup();
    Data d;
    LcUBlowfishFilter filter("benchmark key");
    LcUStreamBuffer buffer;
    {
        LcUWriteStream w(&buffer);
        if (state.range(0))
            w.AddActiveFilter(&filter);
        w.Begin(0, 0);
        WriteRecords(w, d);
        w.End();
    }
    int64_t bytes = buffer.GetAlignedSize();
    for (auto _ : state) {
        LcUReadStream r(&buffer);
        if (state.range(0))
            r.AddActiveFilter(&filter);
        r.Begin(0, 0);
        ReadRecords(r, d);
        if (!r.End(1))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(d.positions.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetLabel(state.range(0) ? "blowfish" : "plain");
}
BENCHMARK(BM_Read)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor: copying as many bytes as the plain stream holds.
void BM_Memcpy(benchmark::State &state)
{
    std::vector<unsigned char> from((size_t)2 << 20, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)from.size());
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

std::vector<unsigned char> RandomBytes(size_t n)
{
    std::vector<unsigned char> v(n);
    std::mt19937 random(1);
    for (unsigned char &b : v)
        b = (unsigned char)random();
    return v;
}

void BM_Adler32(benchmark::State &state)
{
    std::vector<unsigned char> data = RandomBytes((size_t)state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(LcUChecksum::Compute(data.data(), (long)data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Adler32)->Arg(4096)->Arg(1 << 20)->Arg(16 << 20);

void BM_ZlibAdler32(benchmark::State &state)
{
    std::vector<unsigned char> data = RandomBytes((size_t)state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(adler32_z(1, data.data(), data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ZlibAdler32)->Arg(4096)->Arg(1 << 20)->Arg(16 << 20);

}  // namespace
