// Stored light-studio trees of any bytes read through LiEntityRead, offered
// to both back ends in turn: every input ends in a tree or a clean failure,
// and a failed read leaves no entity, child list, description or light
// group behind. The light classes call the real view module, shading
// module and standard shader set ("spot" and "point" are the set's); light
// groups are counted through link wraps over the shading module's calls.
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
#include "LcTagIntShader.h"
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
#include "liitface.h"
#include "lishslte.h"
#include "liview.h"
#include "livm.h"
#include "si_entry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The light groups alive, made and destroyed through the shading module.
int &LightGroupsLive()
{
    static int live = 0;
    return live;
}

// The session views' index of the set's lights and their arguments.
void Prototypes()
{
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

} // namespace

extern "C" {
LtLightGroup __real_LiLightGroupCreate(void);
LtLightGroup __wrap_LiLightGroupCreate(void);
LtStatus __real_LiLightGroupDestroy(LtLightGroup group);
LtStatus __wrap_LiLightGroupDestroy(LtLightGroup group);
}

LtLightGroup __wrap_LiLightGroupCreate(void)
{
    LtLightGroup group = __real_LiLightGroupCreate();
    if (group)
        ++LightGroupsLive();
    return group;
}

LtStatus __wrap_LiLightGroupDestroy(LtLightGroup group)
{
    const LtStatus status = __real_LiLightGroupDestroy(group);
    if (group && status == 0)
        --LightGroupsLive();
    return status;
}

namespace
{

bool Start()
{
    if (LiSystemInitialise() != 0)
        return false;
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
          LiEntryDriver, LiEntryDriverJPG, LiEntryView, LiEntryGeometry, LiEntryTransforms, LiEntryPolygons,
          FakeNeighbourModulesEntry, LiEntryVirtualMachine, LiEntryShader, LiEntrySuperLiteShaders,
          LiEntryInterfaces, LiEntrySessionManager})
        if (LiInstallModule(entry) != 0)
            return false;
    if (LiSystemStart() != 0)
        return false;
    Prototypes();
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
    const int descriptions = FakeSessionViews().live, groups = LightGroupsLive();
    const int transforms = FakeTransformsLive();
    FuzzInput in{data, size, 0};
    if (LtEntity e = LiEntityRead(&in, FuzzInputRead, 0))
        LiEntityDestroy(e);
    if (RlEntityLiveCount() != live || FakeSessionViews().live != descriptions ||
        LightGroupsLive() != groups || FakeTransformsLive() != transforms)
        std::abort();
    return 0;
}
