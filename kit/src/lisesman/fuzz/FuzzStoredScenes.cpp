// Stored trees of directories, schemes, scenes and sceneries of any bytes
// read through LiEntityRead, offered to both back ends in turn: every input
// ends in a tree or a clean failure, and a failed read leaves no entity
// behind. The seeds are trees the kit's writer made in both forms.
#include "FuzzByteStream.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "ligeom.h"
#include "liiomgr.h"
#include "liobject.h"
#include "limemman.h"
#include "lirlaio.h"
#include "licrypto.h"
#include "lisesman.h"
#include "sn_entty.h"
#include "sn_store.h"
#include "ss_entry.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace
{

bool Start()
{
    if (LiSystemInitialise() != 0)
        return false;
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager, FuzzViewStandIn,
          LiEntryDriver, LiEntryDriverJPG, LiEntryGeometry, LiEntrySessionManager})
        if (LiInstallModule(entry) != 0)
            return false;
    return LiSystemStart() == 0;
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
