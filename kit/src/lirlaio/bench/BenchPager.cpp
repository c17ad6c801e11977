// The pager writing and reading an element stream of image-like and
// triangle-like bytes with page flags 0, 2 and 3, beside zlib's compress2 at
// level 6 plus OpenSSL's AES-128 ECB over the same bytes in page-sized
// pieces (what the pager does per page). Sizes double three times up to
// the full stream; TK_BENCH_ARCHIVE_MB sets the full size (default 200).
// Key schedules per page and peak RSS are printed as counters.
#include "BenchRatio.h"
#include "LcDataSourceMemory.h"
#include "LcPager.h"
#include "licrypto.h"

#include <openssl/evp.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

constexpr LtNat32 kExponent = 16;
constexpr size_t kPage = size_t(1) << kExponent;

// Runs the setup once per process, however many benchmarks call it, because a static's initialiser
// runs on the first call only.
void StartCrypto()
{
    static const bool started = [] {
        LiInstallModule(LiEntryCrypto);
        LiSystemStart();
        return true;
    }();
    (void)started;
}

// The variable counts MiB, so 200 gives 200 << 20 = 209715200 bytes. Unset, zero or a text that is
// no number all give the default.
size_t FullBytes()
{
    const char *mb = std::getenv("TK_BENCH_ARCHIVE_MB");
    size_t n = mb ? std::strtoul(mb, nullptr, 10) : 200;
    return (n ? n : 200) << 20;
}

// Alternating MiB of smooth RGB gradients (images) and float triples
// (triangles), so that every size holds the same mix.
const std::vector<unsigned char> &Stream()
{
    static std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b(FullBytes());
        uint32_t x = 12345;
        for (size_t i = 0; i + 4 <= b.size(); i += 4) {
            if ((i >> 20) % 2 == 0) {
                // (k % 12288) / 48 climbs from 0 to 255 and starts over, and the three channels
                // lie 40 apart. Sums above 255 wrap in the cast: 255 + 80 is stored as 79.
                for (size_t k = i; k < i + 4; ++k)
                    b[k] = static_cast<unsigned char>((k % 12288) / 48 + (k % 3) * 40);
            } else {
                // The fixed seed makes each run build the same bytes. The top 12 bits of x become
                // the float, 0 to 4095 times 0.25, so at most 1023.75.
                x = x * 1664525u + 1013904223u;
                float f = static_cast<float>(x >> 20) * 0.25f;
                std::memcpy(&b[i], &f, 4);
            }
        }
        return b;
    }();
    return bytes;
}

// Argument 2 on 200 MiB gives 50 MiB, taken from the front of the one shared stream.
size_t Size(const benchmark::State &state)
{
    return FullBytes() >> state.range(0);
}

// Linux gives ru_maxrss in KiB. It is the highest the process has reached and never falls, so the
// figure includes the peaks of benchmarks run earlier.
double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Each pass writes n bytes through the pager of a new memory source and reads them back from that
// source. The stream and the buffer read into are ready before the timed loop.
void BM_PagerWriteRead(benchmark::State &state, LtNat32 flags)
{
    StartCrypto();
    const size_t n = Size(state);
    const auto &data = Stream();
    std::vector<unsigned char> back(n);
    uint64_t schedules = 0, pages = 0;
    for (auto _ : state) {
        auto *source = new LcDataSourceMemory;
        source->OpenForWriting();
        // These five bytes stand ahead of the pager's header, so both page starts below are 5 plus
        // the header's length.
        source->Write("LiRLA", 5);
        LcPager *pager = source->Pager();
        pager->SetUpForWriting(flags, kExponent);
        pager->WriteHeader();
        pager->SetFirstPageStart(5 + pager->HeaderLength(), false);
        // Pieces of 1 MiB are 16 pages each, and the last piece is whatever remains; the read
        // further down asks for everything in one call.
        for (size_t at = 0; at < n; at += 1 << 20)
            pager->Write(data.data() + at, static_cast<LtNat32>(std::min<size_t>(1 << 20, n - at)));
        pager->Flush();
        schedules += pager->KeySchedules();
        pager->Reset();
        source->CloseWriting();
        source->OpenForReading();
        source->InputKindTest();
        pager->ReadHeader();
        pager->SetFirstPageStart(5 + pager->HeaderLength(), true);
        if (pager->Read(back.data(), static_cast<LtNat32>(n)) != 0)
            state.SkipWithError("read back failed");
        schedules += pager->KeySchedules();
        // Pages are rounded up and counted twice, once written and once read: 50 MiB is 800 pages
        // and adds 1600.
        pages += 2 * ((n + kPage - 1) / kPage);
        source->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
    state.counters["key_schedules_per_page"] = pages ? double(schedules) / double(pages) : 0;
    state.counters["peak_rss_mb"] = PeakRssMb();
}

// Takes each page through the steps the two switches ask for and back again; with both off the
// work is a single copy.
void BM_ZlibAesPeer(benchmark::State &state, bool compressPages, bool encipher)
{
    const size_t n = Size(state);
    const auto &data = Stream();
    // compressBound is zlib's upper limit for the output of one page, so compress2 cannot run out
    // of room.
    std::vector<unsigned char> packed(compressBound(kPage) + 64), out(compressBound(kPage) + 64),
        plain(kPage);
    const unsigned char key[16] = {7};
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        for (size_t at = 0; at < n; at += kPage) {
            size_t len = std::min(kPage, n - at);
            const unsigned char *page = data.data() + at;
            size_t stored = len;
            if (!compressPages && !encipher)
                std::memcpy(plain.data(), page, len);
            if (compressPages) {
                uLongf room = packed.size();
                compress2(packed.data(), &room, page, len, 6);
                page = packed.data();
                stored = room;
            }
            if (encipher) {
                int m = 0;
                // Passing the key at each init makes OpenSSL set up the key again for each page
                // and each direction.
                EVP_EncryptInit_ex2(ctx, EVP_aes_128_ecb(), key, nullptr, nullptr);
                EVP_CIPHER_CTX_set_padding(ctx, 0);
                // Without padding only whole blocks go through: 1000 stored bytes give 62 * 16 =
                // 992. The deciphered blocks land back in packed, whose last 8 bytes were never
                // touched, so uncompress still finds all 1000.
                EVP_EncryptUpdate(ctx, out.data(), &m, page, static_cast<int>(stored / 16 * 16));
                // And back, as the reader deciphers each page.
                EVP_DecryptInit_ex2(ctx, EVP_aes_128_ecb(), key, nullptr, nullptr);
                // With padding on, deciphering would hold back the last block until a final call,
                // and this loop makes none.
                EVP_CIPHER_CTX_set_padding(ctx, 0);
                EVP_DecryptUpdate(ctx, packed.data(), &m, out.data(), static_cast<int>(stored / 16 * 16));
            }
            if (compressPages) {
                uLongf size = plain.size();
                uncompress(plain.data(), &size, compressPages && !encipher ? packed.data() : packed.data(),
                           stored);
            }
            benchmark::DoNotOptimize(plain.data());
        }
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
    state.counters["peak_rss_mb"] = PeakRssMb();
}

void BM_PagerFlags0(benchmark::State &s)
{
    BM_PagerWriteRead(s, 0);
}
void BM_PagerFlags2(benchmark::State &s)
{
    BM_PagerWriteRead(s, 2);
}
void BM_PagerFlags3(benchmark::State &s)
{
    BM_PagerWriteRead(s, 3);
}
void BM_PeerCopy(benchmark::State &s)
{
    BM_ZlibAesPeer(s, false, false);
}
void BM_PeerZlib6(benchmark::State &s)
{
    BM_ZlibAesPeer(s, true, false);
}
void BM_PeerZlib6Aes(benchmark::State &s)
{
    BM_ZlibAesPeer(s, true, true);
}

// Arguments are the shift from the full size: full, half, quarter.
#define SIZES ->Arg(2)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)
// Smaller sizes run first, so the peak memory printed for them is not raised by the larger sizes
// of the same benchmark.
BENCHMARK(BM_PagerFlags0) SIZES;
BENCHMARK(BM_PeerCopy) SIZES;
BENCHMARK(BM_PagerFlags2) SIZES;
BENCHMARK(BM_PeerZlib6) SIZES;
BENCHMARK(BM_PagerFlags3) SIZES;
BENCHMARK(BM_PeerZlib6Aes) SIZES;

} // namespace

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    // These suffixes are the names the library builds from Arg and Iterations in SIZES; a change
    // there must be made here too, or the pairs match no result.
    for (const char *a : {"/2/iterations:1", "/1/iterations:1", "/0/iterations:1"}) {
        pairs.push_back({std::string("BM_PagerFlags0") + a, std::string("BM_PeerCopy") + a});
        pairs.push_back({std::string("BM_PagerFlags2") + a, std::string("BM_PeerZlib6") + a});
        pairs.push_back({std::string("BM_PagerFlags3") + a, std::string("BM_PeerZlib6Aes") + a});
    }
    return pairs;
}
