// Feeds arbitrary bytes to the readers of every stored attribute class:
// transforms, materials, semantic priorities, names, texts, 64-bit numbers,
// binary blocks, property sets and publishing data, alone or on a group,
// read one object after another from one document, with the proxies of old
// versions in play. Each must be refused or read without a crash, a hang
// or a leak.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "TkArchiveFuzz.h"

#include "archive/LcOaArchive.h"
#include "attribute/LcOaBinaryAttribute.h"
#include "attribute/LcOaMaterial.h"
#include "attribute/LcOaNameAttribute.h"
#include "attribute/LcOaNat64Attribute.h"
#include "attribute/LcOaPropertyAttribute.h"
#include "attribute/LcOaPublishAttribute.h"
#include "attribute/LcOaSemanticPriority.h"
#include "attribute/LcOaTransform.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "partition/LcOaPartition.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUZFilter.h"
#include "unit/LcOaGlobalProps.h"

namespace
{

// Objects after the first are read only up to this many per input.
constexpr int kMaxObjects = 64;

int Start()
{
    TkFuzzStartQuiet();
    LcOaArchive::Initialise();
    LcOaGlobalProps::Initialise();
    LcOaTransform::Initialise();
    LcOaMaterial::Initialise();
    LcOaSemanticPriority::Initialise();
    LcOaNat64Attribute::Initialise();
    LcOaNameAttribute::Initialise();
    LcOaPropertyAttribute::Initialise();
    LcOaPublishAttribute::Initialise();
    LcOaBinaryAttribute::Initialise();
    LcOaPartition::Initialise();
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
