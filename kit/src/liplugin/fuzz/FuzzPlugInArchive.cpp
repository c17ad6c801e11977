// Plug-in archives of any bytes, read as the plug-in module reads them at
// load: every input ends in registered shaders or a posted failure, and
// leaves no entity and no loaded plug-in behind. The shader database is
// the tests' stand-in.
//
// With PLUGIN_ARCHIVE_SEEDS set to a folder, the first run writes the
// seeds there: archives the shader handler keeps for two plug-in shaders,
// as it writes them.
#include "FakeGeometry.h"
#include "FakeKitModules.h"
#include "FakeShaderPlaceholders.h"
#include "LcArchiveOptions.h"
#include "liiomgr.h"
#include "licrypto.h"
#include "limemman.h"
#include "liplugin.h"
#include "lirlaio.h"
#include "sn_entty.h"
#include "sn_notfy.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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
        std::map<std::pair<LtNat32, LtNat32>, LtNat32> entries;
    } shaders[] = {{0x50001, "wood", {{{3, 1}, 0x501}}},
                   {0x50002, "marble", {{{3, 1}, 0x601}, {{2, 2}, 0x622}, {{4, 3}, 0x643}}}};
    for (const auto &s : shaders) {
        TestShaderDefine(s.shaderClass, s.name, 3, {});
        RlPlugIn *p = LiPlugInCreate();
        if (!p)
            std::abort();
        const uintptr_t words[] = {3, 3, 0, 5, 0x7040300, 0x1000000};
        for (size_t i = 0; i < 6; ++i)
            p->words[i] = words[i];
        p->words[9] =
            reinterpret_cast<uintptr_t>(TestShaderPrototypeMake(s.shaderClass, s.name, 5, s.entries));
        LiPlugInInitialise(p, LiCallBackGet(0x104C1), LiCallBackGet(0x104C2));
        LiPlugInDestroy(p);
    }
    LiSystemSetStarting(1);
    SetFolder(0x940003, nullptr);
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
         {LiEntryMemory, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryIOManager, FakeViewEntry,
          FakeJpegDriverEntry, FakeObjectEntry, LiEntryGeometry, LiEntryTransforms, FakeNeighbourModulesEntry,
          LiEntrySessionManager, LiEntryPlugIn})
        if (LiInstallModule(entry) != 0)
            return false;
    if (LiSystemStart() != 0)
        return false;
    if (LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(Quiet)) != 0 ||
        FakeShaderPrototypeTagRegister() != 0 ||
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
    LiPlugInsLoad();
    if (RlEntityLiveCount() != live || RlPlugInLoadedList())
        std::abort();
    // Shaders an archive registered go with the input.
    return 0;
}
