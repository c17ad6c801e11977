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

// The review is never destroyed, so its model is still held at exit, but
// through blocks the leak checker does not see as roots once the kernel's
// statics have gone; fontconfig keeps a few blocks of its configuration
// parse unreachable. Both are made once, before the first input.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:DropZoneFuzzReview::DropZoneFuzzReview\nleak:libfontconfig.so\n";
}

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
