// Stored light-studio trees of any bytes read through LiEntityRead, offered
// to both back ends in turn: every input ends in a tree or a clean failure,
// and a failed read leaves no entity, child list, description or light
// group behind. The neighbouring modules the light classes call are the
// tests' stand-ins.
//
// With LIGHT_STUDIO_SEEDS set to a folder, the first run writes the seeds
// there: a studio holding a spot light and a nested studio with a point
// light, in the object stream and in the binary archive, as our writer
// stores them.
#include "FakeGeometry.h"
#include "FuzzByteStream.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "FakeEntityCreators.h"
#include "FakeEntityClasses.h"
#include "FakeMaterials.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "FakeSessionViews.h"
#include "LcArchiveOptions.h"
#include "liiomgr.h"
#include "liobject.h"
#include "licrypto.h"
#include "limemman.h"
#include "lirlaio.h"
#include "sn_entty.h"
#include "sn_light.h"
#include "sn_store.h"
#include "ss_entry.h"
#include "lipoly.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

LtData Value(LtNat32 type, double x, double y = 0, double z = 0)
{
    LtData d{};
    d.type = type;
    if (type == LtTypeFloat || type == LtTypeDouble) {
        d.value.d = x;
    } else if (type == LtTypeBoolean || type == LtTypeEnum || type == LtTypeInt32) {
        d.value.n32 = static_cast<LtNat32>(x);
    } else {
        d.value.v[0] = x;
        d.value.v[1] = y;
        d.value.v[2] = z;
    }
    return d;
}

void Prototypes()
{
    TestShaderDefine(0x50008, "spot", 1,
                     {{"location", LtTypePoint, Value(LtTypePoint, 0)},
                      {"to", LtTypePoint, Value(LtTypePoint, 0, 0, -1)},
                      {"intensity", LtTypeFloat, Value(LtTypeFloat, 1)},
                      {"shadows", LtTypeBoolean, Value(LtTypeBoolean, 0)}});
    TestShaderDefine(0x50008, "point", 1,
                     {{"location", LtTypePoint, Value(LtTypePoint, 0)},
                      {"intensity", LtTypeFloat, Value(LtTypeFloat, 1)}});
    FakeShaderIndex() = {{122, {0x50008, "spot"}}, {107, {0x50008, "point"}}};
    FakeShaderIndexArguments()[122] = {{125, "location", 0}, {126, "to", 0}, {129, "intensity", 0}};
    FakeShaderIndexArguments()[107] = {{110, "location", 0}, {111, "intensity", 0}};
    for (const auto &[index, list] : FakeShaderIndexArguments())
        for (const FakeIndexArgument &a : list)
            FakeSessionViews().argumentNames[a.index] = a.name;
}

// The seeds: our writer's own trees in both stored forms.
void WriteSeeds(const char *folder)
{
    LtEntity studio = RlLightStudioEntityCreate("studio");
    LtEntity nested = RlLightStudioEntityCreate("nested");
    LtEntity spot = RlLightEntityCreate("key", LiShaderCreate(0x50008, "spot"));
    LtEntity point = RlLightEntityCreate("fill", LiShaderCreate(0x50008, "point"));
    if (!studio || !nested || !spot || !point)
        std::abort();
    LiEntitySetEntity(studio, spot, nullptr, 0x20008);
    LiEntitySetEntity(studio, nested, nullptr, 0x20008);
    LiEntitySetEntity(nested, point, nullptr, 0x20008);
    LtData flags{};
    flags.type = LtTypeBitfield;
    flags.value.n32 = 0x20012;
    LiEntitySetVariable(studio, 0x60C001, &flags);
    const struct
    {
        LtNat32 version;
        const char *name;
    } forms[] = {{0x07000300, "stream-studio"}, {0x07040300, "archive-studio"}};
    for (const auto &f : forms) {
        FuzzSetWriteVersion(f.version);
        std::vector<uint8_t> bytes;
        if (LiEntityWrite(studio, &bytes, FuzzOutputWrite, 0) != 0)
            std::abort();
        const std::string path = std::string(folder) + "/" + f.name;
        if (FILE *file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
    }
    LiEntityDestroy(studio);
}

// At the end of the run the stand-ins' prototypes go (no shader is alive
// between inputs); the kit stays, as the run's thread-local records are
// gone by then.
void Stop() {}

bool Start()
{
    // Defined as the kit starts: the session manager's start makes shaders.
    TestShadersAtStart() = Prototypes;
    if (LiSystemInitialise() != 0)
        return false;
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryShaderDatabase, TestShaderModuleEntry, LiEntryCrypto, LiEntryRLAIO,
          LiEntryObject, LiEntryIOManager, FuzzViewStandIn, LiEntryDriver, LiEntryDriverJPG, LiEntryGeometry,
          LiEntryTransforms, LiEntryPolygons, FakeNeighbourModulesEntry, LiEntrySessionManager})
        if (LiInstallModule(entry) != 0)
            return false;
    if (LiSystemStart() != 0)
        return false;
    FakeShaderIndexInstall();
    if (FakeShaderDescTagRegister() != 0)
        return false;
    // Uncompressed pages, so that damaged bytes reach the elements.
    RlArchiveBinaryOptions options;
    options.pageFlags = 0;
    RlArchiveSetBinaryOptions(&options);
    if (const char *folder = std::getenv("LIGHT_STUDIO_SEEDS"))
        WriteSeeds(folder);
    std::atexit(Stop);
    return true;
}

} // namespace

// The kit and the stand-ins live for the whole run, made before the first
// input so that nothing of theirs counts as an input's leak.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!Start())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const LtNat32 live = RlEntityLiveCount();
    const int descriptions = FakeSessionViews().live, groups = FakeLightGroupsLive();
    const int transforms = FakeTransformsLive();
    FuzzInput in{data, size, 0};
    if (LtEntity e = LiEntityRead(&in, FuzzInputRead, 0))
        LiEntityDestroy(e);
    if (RlEntityLiveCount() != live || FakeSessionViews().live != descriptions ||
        FakeLightGroupsLive() != groups || FakeTransformsLive() != transforms)
        std::abort();
    return 0;
}
