// Feeds random names, find texts and replacements to the rename of
// several entities. The checks are EntityRenameFuzz.h's.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"

#include "EntityRenameFuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (StartKit(Modules::NoOpenGL) != 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (FwFuzzEntityRename(data, size) != 0)
        std::abort();
    return 0;
}
