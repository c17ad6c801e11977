// A session's radiosity solution of any bytes, read back as the session
// manager reads it, with the radiosity module stand-in present. The first
// byte chooses the form: even, the rest is an object stream holding a
// stored state (read by RlRadiosityStateRestore into a state that is not
// current, so that its solution lands in the state's scratch file, then
// made current, which restores that file into the module); odd, the rest
// is the state's solution file itself, restored into the module by making
// the state current. Every input ends in a solution or a clean failure
// (the state left without one and its file closed), the harness's own
// state is current again afterwards, and nothing is left behind.
//
// With RADIOSITY_SOLUTION_SEEDS set to a folder, the first run writes the
// seeds there with the kit's own writers: a stored state and a solution
// file of a meshed and of a refined solution.
#include "FakeGeometry.h"
#include "FakeKitModules.h"
#include "liview.h"
#include "FakeRadiosity.h"
#include "FakeSessionViews.h"
#include "FakeMaterials.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "limeshio.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_entty.h"
#include "sn_radio.h"
#include "lipoly.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

RlRadiosityState g_live;

void WriteFile(const std::string &path, const std::vector<unsigned char> &bytes)
{
    if (FILE *file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

// A state with a solution of `steps` refinement steps, parked in its
// scratch file by making the harness's state current again.
void Solved(RlRadiosityState *s, int steps)
{
    if (RlRadiosityStateMakeCurrent(s) != 0 || LiExecute(0x60005) != 0)
        std::abort();
    for (int i = 0; i < steps; ++i)
        LiExecute(0x60007);
    s->phase = steps ? 2 : 1;
    s->limits[0] = 30;
    s->limits[1] = 60;
    s->limits[2] = 90;
    if (RlRadiosityStateMakeCurrent(&g_live) != 0 || !s->file)
        std::abort();
}

void WriteSeeds(const char *folder)
{
    const std::string base(folder);
    for (int steps : {0, 3}) {
        RlRadiosityState s;
        RlRadiosityStateInitialise(&s);
        Solved(&s, steps);
        const std::string suffix = steps ? "-refined" : "-meshed";
        RlObjectStream *stream = RlObjectStreamCreate(kObjectStreamWrite);
        if (!stream || RlObjectStreamHeader(stream) != 0 || RlRadiosityStateSave(&s, stream) != 0 ||
            RlObjectStreamWriteEnd(stream) != 0)
            std::abort();
        std::vector<unsigned char> bytes{0};
        bytes.insert(bytes.end(), RlObjectStreamBuffer(stream),
                     RlObjectStreamBuffer(stream) + RlObjectStreamLength(stream));
        RlObjectStreamClose(stream, true);
        WriteFile(base + "/state" + suffix, bytes);
        bytes = FakeRadiosityFileBytes(s.file);
        bytes.insert(bytes.begin(), 1);
        WriteFile(base + "/file" + suffix, bytes);
        RlRadiosityStateRelease(&s);
    }
}

bool Start()
{
    if (LiSystemInitialise() != 0)
        return false;
    for (LtEntryFunc entry : {LiEntryMemory, LiEntryShaderDatabase, TestShaderModuleEntry, LiEntryCrypto,
                              LiEntryRLAIO, LiEntryObject, LiEntryIOManager, LiEntryView, FakeJpegDriverEntry,
                              LiEntryGeometry, LiEntryTransforms, LiEntryPolygons, FakeNeighbourModulesEntry,
                              LiEntryMeshIO, FakeRadiosityEntry, LiEntrySessionManager})
        if (LiInstallModule(entry) != 0)
            return false;
    TestShadersAtStart() = [] { FakeRadiosityShadersAdd(); };
    if (LiSystemStart() != 0 || FakeShaderDescTagRegister() != 0)
        return false;
    if (RlRadiosityClassStart() != 0 || !RlRadiosityPresent())
        return false;
    RlRadiosityStateInitialise(&g_live);
    if (RlRadiosityStateMakeCurrent(&g_live) != 0 || LiExecute(0x60005) != 0)
        return false;
    g_live.phase = 1;
    if (const char *folder = std::getenv("RADIOSITY_SOLUTION_SEEDS"))
        WriteSeeds(folder);
    return true;
}

// The solution bytes into a new scratch file of the state's own.
bool GiveFile(RlRadiosityState *s, const uint8_t *data, size_t size)
{
    s->file = std::tmpfile();
    return s->file && std::fwrite(data, 1, size, s->file) == size && std::fflush(s->file) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        std::abort();
    if (size == 0)
        return 0;
    const LtNat32 entities = RlEntityLiveCount();
    const int refinements = FakeRadiosity().refinements;
    const FakeRadiosityRecord before = FakeRadiosity();
    RlRadiosityState s;
    RlRadiosityStateInitialise(&s);
    bool restored = true;
    if (data[0] & 1) {
        if (!GiveFile(&s, data + 1, size - 1))
            std::abort();
        s.phase = 5;
    } else {
        std::vector<unsigned char> bytes(data + 1, data + size);
        RlObjectStream *stream = RlObjectStreamCreate(kObjectStreamRead);
        if (!stream)
            std::abort();
        RlObjectStreamSetMemory(stream, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
        restored = RlObjectStreamHeader(stream) == 0 && !(RlRadiosityStateRestore(&s, stream) & 2);
        RlObjectStreamClose(stream, false);
        if (RlRadiosityCurrentState() != &g_live || FakeRadiosity().id != before.id)
            std::abort();
    }
    if (restored) {
        if (RlRadiosityStateMakeCurrent(&s) != 0 || RlRadiosityCurrentState() != &s)
            std::abort();
        // A solution that did not restore leaves the state without one.
        if (!s.file && s.phase != -1)
            std::abort();
    }
    if (RlRadiosityStateMakeCurrent(&g_live) != 0 || RlRadiosityCurrentState() != &g_live)
        std::abort();
    RlRadiosityStateRelease(&s);
    if (s.file || FakeRadiosity().id != before.id || RlEntityLiveCount() != entities ||
        FakeRadiosity().refinements != refinements)
        std::abort();
    FakeRadiosity().calls.clear();
    FakeSessionViews().calls.clear();
    return 0;
}
