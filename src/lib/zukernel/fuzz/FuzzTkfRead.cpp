// Feeds arbitrary input to the file-set document reader, both phases, and
// writes what it read again: each input must be read or refused with a
// status, without a crash, a hang or a leak. The input's layout is
// TkTkfFuzz.h's.
#include <cstddef>
#include <cstdint>

#include "TkTkfFuzz.h"
#include "chunk/LcUChunkStream.h"
#include "standard/LcOpStandardElements.h"
#include "shadow/LcOpShadowElements.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

namespace
{

int Start()
{
    TkFuzzStartQuiet();
    LcUChunkStream::Initialise();
    LcOpStandardElements::Initialise();
    LcOpShadowElements::Initialise();
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    TkTkfFuzzRead(data, size);
    return 0;
}
