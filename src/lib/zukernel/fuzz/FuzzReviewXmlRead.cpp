// Feeds arbitrary input to the XML forms of the review objects: saved-view
// trees, comment lists, redline lists and selection set lists. Each must
// read or refuse the input without a crash, a hang or a leak. The input's
// layout is TkReviewXmlFuzz.h's.
#include <cstddef>
#include <cstdint>

#include "TkReviewXmlFuzz.h"
#include "document/LcXLibrary.h"
#include "findcache/LcOpFindCache.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

namespace
{

int Start()
{
    TkFuzzStartQuiet();
    LcXLibrary::Initialise();
    LcOpView::Initialise();
    LcOpSelectionSet::Initialise();
    LcOpFindCache::Initialise();
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    TkReviewXmlFuzzRead(data, size);
    return 0;
}
