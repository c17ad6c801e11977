// Feeds arbitrary chunk files to the reader of the review documents' shared
// chunks and the published document's compression, statistics and publish
// chunks. Each must read or refuse the input without a crash, a hang or a
// leak. The reading road is TkTkdFuzz.h's.
#include <cstddef>
#include <cstdint>

#include "../tests/TestElements.h"
#include "TkTkdFuzz.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

namespace
{

int Start()
{
    TkFuzzStartQuiet();
    TestElementClassesInitialise();
    LcOpTkdReadStream::Initialise();
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    TkTkdFuzzRead(data, size);
    return 0;
}
