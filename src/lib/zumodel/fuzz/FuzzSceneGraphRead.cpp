// Feeds arbitrary bytes to the readers of the scene graph's classes: nodes,
// groups, transform attributes, run transforms and lights, read one object
// after another from one document. Each must be refused or read without a
// crash, a hang or a leak; a group may never come back holding itself.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "TkArchiveFuzz.h"

#include "archive/LcOaArchive.h"
#include "attribute/LcOaTransform.h"
#include "error/LcUError.h"
#include "light/LcOaLight.h"
#include "memory/LcUMemory.h"
#include "partition/LcOaPartition.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUZFilter.h"
#include "transform/LcOaRunTransform.h"

namespace
{

// Objects after the first are read only up to this many per input.
constexpr int kMaxObjects = 64;

int Start()
{
    TkFuzzStartQuiet();
    LcOaArchive::Initialise();
    LcOaTransform::Initialise();
    LcOaPartition::Initialise();
    LcOaRunTransform::Initialise();
    LcOaLight::Initialise();
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    TkFuzzReadArchiveObjects(data, size, kMaxObjects);
    return 0;
}
