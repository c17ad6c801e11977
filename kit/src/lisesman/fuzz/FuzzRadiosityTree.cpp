// Stored trees of radiosity-ref and radiosity-control entities and stored
// sessions carrying their radiosity solution ("RadiosityState" with the
// module's solution element, or the solution after the session's stream
// record), of any bytes, read through LiEntityRead in both back ends with
// the radiosity module stand-in present: every input ends in a tree or a
// clean failure, the state whose solution is in the module stays current,
// and a failed or destroyed tree leaves no entity, description, shader or
// refinement behind.
#include "FakeGeometry.h"
#include "FakeKitModules.h"
#include "liview.h"
#include "FakeRadiosity.h"
#include "FakeSessionViews.h"
#include "FakeMaterials.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "FuzzByteStream.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "limeshio.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_entty.h"
#include "sn_radio.h"
#include "sn_store.h"
#include "lipoly.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

RlRadiosityState g_live;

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
    // The classes bind the module's calls when the manager opens; here
    // directly, without the shipped shader index.
    if (RlRadiosityClassStart() != 0 || !RlRadiosityPresent())
        return false;
    // A state of the harness's own holds the module's solution throughout.
    RlRadiosityStateInitialise(&g_live);
    return RlRadiosityStateMakeCurrent(&g_live) == 0 && LiExecute(0x60005) == 0;
}

struct Counts
{
    LtNat32 entities;
    int shaders, descriptions, refinements;
    bool operator!=(const Counts &o) const
    {
        return entities != o.entities || shaders != o.shaders || descriptions != o.descriptions ||
               refinements != o.refinements;
    }
};

Counts Now()
{
    return {RlEntityLiveCount(), FakeShadersLive(), FakeSessionViews().live, FakeRadiosity().refinements};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        std::abort();
    const Counts counts = Now();
    FuzzInput in{data, size, 0};
    if (LtEntity e = LiEntityRead(&in, FuzzInputRead, 0)) {
        // Whatever was read updates without harm.
        LiEntityUpdate(e, 0);
        LtEntityRef list = nullptr;
        LiEntityGetChildren(e, nullptr, 0, &list);
        for (LtEntityRef c = list; c; c = c->next)
            LiEntityUpdate(c->entity, 0);
        LiEntityRefDestroy(list);
        LiEntityDestroy(e);
    }
    FakeSessionViews().calls.clear();
    FakeRadiosity().calls.clear();
    if (Now() != counts || RlRadiosityCurrentState() != &g_live)
        std::abort();
    return 0;
}
