// Refinement records read from any object stream: the bytes are a whole
// stream (header, type records, objects), read as one record of type
// 0x60001 through the IO manager's registration. A record read is given
// back; none may be left behind or read past the bytes. Seeds are streams
// the real writer made at versions 2 and 1.
#include "liiomgr.h"
#include "liobject.h"
#include "liradios.h"
#include "ligeom.h"
#include "limemman.h"

#include <cstdlib>
#include <vector>

namespace
{

bool Start()
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryObject);
    LiInstallModule(LiEntryIOManager);
    LiInstallModule(LiEntryGeometry);
    LiInstallModule(LiEntryRadiosity);
    LiSystemStart();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    (void)started;
    if (size > (1u << 20))
        return 0;
    const size_t live = RlRadiosityRefinementLiveCount();
    std::vector<unsigned char> bytes(data, data + size);
    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamRead);
    RlObjectStreamSetMemory(s, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
    if (!(RlObjectStreamHeader(s) & 2)) {
        RlRadiosityRefinement *r = nullptr;
        LiDataObjectRead(0x60001 | kObjectPointer, &r, s);
        if (r && LiRadiosityRefinementCriterionState(r, 0) == 0)
            std::abort();
        if (r)
            LiRadiosityRefinementDestroy(r);
    }
    RlObjectStreamClose(s, false);
    if (RlRadiosityRefinementLiveCount() != live)
        std::abort();
    return 0;
}
