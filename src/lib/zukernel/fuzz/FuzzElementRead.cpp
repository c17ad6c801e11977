// Feeds arbitrary input to the readers of review elements: element record
// lists at any version (with the packed zlib blocks of old documents), the
// selection, the saved views tree and its undo deltas, comment lists, the
// current animation and the view settings. Each must read or refuse the
// input without a crash, a hang or a leak. The input's layout is
// TkElementFuzz.h's.
#include <cstddef>
#include <cstdint>

#include "../tests/TestElements.h"
#include "TkElementFuzz.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

namespace
{

int Start()
{
    TkFuzzStartQuiet();
    TestElementClassesInitialise();
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    TkElementFuzzRead(data, size);
    return 0;
}
