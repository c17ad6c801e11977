// Benchmark: the checksum a starter pack carries for each model file, taken
// by LcUSysFile::GetChecksum (4096-byte reads through stdio into the
// system's Adler-32) over a 1 GB file, beside zlib's adler32 over the same
// file read in 1 MB blocks, and the ratio of the two. The file is made at
// the start in a private folder and removed at the end; a first argument
// --bytes=N takes another size.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchRatioReporter.h"
#include "file/LcUSysFile.h"

namespace
{

constexpr std::uint64_t kDefaultBytes = std::uint64_t(1) << 30;
constexpr std::size_t kZlibBlock = std::size_t(1) << 20;

std::string g_path;
std::u16string g_wide;
std::uint64_t g_bytes = kDefaultBytes;

// Writes the file in 1 MB blocks of varied bytes; false when it could not.
bool MakeFile(const std::string &path, std::uint64_t bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::vector<unsigned char> block(kZlibBlock);
    std::uint32_t state = 12345;
    for (std::uint64_t done = 0; done < bytes;) {
        for (unsigned char &b : block) {
            state = state * 1103515245u + 12345u;
            b = (unsigned char)(state >> 24);
        }
        const std::size_t n = std::size_t(std::min<std::uint64_t>(block.size(), bytes - done));
        if (write(fd, block.data(), n) != ssize_t(n)) {
            close(fd);
            return false;
        }
        done += n;
    }
    return close(fd) == 0;
}

void BM_GetChecksum(benchmark::State &state)
{
    unsigned sum = 0;
    for (auto _ : state) {
        if (!LcUSysFile::GetChecksum(reinterpret_cast<const unsigned short *>(g_wide.c_str()), &sum)) {
            state.SkipWithError("GetChecksum failed");
            return;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * g_bytes));
}
BENCHMARK(BM_GetChecksum)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZlibAdler32Blocks(benchmark::State &state)
{
    std::vector<unsigned char> block(kZlibBlock);
    for (auto _ : state) {
        const int fd = open(g_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("open failed");
            return;
        }
        uLong sum = adler32(0, nullptr, 0);
        ssize_t n;
        while ((n = read(fd, block.data(), block.size())) > 0)
            sum = adler32(sum, block.data(), uInt(n));
        close(fd);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * g_bytes));
}
BENCHMARK(BM_ZlibAdler32Blocks)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strncmp(argv[1], "--bytes=", 8) == 0) {
        g_bytes = std::strtoull(argv[1] + 8, nullptr, 10);
        for (int i = 1; i + 1 < argc; ++i)
            argv[i] = argv[i + 1];
        --argc;
    }
    const char *tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/zuconfer-checksum-XXXXXX";
    if (g_bytes == 0 || !mkdtemp(folder.data()))
        return 1;
    g_path = folder + "/model.bin";
    g_wide.assign(g_path.begin(), g_path.end());
    int result = 1;
    if (MakeFile(g_path, g_bytes)) {
        // Both must agree before either is timed.
        unsigned ours = 0;
        const int got =
            LcUSysFile::GetChecksum(reinterpret_cast<const unsigned short *>(g_wide.c_str()), &ours);
        std::vector<unsigned char> block(kZlibBlock);
        uLong peer = adler32(0, nullptr, 0);
        const int fd = open(g_path.c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t n;
        while (fd >= 0 && (n = read(fd, block.data(), block.size())) > 0)
            peer = adler32(peer, block.data(), uInt(n));
        if (fd >= 0)
            close(fd);
        std::printf("file of %llu bytes, checksum %08x, zlib %08lx\n", (unsigned long long)g_bytes, ours,
                    peer);
        if (got && ours == unsigned(peer)) {
            BenchRatioReporter::Layout layout;
            layout.m_unit = "ms";
            layout.m_ours_width = 26;
            layout.m_peer_width = 32;
            result = BenchRatioReporter::RunAndPrint(
                argc, argv, {{"BM_GetChecksum/real_time", "BM_ZlibAdler32Blocks/real_time"}}, layout);
        }
    }
    unlink(g_path.c_str());
    rmdir(folder.c_str());
    return result;
}
