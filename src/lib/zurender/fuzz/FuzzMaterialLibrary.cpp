// Feeds arbitrary material library files to the material list's load,
// append and merge, over a review with the kit, the kernel and the
// materials element started as the module starts them. Each must read the
// library or refuse it without a crash, a hang or a leak, and a refused
// library must leave the review's materials untouched. The input's layout
// is MaterialLibraryFuzz.h's.
#include "MaterialLibraryFuzz.h"
#include "ZurenderFuzzKit.h"

#include <cstdlib>

namespace
{

// The review and the kit stay up to the end of the process (destroying the
// review at exit would destroy its kit entities after the thread-local state
// the kit keeps has gone); each input's materials go with the input.
MaterialLibraryFuzzReview *s_review = nullptr;

int Start()
{
    ZurenderFuzzStartKit();
    LcOpKernel::Initialise();
    LcOwVistrelElement::Initialise();
    s_review = new MaterialLibraryFuzzReview;
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    if (MaterialLibraryFuzzRead(data, size, s_review) < 0)
        std::abort();
    s_review->Empty();
    return 0;
}
