// Objects written and read per second by the object archive on a model of a
// million nodes: a root over 1,000 groups of 1,000 leaves, every leaf named
// and sharing one class name, every group sharing one material; written
// compressed (the default) and uncompressed.
#include <benchmark/benchmark.h>

#include <vector>

#define TK_SCENE_FIXTURE_IMPLEMENTATION
#include "../tests/support/TkSceneFixture.h"
#include "appearance/ZuglMaterial.h"
#include "archive/LcOaArchive.h"
#include "error/LcUError.h"
#include "stream/LcUStreamBuffer.h"
#include "string/LcUWideLiteral.h"

namespace
{

// Both benchmarks work on one model, built on first use and kept until the program ends. Write
// turns it into bytes in memory: the write benchmark times that call, while the read benchmark
// calls it once beforehand and times only turning the bytes back into objects.
const int kGroups = 1000;
const int kLeaves = 1000;
// Comes to 1,001,001: the root, the groups and the leaves. The shared material and class name are
// not counted.
const int64_t kObjects = 1 + kGroups + (int64_t)kGroups * kLeaves;

int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

TkTestGroup *s_model = nullptr;

// Frees the model and stops the classes when the program ends.
struct ModelOwner
{
    // A null model means the scene classes were never started here, so there is nothing to stop.
    // Otherwise the model must go before its classes do.
    ~ModelOwner()
    {
        if (!s_model)
            return;
        s_model->Unref();
        TkSceneClasses::Terminate();
    }
} s_owner;

TkTestGroup *Model()
{
    // A reference, so the assignment below fills s_model, where later calls and ModelOwner find
    // it.
    TkTestGroup *&model = s_model;
    if (model)
        return model;
    LcUError::Initialise();
    LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
    TkSceneClasses::Initialise();
    static constexpr LcUWideLiteral kLeafName(u"Bolt M6");
    model = new TkTestGroup;
    model->Ref();
    ZuglMaterial *material = new ZuglMaterial;
    LcOaName *className = new LcOaName((const unsigned short *)nullptr, "TkFastener");
    for (int g = 0; g < kGroups; ++g) {
        TkTestGroup *group = new TkTestGroup;
        group->SetMaterial(material);
        group->m_children.Reserve(kLeaves);
        for (int l = 0; l < kLeaves; ++l) {
            TkTestLeaf *leaf = new TkTestLeaf;
            // Gives every leaf a distinct value from 0 to 999,999; leaf 5 of group 2 gets 2005.
            leaf->m_value = g * kLeaves + l;
            leaf->SetUserName(kLeafName);
            leaf->SetClassNameEx(className);
            group->m_children.PushBack(leaf);
        }
        model->m_children.PushBack(group);
    }
    return model;
}

std::vector<unsigned char> Write(int compressed)
{
    // The inner block ends the archive's life before the buffer's bytes are read. They are then
    // copied out, since the buffer is local.
    LcUStreamBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        archive.SetCompressed(compressed);
        archive.WriteRoot(Model());
    }
    const unsigned char *data = buffer.GetAlignedBuffer();
    return std::vector<unsigned char>(data, data + buffer.GetAlignedUsed());
}

void BM_ArchiveWrite(benchmark::State &state)
{
    int compressed = (int)state.range(0);
    // Builds the model ahead of the loop, so its construction is not timed.
    Model();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = Write(compressed).size();
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["bytes"] = (double)bytes;
}

void BM_ArchiveRead(benchmark::State &state)
{
    // Declared outside the loop because every iteration's buffer is pointed at these same bytes.
    std::vector<unsigned char> bytes = Write((int)state.range(0));
    for (auto _ : state) {
        LcUStreamBuffer buffer;
        buffer.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_IN_PLACE);
        LcOaArchive archive(&buffer);
        LcOaBase *root = archive.ReadRoot();
        if (!root)
            state.SkipWithError("read failed");
        // Runs inside the loop, so giving up the tree counts towards the read time.
        LcOaBase::TakeAndRelease(root);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

} // namespace

// Argument 1 selects compressed and 0 uncompressed; the iteration count is fixed at three.
BENCHMARK(BM_ArchiveWrite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ArchiveRead)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
