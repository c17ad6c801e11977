// Stored material trees of any bytes read through LiEntityRead, in both
// back ends: every input ends in a tree or a clean failure, and a failed
// read leaves no entity, material or shader behind. The kit's material and
// shader classes read the records over the real shader database, shading
// module and standard set; the seeds are materials the kit's writer stored
// at each stream layout and in the tagged archive.
#include "FuzzByteStream.h"
#include "../tools/ShaderIndexKit.h"
#include "ShaderCount.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "liitface.h"
#include "lishslte.h"
#include "liview.h"
#include "livm.h"
#include "lixform.h"
#include "lipoly.h"
#include "ligeom.h"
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

// The shading module's entry (its header's names clash with the session
// manager's material class).
LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);

namespace
{

bool Start()
{
    if (LiSystemInitialise() != 0)
        return false;
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
          LiEntryDriver, LiEntryDriverJPG, LiEntryView, LiEntryGeometry, LiEntryTransforms, LiEntryPolygons,
          LiEntryVirtualMachine, LiEntryShader, LiEntrySuperLiteShaders, LiEntryInterfaces,
          LiEntrySessionManager})
        if (LiInstallModule(entry) != 0)
            return false;
    if (LiSystemStart() != 0)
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
    const int shaders = KitShadersLive();
    FuzzInput in{data, size, 0};
    if (LtEntity e = LiEntityRead(&in, FuzzInputRead, 0))
        LiEntityDestroy(e);
    if (RlEntityLiveCount() != live || KitShadersLive() != shaders)
        std::abort();
    return 0;
}
