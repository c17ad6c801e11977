#include "selection/LcOpSelection.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "action/LcOpModelAction.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaBasePath.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaPathLinkMap.h"
#include "path/LcOaPathLinkSet.h"
#include "scene/LcOaGroup.h"
#include "path/LcOaTempPath.h"
#include "pathset/LcOaPathMap.h"
#include "scene/LcOaNode.h"
#include "selection/LcOpPathContainedItState.h"
#include "selection/LcOpPathSelectedItState.h"
#include "selection/LcOpTailContainedItState.h"
#include "selection/LcOpTailSelectedItState.h"
#include "string/LcUString.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// From this many paths added at once the duplicate test hashes, and from
// this many stored paths the disjoint test walks up from each path through
// a hash set instead of comparing every pair.
constexpr int kHashedAddMin = 32;

LcUComponent s_component;

using PathSet = std::unordered_set<const LcOaPathLink *>;

// Whether the path or one of its ancestors is in the set.
bool IsAtOrBelow(const PathSet &set, const LcOaPathLink *path)
{
    for (const LcOaPathLink *up = path; up; up = up->GetParent())
        if (set.count(up))
            return true;
    return false;
}

const LcOaPathLink *LinkOf(const LcOaBasePath *path)
{
    return path ? path->FindLink() : nullptr;
}

LcOaPathLinkMap *StreamPathLinkMap(LcUStream *stream)
{
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    return context ? context->GetPathLinkMap() : nullptr;
}

} // namespace

int LcOpSelection::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpSelection", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcUError::Initialise();
    LcUString::Initialise();
    LcOaPartition::Initialise();
    return 1;
}

int LcOpSelection::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOaPartition::Terminate();
    LcUString::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcOpSelection::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOpSelection::GetComponent()
{
    return &s_component;
}

int LcOpSelection::IsPathSelected(const LcOaBasePath *path) const
{
    const LcOaPathLink *link = LinkOf(path);
    return link ? IsPathInSet(link) : 0;
}

int LcOpSelection::IsContained(const LcOaBasePath *path) const
{
    return IsContained(LinkOf(path));
}

void LcOpSelection::AddPath(const LcOaBasePath *path)
{
    AddPathToSet(LinkOf(path), 0);
}

void LcOpSelection::AddPathKnownUnique(const LcOaBasePath *path)
{
    AddPathToSet(LinkOf(path), 1);
}

void LcOpSelection::RemovePath(const LcOaBasePath *path)
{
    RemovePathFromSet(LinkOf(path));
}

void LcOpSelection::TogglePath(const LcOaBasePath *path)
{
    if (const LcOaPathLink *link = LinkOf(path))
        TogglePath(link);
}

LcOpSelectPathIt LcOpSelection::BeginPathSelected() const
{
    return LcOpSelectPathIt(new LcOpPathSelectedItState(this, 0));
}

LcOpSelectPathIt LcOpSelection::EndPathSelected() const
{
    return LcOpSelectPathIt(new LcOpPathSelectedItState(this, 1));
}

LcOpSelectPathIt LcOpSelection::BeginTailSelected() const
{
    return LcOpSelectPathIt(new LcOpTailSelectedItState(this, 0));
}

LcOpSelectPathIt LcOpSelection::EndTailSelected() const
{
    return LcOpSelectPathIt(new LcOpTailSelectedItState(this, 1));
}

LcOpSelectPathIt LcOpSelection::BeginPathContained() const
{
    return LcOpSelectPathIt(new LcOpPathContainedItState(this, 0));
}

LcOpSelectPathIt LcOpSelection::EndPathContained() const
{
    return LcOpSelectPathIt(new LcOpPathContainedItState(this, 1));
}

LcOpSelectPathIt LcOpSelection::BeginTailContained() const
{
    return LcOpSelectPathIt(new LcOpTailContainedItState(this, 0));
}

LcOpSelectPathIt LcOpSelection::EndTailContained() const
{
    return LcOpSelectPathIt(new LcOpTailContainedItState(this, 1));
}

int LcOpSelection::IsSelectionSelected(const LcOpSelection &other) const
{
    for (int i = 0; i < other.m_paths.Size(); ++i)
        if (!IsPathInSet(other.m_paths[i]))
            return 0;
    return 1;
}

int LcOpSelection::IsContained(const LcOaPathLink *path) const
{
    if (!path)
        return 0;
    for (int i = 0; i < m_paths.Size(); ++i)
        if (m_paths[i]->Contains(path))
            return 1;
    return 0;
}

int LcOpSelection::IsContained(const LcOpSelection &other) const
{
    for (int i = 0; i < other.m_paths.Size(); ++i)
        if (!IsContained(other.m_paths[i]))
            return 0;
    return 1;
}

int LcOpSelection::IsAnyContained(const LcOpSelection &other) const
{
    for (int i = 0; i < other.m_paths.Size(); ++i)
        if (IsContained(other.m_paths[i]))
            return 1;
    return 0;
}

int LcOpSelection::IsContentsIntersected(const LcOpSelection &other) const
{
    return IsAnyContained(other) || other.IsAnyContained(*this);
}

int LcOpSelection::IsTailSelected(const LcOaNode *node) const
{
    for (int i = 0; i < m_paths.Size(); ++i)
        if (m_paths[i]->GetNode() == node)
            return 1;
    return 0;
}

int LcOpSelection::IsTailContained(const LcOaNode *node) const
{
    if (!node)
        return 0;
    // Down the node graph from every tail; a node shared by several groups
    // is visited once.
    std::unordered_set<const LcOaNode *> seen;
    std::vector<const LcOaNode *> pending;
    for (int i = 0; i < m_paths.Size(); ++i)
        pending.push_back(m_paths[i]->GetNode());
    while (!pending.empty()) {
        const LcOaNode *n = pending.back();
        pending.pop_back();
        if (!n || !seen.insert(n).second)
            continue;
        if (n == node)
            return 1;
        if (n->IsGroup()) {
            const LcOaGroup *g = static_cast<const LcOaGroup *>(n);
            for (int c = 0; c < g->GetNumChildren(); ++c)
                pending.push_back(g->GetChild(c));
        }
    }
    return 0;
}

int LcOpSelection::IsPathTailsSelected() const
{
    for (int i = 0; i < m_paths.Size(); ++i)
        for (const LcOaPathLink *link = m_paths[i]; link; link = link->GetParent()) {
            const LcOaNode *n = link->GetNode();
            if (n && !n->IsPartition() && n->GetCount() > 1)
                return 0;
        }
    return 1;
}

int LcOpSelection::IsAllSelected() const
{
    return m_paths.Size() == 1 && !m_paths[0]->GetParent();
}

int LcOpSelection::IsDisjoint() const
{
    int n = m_paths.Size();
    if (n >= kHashedAddMin) {
        // A path stored twice contains itself; otherwise a path is
        // contained when one of its ancestors is stored.
        std::unordered_set<const LcOaPathLink *> stored(m_paths.Begin(), m_paths.End());
        if ((int)stored.size() != n)
            return 0;
        for (int i = 0; i < n; ++i)
            for (const LcOaPathLink *up = m_paths[i]->GetParent(); up; up = up->GetParent())
                if (stored.count(up))
                    return 0;
        return 1;
    }
    for (int i = 0; i < m_paths.Size(); ++i)
        for (int j = 0; j < m_paths.Size(); ++j)
            if (i != j && m_paths[i]->Contains(m_paths[j]))
                return 0;
    return 1;
}

LcLBox3f LcOpSelection::BoundingBox(int mode) const
{
    LcLBox3f box;
    box.MakeEmpty();
    for (int i = 0; i < m_paths.Size(); ++i)
        box.ExtendBy(m_paths[i]->BoundingBox(mode));
    return box;
}

void LcOpSelection::RemoveAllWithTail(const LcOaNode *node)
{
    for (int i = m_paths.Size() - 1; i >= 0; --i)
        if (m_paths[i]->GetNode() == node)
            m_paths.Erase(m_paths.Begin() + i);
}

void LcOpSelection::SelectPathTails()
{
    LcUConstPtrVector<LcOaPathLink> old;
    old.Swap(m_paths);
    for (int i = 0; i < old.Size(); ++i)
        AddAllWithTail(old[i]->GetNode());
}

void LcOpSelection::MakeDisjoint()
{
    LcOaPathLinkSet::MakeDisjoint(&m_paths);
}

void LcOpSelection::Minimize()
{
    LcOaPathLinkSet::Minimize(&m_paths);
}

void LcOpSelection::MakeContainingSet(LcUConstPtrVector<LcOaPathLink> *out) const
{
    if (!out)
        return;
    *out = m_paths;
    LcOaPathLinkSet::Minimize(out);
}

void LcOpSelection::UniteContents(const LcOpSelection &other)
{
    if (&other == this || other.m_paths.Empty())
        return;
    if (m_paths.Empty()) {
        m_paths = other.m_paths;
        return;
    }
    UniteSelection(other);
    MakeDisjoint();
}

void LcOpSelection::IntersectContents(const LcOpSelection &other)
{
    if (&other == this || m_paths.Empty())
        return;
    if (other.m_paths.Empty()) {
        ClearSet();
        return;
    }
    // A path is contained when it or one of its ancestors is stored: each
    // test walks up once through a hash set, where comparing every pair of
    // paths grew with the square of the selections.
    const PathSet mine(m_paths.Begin(), m_paths.End());
    const PathSet theirs(other.m_paths.Begin(), other.m_paths.End());
    PathSet added;
    LcUConstPtrVector<LcOaPathLink> result;
    for (int i = 0; i < m_paths.Size(); ++i)
        if (IsAtOrBelow(theirs, m_paths[i]) && added.insert(m_paths[i]).second)
            result.PushBack(m_paths[i]);
    for (int i = 0; i < other.m_paths.Size(); ++i)
        if (IsAtOrBelow(mine, other.m_paths[i]) && added.insert(other.m_paths[i]).second)
            result.PushBack(other.m_paths[i]);
    m_paths.Swap(result);
}

void LcOpSelection::SubtractContents(const LcOpSelection &other)
{
    if (m_paths.Empty() || other.m_paths.Empty())
        return;
    if (&other == this) {
        ClearSet();
        return;
    }
    // Taking other's paths in order, a stored path goes with the first of
    // them at or above it, and a path of other cuts into the selection when
    // a stored path strictly above it is still there at its turn, that is,
    // when no earlier path of other is at or above that stored path. Each
    // answer is one walk up through hash maps, so the whole costs the paths
    // times their depth instead of the product of the two selections.
    constexpr int kNever = INT_MAX;
    std::unordered_map<const LcOaPathLink *, int> firstCut;
    for (int s = 0; s < other.m_paths.Size(); ++s)
        firstCut.emplace(other.m_paths[s], s);
    auto removedAt = [&firstCut](const LcOaPathLink *path) {
        int at = kNever;
        for (const LcOaPathLink *up = path; up; up = up->GetParent()) {
            auto it = firstCut.find(up);
            if (it != firstCut.end() && it->second < at)
                at = it->second;
        }
        return at;
    };
    std::unordered_map<const LcOaPathLink *, int> storedUntil;
    for (int t = 0; t < m_paths.Size(); ++t)
        storedUntil.emplace(m_paths[t], kNever);
    for (auto &entry : storedUntil)
        entry.second = removedAt(entry.first);
    std::vector<const LcOaPathLink *> cutting;
    for (int s = 0; s < other.m_paths.Size(); ++s) {
        const LcOaPathLink *cut = other.m_paths[s];
        for (const LcOaPathLink *up = cut ? cut->GetParent() : nullptr; up; up = up->GetParent()) {
            auto it = storedUntil.find(up);
            if (it != storedUntil.end() && it->second > s) {
                cutting.push_back(cut);
                break;
            }
        }
    }
    int kept = 0;
    for (int t = 0; t < m_paths.Size(); ++t)
        if (storedUntil.at(m_paths[t]) == kNever)
            m_paths.Begin()[kept++] = m_paths[t];
    m_paths.SetSize(kept);
    if (cutting.empty())
        return;
    MakeDisjoint();
    // Each such ancestor is split: on the way down to the cut path, every
    // child off the way is kept in its place. The paths are disjoint now
    // and stay so, so at most one stored path is at or above a cut, found
    // through a map of positions; a removed path leaves a hole that is
    // closed at the end, which keeps the order that erasing it would.
    std::unordered_map<const LcOaPathLink *, int> position;
    for (int t = 0; t < m_paths.Size(); ++t)
        position.emplace(m_paths[t], t);
    int holes = 0;
    LcUConstPtrVector<LcOaPathLink> way;
    for (const LcOaPathLink *cut : cutting) {
        auto found = position.end();
        for (const LcOaPathLink *up = cut; up && found == position.end(); up = up->GetParent())
            found = position.find(up);
        if (found == position.end())
            continue;
        const LcOaPathLink *top = found->first;
        const int at = found->second;
        position.erase(found);
        cut->MakePath(&way);
        int k = 0;
        while (k < way.Size() && way[k] != top)
            ++k;
        int added = 0;
        for (; k + 1 < way.Size(); ++k) {
            const LcOaPathLink *onWay = way[k + 1];
            for (const LcOaPathLink *child = way[k]->GetFirstChild(); child;
                 child = child->GetNextSibling()) {
                if (child == onWay)
                    continue;
                if (added++ == 0) {
                    m_paths.Begin()[at] = child;
                    position[child] = at;
                } else {
                    position[child] = m_paths.Size();
                    m_paths.PushBack(child);
                }
            }
        }
        if (!added) {
            m_paths.Begin()[at] = nullptr;
            ++holes;
        }
    }
    if (holes) {
        int n = 0;
        for (int t = 0; t < m_paths.Size(); ++t)
            if (m_paths[t])
                m_paths.Begin()[n++] = m_paths[t];
        m_paths.SetSize(n);
    }
}

void LcOpSelection::TogglePath(const LcOaPathLink *path)
{
    if (IsPathInSet(path))
        RemovePathFromSet(path);
    else
        AddPathToSet(path, 0);
}

void LcOpSelection::UniteSelection(const LcOpSelection &other)
{
    if (&other == this || other.m_paths.Empty())
        return;
    if (m_paths.Empty()) {
        m_paths = other.m_paths;
        return;
    }
    if (other.m_paths.Size() == 1) {
        AddPathToSet(other.m_paths[0], 0);
        return;
    }
    if (m_paths.Size() > 1) {
        AddPathsToSet(other.m_paths, 0);
        return;
    }
    // One path here: the other's paths come first, then this path.
    const LcOaPathLink *mine = m_paths[0];
    m_paths = other.m_paths;
    AddPathToSet(mine, 0);
}

void LcOpSelection::IntersectSelection(const LcOpSelection &other)
{
    if (&other == this || m_paths.Empty())
        return;
    const PathSet theirs(other.m_paths.Begin(), other.m_paths.End());
    int kept = 0;
    for (int i = 0; i < m_paths.Size(); ++i)
        if (theirs.count(m_paths[i]))
            m_paths.Begin()[kept++] = m_paths[i];
    m_paths.SetSize(kept);
}

void LcOpSelection::SubtractSelection(const LcOpSelection &other)
{
    if (&other == this) {
        ClearSet();
        return;
    }
    if (m_paths.Empty() || other.m_paths.Empty())
        return;
    // Each path of other takes away the first stored occurrence of itself
    // that is left: a path given k times takes away its first k
    // occurrences, in one pass over the selection.
    std::unordered_map<const LcOaPathLink *, int> removals;
    for (int i = 0; i < other.m_paths.Size(); ++i)
        if (other.m_paths[i])
            ++removals[other.m_paths[i]];
    int kept = 0;
    for (int i = 0; i < m_paths.Size(); ++i) {
        auto it = removals.find(m_paths[i]);
        if (it != removals.end() && it->second > 0) {
            --it->second;
            continue;
        }
        m_paths.Begin()[kept++] = m_paths[i];
    }
    m_paths.SetSize(kept);
}

void LcOpSelection::UpdateModel(LcOpModelAction *action)
{
    if (action)
        action->Apply(&m_paths);
}

void LcOpSelection::WriteContents(LcUWriteStream *stream) const
{
    LcOaPathLinkMap *map = StreamPathLinkMap(stream);
    if (!map) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    map->WritePathLinks(stream, m_paths);
}

void LcOpSelection::ReadContents(LcUReadStream *stream, unsigned version)
{
    ClearSet();
    LcOaPathLinkMap *map = StreamPathLinkMap(stream);
    if (!map) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    LcUConstPtrVector<LcOaPathLink> read;
    map->ReadPathLinks(stream, &read, version);
    // A damaged document may name one link twice; the selection keeps it once.
    AddPathsToSet(read, 0);
}

void LcOpSelection::AddAllWithTail(LcOaNode *node)
{
    for (const LcOaPathLink *link = node ? node->GetFirstInstance() : nullptr; link;
         link = link->GetNextInstance())
        AddPathToSet(link, 0);
}

void LcOpSelection::AddWritePathTK3(LcOaPathMap *map) const
{
    if (!map)
        return;
    for (int i = 0; i < m_paths.Size(); ++i) {
        LcOaTempPath path;
        m_paths[i]->MakePath(&path);
        map->AddPath(path);
    }
}

void LcOpSelection::WriteImplicitTK3(LcUWriteStream *stream, int useRedundantBits,
                                     const LcOaPathMap *map) const
{
    unsigned bits = useRedundantBits ? LcOaBasePath::RedundantBitsForVersion(stream) : 64;
    stream->WriteBoolean(0);
    stream->WriteInt32(m_paths.Size());
    for (int i = 0; i < m_paths.Size(); ++i) {
        LcOaTempPath path;
        m_paths[i]->MakePath(&path);
        if (map)
            map->WritePath(stream, &path);
        else
            LcOaBasePath::WriteImplicitTK3(stream, &path, bits);
    }
    stream->WriteInt32(0);
}

namespace
{

// The old layout's paths are searched for as every document path is: the
// best candidate of several taken, no partial route accepted, no merged
// partition assumed. The stream knows its own version.
constexpr unsigned kDocumentPathReadFlags = 0;

LcOaBasePath::ImplicitMatch ReadTK3Path(LcUReadStream *stream, LcOaPartition *partition,
                                        const LcOaPathMap *map, LcOaBasePath *path)
{
    if (map)
        return map->ReadPathTK3(stream, path);
    return LcOaBasePath::ReadImplicitTK3(partition, stream, path, kDocumentPathReadFlags);
}

int Resolved(LcOaBasePath::ImplicitMatch match)
{
    return match != LcOaBasePath::ImplicitNull && match != LcOaBasePath::ImplicitNone;
}

} // namespace

void LcOpSelection::ReadImplicitTK3(LcUReadStream *stream, LcOaPartition *partition, unsigned,
                                    const LcOaPathMap *map)
{
    ClearSet();
    stream->ReadBoolean();
    int n = stream->ReadInt32();
    if (stream->IsError())
        return;
    if (n < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    for (int i = 0; i < n && !stream->IsError(); ++i) {
        LcOaTempPath path;
        if (Resolved(ReadTK3Path(stream, partition, map, &path)))
            AddPathToSet(path.FindLink(), 0);
    }
    int m = stream->ReadInt32();
    if (stream->IsError())
        return;
    if (m < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    for (int e = 0; e < m && !stream->IsError(); ++e) {
        LcOaTempPath path;
        LcOaBasePath::ImplicitMatch match = ReadTK3Path(stream, partition, map, &path);
        if (stream->IsError())
            return;
        if (!Resolved(match) || path.IsEmpty()) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            return;
        }
        LcOaNode *tail = path.GetTail();
        LcUConstPtrVector<LcOaPathLink> links;
        int mixed = 0;
        while (Resolved(match) && !stream->IsError()) {
            if (const LcOaPathLink *link = path.FindLink()) {
                links.PushBack(link);
                mixed |= link->GetNode() != tail;
            }
            match = ReadTK3Path(stream, partition, map, &path);
        }
        if (mixed)
            AddPathsToSet(links, 0);
        else
            AddAllWithTail(tail);
    }
}

int LcOpSelection::IsPathInSet(const LcOaPathLink *path) const
{
    for (int i = 0; i < m_paths.Size(); ++i)
        if (m_paths[i] == path)
            return 1;
    return 0;
}

void LcOpSelection::AddPathToSet(const LcOaPathLink *path, int knownUnique)
{
    if (path && (knownUnique || !IsPathInSet(path)))
        m_paths.PushBack(path);
}

void LcOpSelection::AddPathsToSet(const LcUConstPtrVector<LcOaPathLink> &paths, int knownUnique)
{
    if (knownUnique) {
        // Appended in one pass into room taken once, nulls left out.
        const int start = m_paths.Size();
        if (m_paths.SetSize(start + paths.Size())) {
            const LcOaPathLink **out = m_paths.Begin() + start;
            for (int i = 0; i < paths.Size(); ++i)
                if (paths[i])
                    *out++ = paths[i];
            m_paths.SetSize((int)(out - m_paths.Begin()));
            return;
        }
    }
    if (knownUnique || paths.Size() < kHashedAddMin) {
        for (int i = 0; i < paths.Size(); ++i)
            AddPathToSet(paths[i], knownUnique);
        return;
    }
    // Many paths at once (a document's selection, a find's result): the
    // duplicate test goes through a hash set instead of the vector.
    std::unordered_set<const LcOaPathLink *> present(m_paths.Begin(), m_paths.End());
    for (int i = 0; i < paths.Size(); ++i)
        if (paths[i] && present.insert(paths[i]).second)
            m_paths.PushBack(paths[i]);
}

void LcOpSelection::TakePathsKnownUnique(LcUConstPtrVector<LcOaPathLink> *paths)
{
    if (m_paths.Empty() && std::find(paths->Begin(), paths->End(), nullptr) == paths->End()) {
        m_paths.Swap(*paths);
        paths->Clear();
        return;
    }
    AddPathsToSet(*paths, 1);
}

void LcOpSelection::RemovePathFromSet(const LcOaPathLink *path)
{
    if (!path)
        return;
    for (int i = 0; i < m_paths.Size(); ++i)
        if (m_paths[i] == path) {
            m_paths.Erase(m_paths.Begin() + i);
            return;
        }
}
