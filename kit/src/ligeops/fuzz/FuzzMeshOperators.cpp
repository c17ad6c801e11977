// Consistent parts, simplification, reversal and duplicated sides from any
// bytes: meshes with coincident and collinear points, NaN coordinates,
// self-crossing faces, edges of three or more polygons and up to 10,000
// polygons. Every call ends with one of its statuses and every polygon
// names its own primitive's vertices: no read outside memory, no hang.
#include "MeshOperatorFuzzInput.h"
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
    if (!meshopfuzz::MeshOperatorBytes(data, size))
        std::abort();
    return 0;
}
