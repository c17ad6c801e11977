// The tests' movie atom reader over any bytes: it must end with a tree or
// a fault, never read outside the buffer.
#include "MovieAtoms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::vector<unsigned char> bytes(data, data + size);
    MovieReader reader(bytes);
    volatile size_t children = reader.Root().children.size();
    (void)children;
    return 0;
}
