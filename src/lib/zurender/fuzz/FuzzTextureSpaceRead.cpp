// Feeds arbitrary input to the readers of texture spaces: the dictionary's
// record, its older path-map form and one texture space's record, at any
// document version and element action, with the kit started as the module
// starts it over the data beside its library. Each must read or refuse the
// input without a crash, a hang or a leak. The input's layout is
// TextureSpaceFuzz.h's.
//
// Each input gets a model of its own, made before the read and gone after
// it. The model's nodes live in the scene model's own memory, which the
// leak checker does not search, so a model kept from one input to the next
// would have its nodes' lists reported as lost whenever an input made the
// fuzzer look for leaks.
#include "TextureSpaceFuzz.h"
#include "ZurenderFuzzKit.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = (ZurenderFuzzStartKit(), true);
    (void)started;
    TextureSpaceFuzzModel model;
    if (!model.updated)
        std::abort();
    TextureSpaceFuzzRead(data, size, &model);
    return 0;
}
