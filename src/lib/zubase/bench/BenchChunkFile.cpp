// Benchmark: reading a 200 MB chunk file from local disk through the chunk
// container (stdio backing, every chunk read as a typed stream), against
// reading the same file plainly in 64 KB blocks as `cat` does, and reading it
// from a loopback HTTP server through the file URL backing, whose block cache
// downloads 64 KB ranges on its four download workers.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "chunk/LcUChunkFileHandle.h"
#include "chunk/LcUChunkFileURLHandle.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLManager.h"
#include "chunk/LcUReadChunkStream.h"
#include "chunk/LcUWriteChunkStream.h"

namespace {

constexpr int kChunks = 50;
constexpr int kChunkBytes = 4 << 20; // 50 x 4 MB = 200 MB

class BenchWriteChunk : public LcUWriteChunk
{
public:
    BenchWriteChunk(LcUWriteChunkStream *container, const char *name, const std::vector<unsigned char> *data)
        : LcUWriteChunk(container, name), m_data(data)
    {
    }
    int WriteContents(LcUWriteStream *stream) override
    {
        stream->WriteInt32((int)m_data->size());
        stream->WriteNat8Array(m_data->data(), (long)m_data->size());
        return !stream->IsError();
    }

private:
    const std::vector<unsigned char> *m_data;
};

class BenchReadChunk : public LcUReadChunk
{
public:
    BenchReadChunk(LcUReadChunkStream *container, const char *name, std::vector<unsigned char> *out)
        : LcUReadChunk(container, name), m_out(out)
    {
    }

protected:
    int ReadContents(LcUReadStream *stream) override
    {
        int n = stream->ReadInt32();
        if (n < 0 || n > kChunkBytes)
            return 0;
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

void BM_ChunkFileRead(benchmark::State &state)
{
    BenchDocument &doc = Document();
    if (!doc.bytes) {
        state.SkipWithError("could not write the document");
        return;
    }
    std::vector<unsigned char> out((size_t)kChunkBytes);
    for (auto _ : state) {
        FILE *f = fopen(doc.path.c_str(), "rb");
        LcUChunkFileHandle file(f);
        {
            BenchReader reader(&file, &out);
            if (!reader.ReadContents() || !reader.ReadAllChunks(nullptr))
                state.SkipWithError("read failed");
        }
        fclose(f);
        benchmark::DoNotOptimize(out.data());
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
    for (auto _ : state) {
        FILE *f = fopen(doc.path.c_str(), "rb");
        size_t total = 0, n;
        while ((n = fread(block.data(), 1, block.size(), f)) > 0)
            total += n;
        fclose(f);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * doc.bytes);
}
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond);

// Serves the document's byte ranges straight from the file, as a web server
// does: status 206 with the matching Content-Range.
class RangeFileServer
{
public:
    explicit RangeFileServer(const std::string &path, long long size) : m_size(size)
    {
        m_fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // The handler answers ranges itself; the library's own range
        // handling is switched off by forgetting the parsed ranges.
        m_server.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
            const_cast<httplib::Request &>(req).ranges.clear();
            return httplib::Server::HandlerResponse::Unhandled;
        });
        m_server.Get("/doc.tkc", [this](const httplib::Request &req, httplib::Response &res) { Serve(req, res); });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~RangeFileServer()
    {
        m_server.stop();
        m_thread.join();
        if (m_fd >= 0)
            close(m_fd);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/doc.tkc"; }

private:
    void Serve(const httplib::Request &req, httplib::Response &res)
    {
        unsigned long long a = 0, b = 0;
        if (!req.has_header("Range")) {
            // The whole file, read piece by piece as the client takes it.
            res.set_content_provider((size_t)m_size, "application/octet-stream",
                                     [this](size_t offset, size_t length, httplib::DataSink &sink) {
                                         std::string piece(std::min<size_t>(length, 1u << 20), '\0');
                                         ssize_t n = pread(m_fd, piece.data(), piece.size(), (off_t)offset);
                                         return n > 0 && sink.write(piece.data(), (size_t)n);
                                     });
            return;
        }
        if (std::sscanf(req.get_header_value("Range").c_str(), "bytes=%llu-%llu", &a, &b) != 2 ||
            a >= (unsigned long long)m_size || b < a) {
            res.status = 416;
            return;
        }
        if (b >= (unsigned long long)m_size)
            b = (unsigned long long)m_size - 1;
        std::string part((size_t)(b - a + 1), '\0');
        if (pread(m_fd, part.data(), part.size(), (off_t)a) != (ssize_t)part.size()) {
            res.status = 500;
            return;
        }
        res.status = 206;
        res.set_header("Content-Range",
                       "bytes " + std::to_string(a) + "-" + std::to_string(b) + "/" + std::to_string(m_size));
        res.set_content(std::move(part), "application/octet-stream");
    }

    long long m_size;
    int m_fd = -1;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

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
    RangeFileServer server(doc.path, doc.bytes);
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
