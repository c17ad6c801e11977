// A scene update with nothing changed, as a renderer runs it every frame
// (the scene brought up to date and its scenery's primitive ring read),
// beside copying the same number of primitive pointers into a ring; and
// listing a directory's children beside copying a plain std::vector of the
// same entities. Each at three doubling sizes.
#include "BenchRatio.h"
#include "BenchSessionKit.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "limeshio.h"
#include "liobject.h"
#include "lirlaio.h"
#include "lisesman.h"
#include "sn_api.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_notfy.h"
#include "sn_updat.h"
#include "ss_entry.h"

#include <forward_list>
#include <string>
#include <vector>

// The primitive model's reference rings, which the kit reaches only when
// that module is linked in: plain circular lists here.
LtReference *LiPrimitiveReferenceCreate(LtPrimitive primitive)
{
    return new LtReference{nullptr, primitive};
}

LtReference *LiPrimitiveReferenceAppend(LtReference *ring, LtReference *node)
{
    // Only the peer appends, always onto a ring of one node kept by the
    // caller as its last; see RingCopy.
    node->next = ring ? ring->next : node;
    if (ring)
        ring->next = node;
    return node;
}

LtStatus LiPrimitiveReferenceDestroy(LtReference *ring, LtNat32)
{
    for (LtReference *node = ring; node;) {
        LtReference *next = node->next;
        delete node;
        node = next == ring ? nullptr : next;
    }
    return 0;
}

namespace
{

constexpr int kSizes[] = {1000, 2000, 4000};

// A primitive entity as the scenery reads it: its kit primitive (a token
// address here) and its flags.
struct Primitive
{
    int token = 0;
};

LtStatus PrimitiveFree(LtEntity, void *data, LtNat32)
{
    delete static_cast<Primitive *>(data);
    return 0;
}

LtStatus PrimitiveGet(LtEntity, void *data, LtNat32 code, LtData *out)
{
    if ((code & ~LtNat32(0xF0000)) == 0xA00002) {
        *out = RlDataPointer(data);
        return 0;
    }
    if ((code & ~LtNat32(0xF0000)) == 0xA0C001) {
        *out = RlDataNat32(0, LtTypeBitfield);
        return 0;
    }
    return 2;
}

LtStatus Ready()
{
    return 0;
}

LtStatus StandIn(LtNat32 number, const char *name, LtNat32 query, LtData *answer)
{
    RlModuleEntry entry{};
    entry.interfaceVersion = {LtTypeNat32, 8};
    entry.number = {LtTypeNat32, number};
    entry.initialise = Ready;
    entry.name = name;
    return RlModuleEntryAnswer(entry, query, answer);
}

LtStatus ViewEntry(LtNat32 query, LtData *answer)
{
    return StandIn(9, "liview", query, answer);
}

LtStatus JpegEntry(LtNat32 query, LtData *answer)
{
    return StandIn(79, "lidrvjpg", query, answer);
}

_LtEntityClass *g_primitive = nullptr;

// The kit with the session manager, made once in place of the plain kit
// the benchmark program starts, and a primitive class of number 10.
void EnsureKit()
{
    if (g_primitive)
        return;
    LiSystemTerminate();
    LiSystemInitialise();
    for (LtEntryFunc entry : {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
                              ViewEntry, JpegEntry, LiEntrySessionManager})
        LiInstallModule(entry);
    LiSystemStart();
    benchkit::CataloguedNotices();
    g_primitive = RlEntityClassCreate("primitive", 10);
    RlEntityClassSetCallBack(g_primitive, RlClassFree, reinterpret_cast<LtFunc>(PrimitiveFree));
    RlEntityClassSetCallBack(g_primitive, RlClassGetVariable, reinterpret_cast<LtFunc>(PrimitiveGet));
}

LtEntity Scenery(int count)
{
    LtEntity scenery = LiEntityCreateScenery("Stage", nullptr);
    for (int i = 0; i < count; ++i)
        LiEntitySetEntity(scenery,
                          RlEntityCreate(("p" + std::to_string(i)).c_str(), g_primitive, new Primitive),
                          nullptr, 0x20000);
    return scenery;
}

void SceneUpdate(benchmark::State &state)
{
    EnsureKit();
    LtEntity scene = LiEntityCreateScene("Scene");
    LiEntitySetEntity(scene, Scenery(static_cast<int>(state.range(0))), nullptr, 0x20000);
    LtData ring{};
    LiEntityGetVariable(scene, 0x800004, &ring);
    LiPrimitiveReferenceDestroy(static_cast<LtReference *>(ring.value.ptr), 0);
    for (auto _ : state) {
        LiEntityUpdate(scene, 0);
        LiEntityGetVariable(scene, 0x800004, &ring);
        benchmark::DoNotOptimize(ring.value.ptr);
        LiPrimitiveReferenceDestroy(static_cast<LtReference *>(ring.value.ptr), 0);
    }
    LiEntityDestroy(scene);
}

void RingCopy(benchmark::State &state)
{
    std::vector<Primitive> primitives(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // The same ring built by appending after the last node.
        LtReference *last = nullptr;
        for (Primitive &p : primitives)
            last = LiPrimitiveReferenceAppend(last,
                                              LiPrimitiveReferenceCreate(reinterpret_cast<LtPrimitive>(&p)));
        benchmark::DoNotOptimize(last);
        LiPrimitiveReferenceDestroy(last, 0);
    }
}

void DirectoryChildren(benchmark::State &state)
{
    EnsureKit();
    LtEntity directory = LiEntityCreateDirectory("D", nullptr);
    for (int i = 0; i < state.range(0); ++i)
        LiEntitySetEntity(directory, LiEntityCreateDirectory(("d" + std::to_string(i)).c_str(), nullptr),
                          nullptr, 0x20000);
    for (auto _ : state) {
        LtEntityRef list = nullptr;
        benchmark::DoNotOptimize(LiEntityGetChildren(directory, nullptr, 0, &list));
        LiEntityRefDestroy(list);
    }
    LiEntityDestroy(directory);
}

void VectorChildren(benchmark::State &state)
{
    EnsureKit();
    std::vector<LtEntity> children;
    for (int i = 0; i < state.range(0); ++i)
        children.push_back(LiEntityCreateDirectory(("d" + std::to_string(i)).c_str(), nullptr));
    for (auto _ : state) {
        std::vector<LtEntity> copy(children);
        benchmark::DoNotOptimize(copy.data());
    }
    for (LtEntity e : children)
        LiEntityDestroy(e);
}

void ForwardListChildren(benchmark::State &state)
{
    EnsureKit();
    std::vector<LtEntity> children;
    for (int i = 0; i < state.range(0); ++i)
        children.push_back(LiEntityCreateDirectory(("d" + std::to_string(i)).c_str(), nullptr));
    for (auto _ : state) {
        std::forward_list<LtEntity> list;
        for (LtEntity e : children)
            list.push_front(e);
        benchmark::DoNotOptimize(list.front());
    }
    for (LtEntity e : children)
        LiEntityDestroy(e);
}

} // namespace

BENCHMARK(SceneUpdate)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);
BENCHMARK(RingCopy)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);
BENCHMARK(DirectoryChildren)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);
BENCHMARK(VectorChildren)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);
BENCHMARK(ForwardListChildren)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int n : kSizes) {
        const std::string size = "/" + std::to_string(n);
        pairs.push_back({"SceneUpdate" + size, "RingCopy" + size});
        pairs.push_back({"DirectoryChildren" + size, "VectorChildren" + size});
        pairs.push_back({"DirectoryChildren" + size, "ForwardListChildren" + size});
    }
    return pairs;
}
