/*
 * Brings up the components a viewing program needs and then loads the plug-ins; the counterpart
 * releases the plug-ins and ends the components in the reverse order. A component added to
 * TkStartViewing needs its Terminate at the mirrored place in TkEndViewing.
 */
#include "TkViewingStart.h"

#include "attribute/LcOaPublishAttribute.h"
#include "attribute/LcOaTransform.h"
#include "chunk/LcUChunkStream.h"
#include "error/LcUError.h"
#include "library/LcUSysDynamicLib.h"
#include "light/LcOaLight.h"
#include "paging/LcUPage.h"
#include "partition/LcOaPartition.h"
#include "plugindb/LcOpDB.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "resource/LcUResource.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "string/LcUWideStringBuffer.h"
#include "time/LcUTime.h"
#include "kernel/LcOpKernel.h"
#include "viewer/LcOaViewer.h"

namespace
{

// Answers 1 to whatever is posted, without looking at it.
int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

} // namespace

void TkStartViewing()
{
    LcUError::Initialise();
    // Set before the other components start, so that the handler is already in place while they
    // do.
    LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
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
    // The folder's name is let go here, not after the memory manager has
    // ended and found it still allocated.
    {
        LcUWideStringBuffer libraries;
        LcUSysDynamicLib::GetPluginDirW(&libraries);
        LcUResource::AddStrings(libraries.GetString(), nullptr, nullptr);
    }
    // Plug-ins come last, when every component above has been started and the plug-in folder has
    // been given to the resources.
    LcOpDB::LoadPlugins(nullptr, 0);
}

void TkEndViewing()
{
    // Released first, while the components started before them still stand.
    LcOpDB::ReleasePlugins();
    LcOaPublishAttribute::Terminate();
    LcOaLight::Terminate();
    LcOaViewer::Terminate();
    LcOpShadowElements::Terminate();
    LcOpStandardElements::Terminate();
    // The kernel ends before the paging, chunk stream and partition components, which were started
    // ahead of it.
    LcOpKernel::Terminate();
    LcUPage::Terminate();
    LcUChunkStream::Terminate();
    LcOaPartition::Terminate();
    LcOaTransform::Terminate();
    LcOcPrioritizedTraversal::Terminate();
    LcUTime::Terminate();
}
