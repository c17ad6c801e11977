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
// the other targets keep theirs. They are made before the first input, so
// that what Qt and the kit keep for the process is not taken for an
// input's leak.
DropZoneFuzzReview *s_review = nullptr;

void Start()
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
    // A first drag, so that what the first drop makes once (Qt's fonts and
    // cursors among it) is made here.
    const uint8_t nothing[3] = {1, 0, 0};
    DropZoneFuzzDrop(nothing, sizeof nothing, s_review);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (DropZoneFuzzDrop(data, size, s_review) < 0)
        std::abort();
    return 0;
}
