// The partition: run paths, fragments, the runtime hierarchy, drawing,
// picking, compaction and the model's facts.
#include "partition/LcOaPartition.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "attribute/LcOaBinaryAttribute.h"
#include "attribute/LcOaExBaseTransform.h"
#include "attribute/LcOaMaterial.h"
#include "attribute/LcOaNameAttribute.h"
#include "attribute/LcOaNat64Attribute.h"
#include "attribute/LcOaPropertyAttribute.h"
#include "attribute/LcOaPublishAttribute.h"
#include "attribute/LcOaRenderAttribute.h"
#include "attribute/LcOaSemanticPriority.h"
#include "attribute/LcOaTransform.h"
#include "container/LcUVoidPtrDict.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geometry/LcOaGeometryResult.h"
#include "geomnode/LcOaExGeometry.h"
#include "geomnode/LcOaExGeometryAttribute.h"
#include "graph/LcOaGraphFragData.h"
#include "graph/LcOaGraphReader.h"
#include "graph/LcOaGraphWriter.h"
#include "hierarchy/LcOcStaticBase.h"
#include "instance/LcOaGraphAccumData.h"
#include "hierarchy/LcOcStaticGroup.h"
#include "hyperlink/LcOaURLAttribute.h"
#include "light/LcOaLight.h"
#include "object/LcOaExplicitDict.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPage.h"
#include "partition/LcOaLinkTree.h"
#include "partition/LcOaPartitionPropsReadChunk.h"
#include "partition/LcOaPartitionTraversable.h"
#include "partition/LcOaRuntimeGroup.h"
#include "partition/LcOaRuntimeHierarchyBuilder.h"
#include "partition/LcOaRuntimeLeaf.h"
#include "pick/LcOcPickTraversal.h"
#include "registry/LcUSysRegistry.h"
#include "render/LcOcRenderTraversal.h"
#include "scene/LcOaSensor.h"
#include "shape/LcOaCoreShape.h"
#include "shape/LcOaRunPath.h"
#include "transform/LcLTransform3f.h"
#include "transform/LcOaRunTransform.h"
#include "value/LcOaData.h"
#include "vector/LcLVec.h"
#include "viewer/LcOaGLContext.h"
#include "vistrel/LcOaVistrelAttribute.h"

int LcOaPartition::m_class_type = 0;
int LcOaPartition::s_split_threshold = LcOaPartition::kDefaultSplitThreshold;

namespace
{

LcLBox3f EmptyBox()
{
    LcLBox3f box;
    box.MakeEmpty();
    return box;
}

LcUComponent s_component;

const LcUSysRegistry::Mode kRegistryMode = 11;

// Notification the parents of an updated partition receive: everything but
// the structure bit of a removed child.
constexpr unsigned kUpdatedNotify = 0xEF;
// Render bit of a viewer whose headlight lights the scene.
constexpr unsigned kRenderViewerLights = 0x20;
// Override value that shows a node even when it is hidden.
constexpr unsigned kOverrideShow = LcOaNode::eOVERRIDE_SHOW;
// SyncOverrides argument that always updates instead.
constexpr int kSyncAlwaysUpdate = 11;

LcOaPathLink *NewLink(LcOaNode *node, LcOaPathLink *parent)
{
    if (node->IsGeometry())
        return new LcOaRunPath(node, parent);
    return new LcOaPathLink(node, parent);
}

// Calls visit for every link of the tree below root (root included), in no
// particular order; for passes that treat each link alone.
template <typename Visit>
void ForEachLink(LcOaPathLink *root, Visit visit)
{
    std::vector<LcOaPathLink *> work;
    work.push_back(root);
    while (!work.empty()) {
        LcOaPathLink *link = work.back();
        work.pop_back();
        visit(link);
        for (LcOaPathLink *child = link->GetFirstChild(); child; child = child->GetNextSibling())
            work.push_back(child);
    }
}

// The links of a tree in depth-first pre-order.
void CollectLinks(LcOaPathLink *root, std::vector<LcOaPathLink *> *out)
{
    std::vector<LcOaPathLink *> work;
    work.push_back(root);
    while (!work.empty()) {
        LcOaPathLink *link = work.back();
        work.pop_back();
        out->push_back(link);
        const size_t first = work.size();
        for (LcOaPathLink *child = link->GetFirstChild(); child; child = child->GetNextSibling())
            work.push_back(child);
        std::reverse(work.begin() + (std::ptrdiff_t)first, work.end());
    }
}

} // namespace

LcOaPartition::LcOaPartition(int usage) : m_usage(usage), m_anchor(new LcOaPartitionTraversable(this))
{
    MakePartition();
}

LcOaPartition::~LcOaPartition()
{
    DetachPropsReader();
    for (LcOaAttribute *placeholder : m_load_failed)
        placeholder->Unref();
    m_load_failed.clear();
    Invalidate();
    delete m_anchor;
    RemoveAllLights();
    for (LcOaSensor *sensor : m_owners)
        sensor->ForgetTargetInternal();
}

int LcOaPartition::GetType() const
{
    return m_class_type;
}

unsigned LcOaPartition::InternalSizeOf() const
{
    return sizeof(LcOaPartition);
}

std::uint64_t LcOaPartition::ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location where) const
{
    std::uint64_t size = LcOaGroup::ExternalSizeOf(visited, type, where);
    if (IsSizeOfType(type))
        size += sizeof(LcOaLight *) * m_lights.size();
    for (const LcOaLight *light : m_lights)
        size += light->CalcSizeOf(visited, type, where);
    if (type != 0 || !m_trav_root)
        return size;
    // The runtime hierarchy: each node with its child array, each shape once.
    std::vector<const LcOcBaseTraversable *> work;
    work.push_back(m_trav_root);
    while (!work.empty()) {
        const LcOcBaseTraversable *node = work.back();
        work.pop_back();
        if (!visited->Enter(node, nullptr))
            continue;
        if (node->IsShape()) {
            size += dynamic_cast<const LcOaCoreShape *>(node) ? sizeof(LcOaCoreShape) : sizeof(LcOcShape);
            continue;
        }
        const LcOcStaticBase *base = static_cast<const LcOcStaticBase *>(node);
        size += (base->IsLeaf() ? sizeof(LcOaRuntimeLeaf) : sizeof(LcOaRuntimeGroup)) +
                sizeof(LcOcBaseTraversable *) * (std::uint64_t)base->GetNumChildren();
        for (int i = 0; i < base->GetNumChildren(); ++i)
            if (const LcOcBaseTraversable *child = base->GetChild(i))
                work.push_back(child);
    }
    return size;
}

LcOaPartition *LcOaPartition::MakeExplicit()
{
    Update(eUPDATE_IF_NEEDED);
    LcOaExplicitDict dict;
    MakeExplicit(&dict);
    return this;
}

LcOaSceneBase *LcOaPartition::MakeExplicit(LcOaExplicitDict *dict)
{
    MakeContentsExplicit(dict, this);
    // A copy took its original's instance chain; the links follow.
    auto relink = [dict](LcOaPathLink *root) {
        if (!root || root->GetParent())
            return;
        std::vector<LcOaPathLink *> links;
        CollectLinks(root, &links);
        for (LcOaPathLink *link : links) {
            LcOaNode *node = link->GetNode();
            if (!node)
                continue;
            LcOaSceneBase *form = dict->Find(node);
            if (!form || form == node || !form->IsOfType(LcOaNode::GetClassType()))
                continue;
            LcOaNode *copy = static_cast<LcOaNode *>(form);
            if (node->GetFirstInstance() && copy->GetFirstInstance() == node->GetFirstInstance())
                node->FirstInstanceInternal() = nullptr;
            link->SetNode(copy);
        }
    };
    relink(m_root_link);
    relink(m_kept_root_link);
    return this;
}

void LcOaPartition::Notify(unsigned int flags)
{
    std::vector<LcOaSensor *> owners(m_owners);
    for (LcOaSensor *sensor : owners)
        sensor->Notify(flags);
    LcOaGroup::Notify(flags);
}

void LcOaPartition::AddOwner(LcOaSensor *sensor)
{
    if (std::find(m_owners.begin(), m_owners.end(), sensor) == m_owners.end())
        m_owners.push_back(sensor);
}

void LcOaPartition::RemoveOwner(LcOaSensor *sensor)
{
    auto it = std::find(m_owners.begin(), m_owners.end(), sensor);
    if (it != m_owners.end())
        m_owners.erase(it);
}

void LcOaPartition::SetFilename(const std::u16string &name)
{
    m_filename = name;
    if (m_source_filename.empty())
        m_source_filename = name;
}

// ---------------------------------------------------------------------------
// Run paths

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
        ForEachLink(m_root_link, [](LcOaPathLink *link) {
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
            std::vector<LcOaPathLink *> links;
            CollectLinks(frame.m_link, &links);
            for (LcOaPathLink *kept : links)
                if (kept->GetNode())
                    chain(kept);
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
    std::vector<LcOaPathLink *> work;
    work.push_back(top);
    while (!work.empty()) {
        LcOaPathLink *link = work.back();
        work.pop_back();
        for (LcOaPathLink *child = link->GetFirstChild(); child; child = child->GetNextSibling())
            work.push_back(child);
        delete link;
    }
}

void LcOaPartition::InvalidateRunPaths(int free)
{
    if (!m_root_link)
        return;
    std::vector<LcOaPathLink *> links;
    CollectLinks(m_root_link, &links);
    for (LcOaPathLink *link : links)
        if (LcOaNode *node = link->GetNode())
            node->FirstInstanceInternal() = nullptr;
    m_root_link = nullptr;
    if (free)
        for (LcOaPathLink *link : links)
            delete link;
}

void LcOaPartition::DropRunPaths()
{
    InvalidateRunPaths(1);
}

void LcOaPartition::RechainLinkTree(LcOaPathLink *root)
{
    std::vector<LcOaPathLink *> links;
    CollectLinks(root, &links);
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

// ---------------------------------------------------------------------------
// Updating

int LcOaPartition::EffectiveSplitThreshold(int setting, std::uint64_t triangles)
{
    const std::uint64_t scaled = (triangles + kLeavesPerModel - 1) / kLeavesPerModel;
    const std::uint64_t floor = setting > 0 ? (std::uint64_t)setting : 1;
    const std::uint64_t threshold = std::max(floor, scaled);
    return threshold > (std::uint64_t)INT32_MAX ? INT32_MAX : (int)threshold;
}

int LcOaPartition::IsUpdateNeeded() const
{
    return GetModified() != 0 || m_partial_build || !m_trav_root || m_trav_root->GetModified() != 0;
}

int LcOaPartition::GetNumGeometryToUpdate(int style) const
{
    const unsigned wanted = unsigned(eMODIFY_CHILD_ADDED) | unsigned(eMODIFY_GEOMETRY);
    std::unordered_map<const LcOaNode *, char> seen;
    std::vector<const LcOaNode *> work;
    work.push_back(this);
    int count = 0;
    while (!work.empty()) {
        const LcOaNode *node = work.back();
        work.pop_back();
        if (style == eUPDATE_IF_NEEDED && !(node->GetLocalModified() & eMODIFY_CHILD_ADDED) &&
            !(node->GetModified() & wanted))
            continue;
        if (!seen.emplace(node, 1).second)
            continue;
        if (dynamic_cast<const LcOaExGeometry *>(node))
            ++count;
        if (node->IsGroup())
            for (const LcOaNode *child : static_cast<const LcOaGroup *>(node)->GetChildren())
                work.push_back(child);
    }
    return count;
}

void LcOaPartition::InvalidateRuntimeHierarchy()
{
    if (!m_trav_root)
        return;
    LcOcTraversable *root = m_trav_root;
    m_trav_root = nullptr;
    root->RemoveParent(m_anchor);
    delete root;
}

void LcOaPartition::DeleteCompactFrags()
{
    m_add_compact_frags = 0;
    std::vector<LcOaFragment *> fragments;
    fragments.swap(m_compact_frags);
    for (LcOaFragment *fragment : fragments)
        if (fragment)
            if (LcOaRunPath *path = static_cast<LcOaCoreShape *>(fragment)->GetRunPath())
                path->ClearShapes();
    for (LcOaFragment *fragment : fragments)
        delete fragment;
    if (m_kept_root_link) {
        DeleteUnchainedLinkTree(m_kept_root_link);
        m_kept_root_link = nullptr;
    }
}

unsigned LcOaPartition::KeptLinkChanges() const
{
    // Top-down, so that a link is looked at only when its node is still in
    // the graph: a removed child may be gone, and its link is recognised by
    // its node pointer alone.
    constexpr unsigned kStale = eMODIFY_CHILD_REMOVED;
    unsigned changed = 0;
    std::vector<const LcOaPathLink *> work;
    work.push_back(m_kept_root_link);
    while (!work.empty()) {
        const LcOaPathLink *link = work.back();
        work.pop_back();
        const LcOaNode *node = link->GetNode();
        if (!node)
            return kStale;
        changed |= node->GetModified() | node->GetLocalModified();
        // A render attribute changed while its fragments were kept; a
        // partition's own transform reaches them through UpdateTransform.
        for (int i = 0; !node->IsPartition() && i < node->GetNumAttributes(); ++i) {
            if (node->IsUnloadedAttributeInternal(i))
                continue;
            if (const LcOaRenderAttribute *attribute =
                    dynamic_cast<const LcOaRenderAttribute *>(node->GetAttribute(i)))
                changed |= attribute->GetFlags() & 0xFFu;
        }
        if (!node->IsGroup()) {
            if (link->GetFirstChild())
                return kStale;
            continue;
        }
        const std::vector<LcOaNode *> &children = static_cast<const LcOaGroup *>(node)->GetChildren();
        for (const LcOaPathLink *child = link->GetFirstChild(); child; child = child->GetNextSibling()) {
            if (std::find(children.begin(), children.end(), child->GetNode()) == children.end())
                return kStale;
            work.push_back(child);
        }
    }
    return changed;
}

void LcOaPartition::Invalidate()
{
    InvalidateRuntimeHierarchy();
    DropRunPaths();
    DeleteCompactFrags();
}

void LcOaPartition::ClearModified()
{
    if (!m_root_link)
        return;
    ForEachLink(m_root_link, [](LcOaPathLink *link) {
        if (LcOaNode *node = link->GetNode())
            node->ProcessUpdate(nullptr);
    });
}

void LcOaPartition::AddCompactFragsTo(LcOaGraphWriter *writer, const LcOaGraphFragData &outer)
{
    m_add_compact_frags = 0;
    std::vector<LcOaFragment *> fragments;
    if (m_compact_frags_once)
        fragments.swap(m_compact_frags);
    else
        fragments = m_compact_frags;
    m_compact_frags_once = 0;
    for (LcOaFragment *fragment : fragments) {
        if (!fragment)
            continue;
        LcOaCoreShape *shape = static_cast<LcOaCoreShape *>(fragment);
        LcOaGraphFragData record;
        LcOaGraphReader::MakeFragDataFromShape(shape, &record, 0);
        LcOaGraphReader::CombineFragData(outer, &record, 0);
        shape->SetUserOwned(0);
        writer->AddShapes(&record, 0);
    }
}

void LcOaPartition::ApplyInstanceData(LcOaGraphReader *reader, LcOaGraphNodeData *data,
                                      LcOaGraphAccumData *accum)
{
    const int outermost = !accum->m_parent || !accum->m_parent->m_node;
    if (outermost || (m_compact_frags.empty() && !m_add_compact_frags)) {
        LcOaGroup::ApplyInstanceData(reader, data, accum);
        return;
    }
    // Added just now (visited to build) and unchanged, with its links
    // grafted: its kept fragments go in as they are.
    if (reader->GetMode() != LcOaGraphReader::eMODE_BUILD && accum->m_mode == LcOaGraphReader::eMODE_BUILD &&
        GetModified() == 0 && m_add_compact_frags && reader->GetWriter()) {
        LcOaGraphFragData outer;
        accum->MarkAllModified();
        reader->MakeFragData(accum, &outer);
        AddCompactFragsTo(reader->GetWriter(), outer);
        return;
    }
    DeleteCompactFrags();
    LcOaGroup::ApplyInstanceData(reader, data, accum);
}

void LcOaPartition::PushCompactFragsToChildren()
{
    for (LcOaNode *child : GetChildren()) {
        if (!child->IsPartition())
            return;
        LcOaPartition *sub = static_cast<LcOaPartition *>(child);
        sub->DeleteCompactFrags();
        sub->m_compact_frags_once = m_compact_frags_once;
    }
    // The fragments go down with the links that hold them.
    m_compact_frags.clear();
    LcOaPathLink *root = m_kept_root_link;
    m_kept_root_link = nullptr;
    if (!root)
        return;
    LcOaPathLink *next = nullptr;
    for (LcOaPathLink *top = root->GetFirstChild(); top; top = next) {
        next = top->GetNextSibling();
        top->SetParent(nullptr);
        top->SetNextSibling(nullptr);
        LcOaPartition *sub = static_cast<LcOaPartition *>(top->GetNode());
        std::vector<LcOaPathLink *> links;
        CollectLinks(top, &links);
        if (sub->m_kept_root_link) {
            // A second instance of one model: the partition keeps one link
            // tree, so this one goes with its fragments.
            for (LcOaPathLink *link : links)
                if (LcOaRunPath *path = dynamic_cast<LcOaRunPath *>(link)) {
                    std::vector<LcOaCoreShape *> shapes;
                    for (int i = 0; i < path->GetNumShapes(); ++i)
                        if (LcOaCoreShape *shape = path->GetShape(i))
                            shapes.push_back(shape);
                    path->ClearShapes();
                    for (LcOaCoreShape *shape : shapes)
                        delete shape;
                }
            DeleteUnchainedLinkTree(top);
            continue;
        }
        sub->m_kept_root_link = top;
        for (LcOaPathLink *link : links)
            if (LcOaRunPath *path = dynamic_cast<LcOaRunPath *>(link))
                for (int i = 0; i < path->GetNumShapes(); ++i)
                    if (LcOaCoreShape *shape = path->GetShape(i))
                        sub->m_compact_frags.push_back(shape);
    }
    root->SetFirstChild(nullptr);
    delete root;
}

int LcOaPartition::Update(int style, Progress progress, void *data)
{
    if (style == eUPDATE_IF_NEEDED && !IsUpdateNeeded())
        return 1;
    if (m_update_lock)
        return 0;
    m_updating = 1;
    if (style == eUPDATE_ALL) {
        // A plain geometry node hands its results over once: what it
        // generated goes back into it, so that the rebuild has it again.
        if (m_root_link)
            KeepGeneratedGeometry();
        Invalidate();
    }
    int done = 1;
    // Changes of the graph itself go through the graph reader into the
    // hierarchy in place: changed geometry replaces the shapes of its
    // instances, a removed child has taken its shapes along already, and an
    // added child gets links for its subtree and its shapes inserted (an
    // unchanged compacted model partition its kept fragments). Transform,
    // priority and override changes are already with the fragments and
    // only need the root's Update.
    if (m_trav_root && (GetModified() != 0 || m_partial_build)) {
        LcOcStaticBase *root = dynamic_cast<LcOcStaticBase *>(m_trav_root);
        // An empty hierarchy, or one a cancelled build left partial, is
        // built again whole.
        int linked = root && m_root_link && root->GetNumChildren() > 0 && !m_partial_build;
        if (linked && (GetModified() & eMODIFY_CHILD_ADDED))
            linked = BuildRunPathsIncremental();
        if (linked) {
            LcOaGraphReader reader;
            reader.SetProgress(progress, data);
            LcOaGraphWriter writer(root);
            if (!reader.Run(this, LcOaGraphReader::eMODE_INCREMENTAL, &writer))
                done = 0;
        } else {
            KeepGeneratedGeometry();
            InvalidateRuntimeHierarchy();
            DropRunPaths();
        }
    }
    if (m_trav_root) {
        m_trav_root->Update();
    } else {
        LcOaRuntimeHierarchyBuilder builder(s_split_threshold);
        builder.Begin();
        LcOaGraphWriter writer(&builder);
        // The graph reader makes the shapes of every geometry instance into
        // the builder: each geometry node runs once, and an unchanged
        // sub-partition whose links were grafted back hands in its kept
        // fragments instead of being read.
        auto runReader = [&](int mode) {
            LcOaGraphReader reader;
            reader.SetProgress(progress, data);
            return reader.Run(this, mode, &writer);
        };
        unsigned changed = GetModified();
        // Kept links are in no instance chain, so a change below them did
        // not reach this partition: they are compared with the graph.
        if (!m_compact_frags.empty() && m_kept_root_link)
            changed |= KeptLinkChanges();
        if (m_compact_frags.empty() || (changed & ~unsigned(eMODIFY_CHILD_ADDED)) != 0) {
            DeleteCompactFrags();
            if (!BuildRunPaths(style == eUPDATE_IF_NEEDED))
                done = 0;
            else if (!runReader(style == eUPDATE_ALL ? LcOaGraphReader::eMODE_BUILD
                                                     : LcOaGraphReader::eMODE_UPDATE_SHAPES))
                done = 0;
            else
                ClearModified();
            m_partial_build = !done;
        } else {
            // A compacted partition with at most children added: its
            // fragments and run paths come back as they were, no geometry
            // node runs but those of the added children.
            for (LcOaFragment *fragment : m_compact_frags) {
                if (!fragment)
                    continue;
                fragment->SetUserOwned(0);
                builder.Append(fragment->CalcShapeBox(), fragment->GetTris(), fragment);
            }
            m_compact_frags.clear();
            m_compact_frags_once = 0;
            if (m_kept_root_link) {
                RechainLinkTree(m_kept_root_link);
                m_root_link = m_kept_root_link;
                m_kept_root_link = nullptr;
                // Groups given children meanwhile tell their parents now.
                if (changed & eMODIFY_CHILD_ADDED) {
                    std::vector<LcOaPathLink *> links;
                    CollectLinks(m_root_link, &links);
                    for (LcOaPathLink *link : links)
                        if (LcOaNode *node = link->GetNode())
                            if (node != this && (node->GetModified() & eMODIFY_CHILD_ADDED))
                                node->NotifyParents(eMODIFY_CHILD_ADDED);
                }
            }
            if (changed & eMODIFY_CHILD_ADDED) {
                if (!BuildRunPathsIncremental() || !runReader(LcOaGraphReader::eMODE_INCREMENTAL))
                    done = 0;
                m_partial_build = !done;
            }
        }
        LcLBox3f box;
        unsigned count = 0;
        LcOcBaseTraversable *built = static_cast<LcOcBaseTraversable *>(builder.End(&box, &count));
        LcOcTraversable *root;
        if (!built) {
            LcOaRuntimeGroup *group = new LcOaRuntimeGroup;
            group->SetScale(DBL_MAX);
            root = group;
        } else if (built->IsShape()) {
            LcOaRuntimeLeaf *leaf = new LcOaRuntimeLeaf;
            leaf->AddChild(static_cast<LcOcShape *>(built));
            root = leaf;
        } else {
            root = static_cast<LcOcTraversable *>(built);
        }
        m_trav_root = root;
        root->Update();
        root->AddParent(m_anchor);
    }
    NotifyParents(kUpdatedNotify);
    m_updating = 0;
    return done;
}

// ---------------------------------------------------------------------------
// Drawing and picking

void LcOaPartition::GLRender(LcOcRenderTraversal *traversal)
{
    if (m_traversal_lock)
        return;
    Update(eUPDATE_IF_NEEDED);
    if (!m_trav_root)
        return;
    // A viewer that lights the scene itself (its headlight) keeps its lights.
    const LcOaGLContext *context = dynamic_cast<const LcOaGLContext *>(traversal->GetContextOrDefault());
    if (!context || !(context->GetRenderBits() & kRenderViewerLights))
        SetupLights();
    traversal->AsyncApply(m_trav_root);
    traversal->WaitForCompletion();
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        LcUError::Log("OpenGL error %d occurred during rendering, \"%s\"\n", (int)error,
                      (const char *)gluErrorString(error));
}

void LcOaPartition::Pick(LcOcPickTraversal *traversal)
{
    if (m_traversal_lock)
        return;
    Update(eUPDATE_IF_NEEDED);
    if (!m_trav_root)
        return;
    traversal->AsyncApply(m_trav_root);
    traversal->WaitForCompletion();
}

void LcOaPartition::SetupLights()
{
    GLint maxLights = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    const int limit = GL_LIGHT0 + maxLights;
    int index = GL_LIGHT0;
    for (LcOaLight *light : m_lights) {
        if (index >= limit)
            break;
        if (light->IsOn())
            light->GLRender(&index);
    }
    for (int i = index; i < limit; ++i)
        glDisable((GLenum)i);
    const GLfloat ambient[4] = {(GLfloat)m_global_ambient[0], (GLfloat)m_global_ambient[1],
                                (GLfloat)m_global_ambient[2], 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

LcLBox3f LcOaPartition::GetBoundingBox() const
{
    if (!m_trav_root)
        return EmptyBox();
    return m_trav_root->GetBoundingBox();
}

unsigned LcOaPartition::GetNumTris() const
{
    return m_trav_root ? m_trav_root->GetTris() : 0;
}

LcLBox3f LcOaPartition::CalcBoundingBox(int skipHidden) const
{
    if (IsUpdateNeeded() || FindAttribute(LcOaTransform::GetClassType()))
        return LcOaGroup::CalcBoundingBox(skipHidden);
    if (!skipHidden)
        return GetBoundingBox();
    LcLBox3f box;
    box.MakeEmpty();
    std::vector<const LcOcBaseTraversable *> work;
    work.push_back(m_trav_root);
    while (!work.empty()) {
        const LcOcBaseTraversable *node = work.back();
        work.pop_back();
        if (node->IsHideRender())
            continue;
        if (node->IsShape()) {
            box.ExtendBy(static_cast<const LcOcShape *>(node)->CalcShapeBox());
            continue;
        }
        const LcOcStaticBase *base = static_cast<const LcOcStaticBase *>(node);
        for (int i = 0; i < base->GetNumChildren(); ++i)
            work.push_back(base->GetChild(i));
    }
    return box;
}

// ---------------------------------------------------------------------------
// Compaction

void LcOaPartition::StoreInNode(LcOaFragment *fragment, LcOaExGeometry *node, int executeOnce)
{
    for (int i = 0; i < node->GetNumAttributes(); ++i) {
        LcOaAttribute *attribute = node->GetAttribute(i);
        if (!attribute || attribute->GetType() != LcOaExGeometryAttribute::GetClassType())
            continue;
        LcOaExGeometryAttribute *geometry = static_cast<LcOaExGeometryAttribute *>(attribute);
        if (geometry->GetResult() && geometry->GetResult()->GetGeomRef() == fragment->GetGeomRef()) {
            geometry->SetExecuteOnce(executeOnce);
            return;
        }
    }
    LcOaExGeometryAttribute *attribute = new LcOaExGeometryAttribute;
    attribute->SetResult(new LcOaGeometryResult(fragment->GetGeomRef(), 1, fragment->GetTris(),
                                                fragment->GetShapeFlags(), fragment->GetPrimitives()));
    attribute->SetExecuteOnce(executeOnce);
    node->AddAttribute(attribute);
}

void LcOaPartition::KeepGeneratedGeometry()
{
    // Only the fragments of plain geometry nodes are looked at: a full
    // rebuild passes here with every fragment of the model.
    std::vector<LcOaFragment *> fragments;
    if (m_root_link)
        for (auto it = m_root_link->GetImplicitFragPathBegin(); it.IsValid(); ++it) {
            const LcOaNode *owner = it->GetNode();
            if (owner && owner->GetType() != LcOaExGeometry::GetClassType())
                continue;
            for (int i = 0; i < it->GetNumFragments(); ++i)
                if (LcOaFragment *fragment = dynamic_cast<LcOaFragment *>(it->GetFragment(i)))
                    fragments.push_back(fragment);
        }
    for (LcOaFragment *fragment : fragments) {
        LcOaNode *node = fragment->GetFragPath()->GetNode();
        // Procedural nodes generate again; a changed node has new geometry.
        if (node->GetType() != LcOaExGeometry::GetClassType())
            continue;
        LcOaExGeometry *geometry = static_cast<LcOaExGeometry *>(node);
        if (!geometry->IsModified())
            StoreInNode(fragment, geometry, 1);
    }
}

void LcOaPartition::Compact(int kind, int value)
{
    if (!m_trav_root)
        return;
    if (IsUpdateNeeded())
        Update(eUPDATE_IF_NEEDED);
    if (!m_trav_root)
        return;
    std::vector<LcOaFragment *> fragments;
    CollectFragments(&fragments);
    for (LcOaFragment *fragment : fragments) {
        if (kind == eCOMPACT_FRAGMENTS) {
            fragment->SetUserOwned(1);
            continue;
        }
        if (kind != eCOMPACT_TO_GEOMETRY)
            continue;
        if (LcOaExGeometry *node = dynamic_cast<LcOaExGeometry *>(fragment->GetFragPath()->GetNode()))
            StoreInNode(fragment, node, value);
    }
    if (kind == eCOMPACT_FRAGMENTS) {
        LcOaPathLink *kept = m_root_link;
        InvalidateRunPaths(0);
        m_kept_root_link = kept;
    } else {
        InvalidateRunPaths(1);
    }
    InvalidateRuntimeHierarchy();
    if (kind == eCOMPACT_FRAGMENTS) {
        m_compact_frags = fragments;
        m_compact_frags_once = value;
    }
}

// ---------------------------------------------------------------------------
// Overrides, transforms and axes

void LcOaPartition::SyncOverrides(int which)
{
    if (GetModified() != 0 || which == kSyncAlwaysUpdate) {
        Notify(eMODIFY_VISIBILITY);
        Update(eUPDATE_IF_NEEDED);
        return;
    }
    if (!m_root_link)
        return;
    for (auto it = m_root_link->GetImplicitFragPathBegin(); it.IsValid(); ++it) {
        unsigned overrides = 0;
        for (const LcOaPathLink *link = it.Current(); link; link = link->GetParent())
            if (const LcOaNode *node = link->GetNode())
                overrides |= node->GetOverrides();
        for (int i = 0; i < it->GetNumFragments(); ++i) {
            LcOaFragment *fragment = dynamic_cast<LcOaFragment *>(it->GetFragment(i));
            if (!fragment)
                continue;
            if ((which & 1) && !(fragment->GetShapeFlags() & LcOaFragment::eOWN_HIDE))
                fragment->SetHideRender((overrides & LcOaNode::eOVERRIDE_HIDE) != 0);
            if ((which & 2) && !(fragment->GetShapeFlags() & LcOaFragment::eOWN_FORCE))
                fragment->SetForceRender((overrides & kOverrideShow) != 0);
        }
    }
    if (m_trav_root)
        m_trav_root->Update();
}

void LcOaPartition::CalcPreciseFragmentTransformOverrideFlags()
{
    if (m_precise_override_flags)
        return;
    std::vector<LcOaFragment *> fragments;
    CollectFragments(&fragments);
    for (LcOaFragment *fragment : fragments)
        static_cast<LcOaCoreShape *>(fragment)->CheckTransformOverride();
    m_precise_override_flags = 1;
}

int LcOaPartition::GetTransform(LcLTransform3f *out) const
{
    out->MakeIdentity();
    for (int i = 0; i < GetNumAttributes(); ++i) {
        if (IsUnloadedAttributeInternal(i))
            continue;
        LcOaAttribute *attribute = GetAttribute(i);
        if (attribute && attribute->IsOfType(LcOaTransform::GetClassType()))
            return static_cast<LcOaTransform *>(attribute)->Execute(out) ? 1 : 0;
    }
    return 0;
}

void LcOaPartition::UpdateTransform(const LcLTransform3f &transform, int reverses, LcOaPartition *root)
{
    if (!root)
        root = this;
    const int full = root->GetModified() != 0 || root->m_trav_root || root->m_compact_frags.empty();
    LcLTransform3f present;
    const int presentReverses = GetTransform(&present);
    LcLTransform3f change = present.Inverse();
    change.MultRight(transform);
    change.Evaluate(LcLVec::GetResabs());
    if (change.IsIdentity())
        return;
    delete m_orig_transform;
    m_orig_transform = new LcLTransform3f(change);
    m_orig_transform_reverses = (reverses != 0) != (presentReverses != 0);

    RemoveAttributeOfType(LcOaTransform::GetClassType());
    LcLTransform3f simplified = transform;
    simplified.Evaluate(LcLVec::GetResabs());
    if (!simplified.IsIdentity()) {
        if (LcOaExBaseTransform *attribute = LcOaExBaseTransform::Create(transform, reverses)) {
            attribute->SetDynamic(1);
            AddAttribute(attribute);
        }
    }
    // The fragments below take the change when they are next updated.
    Notify(eMODIFY_TRANSFORM);
    if (full) {
        root->Update(eUPDATE_IF_NEEDED);
    } else {
        // A compacted root: its fragments are corrected where they are,
        // through their run paths, which read the change from here.
        const unsigned bits = LcOcBaseTraversable::eMOD_BOX | (unsigned(eMODIFY_TRANSFORM) << 8);
        for (LcOaFragment *fragment : root->m_compact_frags)
            if (fragment)
                fragment->Notify(bits);
        for (LcOaFragment *fragment : root->m_compact_frags)
            if (fragment)
                fragment->Update();
        ProcessUpdate(nullptr);
        root->ProcessUpdate(nullptr);
    }
    delete m_orig_transform;
    m_orig_transform = nullptr;
    m_orig_transform_reverses = 0;
}

void LcOaPartition::MakeNorthVectorOrthogonalToUp()
{
    const double r = 1e-6;
    LcLVec3f c = m_north.Cross(m_up);
    LcLVec3f north;
    if (c.Dot(c) <= r * r) {
        north = m_up.Cross(LcLVec3f(1, 0, 0));
        if (north.Dot(north) < r * r)
            north = m_up.Cross(LcLVec3f(0, 1, 0));
    } else {
        north = m_up.Cross(c);
    }
    const double length = north.Length();
    if (length > 0.0)
        north = north * (1.0 / length);
    m_north = north;
}

// ---------------------------------------------------------------------------
// Lights

void LcOaPartition::AddLight(LcOaLight *light)
{
    if (!light)
        return;
    light->Ref();
    m_lights.push_back(light);
}

void LcOaPartition::RemoveLight(LcOaLight *light)
{
    auto it = std::find(m_lights.begin(), m_lights.end(), light);
    if (it == m_lights.end())
        return;
    m_lights.erase(it);
    light->Unref();
}

void LcOaPartition::RemoveAllLights()
{
    std::vector<LcOaLight *> lights;
    lights.swap(m_lights);
    for (LcOaLight *light : lights)
        light->Unref();
}

// ---------------------------------------------------------------------------
// Component

void *LcOaPartition::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaPartition(1));
}

int LcOaPartition::Initialise()
{
    if (s_component.Initialise("LcOaPartition", "LcOaPartition.cpp")) {
        LcOaGroup::Initialise();
        // Run paths and the graph reader find transforms by their class: a
        // partition started alone must still place its groups.
        LcOaTransform::Initialise();
        LcOaSensor::Initialise();
        LcOaExGeometry::Initialise();
        LcOaCoreShape::Initialise();
        LcOaLight::Initialise();
        LcOgHierarchyBuilder::Initialise();
        // Paged properties are dropped when the pager asks.
        LcUPage::Initialise();
        // Properties that cannot be read are replaced by text attributes.
        LcOaNameAttribute::Initialise();
        // Every stored attribute family: whatever reads or writes a partition
        // can then read or write the attributes its model holds.
        LcOaMaterial::Initialise();
        LcOaSemanticPriority::Initialise();
        LcOaNat64Attribute::Initialise();
        LcOaURLAttribute::Initialise();
        LcOaData::Initialise();
        LcOaPropertyAttribute::Initialise();
        LcOaPublishAttribute::Initialise();
        LcOaBinaryAttribute::Initialise();
        LcOaVistrelAttribute::Initialise();
        RegisterSubClass(&m_class_type, "LcOaPartition", LcOaGroup::GetClassType(), &LcOaPartition::Create);
        LcUSysRegistry::Initialise();
        SetSplitThreshold(LcUSysRegistry::GetInt32("Performance", "Runtime hierarchy split threshold",
                                                   kDefaultSplitThreshold, kRegistryMode));
    }
    return 1;
}

int LcOaPartition::Terminate()
{
    if (s_component.Terminate()) {
        UnregisterSubClass(&m_class_type);
        m_class_type = 0;
        LcUSysRegistry::Terminate();
        LcOaVistrelAttribute::Terminate();
        LcOaBinaryAttribute::Terminate();
        LcOaPublishAttribute::Terminate();
        LcOaPropertyAttribute::Terminate();
        LcOaData::Terminate();
        LcOaURLAttribute::Terminate();
        LcOaNat64Attribute::Terminate();
        LcOaSemanticPriority::Terminate();
        LcOaMaterial::Terminate();
        LcOaNameAttribute::Terminate();
        LcUPage::Terminate();
        LcOgHierarchyBuilder::Terminate();
        LcOaLight::Terminate();
        LcOaCoreShape::Terminate();
        LcOaExGeometry::Terminate();
        LcOaSensor::Terminate();
        LcOaTransform::Terminate();
        LcOaGroup::Terminate();
    }
    return 1;
}

int LcOaPartition::IsInitialised()
{
    return s_component.IsInitialised();
}
