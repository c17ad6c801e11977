// Entity tables and render-method slots of any bytes. An input whose first
// byte is 'T' holds an object stream read directly by the table reader
// (the second byte's bit 0 sets its stop-on-failure flag) and then by the
// slot reader three times; any other input is a stored tree of a session
// with a session view, read through LiEntityRead in either back end, so
// that the session's and the view's tables and the view's slots go
// through both readers. Every input ends in a value or a clean failure: no
// entity, shader or kit view is left behind, and a table a failed read
// kept holds only whole entries. With ETABLE_SEEDS set to a folder, the
// first run writes the seeds there: our writers' own tables, slots and
// trees in both forms.
#include "FakeGeometry.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "liview.h"
#include "liitface.h"
#include "lishslte.h"
#include "livm.h"
#include "si_entry.h"
#include "ShaderCount.h"
#include "FakeSessionViews.h"
#include "ViewCount.h"
#include "FuzzByteStream.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lipoly.h"
#include "lirlaio.h"
#include "sn_api.h"
#include "sn_entty.h"
#include "sn_etble.h"
#include "sn_rmeth.h"
#include "sn_store.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

constexpr uint8_t kBareStream = 'T';

void Save(const char *folder, const char *name, const std::vector<uint8_t> &bytes)
{
    const std::string path = std::string(folder) + "/" + name;
    if (FILE *file = std::fopen(path.c_str(), "wbx")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

// A bare stream: a table of two paths and three stored slots.
std::vector<uint8_t> BareSeed()
{
    RlEntityTableRecord table{};
    if (RlEntityTableInitialise(&table) != 0)
        std::abort();
    LtEntity top = LiEntityCreateDirectory("top", nullptr);
    LtEntity scene = LiEntityCreateDirectory("scene", nullptr);
    if (!top || !scene || LiEntitySetEntity(top, scene, nullptr, 0x20000) != 0)
        std::abort();
    RlEntityTableSet(&table, 8, scene);
    RlEntityTableSet(&table, 23, top);
    RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
    if (!w || RlObjectStreamHeader(w) != 0 || RlEntityTableWrite(&table, kRlEntityTableScopePaths, w) != 0)
        std::abort();
    for (LtNat32 id : {0x880001u, 0xA0001u, 0x123456u}) {
        RlRenderMethodSlot slot{};
        RlRenderMethodSetId(&slot, id);
        if (RlRenderMethodWrite(&slot, w) != 0)
            std::abort();
        RlRenderMethodClear(&slot);
    }
    if (RlObjectStreamWriteEnd(w) != 0)
        std::abort();
    std::vector<uint8_t> bytes{kBareStream, 1};
    bytes.insert(bytes.end(), RlObjectStreamBuffer(w), RlObjectStreamBuffer(w) + RlObjectStreamLength(w));
    RlObjectStreamClose(w, true);
    RlEntityTableDestroy(&table, 0, 0);
    LiEntityDestroy(top);
    return bytes;
}

void WriteSeeds(const char *folder)
{
    Save(folder, "bare-table-slots", BareSeed());
    LtEntity session = LiEntityCreateSession("Seeded", nullptr);
    if (!session || LiSessionSet(session) != 0)
        std::abort();
    const double bounds[6] = {-1, -1, -1, 1, 1, 1};
    LtEntity view = FakeSessionViewCreate("v", bounds);
    if (!view || LiSessionViewSetSession(view, session) != 0)
        std::abort();
    // A material made in the session enters its tables of defaults.
    LiEntityCreateMaterial("glass", nullptr);
    LtData method = RlDataNat32(0x880001, LtTypeEnum);
    LiEntitySetVariable(view, 0xB08014, &method);
    method.value.n32 = 0xA0001;
    LiEntitySetVariable(view, 0xB08021, &method);
    const struct
    {
        LtNat32 version;
        const char *name;
    } forms[] = {{0x07000300, "stream-session"}, {0x07040300, "archive-session"}};
    for (const auto &f : forms) {
        FuzzSetWriteVersion(f.version);
        std::vector<uint8_t> bytes;
        if (LiEntityWrite(session, &bytes, FuzzOutputWrite, 0) != 0)
            std::abort();
        Save(folder, f.name, bytes);
    }
    LiSessionSet(nullptr);
    LiEntityDestroy(session);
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
    if (LiSystemStart() != 0 || FakeShaderDescTagRegister() != 0)
        return false;
    // The stored method ids' interfaces are the standard set's render
    // styles ("photorealistic", "vector", "simple shaded").
    if (const char *folder = std::getenv("ETABLE_SEEDS"))
        WriteSeeds(folder);
    return true;
}

struct Counts
{
    LtNat32 entities;
    int shaders, views, descriptions;
    bool operator!=(const Counts &o) const
    {
        return entities != o.entities || shaders != o.shaders || views != o.views ||
               descriptions != o.descriptions;
    }
};

Counts Now()
{
    return {RlEntityLiveCount(), KitShadersLive(), KitViewsLive(), FakeSessionViews().live};
}

void ReadBare(const uint8_t *data, size_t size)
{
    RlEntityTableRecord table{};
    if (RlEntityTableInitialise(&table) != 0)
        std::abort();
    FuzzReadBareStream(data, size, 2, [&](RlObjectStream *r) {
        RlEntityTableRead(&table, data[1] & 1, r);
        // Whatever was kept is whole: a path-valued entry has its path.
        LtNat32 key = 0;
        void *record = nullptr;
        for (int more = LiHashTableGetFirst(table.store, &key, &record); more;
             more = LiHashTableGetNext(table.store, &key, &record))
            if (RlEntityTableHasPath(&table, key) && (!record || !*static_cast<const char *>(record)))
                std::abort();
        RlRenderMethodSlot slot{};
        for (int i = 0; i < 3; ++i)
            if (RlRenderMethodRead(&slot, r) & 2)
                break;
        RlRenderMethodClear(&slot);
    });
    RlEntityTableDestroy(&table, 1, 1);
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
    const LtFunc before = LiCallBackGet(0x950001);
    const Counts counts = Now();
    if (size >= 2 && data[0] == kBareStream) {
        ReadBare(data, size);
    } else {
        FuzzInput in{data, size, 0};
        if (LtEntity e = LiEntityRead(&in, FuzzInputRead, 0))
            LiEntityDestroy(e);
    }
    FakeSessionViews().calls.clear();
    if (LiCallBackGet(0x950001) != before || Now() != counts)
        std::abort();
    return 0;
}
