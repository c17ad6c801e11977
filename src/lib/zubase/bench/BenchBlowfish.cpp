// Blowfish and Adler-32 throughput: binary streams of mixed values and arrays
// written and read through the Blowfish filter, without it, and a plain
// memcpy of the same bytes; Adler-32 against zlib's adler32.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "BenchStreamRecords.h"
#include "checksum/LcUChecksum.h"
#include "stream/LcUBlowfishFilter.h"
#include "stream/LcUStreamBuffer.h"

namespace
{

// The stream benchmarks call this first. The static local runs the filter's Initialise once per
// process, however many times the library re-enters the benchmark functions.
void Setup()
{
    BenchStreamSetup();
    static bool done = [] {
        LcUBlowfishFilter::Initialise();
        return true;
    }();
    (void)done;
}

// Used by both the writer and the reader: BM_Read has to ask for as many records as were written.
const int kRecords = 8;

// Arg 0: plain stream; 1: through the Blowfish filter.
void BM_Write(benchmark::State &state)
{
    Setup();
    BenchMeshData d;
    // Declared before the streams, which are given its address, so it outlives each of them.
    LcUBlowfishFilter filter("benchmark key");
    LcUStreamBuffer buffer;
    int64_t bytes = 0;
    for (auto _ : state) {
        // A new stream is set up on the same buffer in each iteration, so its construction, Begin
        // and End are part of the measured time.
        LcUWriteStream w(&buffer);
        if (state.range(0))
            w.AddActiveFilter(&filter);
        w.Begin(0, 0);
        BenchWriteRecords(w, d, kRecords);
        w.End();
        // Read after End, when the stream is finished. The last iteration's value stands for all
        // of them in the throughput.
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
    BenchMeshData d;
    LcUBlowfishFilter filter("benchmark key");
    LcUStreamBuffer buffer;
    {
        // The inner scope destroys the writer before any reader is attached to the buffer. This
        // preparation is not timed.
        LcUWriteStream w(&buffer);
        if (state.range(0))
            w.AddActiveFilter(&filter);
        w.Begin(0, 0);
        BenchWriteRecords(w, d, kRecords);
        w.End();
    }
    int64_t bytes = buffer.GetAlignedSize();
    // The filter is added under the same condition as in the writer above, since the reader has to
    // undo what the writer applied.
    for (auto _ : state) {
        LcUReadStream r(&buffer);
        if (state.range(0))
            r.AddActiveFilter(&filter);
        r.Begin(0, 0);
        BenchReadRecords(r, d, kRecords);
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
    // 2 << 20 is 2,097,152 bytes. Filling the source with ones touches its pages before timing
    // starts.
    std::vector<unsigned char> from((size_t)2 << 20, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler treat the copied bytes as observed, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)from.size());
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

std::vector<unsigned char> RandomBytes(size_t n)
{
    std::vector<unsigned char> v(n);
    // The fixed seed gives both checksum benchmarks identical data for a given size.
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
// Sizes of 4 KB, 1 MB and 16 MB, the same as for zlib below, so the results pair up.
BENCHMARK(BM_Adler32)->Arg(4096)->Arg(1 << 20)->Arg(16 << 20);

void BM_ZlibAdler32(benchmark::State &state)
{
    std::vector<unsigned char> data = RandomBytes((size_t)state.range(0));
    // An Adler-32 checksum starts from 1, not 0.
    for (auto _ : state)
        benchmark::DoNotOptimize(adler32_z(1, data.data(), data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ZlibAdler32)->Arg(4096)->Arg(1 << 20)->Arg(16 << 20);

} // namespace
