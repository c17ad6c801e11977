// Stored trees of a directory holding view configurations (a selector, a
// kit view with its interface shader, a private copy), of any bytes, read
// through LiEntityRead in both back ends over the real view module, shader
// database, shading module and standard shader set, beside the shader
// description stand-ins: every input ends in a tree or a clean
// failure, and a failed or destroyed tree leaves no entity, record, view,
// shader or description behind. With VWCFG_SEEDS set to a folder, the first
// run writes the seeds there: our writer's own trees in both forms.
#include "FakeEntityCreators.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "FakeGeometry.h"
#include "liview.h"
#include "FakeSessionViews.h"
#include "ShaderCount.h"
#include "LcTagIntShader.h"
#include "ViewCount.h"
#include "FuzzByteStream.h"
#include "liitface.h"
#include "lishslte.h"
#include "livm.h"
#include "si_entry.h"
#include "liiomgr.h"
#include "liobject.h"
#include "licrypto.h"
#include "lirlaio.h"
#include "sn_api.h"
#include "sn_entty.h"
#include "sn_store.h"
#include "sn_vwcfg.h"
#include "lipoly.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

void SetMode(LtNat32 mode)
{
    LtData d{};
    d.type = LtTypeEnum;
    d.value.n32 = mode;
    LiControlSet(0x950001, &d);
}

void WriteSeeds(const char *folder)
{
    LtEntity root = LiEntityCreateDirectory("root", nullptr);
    // A kit view holding its interface shader, the interfaces module's
    // pinhole view.
    LtView own = LiViewCreate();
    LtShader camera = LiShaderCreate(0x8C0001, "pinhole view");
    if (!root || !own || !camera || LiViewSetInterface(own, camera) != 0)
        std::abort();
    for (LtEntity e : {RlViewEntityCreate("selector", reinterpret_cast<void *>(uintptr_t{3})),
                       RlViewEntityCreate("view", own),
                       RlViewEntityCreate("frozen", reinterpret_cast<void *>(uintptr_t{0x13}))})
        if (!e || LiEntitySetEntity(root, e, nullptr, 0x20000) != 0)
            std::abort();
    // The object stream holds view configurations from the version the IO
    // manager would send to the archive, so the mode chooses it.
    const struct
    {
        LtNat32 version, mode;
        const char *name;
    } forms[] = {{0x07030300, 2, "stream-views"}, {0x07040300, 1, "archive-views"}};
    for (const auto &f : forms) {
        SetMode(f.mode);
        FuzzSetWriteVersion(f.version);
        std::vector<uint8_t> bytes;
        if (LiEntityWrite(root, &bytes, FuzzOutputWrite, 0) != 0)
            std::abort();
        const std::string path = std::string(folder) + "/" + f.name;
        if (FILE *file = std::fopen(path.c_str(), "wbx")) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
    }
    SetMode(1);
    LiEntityDestroy(root);
}

bool Start()
{
    FakeShaderIndexClasses()[9] = 0x8C0006;
    FakeShaderIndex()[600] = {0x8C0006, "camera"};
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
    FakeShaderIndexInstall();
    if (FakeShaderDescTagRegister() != 0)
        return false;
    LtEntity session = LiEntityCreateSession("Fuzz", nullptr);
    LtView fallback = LiViewCreate();
    LtData view{};
    view.type = LtTypeGenericPtr;
    view.value.ptr = fallback;
    if (!session || LiSessionSet(session) != 0 || LiEntitySetVariable(session, 0xC0800D, &view) != 0)
        return false;
    // The fallback view's interface shader is made when first asked for,
    // by the interfaces module: made here, it lives for the whole run.
    if (!LiViewGetInterface(fallback))
        return false;
    if (const char *folder = std::getenv("VWCFG_SEEDS"))
        WriteSeeds(folder);
    return true;
}

// What a read may not leave behind.
struct Counts
{
    LtNat32 entities, records;
    int views, shaders, descriptions;
    bool operator!=(const Counts &o) const
    {
        return entities != o.entities || records != o.records || views != o.views || shaders != o.shaders ||
               descriptions != o.descriptions;
    }
};

Counts Now()
{
    return {RlEntityLiveCount(), RlViewConfigRecordCount(), KitViewsLive(), KitShadersLive(),
            FakeSessionViews().live};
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
    const Counts counts = Now();
    FuzzInput in{data, size, 0};
    if (LtEntity e = LiEntityRead(&in, FuzzInputRead, 0)) {
        // Whatever was read resolves and updates without harm.
        LtEntityRef list = nullptr;
        LiEntityGetChildren(e, nullptr, 0, &list);
        for (LtEntityRef c = list; c; c = c->next) {
            LtData out{};
            LiEntityGetVariable(c->entity, 0x1700008, &out);
            LiEntityUpdate(c->entity, 0);
        }
        LiEntityRefDestroy(list);
        LiEntityDestroy(e);
    }
    FakeSessionViews().calls.clear();
    if (Now() != counts)
        std::abort();
    return 0;
}
