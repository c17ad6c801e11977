// Binary stream throughput: mixed values and arrays written to and read from
// a memory buffer, against a plain memcpy of the same number of bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "error/LcUError.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"

namespace {

int Accept(int, const LcUComponent *, int, const void *, const char *) { return 1; }

// One record of a typical mesh chunk: a few scalars and three arrays.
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

const int kRecords = 16;

void WriteRecords(LcUWriteStream &w, const Data &d)
{
    for (int r = 0; r < kRecords; ++r) {
        w.WriteNat8((unsigned char)r);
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

void Setup()
{
    static bool done = [] {
        LcUError::Initialise();
        LcUError::SetHandler(Accept, -1, nullptr, -1);
        LcUStream::Initialise();
        return true;
    }();
    (void)done;
}

void BM_StreamWrite(benchmark::State &state)
{
    Setup();
    Data d;
    LcUStreamBuffer buffer;
    int64_t bytes = 0;
    for (auto _ : state) {
        LcUWriteStream w(&buffer);
        w.Begin(0, 0);
        WriteRecords(w, d);
        w.End();
        bytes = buffer.GetAlignedSize();
        benchmark::DoNotOptimize(buffer.GetAlignedBuffer());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_StreamWrite)->Unit(benchmark::kMicrosecond);

void BM_StreamRead(benchmark::State &state)
{
    Setup();
    Data d, back;
    LcUStreamBuffer buffer;
    {
        LcUWriteStream w(&buffer);
        w.Begin(0, 0);
        WriteRecords(w, d);
        w.End();
    }
    LcUStringBuffer text;
    for (auto _ : state) {
        LcUReadStream r(&buffer);
        r.Begin(0, 0);
        for (int rec = 0; rec < kRecords; ++rec) {
            r.ReadNat8();
            r.ReadInt32();
            r.ReadDouble();
            r.ReadString(&text);
            for (int i = 0; i < 64; ++i) {
                r.ReadNat8();
                r.ReadNat32();
                r.ReadSingle();
            }
            r.ReadDoubleArray(back.positions.data(), (long)back.positions.size());
            r.ReadSingleArray(back.normals.data(), (long)back.normals.size());
            r.ReadInt32Array(back.indices.data(), (long)back.indices.size());
        }
        r.End(1);
        benchmark::DoNotOptimize(back.indices.data());
    }
    state.SetBytesProcessed(state.iterations() * buffer.GetAlignedSize());
}
BENCHMARK(BM_StreamRead)->Unit(benchmark::kMicrosecond);

// The floor: copying the same number of bytes once.
void BM_Memcpy(benchmark::State &state)
{
    Setup();
    Data d;
    LcUStreamBuffer buffer;
    {
        LcUWriteStream w(&buffer);
        w.Begin(0, 0);
        WriteRecords(w, d);
        w.End();
    }
    std::vector<unsigned char> target((size_t)buffer.GetAlignedSize());
    for (auto _ : state) {
        std::memcpy(target.data(), buffer.GetAlignedBuffer(), target.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)target.size());
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
