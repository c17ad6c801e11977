// IES files, with and without the keyword line, through the photometric
// reader (see FuzzPhotometricFile.h); the seeds are the tests' hand-written
// files and a file of the module's own writer.
#include "FuzzPhotometricFile.h"
#include "limemman.h"
#include "livm.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{

std::string StartedKit()
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryProShaders);
    LiSystemStart();
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tk-fuzz-ies-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern + "/";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string folder = StartedKit();
    FuzzPhotometricFile(folder, "fuzz.ies", data, size);
    return 0;
}
