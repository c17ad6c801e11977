// Triangle strips from any bytes: meshes with repeated corners, edges of
// three or more triangles, triangles given twice, quadrilaterals among the
// triangles and canonical vertices that name others, under every grower
// and orientation mode. Every call ends with one of its statuses and every
// strip names the primitive's own vertices: no read outside memory, no hang.
#include "StripFuzzInput.h"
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
    if (!stripfuzz::StripBytes(data, size))
        std::abort();
    return 0;
}
