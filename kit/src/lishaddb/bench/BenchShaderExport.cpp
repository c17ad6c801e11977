// Shaders as text: 10^4 exports and imports of a shader of eight arguments
// (object stream, Base64 with line breaks, and back), beside OpenSSL's
// EVP_EncodeBlock and EVP_DecodeBlock over the same stream bytes; the ratio
// of the two is printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "FakeShaderConstructors.h"
#include "LcArchiveValue.h"
#include "LcDataSourceMemory.h"
#include "licrypto.h"
#include "limemman.h"
#include "lirlaio.h"
#include "lishaddb.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr int kRounds = 10000;

LtShader MakeShader()
{
    // Both benchmarks call this function. The first call defines the prototype and later ones
    // reuse its result, so the same name is not defined twice.
    static const bool defined = [] {
        FakeShaderDefinition d{.shaderClass = 0x50002, .name = "bench export"};
        static const char *const kNames[] = {"ambient", "diffuse", "specular", "roughness",
                                             "sheen",   "pile",    "weave",    "gloss"};
        for (const char *n : kNames)
            d.arguments.push_back({n, RlDataReal(0.5, LtTypeFloat)});
        return FakeShaderConstruct(d) == 0;
    }();
    if (!defined)
        return nullptr;
    LtShader shader = LiShaderCreate(0x50002, "bench export");
    const LtData value = RlDataReal(0.25, LtTypeFloat);
    // Three of the eight arguments get 0.25 while the other five keep the prototype's 0.5, so the
    // shader holds both set and default values.
    for (const char *n : {"ambient", "sheen", "gloss"})
        LiShaderSetArg(shader, n, &value);
    return shader;
}

// The object-stream bytes the export encodes.
std::vector<unsigned char> StreamBytes(LtShader shader)
{
    // The stream functions are fetched by number and cast by hand. The compiler cannot check these
    // signatures, so each must match the function registered under its number.
    auto create = reinterpret_cast<LcDataSource *(*)(int)>(LiCallBackGet(0x960438));
    auto write =
        reinterpret_cast<LtStatus (*)(LcDataSource *, const RlArchiveValue *)>(LiCallBackGet(0x960436));
    auto data = reinterpret_cast<LtNat32 (*)(LcDataSourceMemory *, const void **)>(LiCallBackGet(0x96043A));
    auto release = reinterpret_cast<LcDataSource *(*)(LcDataSource *)>(LiCallBackGet(0x96043B));
    std::vector<unsigned char> out;
    // An empty result stands for failure, here and when the write below fails; the caller tests
    // for it and skips the benchmark.
    if (!create || !write || !data || !release)
        return out;
    LcDataSource *stream = create(0);
    RlArchiveValue value;
    // Code 64 tells the writer that the value pointer is a shader.
    value.code = 64;
    value.value = shader;
    if (write(stream, &value) == 0) {
        const void *bytes = nullptr;
        LtNat32 length = data(static_cast<LcDataSourceMemory *>(stream), &bytes);
        // Copied out before the stream is released, so the result does not depend on memory the
        // stream holds.
        out.assign(static_cast<const unsigned char *>(bytes),
                   static_cast<const unsigned char *>(bytes) + length);
    }
    release(stream);
    return out;
}

void BM_ShaderExportImport(benchmark::State &state)
{
    LtShader shader = MakeShader();
    if (!shader) {
        state.SkipWithError("prototype not defined");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        char *text = nullptr;
        if (LiShaderExport(shader, &text) != 0 || !text) {
            state.SkipWithError("export failed");
            // SkipWithError does not leave the loop by itself. Breaking out, unlike returning,
            // still reaches the LiShaderDestroy below.
            break;
        }
        bytes += std::strlen(text);
        LtShader back = LiShaderImport(text);
        // The text is freed before the import's result is tested, so a failed import does not leak
        // it.
        LiDeallocate(text);
        if (!back) {
            state.SkipWithError("import failed");
            break;
        }
        LiShaderDestroy(back);
    }
    LiShaderDestroy(shader);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_OpenSslEncodeDecode(benchmark::State &state)
{
    LtShader shader = MakeShader();
    // The stream is made once, outside the timed loop, so only the Base64 work is measured here.
    const std::vector<unsigned char> stream = StreamBytes(shader);
    LiShaderDestroy(shader);
    if (stream.empty()) {
        state.SkipWithError("no stream");
        return;
    }
    // Encoding writes four characters for every three bytes begun, plus a terminating zero. For 10
    // stream bytes that is 16 + 1 = 17, and 4 * 12 / 3 + 1 gives 17. Decoding writes whole groups
    // of three, padding included: 16 characters become 12 bytes, within the 13 reserved.
    std::vector<unsigned char> text(4 * (stream.size() + 2) / 3 + 1), back(stream.size() + 3);
    size_t bytes = 0;
    for (auto _ : state) {
        const int n = EVP_EncodeBlock(text.data(), stream.data(), static_cast<int>(stream.size()));
        // The returned length leaves out the terminating zero, so it is also the exact length to
        // decode. This text has no line breaks, whereas the other benchmark's byte count includes
        // them.
        bytes += static_cast<size_t>(n);
        benchmark::DoNotOptimize(EVP_DecodeBlock(back.data(), text.data(), n));
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

} // namespace

BENCHMARK(BM_ShaderExportImport)->Iterations(kRounds);
BENCHMARK(BM_OpenSslEncodeDecode)->Iterations(kRounds);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryCrypto);
    LiInstallModule(LiEntryRLAIO);
    LiInstallModule(LiEntryShaderDatabase);
    // Must come before the benchmarks run, since they create shaders and look up the stream
    // functions in the running kit; termination waits until the last one has finished.
    LiSystemStart();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These strings must equal the reported names, iteration suffix included, so a change to
    // kRounds has to be repeated here.
    reporter.PrintRatios(
        {{"BM_ShaderExportImport/iterations:10000", "BM_OpenSslEncodeDecode/iterations:10000"}});
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
