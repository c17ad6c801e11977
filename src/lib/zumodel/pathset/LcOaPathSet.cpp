/*
 * Holds paths as a tree in which routes with a common start share their steps; the set owns the
 * whole tree through m_root. Add grows it, Match walks it, and Remove and Minimize cut it, after
 * which pointers and iterators to the deleted steps are dead. The explicit stored form writes
 * object references with child counts. The implicit form writes a signed depth and a node record
 * for each step below the root, and its reader looks for the matching nodes under a root given by
 * the caller.
 */
#include "pathset/LcOaPathSet.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "object/LcOaBase.h"
#include "path/LcOaImplicitPathMatcher.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaTempPath.h"
#include "scene/LcOaGroup.h"
#include "scene/LcOaNode.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// A chain of steps for nodes from..end of the path; its top, and its last
// step through last.
LcOaPathSetNode *MakeChain(const LcOaBasePath &path, int from, LcOaPathSetNode **last)
{
    // from must be less than the path's length. The chain has no parent until the caller attaches
    // it or makes it the root.
    LcOaPathSetNode *top = new LcOaPathSetNode(path.GetNode(from), nullptr);
    LcOaPathSetNode *at = top;
    for (int i = from + 1; i < path.GetLength(); ++i) {
        LcOaPathSetNode *step = new LcOaPathSetNode(path.GetNode(i), nullptr);
        at->AddChild(step);
        at = step;
    }
    *last = at;
    return top;
}

// Whether node is below (or is) top through groups.
int IsBelow(const LcOaNode *top, const LcOaNode *node)
{
    std::vector<const LcOaNode *> work{top};
    // A node can be reached through several groups; each is searched once.
    std::unordered_set<const LcOaNode *> seen{top};
    while (!work.empty()) {
        const LcOaNode *at = work.back();
        work.pop_back();
        if (at == node)
            return 1;
        if (!at->IsGroup())
            continue;
        for (const LcOaNode *child : static_cast<const LcOaGroup *>(at)->GetChildren())
            if (seen.insert(child).second)
                work.push_back(child);
    }
    return 0;
}

} // namespace

LcOaPathSetIt LcOaPathSet::Begin() const
{
    if (!m_root)
        return End();
    LcOaPathSetIt it(m_root);
    while (it.IsValid() && !it.CurrentNode()->IsLeaf())
        it.Step();
    return it;
}

const LcOaPathSetNode *LcOaPathSet::Add(const LcOaBasePath &path, int minimize)
{
    if (path.IsEmpty())
        return nullptr;
    LcOaPathSetNode *last = nullptr;
    if (!m_root) {
        m_root = MakeChain(path, 0, &last);
        return last;
    }
    // The tree has a single root, so a path with another head cannot be held and is refused.
    if (path.GetNode(0) != m_root->GetNode())
        return nullptr;
    LcOaPathSetNode *at = m_root;
    int i = 1;
    for (; i < path.GetLength(); ++i) {
        // Follows the steps that exist and stops at the first missing one. With A/B/C in the set,
        // adding A/B/D stops at i = 2 on B, and only D is made.
        int index = at->FindChild(path.GetNode(i));
        if (index < 0)
            break;
        at = at->GetChild(index);
    }
    // The whole route exists already. It may end at an inner step, which stays inner: adding A/B
    // to a set with A/B/C changes nothing.
    if (i == path.GetLength())
        return at;
    LcOaPathSetNode *top = MakeChain(path, i, &last);
    at->AddChild(top);
    // Only steps on this route can have become complete, so the new branch is minimized first and
    // then its ancestors, one at a time. If group G has just X and Y, and the set holds G/X,
    // adding G/Y leaves G alone as a leaf.
    if (minimize) {
        top->Minimize(1);
        LcOaPathSetNode *up = at;
        for (;;) {
            up->Minimize(0);
            if (!up->IsLeaf() || !up->GetParent())
                break;
            up = up->GetParent();
        }
        // After a collapse the chain is gone: the highest collapsed step
        // stands for it.
        if (up->IsLeaf())
            return up;
        if (top->GetParent() != at || at->FindChild(top) < 0)
            return at;
        return top->IsLeaf() ? top : last;
    }
    return last;
}

const LcOaPathSetNode *LcOaPathSet::Add(const LcOaPathLink *link, int minimize)
{
    if (!link)
        return nullptr;
    return Add(LcOaTempPath(link), minimize);
}

int LcOaPathSet::AddPathsBetween(LcOaNode *node)
{
    const LcOaPathLink *first = node ? node->GetFirstInstance() : nullptr;
    if (!first)
        return 0;
    // An empty set takes the head of the first instance as its root; Add then refuses instances
    // under other heads. The result 1 therefore means that the node has instances, not that each
    // of them was added.
    if (!m_root)
        m_root = new LcOaPathSetNode(first->GetHeadLink()->GetNode(), nullptr);
    if (node == m_root->GetNode())
        return 1;
    for (const LcOaPathLink *link = first; link; link = link->GetNextInstance())
        Add(link, 0);
    return 1;
}

LcOaNode *LcOaPathSet::GetPartition() const
{
    return m_root && m_root->GetNode() && m_root->GetNode()->IsPartition() ? m_root->GetNode() : nullptr;
}

LcOaPathSet::MatchType LcOaPathSet::Match(const LcOaBasePath &path, const LcOaPathSetNode **step) const
{
    if (path.IsEmpty() || !m_root || path.GetNode(0) != m_root->GetNode())
        return PathUnrelated;
    const LcOaPathSetNode *at = m_root;
    for (int i = 1; i < path.GetLength(); ++i) {
        // Tested before the child lookup, because a leaf has no children and the path would
        // otherwise count as unrelated. With leaves A/B and A/C/D, the path A/B/X is covered by B,
        // A/B is in the set, A/C is a sub-path and A/X is unrelated, which leaves step unwritten.
        if (at->IsLeaf()) {
            if (step)
                *step = at;
            return PathCovered;
        }
        int index = at->FindChild(path.GetNode(i));
        if (index < 0)
            return PathUnrelated;
        at = at->GetChild(index);
    }
    if (step)
        *step = at;
    return at->IsLeaf() ? PathInSet : PathSubPath;
}

int LcOaPathSet::IsTailOfPathInSet(const LcOaNode *node) const
{
    for (LcOaPathSetIt it = BeginRoot(); it.IsValid(); it.Step())
        if (it.CurrentNode()->GetNode() == node)
            return 1;
    return 0;
}

int LcOaPathSet::IsContainedByPathInSet(const LcOaNode *node) const
{
    for (LcOaPathSetIt it = BeginRoot(); it.IsValid(); it.Step()) {
        const LcOaPathSetNode *step = it.CurrentNode();
        // A leaf stands for its whole scene subtree, so that is searched as well. An inner step
        // stands only for the children listed under it and is compared by itself.
        if (step->GetNode() == node || (step->IsLeaf() && IsBelow(step->GetNode(), node)))
            return 1;
    }
    return 0;
}

void LcOaPathSet::Remove(const LcOaPathSetNode *step, int collapse)
{
    if (!step || !m_root)
        return;
    // Removing a parent's last child would make the parent a leaf, which covers everything below
    // its node. Climbing first prevents this: with A/B/C as the only path, removing C climbs to A
    // and the set becomes empty.
    if (collapse)
        while (step->GetParent() && step->GetParent()->GetNumChildren() == 1)
            step = step->GetParent();
    LcOaPathSetNode *parent = step->GetParent();
    if (!parent) {
        Clear();
        return;
    }
    // RemoveChild hands the detached step back, and deleting it frees its subtree. The last
    // sibling moves into the gap, so the order of the walk can change.
    delete parent->RemoveChild(parent->FindChild(step));
}

void LcOaPathSet::Remove(const LcOaBasePath &path, int collapse)
{
    const LcOaPathSetNode *step = nullptr;
    // Only a path that ends at a leaf is removed; a prefix or a covered path leaves the set as it
    // is.
    if (Match(path, &step) == PathInSet)
        Remove(step, collapse);
}

void LcOaPathSet::Remove(const LcOaNode *node, int collapse)
{
    // Each round searches again from the root, because the removal deletes the step the iterator
    // stood on and, with collapse, perhaps steps above it.
    for (;;) {
        const LcOaPathSetNode *found = nullptr;
        for (LcOaPathSetIt it = BeginRoot(); it.IsValid() && !found; it.Step())
            if (it.CurrentNode()->GetNode() == node)
                found = it.CurrentNode();
        if (!found)
            return;
        Remove(found, collapse);
    }
}

LcLBox3f LcOaPathSet::BoundingBox(int skipHidden) const
{
    LcLBox3f box;
    box.MakeEmpty();
    for (LcOaPathSetIt it = Begin(); it.IsValid(); it.Next()) {
        LcLBox3f one = it->BoundingBox(skipHidden);
        // A set that is empty, or whose paths all have empty boxes, gives an empty box.
        if (!one.IsEmpty())
            box.ExtendBy(one);
    }
    return box;
}

void LcOaPathSet::Minimize()
{
    if (m_root)
        m_root->Minimize(1);
}

void LcOaPathSet::Clear()
{
    delete m_root;
    m_root = nullptr;
}

void LcOaPathSet::Init(const LcOaPathSet &other)
{
    // The old tree goes first, so other must not be this set; operator= tests for that.
    Clear();
    if (other.m_root)
        m_root = other.m_root->Copy();
}

// ---------------------------------------------------------------------------
// Explicit form

void LcOaPathSet::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteBoolean(m_root != nullptr);
    if (!m_root)
        return;
    std::vector<const LcOaPathSetNode *> work{m_root};
    while (!work.empty()) {
        const LcOaPathSetNode *step = work.back();
        work.pop_back();
        LcOaBase::Write(stream, step->GetNode());
        stream->WriteInt32(step->GetNumChildren());
        // Pushed in reverse so that children are popped in their stored order, each followed by
        // its own subtree. A with children B and C, and D below B, is written as A 2, B 1, D 0, C
        // 0.
        for (int i = step->GetNumChildren() - 1; i >= 0; --i)
            work.push_back(step->GetChild(i));
    }
}

void LcOaPathSet::ReadContents(LcUReadStream *stream)
{
    Clear();
    int present = stream->ReadBoolean();
    if (stream->IsError() || !present)
        return;
    // Each open step with the number of children still to read.
    struct Open
    {
        LcOaPathSetNode *m_step;
        int m_left;
    };
    std::vector<Open> open;
    for (;;) {
        LcOaBase *object = LcOaBase::ReadChecked(stream, LcOaNode::GetClassType());
        if (!object) {
            // A null reference is valid for the stream but not for a step, so it becomes a parse
            // error.
            if (!stream->IsError())
                stream->SetError(LcUStream::ePARSE_ERROR);
            break;
        }
        int count = stream->ReadInt32();
        if (stream->IsError())
            break;
        LcOaPathSetNode *step = new LcOaPathSetNode(static_cast<LcOaNode *>(object), nullptr);
        if (open.empty())
            m_root = step;
        else {
            // Each step is attached as soon as it is made, so that Clear can free a half-read tree
            // from m_root.
            open.back().m_step->AddChild(step);
            --open.back().m_left;
        }
        // The count only steers the loop and reserves no memory. Zero or less makes the step a
        // leaf.
        if (count > 0)
            open.push_back(Open{step, count});
        // One step can complete several ancestors at once, hence a loop. The read ends when the
        // root itself has no children left to read.
        while (!open.empty() && open.back().m_left <= 0)
            open.pop_back();
        if (open.empty())
            break;
    }
    if (stream->IsError())
        Clear();
}

// ---------------------------------------------------------------------------
// Implicit tree form

void LcOaPathSet::WriteContentsImplicit(LcUWriteStream *stream, unsigned flags) const
{
    if (!m_root) {
        stream->WriteEnum(0);
        return;
    }
    // The root's node is not stored, so a set of the root alone needs only this mark, and the
    // reader uses the root it is given.
    if (m_root->IsLeaf()) {
        stream->WriteEnum(1);
        return;
    }
    stream->WriteEnum(2);
    stream->WriteBitfield(flags);
    LcOaPathSetIt it = BeginRoot();
    // The first Step passes over the root, so each depth written is at least 1 and the closing 0
    // is unambiguous. Negative marks a leaf: root A with B, leaf C below B and then leaf D writes
    // 1, -2, -1, 0.
    for (it.Step(); it.IsValid(); it.Step()) {
        const LcOaPathSetNode *step = it.CurrentNode();
        int depth = it->GetLength() - 1;
        stream->WriteInt32(step->IsLeaf() ? -depth : depth);
        const LcOaNode *parent = step->GetParent()->GetNode();
        int index =
            parent->IsGroup() ? static_cast<const LcOaGroup *>(parent)->FindChild(step->GetNode()) : -1;
        LcOaBasePath::WriteNodeRecord(stream, step->GetNode(), index, flags);
        if (step->IsLeaf())
            it->WritePathFeatures(stream, flags, stream->GetFormatVersion());
    }
    stream->WriteInt32(0);
}

LcOaPathSet::ImplicitMatch
LcOaPathSet::ReadContentsImplicitImpl(LcOaNode *root, LcUReadStream *stream, unsigned readFlags,
                                      std::vector<const LcOaPathSetNode *> *idNodes,
                                      std::vector<ImplicitMatch> *idMatches)
{
    Clear();
    unsigned kind = stream->ReadEnum();
    if (stream->IsError())
        return LcOaBasePath::ImplicitNone;
    if (kind == 0)
        return LcOaBasePath::ImplicitExact;
    if (kind == 1) {
        m_root = new LcOaPathSetNode(root, nullptr);
        return LcOaBasePath::ImplicitExact;
    }
    if (kind != 2) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return LcOaBasePath::ImplicitNone;
    }
    LcOaImplicitPathMatcher matcher(root ? root->GetFirstInstance() : nullptr, readFlags,
                                    stream->GetCurrentReadVersion(), 32);
    matcher.ReadPathHeader(stream);
    // Becomes the numerically largest verdict among the matched paths, so it relies on the order
    // of the enum's values.
    int overall = LcOaBasePath::ImplicitExact;
    std::vector<double> scores;
    std::unordered_map<const LcOaPathSetNode *, size_t> stepIds;
    matcher.ReadTree(stream, [&](int, const LcOaTempPath &best, ImplicitMatch result) {
        // A stored path without a match is left out and does not affect the overall verdict, which
        // is ImplicitNone only if nothing at all was added.
        if (result == LcOaBasePath::ImplicitNone || best.IsEmpty())
            return;
        overall = std::max(overall, (int)result);
        // Adding without minimizing matters here: a collapse would delete steps that idNodes
        // already points to.
        const LcOaPathSetNode *step = Add(best, 0);
        if (!idNodes || !idMatches || !step)
            return;
        // Records pair with steps level by level from the deepest found; a
        // match by geometry stands for the stored leaf alone.
        double score = matcher.GetBestScore();
        // Add returned the step of the path's last node, so k and step climb together. The loop
        // stops before position 0, leaving the root's number to the caller.
        for (int k = best.GetLength() - 1; k >= 1 && step; --k, step = step->GetParent()) {
            int record = matcher.GetRecordIdOfPosition(k);
            if (record < 0)
                continue;
            size_t id = (size_t)record;
            // scores grows only along with the caller's two vectors, so both must be empty on
            // entry.
            if (id >= idNodes->size()) {
                idNodes->resize(id + 1, nullptr);
                idMatches->resize(id + 1, LcOaBasePath::ImplicitNone);
                scores.resize(id + 1, 0.0);
            }
            // A number that already has a step gives it up only for a unique match.
            if ((*idNodes)[id] && result != LcOaBasePath::ImplicitUnique)
                continue;
            // When two numbers claim one step, the higher score keeps it and a tie stays with the
            // holder. If number 3 holds it with 0.5 and number 5 comes with 0.8, slot 3 goes back
            // to null and ImplicitNone.
            auto held = stepIds.find(step);
            if (held != stepIds.end() && held->second != id) {
                if (scores[held->second] >= score)
                    continue;
                (*idNodes)[held->second] = nullptr;
                (*idMatches)[held->second] = LcOaBasePath::ImplicitNone;
            }
            (*idNodes)[id] = step;
            (*idMatches)[id] = result;
            scores[id] = score;
            stepIds[step] = id;
        }
    });
    return m_root ? (ImplicitMatch)overall : LcOaBasePath::ImplicitNone;
}
