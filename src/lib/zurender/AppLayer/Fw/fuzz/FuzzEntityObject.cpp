// Feeds random bytes to the reader of clipboard and drag-and-drop entity
// objects, in either layout. The checks are EntityObjectFuzz.h's.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"

#include "EntityObjectFuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (StartKit(Modules::NoOpenGL) != 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (FwFuzzEntityObject(data, size) != 0)
        std::abort();
    return 0;
}
