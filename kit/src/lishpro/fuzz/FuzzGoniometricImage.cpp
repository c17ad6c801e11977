// Random goniometric images read as emission sets and loaded into
// goniometric lights (see FuzzGoniometricImage.h); an intensity that is not
// finite from finite texels aborts the run, and nothing may crash, hang,
// read out of bounds or leak.
#include "FuzzGoniometricImage.h"
#include "dr_drivr.h"
#include "ss_entry.h"

#include <cstdlib>

namespace
{

// Diagnostics of damaged images are expected: none is printed.
LtStatus Quiet(LtStatus, LtNat32, LtNat32, LtNat32, const LtData *)
{
    return 0;
}

bool Start()
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryDriver);
    LiInstallModule(LiEntryProShaders);
    if (LiSystemStart() != 0)
        return false;
    LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(Quiet));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        return 0;
    if (FuzzGoniometricImage(data, size))
        std::abort();
    return 0;
}
