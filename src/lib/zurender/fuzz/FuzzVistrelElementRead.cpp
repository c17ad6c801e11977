// Feeds arbitrary input to the Vistrel element's readers: its record in a
// document (the current form, or the older one up to version 38, by the
// document's version), one delta record of an undo record, and its value
// in a raw stream at versions 0 to 72, with any element action, over the
// kit as the module starts it. Each must read or refuse the input without
// a crash, a hang or a leak. The input's layout is VistrelElementFuzz.h's.
#include "VistrelElementFuzz.h"
#include "ZurenderFuzzKit.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

#include <cstdlib>
#include <sanitizer/lsan_interface.h>
#include <string>

namespace
{

VistrelFuzzModel *s_model = nullptr;
// At exit: the model goes, before the target's folder. The kit stays: its
// thread-local state is gone by then.
void Stop()
{
    delete s_model;
    s_model = nullptr;
}

int Start()
{
    // Posts go nowhere, and the memory pools allocate from the heap, which
    // the leak checker searches.
    TkFuzzStartQuiet();
    ZurenderFuzzStartKit();
    // The scene model's runtime hierarchy keeps a block of its own where
    // the leak checker cannot follow the pointer: the model, made once for
    // the run, is left out of its search.
    __lsan_disable();
    s_model = new VistrelFuzzModel;
    __lsan_enable();
    std::atexit(Stop);
    // The kit loads its shader data and makes its first thumbnail once, on
    // first use; done here, every input leaves the heap as it found it.
    VistrelFuzzWarmUp(s_model);
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    VistrelFuzzRead(data, size, s_model);
    return 0;
}
