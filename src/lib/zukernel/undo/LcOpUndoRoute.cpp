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
#include "stream/LcUWriteStream.h"

namespace
{

// The routes read here hold few nodes; longer ones still read whole.
constexpr int kRouteReserve = 16;

} // namespace

namespace
{

// ReadIndexRoute's work.
inline int IndexRoute(LcUReadStream *stream, LcOaNode *root, LcOaTempPath *route, std::vector<int> *indices)
{
    route->Clear();
    if (indices)
        indices->clear();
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
        if (indices)
            indices->push_back(index);
    }
    return 1;
}

// FragmentAt's work: the fragment at position in the link of route (the
// route's FindFragPath), with own set to that link when the route is the
// link's own from a head without parent and each group on it holds each
// child once.
LcOaFragment *FragmentOfRoute(LcUReadStream *stream, const LcOaTempPath &route, const LcOaFragPath **own)
{
    int position = stream->ReadInt32();
    if (stream->IsError() || route.Size() == 0)
        return nullptr;
    const LcOaFragPath *link = nullptr;
    int exact = 0;
    const LcOaNode *tail = route.GetTail();
    const LcOaPathLink *first = tail->IsGeometry() ? tail->GetFirstInstance() : nullptr;
    if (first && !first->GetNextInstance() && first->GetNode() == tail) {
        // The tail's one link, as FindFragPath answers it: on the route when
        // the links above it hold the route's nodes.
        const LcOaPathLink *up = first->GetParent();
        int i = route.Size() - 1;
        exact = 1;
        while (i-- > 0 && up && up->GetNode() == route.GetNode(i)) {
            const LcOaNode *node = up->GetNode();
            exact = exact && node->IsGroup() && static_cast<const LcOaGroup *>(node)->HoldsEachChildOnce();
            up = up->GetParent();
        }
        if (i >= 0)
            return nullptr;
        link = static_cast<const LcOaFragPath *>(first);
        exact = exact && !up;
    } else {
        link = route.FindFragPath();
    }
    if (!link || position < 0 || position >= link->GetNumFragments())
        return nullptr;
    if (own && exact)
        *own = link;
    return static_cast<LcOaFragment *>(link->GetFragment(position));
}

} // namespace

int LcOpUndoRoute::ReadIndexRoute(LcUReadStream *stream, LcOaNode *root, LcOaTempPath *route,
                                  std::vector<int> *indices)
{
    return IndexRoute(stream, root, route, indices);
}

LcOaFragment *LcOpUndoRoute::FragmentAt(LcUReadStream *stream, const LcOaTempPath &route)
{
    return FragmentOfRoute(stream, route, nullptr);
}

int LcOpUndoRoute::ReadFragRoute(LcUReadStream *stream, LcOaNode *root, Stored *route)
{
    route->m_target = nullptr;
    route->m_link = nullptr;
    if (!IndexRoute(stream, root, &route->m_nodes, &route->m_indices))
        return 0;
    route->m_stamp = LcOaGroup::GetNextChildrenStamp();
    route->m_target = FragmentOfRoute(stream, route->m_nodes, &route->m_link);
    return 1;
}

int LcOpUndoRoute::WriteFragRoute(LcUWriteStream *stream, const LcOaFragment *fragment, const Stored &route)
{
    const LcOaFragPath *link = fragment ? fragment->GetFragPath() : nullptr;
    const int count = route.m_nodes.Size();
    if (!link || count < 2 || route.m_indices.size() != (size_t)(count - 1))
        return 0;
    // Found by the reading, and no group's children changed since: the
    // indices still name the route's nodes, each at its first place, and
    // the link still stands where it stood.
    if (route.m_link != link || route.m_stamp != LcOaGroup::GetNextChildrenStamp()) {
        // The link's own route, from its head: the nodes the search's path holds.
        const LcOaPathLink *up = link;
        for (int i = count; i-- > 0; up = up->GetParent())
            if (!up || up->GetNode() != route.m_nodes.GetNode(i))
                return 0;
        if (up)
            return 0;
        // The search writes the first place each child stands in its group.
        for (int i = 1; i < count; ++i) {
            const LcOaNode *parent = route.m_nodes.GetNode(i - 1);
            const LcOaNode *child = route.m_nodes.GetNode(i);
            int index = route.m_indices[(size_t)i - 1];
            if (!parent->IsGroup())
                return 0;
            const LcOaGroup *group = static_cast<const LcOaGroup *>(parent);
            if (index < 0 || index >= group->GetNumChildren() || group->GetChild(index) != child)
                return 0;
            if (!group->HoldsEachChildOnce() && group->FindChild(child) != index)
                return 0;
        }
    }
    // The implicit form with child indices alone: the count, the flags, no
    // path features and no per-node flags, one index a node after the root.
    stream->WriteInt32(count);
    stream->WriteBitfield(LcOaBasePath::ImplicitChildIndex);
    for (int index : route.m_indices)
        stream->WriteInt32(index);
    int position = -1;
    for (int i = 0; i < link->GetNumFragments(); ++i)
        if (link->GetFragment(i) == fragment) {
            position = i;
            break;
        }
    stream->WriteInt32(position);
    return 1;
}
