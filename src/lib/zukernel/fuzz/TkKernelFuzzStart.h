// The start of the fuzz targets that read whole documents into scenes or a
// kernel: quiet error posts, the kernel's and the standard element
// classes, the scene graph classes a document holds, the test element
// classes and the built-in plug-ins. Called once per process.
#pragma once

#include "../tests/TestElements.h"
#include "attribute/LcOaPublishAttribute.h"
#include "attribute/LcOaTransform.h"
#include "chunk/LcUChunkStream.h"
#include "kernel/LcOpKernel.h"
#include "light/LcOaLight.h"
#include "paging/LcUPage.h"
#include "partition/LcOaPartition.h"
#include "plugindb/LcOpDB.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "scene/LcOaGroup.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "time/LcUTime.h"
#include "viewer/LcOaViewer.h"
#include "zumodel/fuzz/TkArchiveFuzz.h"

inline int TkKernelFuzzStart()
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
