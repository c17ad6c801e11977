// Feeds arbitrary input to the readers of texture spaces: the dictionary's
// record, its older path-map form and one texture space's record, at any
// document version and element action, with the kit started as the module
// starts it over the data beside its library. Each must read or refuse the
// input without a crash, a hang or a leak. The input's layout is
// TextureSpaceFuzz.h's.
#include "TextureSpaceFuzz.h"
#include "ZurenderFuzzKit.h"

#include <cstdlib>
#include <string>

namespace
{

TextureSpaceFuzzModel *s_model = nullptr;
// At exit, before the libraries' own clean-up: the model goes as a model
// does (its nodes' memory is the scene model's), before the target's folder.
// The kit stays: its thread-local state is gone by then.
void Stop()
{
    delete s_model;
    s_model = nullptr;
}

int Start()
{
    ZurenderFuzzStartKit();
    s_model = new TextureSpaceFuzzModel;
    if (!s_model->updated)
        std::abort();
    std::atexit(Stop);
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    TextureSpaceFuzzRead(data, size, s_model);
    return 0;
}
