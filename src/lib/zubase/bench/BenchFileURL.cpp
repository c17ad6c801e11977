// Reading a 200 MB file through the file URL block cache: locally against a
// plain read of the same file, and over a loopback HTTP server with the four
// download workers. The file is generated in a private temporary folder.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchRangeServer.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLManager.h"

namespace
{

constexpr size_t kFileSize = 200u << 20;
constexpr uint32_t kPiece = 1u << 20;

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
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    std::vector<char> block(kPiece);
    for (size_t i = 0; i < block.size(); ++i)
      block[i] = char(i * 131);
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

Fixture &Shared()
{
  static Fixture fixture;
  return fixture;
}

std::basic_string<unsigned short> W(const std::string &s)
{
  std::basic_string<unsigned short> r;
  for (char c : s)
    r += (unsigned short)(unsigned char)c;
  return r;
}

void ReadThrough(benchmark::State &state, const std::string &name)
{
  std::vector<char> buffer(kPiece);
  for (auto _ : state)
  {
    LcUFileURL url;
    LcUFileURLHandle *h = url.OpenURL(W(name).c_str(), LcUFileURL::eOPEN_READ_ONLY);
    if (!h)
    {
      state.SkipWithError("open failed");
      return;
    }
    // Announce a few pieces ahead, as the chunk-file reader does.
    const uint64_t ahead = 8;
    for (uint64_t i = 0; i < ahead; ++i)
      url.PrepareRead(h, i * kPiece, kPiece);
    for (uint64_t pos = 0, i = 0; pos < kFileSize; pos += kPiece, ++i)
    {
      if (pos + ahead * kPiece < kFileSize)
        url.PrepareRead(h, pos + ahead * kPiece, kPiece);
      if (url.Read(h, LcUFileURL::eWAIT, pos, buffer.data(), kPiece) != LcUFileURL::eDONE)
      {
        state.SkipWithError("read failed");
        break;
      }
    }
    url.CloseURL(h);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

void BM_PlainRead(benchmark::State &state)
{
  Fixture &f = Shared();
  std::vector<char> buffer(kPiece);
  for (auto _ : state)
  {
    int fd = open(f.path.c_str(), O_RDONLY);
    while (read(fd, buffer.data(), buffer.size()) > 0)
    {
    }
    close(fd);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

void BM_FileURLLocal(benchmark::State &state) { ReadThrough(state, Shared().path); }

void BM_FileURLHttp(benchmark::State &state)
{
  Fixture &f = Shared();
  // Ranges read from the file as asked, not the whole file per request.
  BenchRangeServer server(f.path, kFileSize, "/big.tkd");
  if (!server.IsRunning())
  {
    state.SkipWithError("no loopback server");
    return;
  }
  ReadThrough(state, server.Url());
}

} // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileURLLocal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileURLHttp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
