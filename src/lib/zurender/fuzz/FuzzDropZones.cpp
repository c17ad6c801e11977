// Feeds arbitrary drag data, as another program may offer it, to the drop
// zone over the review's selection tree: enter, move onto an item, drop.
// The zone must refuse what the framework cannot read without a crash, a
// hang or a leak, and the review's selection must be what it was before the
// drag. The input's layout is DropZoneFuzz.h's.
#include "DropZoneFuzz.h"
#include "ZurenderFuzzKit.h"

#include <cstdlib>

namespace
{

// The review, the tree and the kit stay up to the end of the process, as
// the other targets keep theirs.
DropZoneFuzzReview *s_review = nullptr;

int Start()
{
    ZurenderFuzzStartKit();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "zurender_fuzz_FuzzDropZones";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    LcOpKernel::Initialise();
    LcOwVistrelElement::Initialise();
    s_review = new DropZoneFuzzReview;
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    if (DropZoneFuzzDrop(data, size, s_review) < 0)
        std::abort();
    return 0;
}
