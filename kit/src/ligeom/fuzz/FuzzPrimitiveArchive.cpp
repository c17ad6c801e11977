// Archived primitives of any content read through the IO manager from the
// tagged archive: "Prim" records with any fields and any "PrimVerts",
// "PrimPolys", "PrimEdges" and "PrimRef" children, binary or text. No read
// outside a buffer, no hang, and every primitive read can be walked and
// destroyed (a failed record takes back what it made). Runs on the real
// geometry module and primitive model.
#include "../../lirlaio/fuzz/FuzzArchiveRead.h"
#include "FuzzGeomKit.h"
#include "ge_model.h"
#include "licrypto.h"
#include "liobject.h"

#include <cstdint>
#include <cstdlib>

namespace
{

constexpr LtNat32 kPrimKind = 0x20001;

bool Start()
{
    FuzzGeomStart(
        {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager, LiEntryGeometry});
    FuzzArchiveReadInstall();
    return true;
}

// Walks what a read primitive holds, as a renderer would.
void Walk(LtPrimitive p)
{
    double sum = FuzzWalkVertices(p);
    const LtNat32 polygons = RlModelRingCount(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    void *polygon = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    for (LtNat32 i = 0; polygon && i < polygons; ++i) {
        RlGenericReference *ring = RlPolygonRing(p, polygon);
        for (RlGenericReference *n = ring ? ring->next : nullptr; n; n = n->next) {
            if (const double *w = RlModelDoubles(p, n->data, LI_PROP_VERT_WORLD))
                sum += w[1];
            if (n == ring)
                break;
        }
        polygon = RlModelNext(p, polygon, LI_PROP_POLY_NEXT);
    }
    volatile double keep = sum;
    (void)keep;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    (void)started;
    FuzzArchiveReadEach(data, size, kPrimKind, [](void *value) {
        auto p = static_cast<LtPrimitive>(value);
        Walk(p);
        LiPrimitiveDestroy(p);
    });
    return 0;
}
