// Saving a session of 2,500, 5,000 and 10,000 materials (folders of 100)
// to a ".lga" file and restoring it, in sessions per second, beside the
// session manager's plain storage of the same tree into a file of its own
// (LiEntityWrite and LiEntityRead), both as tagged archives, with the
// ratio printed.
#include "BenchRatio.h"
#include "../../lisesman/bench/BenchSessionKit.h"
#include "FakeEntityCreators.h"
#include "FakeGeometry.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "liview.h"
#include "FakePrimitiveShading.h"
#include "TestMeshes.h"
#include "FakeSessionViews.h"
#include "FakeMaterials.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "LcArchiveOptions.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lilga.h"
#include "lirlaio.h"
#include "sn_entty.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "ss_entry.h"
#include "lipoly.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{

// Empty until EnsureKit has made the scratch folder, so a benchmark builds its path only after
// calling EnsureKit.
std::string g_folder;

// rmdir removes only an empty folder, so a benchmark that writes a file under a new name needs
// that name unlinked here too, or the folder stays behind in /tmp.
void RemoveFolder()
{
    ::unlink((g_folder + "/bench.lga").c_str());
    ::unlink((g_folder + "/bench.lga.bak").c_str());
    ::unlink((g_folder + "/bench.rla").c_str());
    ::rmdir(g_folder.c_str());
}

// The kit with the session manager over the stand-ins, in place of the
// plain kit the benchmark program starts. Made once.
void EnsureKit()
{
    // The library calls a benchmark function again for each size and while it settles the
    // iteration count. Without this guard each call would restart the kit and make another folder.
    static bool started = false;
    if (started)
        return;
    started = true;
    LiSystemTerminate();
    char name[] = "/tmp/lga-bench-XXXXXX";
    if (!::mkdtemp(name))
        std::abort();
    // mkdtemp fills in the X's in place, which is why name is a writable array and is copied only
    // after the call.
    g_folder = name;
    std::atexit(RemoveFolder);
    // Defined as the kit starts: the session manager's start makes shaders.
    TestShadersAtStart() = [] { TestShaderDefineDefaults(); };
    FakeShaderIndexAddDefaults();
    LiSystemInitialise();
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryDriver, LiEntryShaderDatabase, TestShaderModuleEntry, LiEntryCrypto,
          LiEntryRLAIO, LiEntryObject, LiEntryIOManager, LiEntryView, LiEntryDriverJPG, LiEntryGeometry,
          LiEntryTransforms, LiEntryPolygons, FakeNeighbourModulesEntry, LiEntrySessionManager})
        LiInstallModule(entry);
    LiSystemStart();
    benchkit::CataloguedNotices();
    FakeShaderIndexInstall();
    FakeShaderDescTagRegister();
    RlArchiveBinaryOptions options;
    options.pageFlags = 2;
    RlArchiveSetBinaryOptions(&options);
    LtData d{};
    d.type = LtTypeEnum;
    // The write version, set once for the whole process, so both kinds of save write the tagged
    // archive. The fuzz target's stream seeds use 0x070302FF instead.
    d.value.n32 = 0x07040300;
    LiControlSet(0x950002, &d);
}

// Folders are added while f * 100 is below the count, and the last one may be partly filled: 2500
// gives folders 0 to 24, while 250 would give three, the last with 50 materials. Numbering runs on
// across folders, so no two materials share a name.
LtEntity MakeSession(int materials)
{
    LtEntity s = RlSessionCreate("bench", nullptr);
    for (int f = 0; f * 100 < materials; ++f) {
        LtEntity folder = LiEntityCreateDirectory(("Folder " + std::to_string(f)).c_str(), nullptr);
        LiEntitySetEntity(s, folder, nullptr, 0x30000);
        for (int i = 0; i < 100 && f * 100 + i < materials; ++i)
            LiEntitySetEntity(
                folder, LiEntityCreateMaterial(("Material " + std::to_string(f * 100 + i)).c_str(), nullptr),
                nullptr, 0x30000);
    }
    return s;
}

void Drop(LtEntity session)
{
    RlEntityDestroy(session, 0xC0000001);
}

void BM_LgaSave(benchmark::State &state)
{
    EnsureKit();
    LtEntity s = MakeSession(static_cast<int>(state.range(0)));
    const std::string path = g_folder + "/bench.lga";
    for (auto _ : state)
        if (LiSessionSaveToLGA(s, path.c_str()) != 0)
            state.SkipWithError("save failed");
    // One item is one whole session whatever its size, so 20 iterations in 4 seconds read as 5
    // items per second.
    state.SetItemsProcessed(state.iterations());
    Drop(s);
}

void BM_PlainSave(benchmark::State &state)
{
    EnsureKit();
    LtEntity s = MakeSession(static_cast<int>(state.range(0)));
    const std::string path = g_folder + "/bench.rla";
    for (auto _ : state) {
        FILE *file = std::fopen(path.c_str(), "wb");
        if (!file || LiEntityWrite(s, file, nullptr, 0) != 0)
            state.SkipWithError("write failed");
        if (file) {
            // fsync sees only what has reached the kernel, so the stdio buffer has to be flushed
            // first. Both calls are inside the timed loop, so the plain figure includes the wait
            // for the disk.
            std::fflush(file);
            ::fsync(fileno(file));
            std::fclose(file);
        }
    }
    state.SetItemsProcessed(state.iterations());
    Drop(s);
}

void BM_LgaRestore(benchmark::State &state)
{
    EnsureKit();
    LtEntity s = MakeSession(static_cast<int>(state.range(0)));
    const std::string path = g_folder + "/bench.lga";
    // The archive is written and its source session dropped before the loop, so neither is timed.
    LiSessionSaveToLGA(s, path.c_str());
    Drop(s);
    for (auto _ : state) {
        LtEntity back = LiSessionCreateFromLGA(path.c_str());
        if (!back)
            state.SkipWithError("restore failed");
        state.PauseTiming();
        // The restore made its session current, so the current session is cleared before that one
        // is destroyed. Teardown stays outside the timing.
        LiSessionSet(nullptr);
        Drop(back);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainRestore(benchmark::State &state)
{
    EnsureKit();
    LtEntity s = MakeSession(static_cast<int>(state.range(0)));
    const std::string path = g_folder + "/bench.rla";
    FILE *file = std::fopen(path.c_str(), "wb");
    LiEntityWrite(s, file, nullptr, 0);
    std::fclose(file);
    Drop(s);
    for (auto _ : state) {
        // Opening and closing are timed here because the archive restore takes a path and does its
        // own file handling within its timed call.
        file = std::fopen(path.c_str(), "rb");
        LtEntity back = file ? LiEntityRead(file, nullptr, 0) : nullptr;
        if (file)
            std::fclose(file);
        if (!back)
            state.SkipWithError("read failed");
        state.PauseTiming();
        Drop(back);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// The library names each run by function and argument, such as "BM_LgaSave/2500". BenchPairs
// spells out the same names, so a size added or changed here must be changed there too.
BENCHMARK(BM_LgaSave)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSave)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LgaRestore)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRestore)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Each pair puts the session archive run first and the plain run of the same size second.
std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char *n : {"2500", "5000", "10000"}) {
        pairs.push_back({std::string("BM_LgaSave/") + n, std::string("BM_PlainSave/") + n});
        pairs.push_back({std::string("BM_LgaRestore/") + n, std::string("BM_PlainRestore/") + n});
    }
    return pairs;
}
