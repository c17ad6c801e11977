// Loop triangulation from any bytes: loops of up to 10,000 points, not
// finite, huge, coincident, self-crossing or empty, cut by the loop
// triangulator and, as polygons of a primitive, in place. Every call ends
// with one of its statuses: no read outside memory, no hang.
#include "LoopFuzzInput.h"
#include "limemman.h"

#include <cstdlib>

namespace
{

bool Start()
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryGeometry);
    LiInstallModule(LiEntryPolygons);
    LiInstallModule(LiEntryGeometryOperators);
    LiSystemStart();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    (void)started;
    if (!loopfuzz::TriangulateBytes(data, size))
        std::abort();
    return 0;
}
