// Archived transforms of any content read through the IO manager from the
// tagged archive: "Transform", "TransformLinear" and "TransformList"
// records with any fields, children and shared references. No read outside
// a buffer, no hang, no unbounded recursion, and what was read can be
// applied and released.
#include "../../lirlaio/fuzz/FuzzArchiveRead.h"
#include "FuzzTransformSupport.h"
#include "licrypto.h"

#include <cstdint>
#include <cstdlib>

namespace
{

bool Start()
{
    if (LiSystemInitialise() != 0 || LiInstallModule(LiEntryMemory) != 0 ||
        LiInstallModule(LiEntryCrypto) != 0 || LiInstallModule(LiEntryRLAIO) != 0 ||
        LiInstallModule(LiEntryIOManager) != 0 || LiSystemStart() != 0)
        std::abort();
    FuzzArchiveReadInstall();
    if (FuzzTransformStep(5) != 0 || (FuzzTransformStep(10) & 2))
        std::abort();
    FuzzPlacementClassCreate();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = Start();
    (void)started;
    FuzzArchiveReadEach(data, size, 0xF0001, [](void *value) {
        auto *t = static_cast<LtTransform>(value);
        double p[3] = {1, 2, 3}, m[16], box[6] = {0, 1, 0, 1, 0, 1};
        LiTransformPoint(p, p, t);
        LiTransformInversePoint(p, p, t);
        LiTransformBounds(box, box, t);
        LiTransformGetMatrix(t, m);
        LiTransformUpdate(t);
        RlTransformRelease(t);
    });
    return 0;
}
