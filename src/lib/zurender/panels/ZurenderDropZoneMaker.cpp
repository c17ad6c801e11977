/*
 * Builds the drop zone for a requested kind and hands it out only when it found something to
 * watch; otherwise the zone is released and the caller gets null. The factory is registered
 * through a static call on the session view class, not on one view.
 */
#include "panels/ZurenderDropZoneMaker.h"

#include "panels/ZurenderSelectionSetsDropZone.h"
#include "panels/ZurenderSelectionTreeDropZone.h"
#include "panels/ZurenderViewDropZone.h"
#include "view/ZurenderSessionView.h"

namespace
{
// The zone, or null (released) when it found nothing to watch.
ZurenderTarnwickDropZone *Watching(ZurenderModelDropZone *zone)
{
    if (zone->IsWatching())
        return zone;
    zone->Release();
    return nullptr;
}
} // namespace

ZurenderTarnwickDropZone *ZurenderMakeDropZone(ZurenderTarnwickDropZone::Kind kind,
                                               ZurenderStateFacade *facade)
{
    switch (kind) {
    case ZurenderTarnwickDropZone::eVIEW:
        return Watching(new ZurenderViewDropZone(facade));
    case ZurenderTarnwickDropZone::eSELECTION_TREE:
        return Watching(new ZurenderSelectionTreeDropZone(facade));
    case ZurenderTarnwickDropZone::eSELECTION_SETS:
        return Watching(new ZurenderSelectionSetsDropZone(facade));
    }
    // A kind outside the three cases gives the same null as a missing target.
    return nullptr;
}

void ZurenderInstallDropZoneMaker()
{
    ZurenderSessionView::SetDropZoneMaker(ZurenderMakeDropZone);
}
