// Feeds arbitrary input to the readers of selections stored in documents:
// the path link form and both third-version forms (implicit paths, and
// paths through a path map, with tail entries that name every instance of a
// node). Each must read or refuse the input without a crash, a hang or a
// leak, and keep only links of the model. The input's layout is
// TkSelectionFuzz.h's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "TkSelectionFuzz.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

namespace
{

// Made before the first input and freed at exit, so that the leak checks
// see neither its making nor its keeping as an input's.
LcOaPartition *g_model = nullptr;

void Stop()
{
    if (g_model)
        g_model->Unref();
    g_model = nullptr;
    LcOpSelection::Terminate();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TkFuzzStartQuiet();
    LcOaArchive::Initialise();
    LcOpSelection::Initialise();
    g_model = TkSelectionFuzzModel();
    std::atexit(Stop);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!g_model)
        LLVMFuzzerInitialize(nullptr, nullptr);
    LcOpSelection selection;
    TkSelectionFuzzRead(data, size, g_model, &selection);
    return 0;
}
