// Object streams: 10^6 typed values and 10^4 shaders shared by two
// materials each, written and read, in objects per second; the byte
// permutation with the running checksum beside memcpy of the same
// megabyte; and the lookups of shared pointers while writing beside
// std::unordered_map finds of the same pointers.
#include "../../../tests/fakes/FakeMaterials.cpp"
#include "BenchRatio.h"
#include "liobject.h"
#include "ob_vars.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

// Times the object stream writer and reader against memcpy and hash map finds. Benchmarks that use
// the kit call Start first; WriteStream then turns objects into a byte vector, and ReadStream
// opens a reader placed after the header. Megabyte and Dates hold local static data, so both
// halves of a pair work on the same bytes or the same addresses. The strings returned here must
// match the benchmark functions' names, because BENCHMARK registers a function under its own name.
std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_PermuteAndChecksum", "BM_Memcpy"}, {"BM_SharedPointerLookups", "BM_UnorderedMapFinds"}};
}

namespace
{

// The work sits in the initialiser of a local static, so the first caller runs it and later calls
// pass straight through, whichever benchmark runs first. The shader type's count argument is the
// one BM_SharedShaders sets.
void Start()
{
    static const bool started = [] {
        LiInstallModule(LiEntryObject);
        LiSystemStart();
        TestShaderDefine(0x50001, "plain", 0x07040000, {{"count", LtTypeNat32, LtData{LtTypeNat32, {}}}});
        return true;
    }();
    (void)started;
}

template <typename F>
std::vector<unsigned char> WriteStream(F write)
{
    RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
    RlObjectStreamHeader(w);
    write(w);
    RlObjectStreamWriteEnd(w);
    // The bytes are copied out before the close, so the result does not depend on the stream's
    // buffer outliving the stream.
    std::vector<unsigned char> bytes(RlObjectStreamBuffer(w),
                                     RlObjectStreamBuffer(w) + RlObjectStreamLength(w));
    RlObjectStreamClose(w, true);
    return bytes;
}

// The reader is given the vector's own pointer and length, so the caller keeps bytes alive and
// unresized until it closes the reader.
RlObjectStream *ReadStream(std::vector<unsigned char> &bytes)
{
    RlObjectStream *r = RlObjectStreamCreate(kObjectStreamRead);
    RlObjectStreamSetMemory(r, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
    RlObjectStreamHeader(r);
    return r;
}

void BM_TypedValues(benchmark::State &state)
{
    Start();
    const int n = 1000000;
    std::vector<LtData> values(n);
    for (int i = 0; i < n; ++i) {
        LtData &d = values[size_t(i)];
        // The types alternate, so no long run of one type is measured: i = 3 gives the float 1.5,
        // i = 4 the integer 4 and i = 5 the vector (5, -5, 1).
        switch (i % 3) {
        case 0:
            d.type = LtTypeFloat, d.value.d = i * 0.5;
            break;
        case 1:
            d.type = LtTypeNat32, d.value.n32 = static_cast<LtNat32>(i);
            break;
        default:
            d.type = LtTypeVector, d.value.v[0] = i, d.value.v[1] = -i, d.value.v[2] = 1;
            break;
        }
    }
    for (auto _ : state) {
        std::vector<unsigned char> bytes = WriteStream([&](RlObjectStream *s) {
            for (LtData &d : values)
                LiDataObjectWrite(25, &d, s);
        });
        RlObjectStream *r = ReadStream(bytes);
        LtData back{};
        for (int i = 0; i < n; ++i)
            LiDataObjectRead(25, &back, r);
        benchmark::DoNotOptimize(back);
        RlObjectStreamClose(r, false);
    }
    state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_TypedValues)->Unit(benchmark::kMillisecond);

void BM_SharedShaders(benchmark::State &state)
{
    Start();
    const int n = 10000;
    std::vector<LtMaterial> materials;
    for (int i = 0; i < n; ++i) {
        LtShader shader = LiShaderCreate(0x50001, "plain");
        LtData count{};
        count.type = LtTypeNat32;
        count.value.n32 = static_cast<LtNat32>(i);
        LiShaderSetArg(shader, "count", &count);
        for (int k = 0; k < 2; ++k) {
            LtMaterial m = LiMaterialCreate();
            LiMaterialSetShader(m, shader);
            materials.push_back(m);
        }
        // Both materials have been given the shader by now, so the loop gives up its own handle.
        LiShaderDestroy(shader);
    }
    for (auto _ : state) {
        std::vector<unsigned char> bytes = WriteStream([&](RlObjectStream *s) {
            for (LtMaterial &m : materials)
                LiDataObjectWrite(31 | kObjectPointer, &m, s);
        });
        RlObjectStream *r = ReadStream(bytes);
        std::vector<LtMaterial> back(materials.size());
        for (LtMaterial &m : back)
            LiDataObjectRead(31 | kObjectPointer, &m, r);
        RlObjectStreamClose(r, false);
        // The materials read back are destroyed inside the timed loop, so their release is part of
        // the measured time.
        for (LtMaterial m : back)
            LiMaterialDestroy(m);
    }
    // 10000 x 2 is the number of materials, each counted once for its write and read together;
    // BM_TypedValues counts the two separately.
    state.SetItemsProcessed(state.iterations() * n * 2);
    for (LtMaterial m : materials)
        LiMaterialDestroy(m);
}
BENCHMARK(BM_SharedShaders)->Unit(benchmark::kMillisecond);

std::vector<unsigned char> &Megabyte()
{
    // The bytes are the same on every run. Multiplication binds before the shift, so each byte is
    // bits 13 to 20 of the product: indices 0, 1 and 2 give 0, 187 and 119.
    static std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b(1 << 20);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
        return b;
    }();
    return bytes;
}

void BM_PermuteAndChecksum(benchmark::State &state)
{
    Start();
    std::vector<unsigned char> &in = Megabyte();
    std::vector<unsigned char> out(in.size());
    // A stream with its permutation on; the bytes go through it both ways,
    // the reading side summing its checksum.
    std::vector<unsigned char> header = WriteStream([](RlObjectStream *) {});
    for (auto _ : state) {
        RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
        RlObjectStreamHeader(w);
        // Taken between the header and the payload, so it is the offset at which the payload
        // begins; the reader's skip below is worked out from it.
        LtNat32 start = RlObjectStreamLength(w);
        RlObjectStreamWrite(in.data(), static_cast<LtNat32>(in.size()), w);
        std::vector<unsigned char> bytes(RlObjectStreamBuffer(w),
                                         RlObjectStreamBuffer(w) + RlObjectStreamLength(w));
        RlObjectStreamClose(w, true);
        RlObjectStream *r = ReadStream(bytes);
        RlObjectStreamSkip(r, start - RlObjectStreamLength(r));
        RlObjectStreamRead(out.data(), static_cast<LtNat32>(out.size()), r);
        benchmark::DoNotOptimize(RlObjectStreamChecksum(r));
        RlObjectStreamClose(r, false);
    }
    // The megabyte counts once although it is both written and read; BM_Memcpy counts its two
    // copies the same way, so the rates compare like with like.
    state.SetBytesProcessed(state.iterations() * int64_t(in.size()));
}
BENCHMARK(BM_PermuteAndChecksum)->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State &state)
{
    std::vector<unsigned char> &in = Megabyte();
    std::vector<unsigned char> middle(in.size()), out(in.size());
    for (auto _ : state) {
        std::memcpy(middle.data(), in.data(), in.size());
        std::memcpy(out.data(), middle.data(), in.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(in.size()));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

// 10^5 time-dates written twice as shared objects in coded form: the
// second pass finds every pointer in the stream's table and writes its
// code and id words.
constexpr int kShared = 100000;

std::vector<LtTimeDate> &Dates()
{
    static std::vector<LtTimeDate> dates(kShared);
    return dates;
}

void BM_SharedPointerLookups(benchmark::State &state)
{
    Start();
    std::vector<LtTimeDate> &dates = Dates();
    RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
    RlObjectStreamHeader(w);
    // Without this untimed pass the first iteration would measure first writes instead of lookups.
    // The local p is reused, so what tells the objects apart is its value, the address of d, and
    // not its own address.
    for (LtTimeDate &d : dates) {
        LtTimeDate *p = &d;
        RlObjectWrite(nullptr, 0x5000A | kObjectPointer, &p, w);
    }
    for (auto _ : state) {
        for (LtTimeDate &d : dates) {
            LtTimeDate *p = &d;
            RlObjectWrite(nullptr, 0x5000A | kObjectPointer, &p, w);
        }
        // A fresh stream holding the objects, so the buffer does not grow
        // without bound.
        state.PauseTiming();
        RlObjectStreamClose(w, true);
        w = RlObjectStreamCreate(kObjectStreamWrite);
        RlObjectStreamHeader(w);
        for (LtTimeDate &d : dates) {
            LtTimeDate *p = &d;
            RlObjectWrite(nullptr, 0x5000A | kObjectPointer, &p, w);
        }
        state.ResumeTiming();
    }
    RlObjectStreamClose(w, true);
    state.SetItemsProcessed(state.iterations() * kShared);
}
BENCHMARK(BM_SharedPointerLookups)->Unit(benchmark::kMillisecond);

// Distinct words stored shared (as a foreign writer may store them), read
// back at three doubling counts; each word's block is settled as a handle's
// read settles it (its id marked, the block freed), so the time grows with
// the count and not with its square.
void *WordBlock(LtNat32 size)
{
    // BM_SharedWordsRead releases these blocks with std::free, so they have to come from malloc.
    return std::malloc(size);
}

void BM_SharedWordsRead(benchmark::State &state)
{
    Start();
    RlObjectTypeSetAllocator(2, WordBlock, std::free);
    RlObjectType *wordType = RlObjectTypeFind(2);
    std::vector<LtNat32> words(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<LtNat32>(i);
    std::vector<unsigned char> bytes = WriteStream([&](RlObjectStream *w) {
        for (LtNat32 &word : words) {
            LtNat32 *place = &word;
            LiDataObjectWrite(2 | kObjectPointer, &place, w);
        }
    });
    for (auto _ : state) {
        RlObjectStream *r = ReadStream(bytes);
        LtNat32 sum = 0;
        for (size_t i = 0; i < words.size(); ++i) {
            LtNat32 *word = nullptr;
            if (LiDataObjectRead(2 | kObjectPointer, &word, r) != 0 || !word)
                state.SkipWithError("a shared word did not read back");
            sum += *word;
            // The stream is told before the block is freed, because malloc may hand the same
            // address out again for the next word, and the stream must not still tie it to this
            // one.
            RlObjectStreamForget(r, wordType, word);
            std::free(word);
        }
        benchmark::DoNotOptimize(sum);
        RlObjectStreamClose(r, false);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Growth in proportion to the count makes the last run take about 4 times as long as the first;
// growth with its square would make it about 16 times.
BENCHMARK(BM_SharedWordsRead)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapFinds(benchmark::State &state)
{
    std::vector<LtTimeDate> &dates = Dates();
    std::unordered_map<const void *, LtNat32> ids;
    for (size_t i = 0; i < dates.size(); ++i)
        ids.emplace(&dates[i], static_cast<LtNat32>(i + 2));
    for (auto _ : state) {
        LtNat32 sum = 0;
        // The result of find is used without a check against end, which holds because the untimed
        // loop above entered the address of every element of this same vector.
        for (LtTimeDate &d : dates)
            sum += ids.find(&d)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kShared);
}
BENCHMARK(BM_UnorderedMapFinds)->Unit(benchmark::kMillisecond);

} // namespace
