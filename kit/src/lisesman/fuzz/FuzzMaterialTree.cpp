// Stored material trees of any bytes read through LiEntityRead, in both
// back ends: every input ends in a tree or a clean failure, and a failed
// read leaves no entity behind. The kit's material and shader classes read
// the records over the test stand-ins of the shader database and of the
// shader module's materials; the seeds are materials the kit's writer
// stored at each stream layout and in the tagged archive.
#include "FuzzByteStream.h"
#include "../../../tests/fakes/FakeMaterials.cpp"
#include "../tools/ShaderIndexKit.h"
#include "liiomgr.h"
#include "liobject.h"
#include "limemman.h"
#include "licrypto.h"
#include "lirlaio.h"
#include "lisesman.h"
#include "sn_entty.h"
#include "sn_store.h"
#include "ss_entry.h"

#include <cstdlib>

namespace
{

bool Start()
{
    if (LiSystemInitialise() != 0)
        return false;
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
          shidxkit::ViewEntry, shidxkit::DriverEntry, LiEntryGeometry, LiEntrySessionManager})
        if (LiInstallModule(entry) != 0)
            return false;
    if (LiSystemStart() != 0 || TestShaderDefineDefaults() != 0)
        return false;
    LtData quiet{};
    quiet.type = LtTypeFunc;
    quiet.value.func = reinterpret_cast<LtFunc>(shidxkit::Quiet);
    LiControlSet(0x170003, &quiet);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        std::abort();
    const LtNat32 live = RlEntityLiveCount();
    FuzzInput in{data, size, 0};
    if (LtEntity e = LiEntityRead(&in, FuzzInputRead, 0))
        LiEntityDestroy(e);
    if (RlEntityLiveCount() != live)
        std::abort();
    return 0;
}
