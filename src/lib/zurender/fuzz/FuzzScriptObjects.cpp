// Feeds arbitrary VARIANTs to the arguments of kit shaders of every kind and
// arbitrary keys to the argument and user-material collections, through the
// element object over a small review, with the kit started as the module
// starts it. Every call must answer as the objects may (ScriptObjectsFuzz.h
// gives the layout), never crash.
#include "ScriptObjectsFuzz.h"
#include "ZurenderFuzzKit.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

scripttest::ScriptWorld *s_world = nullptr;
IDispatch *s_element = nullptr;
std::string s_folder;

void Stop()
{
    if (s_element)
        s_element->Release();
    s_element = nullptr;
    delete s_world;
    s_world = nullptr;
    std::system(("rm -rf '" + s_folder + "'").c_str());
}

int Start()
{
    s_folder = ZurenderFuzzStartKit();
    LcOpKernel::Initialise();
    LcOwVistrelElement::Initialise();
    s_world = new scripttest::ScriptWorld;
    s_element = s_world->ElementObject().Detach();
    if (!s_element)
        std::abort();
    std::atexit(Stop);
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    const std::string failures = scriptfuzz::RunOne(s_element, data, size);
    if (!failures.empty()) {
        std::fprintf(stderr, "%s", failures.c_str());
        std::abort();
    }
    return 0;
}
