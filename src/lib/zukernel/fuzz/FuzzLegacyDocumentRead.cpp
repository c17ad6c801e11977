// Feeds arbitrary input to the readers of the oldest document layouts (the
// single-stream file set and the single-archive published document): each
// must read or refuse the input without a crash, a hang or a leak. The
// input's layout is TkLegacyFuzz.h's.
#include <cstddef>
#include <cstdint>

#include "TkLegacyFuzz.h"
#include "standard/LcOpStandardElements.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

namespace
{

int Start()
{
    TkFuzzStartQuiet();
    LcOpStandardElements::Initialise();
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    TkLegacyFuzzRead(data, size);
    return 0;
}
