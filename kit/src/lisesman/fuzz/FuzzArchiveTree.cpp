// Stored trees of directories holding archive entities (on a file of the
// archive folder, on a file that is not there, on an absolute path), of
// any bytes, read through LiEntityRead in both back ends: every input ends
// in a tree or a clean failure, following each archive entity read loads
// only what lies inside the archive folder, and a destroyed tree leaves no
// entity or archive record behind and the folder as it was.
#include "FakeGeometry.h"
#include "../tests/ShadingModuleEntries.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "liview.h"
#include "FuzzByteStream.h"
#include "liiomgr.h"
#include "liobject.h"
#include "licrypto.h"
#include "lirlaio.h"
#include "sn_api.h"
#include "sn_arciv.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_store.h"
#include "sn_utils.h"
#include "lipoly.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>

namespace
{

std::string g_folder;

int FolderEntries()
{
    int count = 0;
    if (DIR *d = ::opendir(g_folder.c_str())) {
        while (::readdir(d))
            ++count;
        ::closedir(d);
    }
    return count;
}

void RemoveFolder()
{
    ::unlink((g_folder + "/lib.rla").c_str());
    ::rmdir(g_folder.c_str());
}

bool Start()
{
    char name[] = "/tmp/archive-fuzz-XXXXXX";
    if (!::mkdtemp(name))
        return false;
    g_folder = name;
    std::atexit(RemoveFolder);
    if (LiSystemInitialise() != 0)
        return false;
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
          LiEntryView, LiEntryDriver, LiEntryDriverJPG, LiEntryGeometry, LiEntryTransforms, LiEntryPolygons,
          FakeNeighbourModulesEntry, LiEntryVirtualMachine, LiEntryShader, LiEntrySuperLiteShaders,
          LiEntryInterfaces, LiEntrySessionManager})
        if (LiInstallModule(entry) != 0)
            return false;
    if (LiSystemStart() != 0)
        return false;
    if (!RlEntityClassFind(1) || RlSessionAddSearchPath(1, g_folder.c_str(), 0x10000, nullptr) != 0)
        return false;
    // The archive the seeds' first entity names.
    LtEntity library = LiEntityCreateDirectory("Stock", nullptr);
    const LtStatus saved = LiEntitySave(library, (g_folder + "/lib.rla").c_str());
    RlEntityDestroy(library, 0x40000001);
    return saved == 0;
}

struct Counts
{
    LtNat32 entities, records;
    int files;
    bool operator!=(const Counts &o) const
    {
        return entities != o.entities || records != o.records || files != o.files;
    }
};

Counts Now()
{
    return {RlEntityLiveCount(), RlArchiveRecordCount(), FolderEntries()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        std::abort();
    const LtFunc before = LiCallBackGet(0x950001);
    const Counts counts = Now();
    FuzzInput in{data, size, 0};
    if (LtEntity e = LiEntityRead(&in, FuzzInputRead, 0)) {
        // Whatever was read is followed (loading its archive) and read
        // back through its variables without harm.
        LtEntityRef list = nullptr;
        LiEntityGetChildren(e, nullptr, 0, &list);
        for (LtEntityRef c = list; c; c = c->next) {
            LtData out{};
            LiEntityGetVariable(c->entity, 0x6, &out);
            LiEntityGetVariable(c->entity, kRlArchiveName, &out);
            LiEntityGetVariable(c->entity, kRlArchivePath, &out);
        }
        LiEntityRefDestroy(list);
        LiEntityDestroy(e);
    }
    const Counts after = Now();
    if (LiCallBackGet(0x950001) != before || after != counts) {
        std::fprintf(stderr, "left behind: entities %u -> %u, records %u -> %u, folder entries %d -> %d\n",
                     counts.entities, after.entities, counts.records, after.records, counts.files,
                     after.files);
        std::abort();
    }
    return 0;
}
