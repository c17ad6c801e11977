// Binary stream throughput: mixed values and arrays written to and read from
// a memory buffer, against a plain memcpy of the same number of bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "BenchStreamRecords.h"
#include "stream/LcUStreamBuffer.h"

namespace
{

// One workload of 16 records is written to a memory buffer, read back from it, or copied whole
// with memcpy. A record's arrays take 98,304 + 49,152 + 98,304 = 245,760 bytes, so 16 records hold
// 3,932,160 bytes before scalars and text. All three rates use GetAlignedSize, which keeps them
// comparable.
const int kRecords = 16;

void BM_StreamWrite(benchmark::State &state)
{
    BenchStreamSetup();
    BenchMeshData d;
    LcUStreamBuffer buffer;
    int64_t bytes = 0;
    for (auto _ : state) {
        LcUWriteStream w(&buffer);
        w.Begin(0, 0);
        BenchWriteRecords(w, d, kRecords);
        w.End();
        // Every pass writes the same records, so the last pass's size can stand for each of them
        // in the rate.
        bytes = buffer.GetAlignedSize();
        benchmark::DoNotOptimize(buffer.GetAlignedBuffer());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_StreamWrite)->Unit(benchmark::kMicrosecond);

void BM_StreamRead(benchmark::State &state)
{
    BenchStreamSetup();
    // BenchReadRecords takes its array lengths from back, which must therefore be sized like d.
    BenchMeshData d, back;
    LcUStreamBuffer buffer;
    {
        // The inner scope destroys the writer before a reader opens the buffer.
        LcUWriteStream w(&buffer);
        w.Begin(0, 0);
        BenchWriteRecords(w, d, kRecords);
        w.End();
    }
    for (auto _ : state) {
        LcUReadStream r(&buffer);
        r.Begin(0, 0);
        BenchReadRecords(r, back, kRecords);
        r.End(1);
        benchmark::DoNotOptimize(back.indices.data());
    }
    state.SetBytesProcessed(state.iterations() * buffer.GetAlignedSize());
}
BENCHMARK(BM_StreamRead)->Unit(benchmark::kMicrosecond);

// The floor: copying the same number of bytes once.
void BM_Memcpy(benchmark::State &state)
{
    BenchStreamSetup();
    BenchMeshData d;
    LcUStreamBuffer buffer;
    {
        LcUWriteStream w(&buffer);
        w.Begin(0, 0);
        BenchWriteRecords(w, d, kRecords);
        w.End();
    }
    std::vector<unsigned char> target((size_t)buffer.GetAlignedSize());
    for (auto _ : state) {
        std::memcpy(target.data(), buffer.GetAlignedBuffer(), target.size());
        benchmark::DoNotOptimize(target.data());
        // Nothing reads the copied bytes, so without this barrier the compiler could drop the
        // memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)target.size());
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

} // namespace
