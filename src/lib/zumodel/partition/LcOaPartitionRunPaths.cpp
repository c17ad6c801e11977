// The partition's run paths: building the tree of path links that unfolds
// every instance (whole, or only for children added since the last update),
// chaining each node's instances in walk order, and taking links out again
// when a child is removed or the run paths are dropped.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "error/LcUError.h"
#include "fragment/LcOaFragment.h"
#include "partition/LcOaLinkTree.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "shape/LcOaRunPath.h"

namespace
{

LcOaPathLink *NewLink(LcOaNode *node, LcOaPathLink *parent)
{
    if (node->IsGeometry())
        return new LcOaRunPath(node, parent);
    return new LcOaPathLink(node, parent);
}

} // namespace

int LcOaPartition::BuildRunPaths(int reuse)
{
    return BuildRunPathsFiltered(reuse, 0);
}

int LcOaPartition::BuildRunPathsFiltered(int reuse, int skipPendingAdds)
{
    DropRunPaths();
    // The last link of each node's chain, so that instances chain in the
    // order of a depth-first walk.
    std::unordered_map<LcOaNode *, LcOaPathLink *> lastInstance;
    auto chain = [&lastInstance](LcOaPathLink *link) {
        LcOaPathLink *&last = lastInstance[link->GetNode()];
        if (last)
            last->SetNextInstance(link);
        else
            link->GetNode()->FirstInstanceInternal() = link;
        last = link;
    };
    m_root_link = BuildLinkTree(nullptr, this, 1, reuse, chain, skipPendingAdds);
    if (!m_root_link)
        return 0;
    if (!skipPendingAdds) {
        // Every child has its links now: none is pending as added any more,
        // so that a document saved with these run paths says so.
        LcOaForEachLinkInTree(m_root_link, [](LcOaPathLink *link) {
            if (LcOaNode *node = link->GetNode()) {
                node->SetLocalModifiedInternal(node->GetLocalModified() & ~unsigned(eMODIFY_CHILD_ADDED));
                node->SetModifiedInternal(node->GetModified() & ~unsigned(eMODIFY_CHILD_ADDED));
            }
        });
    }
    return 1;
}

LcOaPathLink *LcOaPartition::BuildLinkTree(LcOaPathLink *parent, LcOaNode *top, int depth, int reuse,
                                           const std::function<void(LcOaPathLink *)> &chain,
                                           int skipPendingAdds)
{
    struct Frame
    {
        LcOaPathLink *m_link;
        int m_depth;
        // A kept link tree put in whole: chained, not expanded.
        int m_grafted;
    };
    std::vector<Frame> work;
    LcOaPathLink *made = nullptr;
    auto link = [&](LcOaNode *node, LcOaPathLink *above, int at) -> Frame {
        if (node != this && node->IsPartition()) {
            LcOaPartition *sub = static_cast<LcOaPartition *>(node);
            if (reuse && sub->CanGraftKeptLinks()) {
                LcOaPathLink *kept = sub->m_kept_root_link;
                sub->m_kept_root_link = nullptr;
                sub->m_add_compact_frags = 1;
                kept->SetParent(above);
                kept->SetNextSibling(nullptr);
                return {kept, at, 1};
            }
            // Kept fragments of a changed or not grafted partition are not
            // used: the partition is read from its graph.
            if (!sub->m_compact_frags.empty() || sub->m_kept_root_link)
                sub->DeleteCompactFrags();
        }
        return {NewLink(node, above), at, 0};
    };
    Frame first = link(top, parent, depth);
    made = first.m_link;
    work.push_back(first);
    while (!work.empty()) {
        Frame frame = work.back();
        work.pop_back();
        if (frame.m_grafted) {
            LcOaForEachLinkInTree(frame.m_link, [&chain](LcOaPathLink *kept) {
                if (kept->GetNode())
                    chain(kept);
            });
            continue;
        }
        // Chained when visited, so that the chains follow the walk's order.
        chain(frame.m_link);
        LcOaNode *node = frame.m_link->GetNode();
        if (!node->IsGroup())
            continue;
        const std::vector<LcOaNode *> &children = static_cast<LcOaGroup *>(node)->GetChildren();
        if (children.empty())
            continue;
        if (frame.m_depth >= kMaxRunPathDepth) {
            LcUError::Log("LcOaPartition::BuildRunPaths: instances deeper than %d links refused\n",
                          kMaxRunPathDepth);
            DeleteLinkTree(made);
            return nullptr;
        }
        LcOaPathLink **slot = &frame.m_link->EditFirstChild();
        size_t firstChild = work.size();
        const int pending = skipPendingAdds && (node->GetModified() & eMODIFY_CHILD_ADDED);
        for (LcOaNode *child : children) {
            // A child added since the run paths were made has none yet.
            if (pending && (child->GetLocalModified() & eMODIFY_CHILD_ADDED))
                continue;
            Frame next = link(child, frame.m_link, frame.m_depth + 1);
            *slot = next.m_link;
            slot = &next.m_link->EditNextSibling();
            work.push_back(next);
        }
        // Visit the children in list order.
        std::reverse(work.begin() + (std::ptrdiff_t)firstChild, work.end());
    }
    return made;
}

int LcOaPartition::CanGraftKeptLinks() const
{
    return m_kept_root_link && m_compact_frags_once && !GetFirstInstance() && GetModified() == 0 &&
           !m_kept_root_link->GetParent();
}

int LcOaPartition::BuildRunPathsIncremental()
{
    if (!m_root_link)
        return 0;
    // Appended at the end of each node's chain: the instances that were
    // there keep their place, and so their fragments and properties. Each
    // chain is walked to its end once, the first time a link joins it.
    std::unordered_map<LcOaNode *, LcOaPathLink *> tails;
    auto chain = [&tails](LcOaPathLink *link) {
        LcOaNode *node = link->GetNode();
        auto [at, fresh] = tails.try_emplace(node, nullptr);
        if (fresh)
            for (LcOaPathLink *tail = node->GetFirstInstance(); tail; tail = tail->GetNextInstance())
                at->second = tail;
        link->SetNextInstance(nullptr);
        if (at->second)
            at->second->SetNextInstance(link);
        else
            node->FirstInstanceInternal() = link;
        at->second = link;
    };
    struct Item
    {
        LcOaPathLink *m_link;
        int m_depth;
    };
    // The links a group's instance has, by node, in sibling order; the
    // children take them in order, so a node that is a child twice keeps
    // one link per occurrence.
    struct Existing
    {
        std::vector<LcOaPathLink *> m_links;
        size_t m_next = 0;
    };
    std::unordered_map<const LcOaNode *, Existing> existing;
    std::vector<LcOaPathLink *> order;
    std::vector<Item> work, deeper;
    work.push_back({m_root_link, 1});
    int done = 1;
    while (!work.empty() && done) {
        Item item = work.back();
        work.pop_back();
        LcOaNode *node = item.m_link->GetNode();
        if (!node || !node->IsGroup() || !(node->GetModified() & eMODIFY_CHILD_ADDED))
            continue;
        const std::vector<LcOaNode *> &children = static_cast<LcOaGroup *>(node)->GetChildren();
        existing.clear();
        size_t had = 0;
        for (LcOaPathLink *l = item.m_link->GetFirstChild(); l; l = l->GetNextSibling(), ++had)
            existing[l->GetNode()].m_links.push_back(l);
        // The new sibling list in child order: each child's link, an added
        // child without one getting its new links here.
        order.clear();
        deeper.clear();
        size_t kept = 0;
        for (LcOaNode *child : children) {
            auto found = existing.find(child);
            if (found != existing.end() && found->second.m_next < found->second.m_links.size()) {
                LcOaPathLink *link = found->second.m_links[found->second.m_next++];
                order.push_back(link);
                ++kept;
                // Something below may be new: walk on along the child's link.
                if (!(child->GetLocalModified() & eMODIFY_CHILD_ADDED) && child->IsGroup() &&
                    (child->GetModified() & eMODIFY_CHILD_ADDED))
                    deeper.push_back({link, item.m_depth + 1});
                continue;
            }
            if (!(child->GetLocalModified() & eMODIFY_CHILD_ADDED))
                continue;
            LcOaPathLink *made = item.m_depth < kMaxRunPathDepth
                                     ? BuildLinkTree(item.m_link, child, item.m_depth + 1, 1, chain)
                                     : nullptr;
            if (!made) {
                done = 0;
                break;
            }
            order.push_back(made);
        }
        // Links no child took (none in a consistent tree) stay, after the
        // others in their old order.
        if (kept < had)
            for (LcOaPathLink *l = item.m_link->GetFirstChild(); l; l = l->GetNextSibling()) {
                Existing &links = existing[l->GetNode()];
                if (std::find(links.m_links.begin(), links.m_links.begin() + (std::ptrdiff_t)links.m_next,
                              l) == links.m_links.begin() + (std::ptrdiff_t)links.m_next)
                    order.push_back(l);
            }
        LcOaPathLink **slot = &item.m_link->EditFirstChild();
        for (LcOaPathLink *link : order) {
            *slot = link;
            slot = &link->EditNextSibling();
        }
        *slot = nullptr;
        // The first child's subtree is walked first.
        work.insert(work.end(), deeper.rbegin(), deeper.rend());
    }
    return done;
}

void LcOaPartition::DeleteLinkTree(LcOaPathLink *top)
{
    std::vector<LcOaPathLink *> links;
    LcOaForEachLinkInTree(top, [&links](LcOaPathLink *link) { links.push_back(link); });
    // Each node's chain is filtered once, however many of its instances
    // go: unlinking them one by one would walk a shared node's chain once
    // per instance.
    std::unordered_set<const LcOaPathLink *> dying(links.begin(), links.end());
    std::unordered_set<LcOaNode *> nodes;
    for (LcOaPathLink *link : links)
        if (LcOaNode *node = link->GetNode())
            nodes.insert(node);
    for (LcOaNode *node : nodes)
        for (LcOaPathLink **slot = &node->FirstInstanceInternal(); *slot;) {
            if (dying.count(*slot))
                *slot = (*slot)->GetNextInstance();
            else
                slot = &(*slot)->EditNextInstance();
        }
    for (LcOaPathLink *link : links) {
        if (LcOaRunPath *path = dynamic_cast<LcOaRunPath *>(link))
            path->DeleteShapes();
        delete link;
    }
}

void LcOaPartition::DeleteUnchainedLinkTree(LcOaPathLink *top)
{
    LcOaForEachLinkInTree(top, [](LcOaPathLink *link) { delete link; });
}

void LcOaPartition::InvalidateRunPaths(int free)
{
    if (!m_root_link)
        return;
    LcOaPathLink *root = m_root_link;
    m_root_link = nullptr;
    LcOaForEachLinkInTree(root, [free](LcOaPathLink *link) {
        if (LcOaNode *node = link->GetNode())
            node->FirstInstanceInternal() = nullptr;
        if (free)
            delete link;
    });
}

void LcOaPartition::DropRunPaths()
{
    InvalidateRunPaths(1);
}

void LcOaPartition::RechainLinkTree(LcOaPathLink *root)
{
    std::vector<LcOaPathLink *> links;
    LcOaForEachLinkInTree(root, [&links](LcOaPathLink *link) { links.push_back(link); });
    // Pushed at the heads from the last, so that each chain ends up in
    // depth-first order.
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        LcOaNode *node = (*it)->GetNode();
        if (!node)
            continue;
        (*it)->SetNextInstance(node->GetFirstInstance());
        node->FirstInstanceInternal() = *it;
    }
}

void LcOaPartition::PreRemove(LcOaGroup *group, LcOaNode *child)
{
    std::vector<LcOaPathLink *> tops;
    for (LcOaPathLink *instance = group->GetFirstInstance(); instance; instance = instance->GetNextInstance())
        if (LcOaPathLink *link = instance->FindChild(child))
            tops.push_back(link);
    // Paged properties are read into nodes by their order: what the
    // removal would shift is read while the order is still the saved one.
    KeepPropsOfRemovedLinks(tops);
    for (LcOaPathLink *instance = group->GetFirstInstance(); instance; instance = instance->GetNextInstance())
        if (LcOaPathLink *link = instance->RemoveChild(child))
            DeleteLinkTree(link);
}

LcOaFragPath *LcOaPartition::GetFragPath(const std::vector<LcOaNode *> &nodes) const
{
    if (nodes.empty() || nodes[0] != this || !m_root_link)
        return nullptr;
    LcOaPathLink *link = m_root_link;
    for (size_t i = 1; i < nodes.size() && link; ++i)
        link = link->FindChild(nodes[i]);
    if (!link || !link->IsFragPath())
        return nullptr;
    return static_cast<LcOaFragPath *>(link);
}

void LcOaPartition::CollectFragments(std::vector<LcOaFragment *> *out) const
{
    if (!m_root_link)
        return;
    for (auto it = m_root_link->GetImplicitFragPathBegin(); it.IsValid(); ++it)
        for (int i = 0; i < it->GetNumFragments(); ++i)
            if (LcOaFragment *fragment = dynamic_cast<LcOaFragment *>(it->GetFragment(i)))
                out->push_back(fragment);
}
