// Feeds arbitrary files to the published document reader: the chunk file,
// the publish settings (expiry, password, publish information), the
// compression record, the partition with its geometry, hierarchies and
// paged properties, statistics, saved name and elements.
// Each must read or refuse the input with a file status, without a crash, a
// hang or a leak. The reading road is TkTkdReadFuzz.h's.
#include <cstddef>
#include <cstdint>

#include "../tests/TestElements.h"
#include "TkTkdReadFuzz.h"
#include "attribute/LcOaPublishAttribute.h"
#include "attribute/LcOaTransform.h"
#include "chunk/LcUChunkStream.h"
#include "document/LcOpTkdReadStream.h"
#include "paging/LcUPage.h"
#include "partition/LcOaPartition.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "scene/LcOaGroup.h"
#include "scene/LcOpScene.h"
#include "time/LcUTime.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

namespace
{

int Start()
{
    TkFuzzStartQuiet();
    LcOpScene::Initialise();
    LcOaGroup::Initialise();
    LcOaPublishAttribute::Initialise();
    TestElementClassesInitialise();
    LcOpTkdReadStream::Initialise();
    // Partitions with geometry, hierarchies and paged properties.
    LcUTime::Initialise();
    LcOcPrioritizedTraversal::Initialise();
    LcOaTransform::Initialise();
    LcOaPartition::Initialise();
    LcUChunkStream::Initialise();
    LcUPage::Initialise();
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    // The last byte chooses the road, so that every input is read both
    // ways as the fuzzer varies it.
    TkTkdReadFuzz(data, size, size && (data[size - 1] & 1));
    return 0;
}
