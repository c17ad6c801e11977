// Stored trees of a scene holding a background with a preview and a
// foreground, of any bytes, read through LiEntityRead in both back ends
// over the real shader database, shading module and standard shader set,
// beside the shader description stand-ins: every input
// ends in a tree or a clean failure, and a failed or destroyed tree leaves
// no entity, record, shader or description behind. With FGBG_SEEDS set to
// a folder, the first run writes the seeds there: our writer's own trees
// in both forms.
#include "FakeEntityCreators.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "FakeGeometry.h"
#include "../../../tests/support/TestImage.h"
#include "liview.h"
#include "FakeSessionViews.h"
#include "ShaderCount.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "FuzzByteStream.h"
#include "liiomgr.h"
#include "liobject.h"
#include "licrypto.h"
#include "lirlaio.h"
#include "sn_api.h"
#include "sn_entty.h"
#include "sn_fgbg.h"
#include "sn_store.h"
#include "lipoly.h"
#include "liitface.h"
#include "lishslte.h"
#include "livm.h"
#include "si_entry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

void WriteSeeds(const char *folder)
{
    LtEntity scene = LiEntityCreateScene("scene");
    LtShader haze = LiShaderCreate(0x50006, "haze"), sky = LiShaderCreate(0x50007, "sky");
    LtEntity fog = LiEntityCreateForeground("fog", haze), back = LiEntityCreateBackground("sky", sky);
    LiShaderDestroy(haze);
    LiShaderDestroy(sky);
    if (!scene || !fog || !back)
        std::abort();
    LtData preview{};
    preview.type = LtTypeGenericPtr;
    preview.value.ptr = TestImageCreate(3, 2, 24);
    LiEntitySetVariable(back, 0x8040, &preview);
    LiEntitySetEntity(scene, fog, nullptr, 0x20000);
    LiEntitySetEntity(scene, back, nullptr, 0x20000);
    const struct
    {
        LtNat32 version;
        const char *name;
    } forms[] = {{0x07000300, "stream-scene"}, {0x07040300, "archive-scene"}};
    for (const auto &f : forms) {
        FuzzSetWriteVersion(f.version);
        std::vector<uint8_t> bytes;
        if (LiEntityWrite(scene, &bytes, FuzzOutputWrite, 0) != 0)
            std::abort();
        const std::string path = std::string(folder) + "/" + f.name;
        if (FILE *file = std::fopen(path.c_str(), "wbx")) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
    }
    LiEntityDestroy(scene);
}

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
    // A foreground and a background of the run's own, beside the standard
    // set's.
    if (!TestShaderDefine(0x50006, "haze", 1, {}) || !TestShaderDefine(0x50007, "sky", 1, {}))
        return false;
    FakeShaderIndexInstall();
    if (FakeShaderDescTagRegister() != 0)
        return false;
    if (const char *folder = std::getenv("FGBG_SEEDS"))
        WriteSeeds(folder);
    return true;
}

// What a read may not leave behind.
struct Counts
{
    LtNat32 entities, records;
    int shaders, descriptions;
    bool operator!=(const Counts &o) const
    {
        return entities != o.entities || records != o.records || shaders != o.shaders ||
               descriptions != o.descriptions;
    }
};

Counts Now()
{
    return {RlEntityLiveCount(), RlForegroundBackgroundRecordCount(), KitShadersLive(),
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
        // Whatever was read updates without harm.
        LtEntityRef list = nullptr;
        LiEntityGetChildren(e, nullptr, 0, &list);
        for (LtEntityRef c = list; c; c = c->next)
            LiEntityUpdate(c->entity, 0);
        LiEntityRefDestroy(list);
        LiEntityDestroy(e);
    }
    FakeSessionViews().calls.clear();
    if (Now() != counts)
        std::abort();
    return 0;
}
