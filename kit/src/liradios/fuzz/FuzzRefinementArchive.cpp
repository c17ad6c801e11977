// Refinement records read from any tagged archive through the IO manager,
// binary or text: "RadiosityRefinement" records with any fields, and
// "RadiositySolution" elements with any block, which the mesh reader
// takes. Every record read is live and given back; a record that fails
// leaves none behind. Seeds are archives the real writer made, in both
// forms.
#include "../../lirlaio/fuzz/FuzzArchiveRead.h"
#include "ligeom.h"
#include "licrypto.h"
#include "liobject.h"
#include "limeshio.h"
#include "liradios.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace
{

bool Start()
{
    LiSystemInitialise();
    for (LtEntryFunc e : {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
                          LiEntryGeometry, LiEntryRadiosity, LiEntryMeshIO})
        LiInstallModule(e);
    LiSystemStart();
    FuzzArchiveReadInstall();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    (void)started;
    const size_t live = RlRadiosityRefinementLiveCount();
    FuzzArchiveReadEach(data, size, 0x60001, [](void *value) {
        auto *r = static_cast<RlRadiosityRefinement *>(value);
        if (LiRadiosityRefinementCriterionState(r, 0) == 0)
            std::abort();
        LiRadiosityRefinementDestroy(r);
    });
    if (RlRadiosityRefinementLiveCount() != live)
        std::abort();
    return 0;
}
