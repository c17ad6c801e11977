// The material dictionary of 1,000 materials and 100,000 assignments written
// into and read from a document, beside the kernel's path-dictionary element
// writing and reading the same 100,000 keys with a number each, in MB/s of
// document, with the ratio of the times printed. The document's size stands
// beside the dictionary's own estimate (36 bytes a material, 8 an
// assignment).
#include "BenchRatioReporter.h"
#include "MaterialTestModel.h"

#include "dictelem/LcOpPathDictElement.h"
#include "dictionary/LcOwMaterialDict.h"
#include "element/LcOpElementT.h"
#include "material/LcOwMaterial.h"
#include "pathset/LcOaObjectProtocol.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideStringBuffer.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

// 100,000 assignments over 1,000 materials give each material 100 nodes. Version and action are
// shared by both sides, so the two documents are written under the same conditions.
constexpr int kMaterials = 1000, kAssignments = 100000, kVersion = 72;
constexpr LcOpElementRWContext::Action kAction = LcOpElementRWContext::eACTION_TKF;

// The peer's values: a number per key, written as an Int32.
class NumberProtocol : public LcOaObjectProtocol
{
public:
    // The values are numbers carried in the pointer itself, so there is nothing to free.
    void FreeObject(void *) const override {}
    void SaveObject(LcUWriteStream *stream, const void *value) const override
    {
        // The numbers stored are 0 to 999, so narrowing to 32 bits loses nothing. Number 0 travels
        // as a null pointer, which makes null an ordinary value here.
        stream->WriteInt32((int)reinterpret_cast<intptr_t>(value));
    }
    void *LoadObject(LcUReadStream *stream) const override
    {
        return reinterpret_cast<void *>((intptr_t)stream->ReadInt32());
    }
};
// One object without state serves each NumberDictElement, which is given its address; at namespace
// scope it outlives them.
const NumberProtocol kNumbers;

class NumberDictElement : public LcOpElementT<NumberDictElement, LcOpPathDictElement>
{
public:
    static constexpr const char *kClassName = "BenchNumberDictElement";
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0x9111;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NONE;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_ELEMENT;

    NumberDictElement() : LcOpElementT(&kNumbers) {}
};

// Holds the input of all four benchmarks, built once before any timing. Members are destroyed in
// reverse order, so both dictionaries go before the model whose instances are their keys; keep
// model declared first.
struct Fixture
{
    Fixture() : model(kAssignments)
    {
        for (int i = 0; i < kMaterials; ++i) {
            LcOaVistrelMaterial description;
            auto *colour = new LcOaShader;
            colour->SetName("plain");
            // The first component runs from 0 to 0.999, so no two materials have the same colour.
            colour->AddColorArg("colour", i / 1000.0, 0.5, 0.25);
            description.SetShader(LcOaVistrelMaterial::eCOLOR, colour);
            const std::u16string name =
                u"Material " + std::u16string(std::to_string(i).begin(), std::to_string(i).end());
            LcOwMaterial *material =
                dict.AddTKMaterial(reinterpret_cast<const unsigned short *>(name.c_str()), description);
            material->SetType(LcOwSerialize::eENTITY_USER);
        }
        // Both dictionaries get the same keys, and the peer stores the index of the material that
        // ours assigns: node 1234 goes to material 234 and to the number 234.
        for (int i = 0; i < kAssignments; ++i) {
            dict.AddMaterialMapping(model.m_more[i]->GetFirstInstance(), dict.GetMaterial(i % kMaterials));
            peer.EditDict().Enter(model.m_more[i]->GetFirstInstance(),
                                  reinterpret_cast<void *>((intptr_t)(i % kMaterials)));
        }
        // The documents for the read benchmarks are written here, so reading is timed without the
        // writing.
        ours = model.Write(kVersion, kAction,
                           [&](LcOpElementWriteContext *c) { dict.WriteContents(c->GetStream(), kAction); });
        theirs = model.Write(kVersion, kAction,
                             [&](LcOpElementWriteContext *c) { peer.WriteContents(c, nullptr); });
    }
    MaterialTestModel model;
    LcOwMaterialDict dict;
    NumberDictElement peer;
    std::string ours, theirs;
};

// Benchmark functions receive only their State, so the fixture reaches them through this pointer.
// It does not own the fixture and is set only while main's run lasts.
Fixture *g_fixture = nullptr;

void BM_MaterialDictWrite(benchmark::State &state)
{
    size_t size = 0;
    for (auto _ : state) {
        // Each pass writes a complete new document, so the cost of model.Write around the contents
        // is in the time, here and in the peer alike.
        const std::string bytes = g_fixture->model.Write(kVersion, kAction, [&](LcOpElementWriteContext *c) {
            g_fixture->dict.WriteContents(c->GetStream(), kAction);
        });
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    // Bytes per pass times passes is what the library turns into a rate; both factors are widened
    // first so that the product is formed in 64 bits.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)size);
    state.counters["bytes"] = (double)size;
    // At the rates given at the top, the estimate would be 36 x 1,000 + 8 x 100,000 = 836,000
    // bytes.
    state.counters["estimate"] = (double)g_fixture->dict.EstimateWriteSize();
}
BENCHMARK(BM_MaterialDictWrite)->Unit(benchmark::kMillisecond);

void BM_PathDictWrite(benchmark::State &state)
{
    size_t size = 0;
    for (auto _ : state) {
        const std::string bytes = g_fixture->model.Write(kVersion, kAction, [&](LcOpElementWriteContext *c) {
            g_fixture->peer.WriteContents(c, nullptr);
        });
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)size);
    state.counters["bytes"] = (double)size;
}
BENCHMARK(BM_PathDictWrite)->Unit(benchmark::kMillisecond);

void BM_MaterialDictRead(benchmark::State &state)
{
    for (auto _ : state) {
        // A new dictionary in each pass keeps earlier mappings out of the count; its construction
        // and destruction are timed as well.
        LcOwMaterialDict read;
        // A pass counts only if the read returns 0 and 100,000 mappings arrived; after a failed
        // read the count is not looked at.
        if (g_fixture->model.Read(
                g_fixture->ours, kAction,
                [&](LcOpElementReadContext *c) { read.ReadContents(c->GetStream(), kAction); }) != 0 ||
            read.GetNumMappings() != kAssignments)
            state.SkipWithError("the dictionary did not read back");
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)g_fixture->ours.size());
}
BENCHMARK(BM_MaterialDictRead)->Unit(benchmark::kMillisecond);

void BM_PathDictRead(benchmark::State &state)
{
    for (auto _ : state) {
        NumberDictElement read;
        if (g_fixture->model.Read(g_fixture->theirs, kAction,
                                  [&](LcOpElementReadContext *c) { read.ReadContents(c, nullptr); }) != 0 ||
            read.GetDict().Size() != kAssignments)
            state.SkipWithError("the element did not read back");
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)g_fixture->theirs.size());
}
BENCHMARK(BM_PathDictRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    LcUResource::Initialise();
    LcUSysRegistry::Initialise();
    // The base element is started before the class derived from it, and the order is reversed at
    // the end.
    LcOpPathDictElement::Initialise();
    NumberDictElement::Initialise();
    int result = 1;
    {
        // The inner block destroys the fixture, with its elements and dictionary, before the
        // classes and the registry are shut down below. The pointer must be set before
        // RunAndPrint, because the benchmarks use it without a null check.
        Fixture fixture;
        g_fixture = &fixture;
        BenchRatioReporter::Layout layout;
        layout.m_unit = "ms";
        result = BenchRatioReporter::RunAndPrint(
            argc, argv,
            {{"BM_MaterialDictWrite", "BM_PathDictWrite"}, {"BM_MaterialDictRead", "BM_PathDictRead"}},
            layout);
        g_fixture = nullptr;
    }
    NumberDictElement::Terminate();
    LcOpPathDictElement::Terminate();
    LcUSysRegistry::Terminate();
    LcUResource::Terminate();
    return result;
}
