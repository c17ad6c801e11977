// Reading a 200 MB file through the file URL block cache: locally against a
// plain read of the same file, and over a loopback HTTP server with the four
// download workers. The file is generated in a private temporary folder.
//
// BM_ChunkReaders: 1 to 100 concurrent readers, each a process with its own
// LcUFileURL, read ten 1 MB chunks of a 500 MB chunk file over HTTP from
// nginx on 127.0.0.1 (started here with a configuration in a temporary
// folder of its own), or from the loopback range server when nginx is not
// installed. Counters: bytes sent over bytes needed, requests per reader and
// the process's CPU milliseconds per MB needed.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchRangeServer.h"
#include "chunk/LcUChunkFileHandle.h"
#include "chunk/LcUChunkFileURLHandle.h"
#include "chunk/LcUReadChunkStream.h"
#include "chunk/LcUWriteChunkStream.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLManager.h"
#include "platform/LcUSysFilePosix.h"

namespace
{

// 209,715,200 bytes, exactly 200 pieces of kPiece. The write and read loops rely on this: they
// move by whole pieces and handle no shorter last one.
constexpr size_t kFileSize = 200u << 20;
constexpr uint32_t kPiece = 1u << 20;

// Built by the first call of Shared. It prepares the file URL library and writes the test file,
// which the destructor removes when the process exits.
struct Fixture
{
    std::string dir, path;
    Fixture()
    {
        LcUFileURL::Initialise();
        // Background downloads would compete with the measured reads.
        LcUFileURLManager::SetBackgroundDelay(1u << 30);
        char pattern[] = "/tmp/benchfileurlXXXXXX";
        dir = mkdtemp(pattern);
        path = dir + "/big.tkd";
        // O_EXCL makes the open fail if the name exists already, and mode 0600 keeps the file to
        // its owner.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        std::vector<char> block(kPiece);
        // 131 is odd, so each run of 256 bytes holds every byte value once: i = 1 gives 131, and i
        // = 2 gives 262, which is stored as 6.
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = char(i * 131);
        // A short or failed write ends the process, since benchmarks that assume kFileSize bytes
        // would report wrong rates for a shorter file.
        for (size_t done = 0; done < kFileSize; done += block.size())
            if (write(fd, block.data(), block.size()) != ssize_t(block.size()))
                abort();
        close(fd);
    }
    ~Fixture()
    {
        unlink(path.c_str());
        rmdir(dir.c_str());
    }
};

// The static local delays creating the file until a benchmark needs it, then shares that one file
// between them.
Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

// The cast through unsigned char stops bytes from 0x80 up being sign-extended where char is
// signed: 0xE9 becomes 0x00E9, not 0xFFE9.
std::basic_string<unsigned short> W(const std::string &s)
{
    std::basic_string<unsigned short> r;
    for (char c : s)
        r += (unsigned short)(unsigned char)c;
    return r;
}

// Common body of the local and HTTP benchmarks; name may be a path or a URL. Each iteration
// creates its own LcUFileURL and opens and closes the file, so those costs are timed too.
void ReadThrough(benchmark::State &state, const std::string &name)
{
    std::vector<char> buffer(kPiece);
    for (auto _ : state) {
        LcUFileURL url;
        LcUFileURLHandle *h = url.OpenURL(W(name).c_str(), LcUFileURL::eOPEN_READ_ONLY);
        if (!h) {
            state.SkipWithError("open failed");
            return;
        }
        // Announce a few pieces ahead, as the chunk-file reader does.
        const uint64_t ahead = 8;
        // Announces pieces 0 to 7 before the first read. The loop below then announces one more
        // per step, so the window stays eight pieces ahead.
        for (uint64_t i = 0; i < ahead; ++i)
            url.PrepareRead(h, i * kPiece, kPiece);
        for (uint64_t pos = 0, i = 0; pos < kFileSize; pos += kPiece, ++i) {
            // At piece 0 this announces piece 8, and at piece 191 the last one, 199. From piece
            // 192 on the position would be at or past the end of the file, so nothing more is
            // announced.
            if (pos + ahead * kPiece < kFileSize)
                url.PrepareRead(h, pos + ahead * kPiece, kPiece);
            // eWAIT asks for the data before returning, so any result but eDONE is treated as a
            // failure. The break still reaches CloseURL.
            if (url.Read(h, LcUFileURL::eWAIT, pos, buffer.data(), kPiece) != LcUFileURL::eDONE) {
                state.SkipWithError("read failed");
                break;
            }
        }
        url.CloseURL(h);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

// The baseline: the same file read in the same 1 MB pieces, straight through the system calls.
void BM_PlainRead(benchmark::State &state)
{
    Fixture &f = Shared();
    std::vector<char> buffer(kPiece);
    for (auto _ : state) {
        int fd = open(f.path.c_str(), O_RDONLY);
        // read returns 0 at the end of the file and a negative value on an error; either ends the
        // loop.
        while (read(fd, buffer.data(), buffer.size()) > 0) {
        }
        close(fd);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

// Passes a plain path, so the cost over BM_PlainRead is that of going through LcUFileURL without a
// network.
void BM_FileURLLocal(benchmark::State &state)
{
    ReadThrough(state, Shared().path);
}

void BM_FileURLHttp(benchmark::State &state)
{
    Fixture &f = Shared();
    // Ranges read from the file as asked, not the whole file per request.
    BenchRangeServer server(f.path, kFileSize, "/big.tkd");
    // Checked before the timed loop, so a machine where the server cannot start reports an error
    // instead of a rate. The server is a local object and stays up until ReadThrough has returned.
    if (!server.IsRunning()) {
        state.SkipWithError("no loopback server");
        return;
    }
    ReadThrough(state, server.Url());
}

// The chunk file of BM_ChunkReaders: 500 chunks of 1 MB.
constexpr int kDocChunks = 500;
// Also the agreed chunk length: the writer stores no count and the reader asks for exactly this
// many bytes, so both sides must use this constant.
constexpr int kDocChunkBytes = 1 << 20;
constexpr int kChunksPerReader = 10;

// Holds a pointer to the payload without owning it. All chunks of the document share one vector,
// which must stay alive until the writer's Write has finished.
class PayloadWriteChunk : public LcUWriteChunk
{
public:
    PayloadWriteChunk(LcUWriteChunkStream *container, const char *name,
                      const std::vector<unsigned char> *data)
        : LcUWriteChunk(container, name), m_data(data)
    {}
    int WriteContents(LcUWriteStream *stream) override
    {
        stream->WriteNat8Array(m_data->data(), (long)m_data->size());
        return !stream->IsError();
    }

private:
    const std::vector<unsigned char> *m_data;
};

// Reads the fixed length into memory of its own, so the measured work includes copying the data
// out of the stream.
class PayloadReadChunk : public LcUReadChunk
{
public:
    PayloadReadChunk(LcUReadChunkStream *container, const char *name) : LcUReadChunk(container, name) {}

protected:
    int ReadContents(LcUReadStream *stream) override
    {
        m_out.resize(kDocChunkBytes);
        stream->ReadNat8Array(m_out.data(), kDocChunkBytes);
        return !stream->IsError();
    }

private:
    std::vector<unsigned char> m_out;
};

class PayloadReader : public LcUReadChunkStream
{
public:
    explicit PayloadReader(LcUChunkFile *file) : LcUReadChunkStream(file) {}
    // Returns the same type for any name, as the document holds one kind of chunk.
    LcUReadChunk *CreateChunk(const char *name) override { return new PayloadReadChunk(this, name); }
};

// Written on the first call of SharedDocument. bytes stays 0 unless the whole write succeeds, and
// BM_ChunkReaders takes 0 to mean there is no document.
struct ChunkDocument
{
    std::string dir, path;
    uint64_t bytes = 0;
    ChunkDocument()
    {
        LcUChunkStream::Initialise();
        char pattern[] = "/tmp/benchchunkurlXXXXXX";
        if (!mkdtemp(pattern))
            return;
        dir = pattern;
        path = dir + "/doc.tkc";
        std::vector<unsigned char> data(kDocChunkBytes);
        // Multiplies first, then keeps bits 24 to 31 of the product: i = 1 gives 0x9E and i = 2
        // gives 0x3C. The bytes vary without needing a random generator.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = (unsigned char)(i * 2654435761u >> 24);
        FILE *f = fopen(path.c_str(), "w+b");
        if (!f)
            return;
        {
            // The inner scope ends the writer and the handle before fclose, because both work on
            // f.
            LcUChunkFileHandle file(f);
            LcUWriteChunkStream writer(&file);
            writer.SetVersion(LcUChunkStream::eVERSION_2);
            for (int i = 0; i < kDocChunks; ++i)
                new PayloadWriteChunk(&writer, ("chunk" + std::to_string(i)).c_str(), &data);
            // The position after a successful write is taken as the length of the document, which
            // the fallback server is later told to serve.
            if (writer.Write(nullptr))
                bytes = file.GetFilePtr();
        }
        fclose(f);
    }
    ~ChunkDocument()
    {
        if (!dir.empty())
            LcUSysFilePosix::RemoveTree(dir);
    }
};

ChunkDocument &SharedDocument()
{
    static ChunkDocument doc;
    return doc;
}

// Binds to port 0, which lets the system choose an unused port, reads the number back and closes
// the socket so that nginx can bind to it. Returns 0 if a step fails.
int FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof(a);
    int port = 0;
    if (fd >= 0 && bind(fd, (sockaddr *)&a, sizeof(a)) == 0 && getsockname(fd, (sockaddr *)&a, &n) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

// Tests for a listener by connecting and closing at once, without sending a request. The
// constructor polls with it and IsRunning uses it for the final answer.
int Accepts(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    int ok = fd >= 0 && connect(fd, (sockaddr *)&a, sizeof(a)) == 0;
    if (fd >= 0)
        close(fd);
    return ok;
}

// nginx serving one folder on 127.0.0.1, in the foreground as one process,
// with every path it writes inside its own temporary folder. Its access log
// gives each request's status and body bytes.
class NginxServer
{
public:
    // Each early return leaves m_pid at 0, which makes IsRunning false and the caller fall back to
    // the other server. An empty m_dir likewise tells the destructor there is no folder to remove.
    NginxServer(const std::string &root)
    {
        const char *binary = "/usr/sbin/nginx";
        char pattern[] = "/tmp/benchnginxXXXXXX";
        if (access(binary, X_OK) != 0 || !mkdtemp(pattern))
            return;
        m_dir = pattern;
        m_port = FreePort();
        std::ofstream conf(m_dir + "/nginx.conf");
        // The log format writes two numbers per request, in the order in which Counts reads them.
        // With no daemon and no master process, the spawned pid is the serving process itself, so
        // one signal to it stops the server.
        conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
             << "error_log " << m_dir << "/error.log;\npid " << m_dir << "/nginx.pid;\n"
             << "events { worker_connections 4096; }\n"
             << "http {\n  log_format counts '$status $body_bytes_sent';\n"
             << "  access_log " << m_dir << "/access.log counts;\n"
             << "  client_body_temp_path " << m_dir << "/body;\n  proxy_temp_path " << m_dir << "/proxy;\n"
             << "  fastcgi_temp_path " << m_dir << "/fastcgi;\n  uwsgi_temp_path " << m_dir << "/uwsgi;\n"
             << "  scgi_temp_path " << m_dir << "/scgi;\n  keepalive_requests 100000;\n"
             << "  server { listen 127.0.0.1:" << m_port << "; root " << root << "; }\n}\n";
        conf.close();
        std::string prefix = m_dir + "/", confPath = m_dir + "/nginx.conf", errors = m_dir + "/error.log";
        const char *argv[] = {binary,           "-p", prefix.c_str(), "-c",
                              confPath.c_str(), "-e", errors.c_str(), nullptr};
        // Its output goes to its own log, not to the benchmark's pipes.
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        // Opened for appending because nginx is told to write its error log to the same file.
        posix_spawn_file_actions_addopen(&files, 1, errors.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
        // Has to follow the line above: it points standard error at descriptor 1, which by then is
        // the log.
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        int spawned = posix_spawn(&m_pid, binary, &files, nullptr, const_cast<char **>(argv), environ);
        posix_spawn_file_actions_destroy(&files);
        if (spawned != 0) {
            // After a failed spawn the pid has no defined value, so it is reset to keep the
            // destructor from signalling an unrelated process.
            m_pid = 0;
            return;
        }
        // Up to 500 tries with 10 ms between them, so about five seconds at most. Running out of
        // tries is not reported here; IsRunning tests the port again.
        for (int i = 0; i < 500 && !Accepts(m_port); ++i)
            usleep(10000);
    }
    ~NginxServer()
    {
        if (m_pid > 0) {
            // Waiting after the signal reaps the child and makes sure it has ended before its
            // folder is removed.
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (!m_dir.empty())
            LcUSysFilePosix::RemoveTree(m_dir);
    }
    int IsRunning() const { return m_pid > 0 && Accepts(m_port); }
    std::string Url(const std::string &path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    // Requests and body bytes logged so far.
    void Counts(uint64_t *requests, uint64_t *bytes) const
    {
        *requests = *bytes = 0;
        // Reads the log from the start on each call, so the totals cover the server's whole life
        // and the caller subtracts an earlier pair. A line "206 1048576" adds one request and
        // 1,048,576 bytes.
        std::ifstream log(m_dir + "/access.log");
        int status = 0;
        uint64_t n = 0;
        while (log >> status >> n) {
            ++*requests;
            *bytes += n;
        }
    }

private:
    std::string m_dir;
    int m_port = 0;
    pid_t m_pid = 0;
};

// CPU seconds of this process and of its waited-for children.
double CpuSeconds(int who)
{
    // who selects one of the two: RUSAGE_SELF for this process, or RUSAGE_CHILDREN for children
    // that have ended and been waited for.
    rusage u{};
    getrusage(who, &u);
    // User and system time together: 1 s of user time and 500,000 µs of system time give 1.5.
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One reader: opens the document, reads its directory, announces its ten
// chunks and reads them in that order. The bytes it needed, or 0 on failure.
uint64_t ReadTenChunks(const std::basic_string<unsigned short> &name, int first)
{
    LcUFileURL url;
    LcUFileURLHandle *h = url.OpenURL(name.c_str(), LcUFileURL::eOPEN_READ_ONLY);
    if (!h)
        return 0;
    uint64_t needed = 0;
    {
        // The inner scope destroys the reader and the file wrapper before CloseURL, since both
        // depend on the open handle.
        LcUChunkFileURLHandle file(&url, h);
        PayloadReader reader(&file);
        // The count is tested before GetChunk and the loops below use the indices, so a shorter
        // directory gives a failure, not an access past the end.
        int ok = reader.ReadContents() && reader.GetNumChunks() >= first + kChunksPerReader;
        if (ok) {
            needed = reader.GetChunk(0)->GetStartFilePtr(); // header and directory
            // All ten chunks are announced before the first blocking read, so the cache can know
            // the later ranges while the first is still on its way.
            for (int i = first; i < first + kChunksPerReader; ++i)
                reader.PrepareReadChunk(i);
            // Stops at the first failed chunk. The partial sum is then set to 0 below, the value
            // the parent takes as failure.
            for (int i = first; ok && i < first + kChunksPerReader; ++i) {
                ok = reader.ReadChunk(i, nullptr);
                needed += reader.GetChunk(i)->GetSize();
            }
        }
        if (!ok)
            needed = 0;
    }
    url.CloseURL(h);
    return needed;
}

void BM_ChunkReaders(benchmark::State &state)
{
    ChunkDocument &doc = SharedDocument();
    if (!doc.bytes) {
        state.SkipWithError("could not write the document");
        return;
    }
    LcUFileURL::Initialise();
    LcUFileURLManager::SetBackgroundDelay(1u << 30);
    // The document's folder is the server's root, so the file is reached as "/doc.tkc" from either
    // server.
    NginxServer nginx(doc.dir);
    int useNginx = nginx.IsRunning();
    std::unique_ptr<BenchRangeServer> fallback;
    if (!useNginx)
        fallback = std::make_unique<BenchRangeServer>(doc.path, doc.bytes, "/doc.tkc");
    std::basic_string<unsigned short> name = W(useNginx ? nginx.Url("/doc.tkc") : fallback->Url());
    const int readers = int(state.range(0));
    uint64_t needed = 0, requestsBefore = 0, bytesBefore = 0;
    // Taken before the timed loop, so requests already counted, if any, can be left out of the
    // results.
    if (useNginx)
        nginx.Counts(&requestsBefore, &bytesBefore);
    else
        fallback->Counts(&requestsBefore, &bytesBefore);
    double cpu = 0.0;
    // Each reader is a process of its own, so that a reader's CPU is its own.
    for (auto _ : state) {
        // Children enter this total only once they have been waited for. The nginx process is
        // reaped in its destructor, after the loop, so its CPU time stays out of the difference.
        double cpu0 = CpuSeconds(RUSAGE_CHILDREN);
        std::vector<pid_t> children;
        std::vector<int> pipes;
        for (int r = 0; r < readers; ++r) {
            int fds[2];
            if (pipe(fds) != 0)
                break;
            pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                // Spreads the readers over the document: reader 0 starts at chunk 0, reader 1 at
                // 37, and reader 14 at 518 % 490 = 28. The start is at most 489, so the ten chunks
                // end at 498 or earlier.
                uint64_t n = ReadTenChunks(name, (r * 37) % (kDocChunks - kChunksPerReader));
                // _exit skips the static destructors and exit handlers. With a normal exit the
                // child would run ~ChunkDocument and remove the document that the other readers
                // are using.
                _exit(write(fds[1], &n, sizeof(n)) == ssize_t(sizeof(n)) ? 0 : 1);
            }
            // Closing the parent's write end before the next fork means only this child holds it.
            // If the child dies without writing, the read below then sees the end of the pipe and
            // does not block.
            close(fds[1]);
            if (pid < 0) {
                close(fds[0]);
                break;
            }
            children.push_back(pid);
            pipes.push_back(fds[0]);
        }
        for (size_t i = 0; i < children.size(); ++i) {
            uint64_t n = 0;
            // A reader sends one 8-byte count, which fits in the pipe, so none has to wait for its
            // turn to be read. A missing count and a count of 0 both mean failure.
            if (read(pipes[i], &n, sizeof(n)) != ssize_t(sizeof(n)) || n == 0)
                state.SkipWithError("read failed");
            close(pipes[i]);
            // Besides reaping the child, this adds its CPU time to the total read after the loop.
            waitpid(children[i], nullptr, 0);
            needed += n;
        }
        // A failed pipe or fork leaves the start loop early. The readers already started are still
        // collected above before the shortfall is reported.
        if (int(children.size()) != readers)
            state.SkipWithError("could not start the readers");
        cpu += CpuSeconds(RUSAGE_CHILDREN) - cpu0;
    }
    uint64_t requests = 0, sent = 0;
    if (useNginx)
        nginx.Counts(&requests, &sent);
    else
        fallback->Counts(&requests, &sent);
    // The server totals are now those of the timed loop alone, over all iterations, as needed and
    // cpu are.
    requests -= requestsBefore;
    sent -= bytesBefore;
    double mb = double(needed) / double(1 << 20);
    state.counters["nginx"] = useNginx;
    // 1.0 would mean that exactly the needed bytes were sent; 1.25 means a quarter more. With
    // nothing needed it reports 0 and avoids the division.
    state.counters["sent_per_needed"] = needed ? double(sent) / double(needed) : 0.0;
    state.counters["requests_per_reader"] = double(requests) / double(state.iterations() * uint64_t(readers));
    state.counters["cpu_ms_per_MB"] = mb > 0 ? cpu * 1000.0 / mb : 0.0; // the readers' CPU
    // needed was added up over the iterations already, so it is not multiplied by their number.
    state.SetBytesProcessed(int64_t(needed));
    LcUFileURLManager::SetBackgroundDelay(LcUFileURL::kIdleBeforeBackgroundMs);
    LcUFileURL::Terminate();
}

} // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileURLLocal)->Unit(benchmark::kMillisecond);
// Wall-clock time is used here and below because much of the work happens outside the benchmark's
// own thread, in a server or in reader processes, where its CPU time would not show it.
BENCHMARK(BM_FileURLHttp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChunkReaders)->Arg(1)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
