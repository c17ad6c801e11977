// User data lists of any bytes. An input whose first byte is 'B' holds an
// object stream whose first object is a list, read directly by the list
// reader; any other input is a stored tree of a folder with user data, read
// through LiEntityRead in either back end. Every input ends in a list or a
// clean failure; a failed read leaves no list and no entity behind, and no
// count makes the reader ask for more than the rest of the input holds
// (the sanitizers' allocation limit catches one that does).
//
// With USER_DATA_SEEDS set to a folder, the first run writes the seeds
// there: a list of a number, a text and a long name as our writer stores it
// at data versions 19 and 21 (before and with the entry flags), bare and
// in trees of both forms.
#include "FakeGeometry.h"
#include "../tests/ShadingModuleEntries.h"
#include "liview.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "FuzzByteStream.h"
#include "licrypto.h"
#include "lishaddb.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lipoly.h"
#include "lirlaio.h"
#include "sn_api.h"
#include "sn_entty.h"
#include "sn_store.h"
#include "ss_entry.h"
#include "sn_udata.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

constexpr uint8_t kBareStream = 'B';

void Fill(void **list)
{
    const LtData number = RlDataNat32(42), text = RlDataText("a text"), real = RlDataReal(0.5);
    if (RlUserDataListUpdate(list, "number", 0x1, &number) != 0 ||
        RlUserDataListUpdate(list, "text", 0x5, &text) != 0 ||
        RlUserDataListUpdate(list, "a name longer than the thirty-one of a listing", 0, &real) != 0)
        std::abort();
}

void WriteSeeds(const char *folder)
{
    for (const auto &[version, name] :
         {std::pair{0x07000300u, "bare-v19"}, std::pair{0x07010300u, "bare-v21"}}) {
        void *list = nullptr;
        Fill(&list);
        if (RlEntityWriteVersionApply(version) != 0)
            std::abort();
        RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
        if (!w || RlObjectStreamHeader(w) != 0 || RlUserDataListWrite(list, w) != 0 ||
            RlObjectStreamWriteEnd(w) != 0)
            std::abort();
        std::vector<uint8_t> bytes{kBareStream};
        bytes.insert(bytes.end(), RlObjectStreamBuffer(w), RlObjectStreamBuffer(w) + RlObjectStreamLength(w));
        RlObjectStreamClose(w, true);
        FuzzSaveSeed(folder, name, bytes);
        RlUserDataListUpdate(&list, nullptr, 0, nullptr);
    }
    LtEntity folderEntity = LiEntityCreateDirectory("holder", nullptr);
    if (!folderEntity)
        std::abort();
    Fill(&RlEntityNodeOf(folderEntity)->body->userData);
    const struct
    {
        LtNat32 version;
        const char *name;
    } forms[] = {{0x07000300, "stream-v19"}, {0x07010300, "stream-v21"}, {0x07040300, "archive"}};
    for (const auto &f : forms) {
        FuzzSetWriteVersion(f.version);
        std::vector<uint8_t> bytes;
        if (LiEntityWrite(folderEntity, &bytes, FuzzOutputWrite, 0) != 0)
            std::abort();
        FuzzSaveSeed(folder, f.name, bytes);
    }
    LiEntityDestroy(folderEntity);
}

bool Start()
{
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
    if (const char *folder = std::getenv("USER_DATA_SEEDS"))
        WriteSeeds(folder);
    return true;
}

void ReadBare(const uint8_t *data, size_t size)
{
    FuzzReadBareStream(data, size, 1, [&](RlObjectStream *r) {
        void *list = nullptr;
        const LtStatus status = RlUserDataListRead(&list, r);
        // A failed read keeps nothing.
        if ((status & 2) && list)
            std::abort();
        // What was read answers queries and copies whole.
        LtData names{};
        RlUserDataListQuery(list, reinterpret_cast<const char *>(2), 0, &names);
        void *copy = nullptr;
        RlUserDataListCopy(list, &copy);
        RlUserDataListUpdate(&copy, nullptr, 0, nullptr);
        RlUserDataListUpdate(&list, nullptr, 0, nullptr);
    });
}

} // namespace

// The kit lives for the whole run, made before the first input so that
// nothing of its own counts as an input's leak.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!Start())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const LtNat32 live = RlEntityLiveCount();
    if (size >= 1 && data[0] == kBareStream) {
        ReadBare(data, size);
    } else {
        FuzzInput in{data, size, 0};
        if (LtEntity e = LiEntityRead(&in, FuzzInputRead, 0))
            LiEntityDestroy(e);
    }
    if (RlEntityLiveCount() != live)
        std::abort();
    return 0;
}
