// Primitives with triangle meshes read from any bytes as object streams
// and tag archives:
// every read ends with a primitive whose strips name its own vertices or
// with none; no read outside memory, no hang, nothing leaked.
#include "MeshStreamFuzzInput.h"
#include "TkXmlTextParser.h"
#include "licrypto.h"
#include "liobject.h"
#include "limemman.h"
#include "lipoly.h"
#include "lirlaio.h"

#include <cstdlib>

namespace
{

bool Start()
{
    LiSystemInitialise();
    for (LtEntryFunc entry : {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
                              LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators})
        LiInstallModule(entry);
    LiSystemStart();
    LtData mode{}, version{};
    mode.type = version.type = LtTypeEnum;
    mode.value.n32 = 2;
    version.value.n32 = 0x07020300;
    LiControlSet(0x950001, &mode);
    LiControlSet(0x950002, &version);
    RlObjectCallBackSet(0x700003, reinterpret_cast<LtFunc>(meshstreamfuzz::FixedSeeds));
    TkXmlParserInstall();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    (void)started;
    if (!meshstreamfuzz::MeshStreamBytes(data, size))
        std::abort();
    return 0;
}
