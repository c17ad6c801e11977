// The encoder's Blowfish and AES, SHA-512 and Base64 beside OpenSSL's EVP
// over the same bytes, at three doubling sizes; bytes per second are the
// figures, and the ratios of ours to OpenSSL's close the run.
#include "BenchRatio.h"
#include "licrypto.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <vector>

namespace
{

// Runs the installation once per process, whichever benchmark comes first: the initialiser of a
// local static runs a single time, so later calls cost no more than a check.
void StartCrypto()
{
    static const bool started = [] {
        LiInstallModule(LiEntryCrypto);
        LiSystemStart();
        return true;
    }();
    (void)started;
}

// The same bytes on each run and for both sides. The pattern starts 7, 138, 13 (269 modulo 256)
// and, 131 being odd, goes through all 256 byte values before it repeats.
std::vector<unsigned char> Data(size_t n)
{
    std::vector<unsigned char> d(n);
    for (size_t i = 0; i < n; ++i)
        d[i] = static_cast<unsigned char>(i * 131 + 7);
    return d;
}

// Sixteen bytes suit both ciphers here: AES-128 needs exactly that many and Blowfish takes 1 to
// 56.
const unsigned char kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The encoder is created once outside the timing, but started again in each pass, so the figure
// includes the key setup. It also includes allocating the output, which RlEncoderProcessMem hands
// over and the loop must free each time or the memory would pile up.
void Ours(benchmark::State &state, LtNat32 algorithm)
{
    StartCrypto();
    auto data = Data(static_cast<size_t>(state.range(0)));
    LtEncoder encoder = RlEncoderCreate(algorithm);
    LtData key{};
    key.type = kLtTypeNat8Array;
    // The array member wants a pointer to non-const, hence the cast.
    key.value.arr = {16, const_cast<unsigned char *>(kKey)};
    for (auto _ : state) {
        RlEncoderStart(encoder, 1, 1, &key);
        void *out = nullptr;
        LtNat32 length = 0;
        RlEncoderProcessMem(encoder, static_cast<LtNat32>(data.size()), data.data(), &length, &out);
        benchmark::DoNotOptimize(out);
        LiDeallocate(out);
    }
    RlEncoderDestroy(encoder);
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// The counterpart of Ours: it takes any EVP cipher that works with a 16-byte key, and reuses one
// context and one output buffer for all passes.
void Openssl(benchmark::State &state, const EVP_CIPHER *cipher)
{
    auto data = Data(static_cast<size_t>(state.range(0)));
    std::vector<unsigned char> out(data.size() + 32);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        // A key schedule per call, as the encoder makes one per start.
        EVP_EncryptInit_ex2(ctx, cipher, kKey, nullptr, nullptr);
        EVP_CIPHER_CTX_set_key_length(ctx, 16);
        EVP_EncryptInit_ex2(ctx, nullptr, kKey, nullptr, nullptr);
        // With padding off and sizes that are whole blocks, EVP_EncryptUpdate puts out everything,
        // so no final call is needed.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        int n = 0;
        EVP_EncryptUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size()));
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_OursBlowfishEcb(benchmark::State &state)
{
    Ours(state, kCryptoBlowfish);
}

// OpenSSL 3 keeps Blowfish in its legacy provider. Loading a provider by name stops the automatic
// loading of the default one, so that has to be loaded as well or the other benchmarks would lose
// AES and SHA-512. Both stay loaded, being static.
void BM_OpensslBfEcb(benchmark::State &state)
{
    static OSSL_PROVIDER *legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    static OSSL_PROVIDER *base = OSSL_PROVIDER_load(nullptr, "default");
    (void)legacy;
    (void)base;
    EVP_CIPHER *bf = EVP_CIPHER_fetch(nullptr, "BF-ECB", nullptr);
    // Where the legacy provider isn't installed, the fetch gives null and this benchmark is
    // skipped while the rest still run.
    if (!bf) {
        state.SkipWithError("no Blowfish in this OpenSSL");
        return;
    }
    Openssl(state, bf);
    // A fetched cipher is owned by the caller and must be released; the one from EVP_aes_128_ecb
    // is not.
    EVP_CIPHER_free(bf);
}

void BM_OursAes128Ecb(benchmark::State &state)
{
    Ours(state, kCryptoAes128);
}

void BM_OpensslAes128Ecb(benchmark::State &state)
{
    Openssl(state, EVP_aes_128_ecb());
}

void BM_OursSha512(benchmark::State &state)
{
    StartCrypto();
    auto data = Data(static_cast<size_t>(state.range(0)));
    unsigned char digest[64];
    for (auto _ : state) {
        RlSha512Digest(data.data(), data.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_OpensslSha512(benchmark::State &state)
{
    auto data = Data(static_cast<size_t>(state.range(0)));
    unsigned char digest[64];
    unsigned int n = 0;
    for (auto _ : state) {
        EVP_Digest(data.data(), data.size(), digest, &n, EVP_sha512(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// Our encoder allocates its text and breaks it with CR LF every 72 characters, while
// EVP_EncodeBlock writes one unbroken line, so the two outputs differ in length.
void BM_OursBase64Encode(benchmark::State &state)
{
    auto data = Data(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        char *text = nullptr;
        RlBase64Encode(static_cast<LtNat32>(data.size()), data.data(), &text);
        benchmark::DoNotOptimize(text);
        LiDeallocate(text);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_OpensslEncodeBlock(benchmark::State &state)
{
    auto data = Data(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // Allocated inside the loop to match the allocation that our encoder makes per call. The 8
        // spare bytes hold the last partial group of 4 and the closing NUL.
        std::vector<unsigned char> text(data.size() / 3 * 4 + 8);
        EVP_EncodeBlock(text.data(), data.data(), static_cast<int>(data.size()));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// 256 KiB, 512 KiB and 1 MiB. They must stay multiples of 16, since the ciphers are run without
// padding.
constexpr int64_t kSizes[] = {1 << 18, 1 << 19, 1 << 20};

// Begins with an arrow because it is appended to the registration that BENCHMARK returns.
#define SIZES ->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])
BENCHMARK(BM_OursBlowfishEcb) SIZES;
BENCHMARK(BM_OpensslBfEcb) SIZES;
BENCHMARK(BM_OursAes128Ecb) SIZES;
BENCHMARK(BM_OpensslAes128Ecb) SIZES;
BENCHMARK(BM_OursSha512) SIZES;
BENCHMARK(BM_OpensslSha512) SIZES;
BENCHMARK(BM_OursBase64Encode) SIZES;
BENCHMARK(BM_OpensslEncodeBlock) SIZES;

} // namespace

// Pairs each benchmark of ours with its OpenSSL counterpart, ours first, at each size. The strings
// must equal the names Google Benchmark builds from function and argument, such as
// "BM_OursSha512/262144", so a renamed function has to be changed here too.
std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int64_t n : kSizes) {
        std::string s = "/" + std::to_string(n);
        pairs.push_back({"BM_OursBlowfishEcb" + s, "BM_OpensslBfEcb" + s});
        pairs.push_back({"BM_OursAes128Ecb" + s, "BM_OpensslAes128Ecb" + s});
        pairs.push_back({"BM_OursSha512" + s, "BM_OpensslSha512" + s});
        pairs.push_back({"BM_OursBase64Encode" + s, "BM_OpensslEncodeBlock" + s});
    }
    return pairs;
}
