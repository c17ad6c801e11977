// Archived primitives read through the IO manager from the tagged archive
// while the transforms module runs, so that whatever a "PrimProps" record
// holds at the place of the transform property goes to the property's
// archive reader: any record, shared references, empty values. No read
// outside a buffer, no hang, and a primitive read places points through
// the transform it holds and is destroyed with it.
#include "../../ligeom/fuzz/FuzzGeomKit.h"
#include "../../lirlaio/fuzz/FuzzArchiveRead.h"
#include "FuzzTransformSupport.h"
#include "licrypto.h"
#include "liobject.h"

#include <cstdint>
#include <cstdlib>

namespace
{

bool Start()
{
    FuzzGeomStart(
        {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager, LiEntryGeometry});
    FuzzArchiveReadInstall();
    if (FuzzTransformStep(5) != 0 || (FuzzTransformStep(10) & 2))
        std::abort();
    FuzzPlacementClassCreate();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    (void)started;
    FuzzArchiveReadEach(data, size, 0x20001, [](void *value) {
        auto p = static_cast<LtPrimitive>(value);
        double point[3] = {1, 2, 3};
        if (LtTransform t = LiPrimitiveGetTransform(p))
            LiTransformPoint(point, point, t);
        volatile double keep = point[0] + FuzzWalkVertices(p);
        (void)keep;
        LiPrimitiveDestroy(p);
    });
    return 0;
}
