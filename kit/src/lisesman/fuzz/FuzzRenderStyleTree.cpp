// Stored entity trees holding render styles, of any bytes, read through
// LiEntityRead in either back end over the real shader database, shading
// and interfaces modules and the session views' stand-in: every input ends in a tree or a clean failure, and
// a failed read leaves no entity, shader description or shader behind.
#include "FakeGeometry.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "FuzzByteStream.h"
#include "liview.h"
#include "RenderStyleRecorder.h"
#include "ShaderCount.h"
#include "FakeSessionViews.h"
#include "liitface.h"
#include "lishslte.h"
#include "livm.h"
#include "si_entry.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "licrypto.h"
#include "lishaddb.h"
#include "liiomgr.h"
#include "liobject.h"
#include "limemman.h"
#include "lirlaio.h"
#include "sn_entty.h"
#include "sn_store.h"
#include "lipoly.h"

#include <cstdlib>
#include <cstring>

namespace
{

LtData Word(LtNat32 value)
{
    LtData d{};
    d.type = LtTypeNat32;
    d.value.n32 = value;
    return d;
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
    // The interface prototype the seeds' styles were written with.
    LtData width{};
    width.type = LtTypeDouble;
    width.value.d = 1.0;
    TestShaderDefine(0x8C0001, "toon", 1,
                     {{"interface class", LtTypeNat32, Word(0x8C0001)},
                      {"capabilities", LtTypeNat32, Word(5)},
                      {"edge width", LtTypeDouble, width}},
                     {}, {}, RecordingStyleEntries());
    // The post-process shader of the seeds' post-process lists (the
    // interfaces module made its class).
    LtData level{};
    level.type = LtTypeDouble;
    level.value.d = 0.5;
    TestShaderDefine(0x440001, "tint", 1, {{"level", LtTypeDouble, level}});
    return true;
}

} // namespace

// The kit starts once, before the first input, so that what it keeps for
// the whole run is not taken for a leak of that input.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!Start())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const LtFunc before = LiCallBackGet(0x950001);
    const LtNat32 live = RlEntityLiveCount();
    const int descriptions = FakeSessionViews().live, shaders = KitShadersLive();
    FuzzInput in{data, size, 0};
    if (LtEntity e = LiEntityRead(&in, FuzzInputRead, 0))
        LiEntityDestroy(e);
    if (LiCallBackGet(0x950001) != before || RlEntityLiveCount() != live ||
        FakeSessionViews().live != descriptions || KitShadersLive() != shaders)
        std::abort();
    return 0;
}
