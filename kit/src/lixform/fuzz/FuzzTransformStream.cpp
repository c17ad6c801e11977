// Stored transforms of any content read from an object stream: matrices,
// class names and member lists. No read outside a buffer, no hang, no
// unbounded recursion, and what was read can be applied and released.
#include "FuzzTransformSupport.h"
#include "liobject.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

bool Start()
{
    if (LiSystemInitialise() != 0 || LiInstallModule(LiEntryMemory) != 0 || LiSystemStart() != 0)
        std::abort();
    if (FuzzTransformStep(5) != 0)
        std::abort();
    FuzzTransformStep(10);
    FuzzPlacementClassCreate();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = Start();
    (void)started;
    // What was read stays alive until the stream is closed: a later object
    // of the stream may name it again.
    std::vector<LtTransform> read;
    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamRead);
    RlObjectStreamSetMemory(s, const_cast<uint8_t *>(data), static_cast<LtNat32>(size), false);
    if (RlObjectStreamHeader(s) == 0) {
        for (int i = 0; i < 8 && !RlObjectStreamEndSeen(s); ++i) {
            LtTransform t = nullptr;
            const LtStatus status = LiDataObjectRead(0xF0001 | kObjectPointer, &t, s);
            if (t) {
                double p[3] = {1, 2, 3}, m[16];
                LiTransformPoint(p, p, t);
                LiTransformGetMatrix(t, m);
                LiTransformUpdate(t);
                read.push_back(t);
            }
            if (status & 2)
                break;
        }
        RlObjectStreamSkipToEnd(s);
    }
    RlObjectStreamClose(s, false);
    for (LtTransform t : read)
        RlTransformRelease(t);
    return 0;
}
