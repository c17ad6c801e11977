// Feeds arbitrary input to the XML form of find specifications: each must
// read or refuse the input without a crash, a hang or a leak, and what was
// read must write again. The input's layout is TkFindXmlFuzz.h's.
#include <cstddef>
#include <cstdint>

#include "TkFindXmlFuzz.h"
#include "document/LcXLibrary.h"
#include "findcache/LcOpFindCache.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

namespace
{

int Start()
{
    TkFuzzStartQuiet();
    LcXLibrary::Initialise();
    LcOpFindCache::Initialise();
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    TkFindXmlFuzzRead(data, size);
    return 0;
}
