// Feeds arbitrary bytes to the reader of scratch geometry page files as one
// stored entry: it must give a geometry or refuse the entry, without a
// crash, a hang or a leak. The reading road is TkScratchFuzz.h's.
#include <cstddef>
#include <cstdint>

#include "TkScratchFuzz.h"
#include "archive/LcOaArchive.h"
#include "paging/LcUPage.h"
#include "strip/ZuglTriStripSet.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

namespace
{

int Start()
{
    TkFuzzStartQuiet();
    LcUPage::Initialise();
    LcOaArchive::Initialise();
    ZuglTriStripSet::Initialise();
    ZuglGeomRef::Initialise();
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    static LcUFileURL access;
    TkScratchFuzzRead(&access, data, size);
    return 0;
}
