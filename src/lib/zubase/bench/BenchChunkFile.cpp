// Benchmark: reading a 200 MB chunk file from local disk through the chunk
// container (stdio backing, every chunk read as a typed stream), against
// reading the same file plainly in 64 KB blocks as `cat` does (separately, and
// alternated in one benchmark that prints the ratio), and reading it
// from a loopback HTTP server through the file URL backing, whose block cache
// downloads 64 KB ranges on its four download workers.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchRangeServer.h"
#include "chunk/LcUChunkFileHandle.h"
#include "chunk/LcUChunkFileURLHandle.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLManager.h"
#include "chunk/LcUReadChunkStream.h"
#include "chunk/LcUWriteChunkStream.h"

namespace
{

constexpr int kChunks = 50;
constexpr int kChunkBytes = 4 << 20; // 50 x 4 MB = 200 MB

class BenchWriteChunk : public LcUWriteChunk
{
public:
    BenchWriteChunk(LcUWriteChunkStream *container, const char *name, const std::vector<unsigned char> *data)
        : LcUWriteChunk(container, name), m_data(data)
    {}
    int WriteContents(LcUWriteStream *stream) override
    {
        stream->WriteInt32((int)m_data->size());
        stream->WriteNat8Array(m_data->data(), (long)m_data->size());
        return !stream->IsError();
    }

private:
    const std::vector<unsigned char> *m_data;
};

// Reads each chunk's bytes into the caller's array, or, with no array, takes
// them where they lie in the stream's blocks and only counts them.
class BenchReadChunk : public LcUReadChunk
{
public:
    BenchReadChunk(LcUReadChunkStream *container, const char *name, std::vector<unsigned char> *out)
        : LcUReadChunk(container, name), m_out(out)
    {}

protected:
    int ReadContents(LcUReadStream *stream) override
    {
        int n = stream->ReadInt32();
        if (n < 0 || n > kChunkBytes)
            return 0;
        if (!m_out) {
            long long seen = 0;
            stream->ReadNat8ArrayInPlace(
                n,
                [](const unsigned char *, long size, void *total) {
                    *static_cast<long long *>(total) += size;
                },
                &seen);
            benchmark::DoNotOptimize(seen);
            return !stream->IsError() && seen == n;
        }
        stream->ReadNat8Array(m_out->data(), n);
        return !stream->IsError();
    }

private:
    std::vector<unsigned char> *m_out;
};

class BenchReader : public LcUReadChunkStream
{
public:
    BenchReader(LcUChunkFile *file, std::vector<unsigned char> *out) : LcUReadChunkStream(file), m_out(out) {}
    LcUReadChunk *CreateChunk(const char *name) override { return new BenchReadChunk(this, name, m_out); }

private:
    std::vector<unsigned char> *m_out;
};

// The document, written once into a temporary folder and removed at exit.
struct BenchDocument
{
    std::string dir;
    std::string path;
    long long bytes = 0;

    BenchDocument()
    {
        LcUChunkStream::Initialise();
        char pattern[] = "/tmp/benchchunkXXXXXX";
        if (!mkdtemp(pattern))
            return;
        dir = pattern;
        path = dir + "/doc.tkc";
        std::vector<unsigned char> data((size_t)kChunkBytes);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = (unsigned char)(i * 2654435761u >> 24);
        FILE *f = fopen(path.c_str(), "w+b");
        if (!f)
            return;
        LcUChunkFileHandle file(f);
        {
            LcUWriteChunkStream writer(&file);
            writer.SetVersion(LcUChunkStream::eVERSION_2);
            for (int i = 0; i < kChunks; ++i)
                new BenchWriteChunk(&writer, ("chunk" + std::to_string(i)).c_str(), &data);
            if (writer.Write(nullptr))
                bytes = (long long)file.GetFilePtr();
        }
        fclose(f);
    }
    ~BenchDocument()
    {
        if (!path.empty())
            unlink(path.c_str());
        if (!dir.empty())
            rmdir(dir.c_str());
    }
};

BenchDocument &Document()
{
    static BenchDocument doc;
    return doc;
}

// One read of the document through the chunk container, into out or, when
// out is null, taking each chunk's bytes in place; 1 on success.
int ReadChunkFileOnce(const BenchDocument &doc, std::vector<unsigned char> *out)
{
    FILE *f = fopen(doc.path.c_str(), "rb");
    if (!f)
        return 0;
    int ok;
    {
        LcUChunkFileHandle file(f);
        BenchReader reader(&file, out);
        ok = reader.ReadContents() && reader.ReadAllChunks(nullptr);
    }
    fclose(f);
    if (out)
        benchmark::DoNotOptimize(out->data());
    return ok;
}

// One plain read of the same file in 64 KB blocks, as `cat` does; the bytes read.
size_t ReadPlainOnce(const BenchDocument &doc, std::vector<unsigned char> *block)
{
    FILE *f = fopen(doc.path.c_str(), "rb");
    if (!f)
        return 0;
    size_t total = 0, n;
    while ((n = fread(block->data(), 1, block->size(), f)) > 0)
        total += n;
    fclose(f);
    benchmark::DoNotOptimize(total);
    return total;
}

void BM_ChunkFileRead(benchmark::State &state)
{
    BenchDocument &doc = Document();
    if (!doc.bytes) {
        state.SkipWithError("could not write the document");
        return;
    }
    std::vector<unsigned char> out((size_t)kChunkBytes);
    for (auto _ : state) {
        if (!ReadChunkFileOnce(doc, &out))
            state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(state.iterations() * doc.bytes);
}
BENCHMARK(BM_ChunkFileRead)->Unit(benchmark::kMillisecond);

void BM_PlainFileRead(benchmark::State &state)
{
    BenchDocument &doc = Document();
    if (!doc.bytes) {
        state.SkipWithError("could not write the document");
        return;
    }
    std::vector<unsigned char> block(65536);
    for (auto _ : state)
        ReadPlainOnce(doc, &block);
    state.SetBytesProcessed(state.iterations() * doc.bytes);
}
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond);

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// The chunk read and the plain read of the same cached file, alternated in
// every iteration so that both see the same machine load; the counters give
// each one's median throughput and the ratio of their median times (chunk
// read time over plain read time, 1.0 = as fast as the plain read).
// Argument 0: the chunk reader takes each chunk's bytes in place, as the
// plain loop leaves them in its 64 KB block; 1: it reads them into a 4 MB
// array of its own, which costs the memory traffic of filling that array.
void BM_ChunkFileReadVsPlain(benchmark::State &state)
{
    BenchDocument &doc = Document();
    if (!doc.bytes) {
        state.SkipWithError("could not write the document");
        return;
    }
    std::vector<unsigned char> array((size_t)kChunkBytes);
    std::vector<unsigned char> *out = state.range(0) ? &array : nullptr;
    std::vector<unsigned char> block(65536);
    std::vector<double> chunkSeconds, plainSeconds;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        if (!ReadChunkFileOnce(doc, out)) {
            state.SkipWithError("read failed");
            break;
        }
        Clock::time_point t1 = Clock::now();
        ReadPlainOnce(doc, &block);
        Clock::time_point t2 = Clock::now();
        chunkSeconds.push_back(std::chrono::duration<double>(t1 - t0).count());
        plainSeconds.push_back(std::chrono::duration<double>(t2 - t1).count());
    }
    double chunk = Median(chunkSeconds);
    double plain = Median(plainSeconds);
    if (chunk > 0.0 && plain > 0.0) {
        state.counters["chunk_GBps"] = (double)doc.bytes / chunk / 1e9;
        state.counters["plain_GBps"] = (double)doc.bytes / plain / 1e9;
        state.counters["ratio"] = chunk / plain;
    }
    state.SetBytesProcessed(state.iterations() * doc.bytes * 2);
}
BENCHMARK(BM_ChunkFileReadVsPlain)
    ->ArgName("into_array")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

std::basic_string<unsigned short> Wide(const std::string &s)
{
    std::basic_string<unsigned short> r;
    for (char c : s)
        r += (unsigned short)(unsigned char)c;
    return r;
}

// Every chunk announced at once and read in order; each iteration starts with
// an empty cache, so every block crosses the loopback connection.
void BM_ChunkFileReadHttp(benchmark::State &state)
{
    BenchDocument &doc = Document();
    if (!doc.bytes) {
        state.SkipWithError("could not write the document");
        return;
    }
    LcUFileURL::Initialise();
    // Background downloads would compete with the measured reads.
    LcUFileURLManager::SetBackgroundDelay(1u << 30);
    BenchRangeServer server(doc.path, (unsigned long long)doc.bytes, "/doc.tkc");
    if (!server.IsRunning()) {
        state.SkipWithError("no loopback server");
        LcUFileURL::Terminate();
        return;
    }
    std::basic_string<unsigned short> name = Wide(server.Url());
    std::vector<unsigned char> out((size_t)kChunkBytes);
    for (auto _ : state) {
        LcUFileURL url;
        LcUFileURLHandle *handle = url.OpenURL(name.c_str(), LcUFileURL::eOPEN_READ_ONLY);
        if (!handle) {
            state.SkipWithError("open failed");
            break;
        }
        {
            LcUChunkFileURLHandle file(&url, handle);
            BenchReader reader(&file, &out);
            if (!reader.ReadContents() || !reader.ReadAllChunks(nullptr))
                state.SkipWithError("read failed");
        }
        url.CloseURL(handle);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * doc.bytes);
    LcUFileURLManager::SetBackgroundDelay(LcUFileURL::kIdleBeforeBackgroundMs);
    LcUFileURL::Terminate();
}
BENCHMARK(BM_ChunkFileReadHttp)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
