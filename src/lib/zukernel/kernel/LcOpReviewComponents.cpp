/*
 * Runs two fixed lists of static calls. No count is kept here and no result is looked at, so each
 * call of either function goes through its whole list.
 */
#include "kernel/LcOpReviewComponents.h"

#include "attribute/LcOaPublishAttribute.h"
#include "attribute/LcOaTransform.h"
#include "chunk/LcUChunkStream.h"
#include "kernel/LcOpKernel.h"
#include "light/LcOaLight.h"
#include "paging/LcUPage.h"
#include "partition/LcOaPartition.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "time/LcUTime.h"
#include "viewer/LcOaViewer.h"

namespace LcOpReviewComponents
{
void Initialise()
{
    LcUTime::Initialise();
    LcOcPrioritizedTraversal::Initialise();
    LcOaTransform::Initialise();
    LcOaPartition::Initialise();
    LcUChunkStream::Initialise();
    LcUPage::Initialise();
    LcOpKernel::Initialise();
    LcOpStandardElements::Initialise();
    LcOpShadowElements::Initialise();
    LcOaViewer::Initialise();
    LcOaLight::Initialise();
    LcOaPublishAttribute::Initialise();
}

// Mirrors Initialise from the bottom up, so that a component stops while those started before it
// are still running. A component added to one list needs the matching place in the other: the
// shadow elements start after the standard elements and stop before them.
void Terminate()
{
    LcOaPublishAttribute::Terminate();
    LcOaLight::Terminate();
    LcOaViewer::Terminate();
    LcOpShadowElements::Terminate();
    LcOpStandardElements::Terminate();
    LcOpKernel::Terminate();
    LcUPage::Terminate();
    LcUChunkStream::Terminate();
    LcOaPartition::Terminate();
    LcOaTransform::Terminate();
    LcOcPrioritizedTraversal::Terminate();
    LcUTime::Terminate();
}
} // namespace LcOpReviewComponents
