#include "undo/LcOpUndoRoute.h"

#include "fragment/LcOaFragment.h"
#include "path/LcOaBasePath.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaImplicitPathMatcher.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaTempPath.h"
#include "scene/LcOaGroup.h"
#include "scene/LcOaNode.h"
#include "stream/LcUReadStream.h"

namespace
{

// The routes read here hold few nodes; longer ones still read whole.
constexpr int kRouteReserve = 16;

} // namespace

int LcOpUndoRoute::ReadIndexRoute(LcUReadStream *stream, LcOaNode *root, LcOaTempPath *route)
{
    route->Clear();
    int count = stream->ReadInt32();
    if (stream->IsError() || count < 2 || count > LcOaBasePath::kMaxStoredNodes)
        return 0;
    unsigned flags = stream->ReadBitfield();
    // Child indices only: no boxes, and no per-node flags or features.
    if (stream->IsError() || flags != LcOaBasePath::ImplicitChildIndex)
        return 0;
    LcOaPathLink *rootLink = root ? root->GetFirstInstance() : nullptr;
    if (!rootLink || !LcOaImplicitPathMatcher::UnboxedRouteIsExact())
        return 0;
    LcOaNode *node = rootLink->GetNode();
    route->Reserve(count < kRouteReserve ? count : kRouteReserve);
    route->Push(node);
    for (int i = 1; i < count; ++i) {
        int index = stream->ReadInt32();
        if (stream->IsError() || !node->IsGroup())
            return 0;
        const LcOaGroup *group = static_cast<const LcOaGroup *>(node);
        if (index < 0 || index >= group->GetNumChildren())
            return 0;
        node = group->GetChild(index);
        route->Push(node);
    }
    return 1;
}

LcOaFragment *LcOpUndoRoute::FragmentAt(LcUReadStream *stream, const LcOaTempPath &route)
{
    int position = stream->ReadInt32();
    if (stream->IsError() || route.Size() == 0)
        return nullptr;
    const LcOaFragPath *link = route.FindFragPath();
    if (!link || position < 0 || position >= link->GetNumFragments())
        return nullptr;
    return static_cast<LcOaFragment *>(link->GetFragment(position));
}
