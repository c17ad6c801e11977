// Plug-in archives of any bytes, read as the plug-in module reads them at
// load: every input ends in registered shaders or a posted failure, and
// leaves no entity and no loaded plug-in behind, over the shader database
// and its prototype records.
//
// With PLUGIN_ARCHIVE_SEEDS set to a folder, the first run writes the
// seeds there: archives the shader handler keeps for two plug-in shaders,
// as it writes them.
#include "FakeGeometry.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "liview.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "LcArchiveOptions.h"
#include "liiomgr.h"
#include "licrypto.h"
#include "limemman.h"
#include "liplugin.h"
#include "lirlaio.h"
#include "sn_entty.h"
#include "sn_notfy.h"
#include "liobject.h"
#include "lipoly.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <set>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

std::string g_folder;

// Diagnostics of damaged inputs are many and expected.
LtStatus Quiet(LtStatus, LtNat32, LtNat32, LtNat32, const LtData *)
{
    return 0;
}

// The application keeps every archive it is offered.
int Keep(void *, LtNat32 kind, LtNat32 number, const char *, LtData *, const LtData *, LtNat32)
{
    return kind == 4 && number == 130 ? 2 : 0;
}

LtStatus SetFolder(LtNat32 code, const char *folder)
{
    LtData value{};
    value.type = LtTypeString;
    value.value.str = folder;
    return LiControlSet(code, &value);
}

// The seeds: the handler keeps two newer plug-in shaders over registered
// ones after start.
void WriteSeeds(const char *folder)
{
    if (SetFolder(0x940003, folder) != 0)
        std::abort();
    LiSystemSetStarting(0);
    const struct
    {
        LtNat32 shaderClass;
        const char *name;
        std::vector<LtNat32> kinds;
    } shaders[] = {{0x50001, "wood", {2}}, {0x50002, "marble", {2, 3}}};
    for (const auto &s : shaders) {
        TestShaderDefine(s.shaderClass, s.name, 3, {});
        RlPlugIn *p = LiPlugInCreate();
        if (!p)
            std::abort();
        const uintptr_t words[] = {3, 3, 0, 5, 0x7040300, 0x1000000};
        for (size_t i = 0; i < 6; ++i)
            p->words[i] = words[i];
        LtShaderPrototype prototype = TestShaderPrototypeMake(s.shaderClass, s.name, 5);
        // GPU program texts, which the prototype's archive record carries.
        for (LtNat32 kind : s.kinds)
            TestShaderGpuTextSet(prototype, kind, kind == 2 ? "!!ARBfp1.0\nEND\n" : "void main() {}\n");
        p->words[9] = reinterpret_cast<uintptr_t>(prototype);
        LiPlugInInitialise(p, LiCallBackGet(0x104C1), LiCallBackGet(0x104C2));
        LiPlugInDestroy(p);
    }
    LiSystemSetStarting(1);
    SetFolder(0x940003, nullptr);
}

// The registered prototypes of the built-in classes, by class and name.
std::set<std::pair<LtNat32, std::string>> Registered()
{
    std::set<std::pair<LtNat32, std::string>> found;
    for (LtNat32 shaderClass = 0x50001; shaderClass <= 0x5000F; ++shaderClass) {
        LtNat32 count = 0;
        const char *const *names = nullptr;
        if (LiShaderGetPrototypes(shaderClass, &count, &names) != 0)
            continue;
        for (LtNat32 i = 0; i < count; ++i)
            if (names && names[i])
                found.insert({shaderClass, names[i]});
    }
    return found;
}

// At the end of the run the stand-ins' prototypes and the input folder go;
// the kit stays, as the run's thread-local records are gone by then.
void Stop()
{
    unlink((g_folder + "/input.rla").c_str());
    rmdir(g_folder.c_str());
}

bool Start()
{
    char pattern[] = "/tmp/plugarchXXXXXX";
    if (!mkdtemp(pattern))
        return false;
    g_folder = pattern;
    if (LiSystemInitialise() != 0)
        return false;
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
          LiEntryView, LiEntryDriver, LiEntryDriverJPG, LiEntryGeometry, LiEntryTransforms, LiEntryPolygons,
          FakeNeighbourModulesEntry, LiEntrySessionManager, LiEntryPlugIn})
        if (LiInstallModule(entry) != 0)
            return false;
    if (LiSystemStart() != 0)
        return false;
    if (LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(Quiet)) != 0 ||
        RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(Keep)) != 0)
        return false;
    // Small uncompressed pages, so that damaged bytes reach the elements
    // and the seeds stay small.
    RlArchiveBinaryOptions options;
    options.pageFlags = 0;
    options.exponent = 9;
    RlArchiveSetBinaryOptions(&options);
    if (const char *folder = std::getenv("PLUGIN_ARCHIVE_SEEDS"))
        WriteSeeds(folder);
    // Archives are read while the kit starts.
    LiSystemSetStarting(1);
    if (SetFolder(0x940002, g_folder.c_str()) != 0)
        return false;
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
    const std::string path = g_folder + "/input.rla";
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
    chmod(path.c_str(), 0600);
    const std::set<std::pair<LtNat32, std::string>> before = Registered();
    LiPlugInsLoad();
    if (RlEntityLiveCount() != live || RlPlugInLoadedList())
        std::abort();
    // Shaders an archive registered go with the input: kept registered,
    // their records would live on in the database's pools, where the leak
    // checker cannot see what they hold.
    for (const auto &[shaderClass, name] : Registered())
        if (!before.count({shaderClass, name}))
            if (LtShaderPrototype p = LiShaderPrototypeFindFromName(shaderClass, name.c_str()))
                if (LiShaderPrototypeUnregister(p) == 0)
                    LiShaderPrototypeDestroyInstance(p);
    return 0;
}
