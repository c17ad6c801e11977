// Feeds arbitrary files to a review kernel as published documents held by
// the caller: the built-in plug-in's scene reads them, the kernel makes the
// review of them, and a review that was made is paged in and saved again.
// Each input must load or be refused with a load status, without a crash,
// a hang or a leak. The road is TkKernelLoadFuzz.h's.
#include <cstddef>
#include <cstdint>

#include "../tests/TestElements.h"
#include "TkKernelLoadFuzz.h"
#include "attribute/LcOaPublishAttribute.h"
#include "attribute/LcOaTransform.h"
#include "chunk/LcUChunkStream.h"
#include "light/LcOaLight.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "scene/LcOaGroup.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "time/LcUTime.h"
#include "viewer/LcOaViewer.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

namespace
{

int Start()
{
    TkFuzzStartQuiet();
    LcOpKernel::Initialise();
    LcOpStandardElements::Initialise();
    LcOpShadowElements::Initialise();
    LcOaViewer::Initialise();
    LcOaLight::Initialise();
    LcOaGroup::Initialise();
    LcOaPublishAttribute::Initialise();
    TestElementClassesInitialise();
    LcUTime::Initialise();
    LcOcPrioritizedTraversal::Initialise();
    LcOaTransform::Initialise();
    LcOaPartition::Initialise();
    LcUChunkStream::Initialise();
    LcUPage::Initialise();
    LcOpDB::LoadPlugins(nullptr, 0);
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    TkKernelLoadFuzz(data, size);
    return 0;
}
