// Feeds arbitrary input to the reader of user tree specification files:
// it must read or refuse the input without a crash, a hang or a leak. The
// input's layout is TkUserTreeSpecFuzz.h's.
#include <cstddef>
#include <cstdint>

#include "TkUserTreeSpecFuzz.h"
#include "archive/LcOaArchive.h"
#include "search/LcOpFind.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

namespace
{

int Start()
{
    TkFuzzStartQuiet();
    LcOaArchive::Initialise();
    LcOpFind::Initialise();
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    TkUserTreeSpecFuzzRead(data, size);
    return 0;
}
