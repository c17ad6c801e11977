// Updating a partition: bringing its run paths, fragments and runtime
// hierarchy in line with the graph after edits, in place where only
// children were added or nodes changed, whole otherwise.
#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "fragment/LcOaFragment.h"
#include "geomnode/LcOaExGeometry.h"
#include "graph/LcOaGraphReader.h"
#include "graph/LcOaGraphWriter.h"
#include "hierarchy/LcOcStaticBase.h"
#include "paging/LcUPageExhausted.h"
#include "partition/LcOaLinkTree.h"
#include "partition/LcOaPartition.h"
#include "partition/LcOaPartitionTraversable.h"
#include "partition/LcOaRuntimeGroup.h"
#include "partition/LcOaRuntimeHierarchyBuilder.h"
#include "partition/LcOaRuntimeLeaf.h"

namespace
{

// Notification the parents of an updated partition receive: everything but
// the structure bit of a removed child.
constexpr unsigned kUpdatedNotify = 0xEF;

} // namespace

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

void LcOaPartition::Invalidate()
{
    // The run paths go first: each lets go of its shapes in one pass, so
    // that the shapes deleted with the hierarchy need not take themselves
    // out of their path's list one search and shift at a time.
    DropRunPaths();
    InvalidateRuntimeHierarchy();
    DeleteCompactFrags();
}

void LcOaPartition::ClearModified()
{
    if (!m_root_link)
        return;
    LcOaForEachLinkInTree(m_root_link, [](LcOaPathLink *link) {
        if (LcOaNode *node = link->GetNode())
            node->ProcessUpdate(nullptr);
    });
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
                    LcOaForEachLinkInTree(m_root_link, [this](LcOaPathLink *link) {
                        if (LcOaNode *node = link->GetNode())
                            if (node != this && (node->GetModified() & eMODIFY_CHILD_ADDED))
                                node->NotifyParents(eMODIFY_CHILD_ADDED);
                    });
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
        LcOcTraversable *root = nullptr;
        if (!built) {
            if (LcOaRuntimeGroup *group = new LcOaRuntimeGroup) {
                group->SetScale(DBL_MAX);
                root = group;
            }
        } else if (built->IsShape()) {
            LcOaRuntimeLeaf *leaf = new LcOaRuntimeLeaf;
            if (leaf && leaf->AddChild(static_cast<LcOcShape *>(built))) {
                root = leaf;
            } else {
                delete leaf;
                LcOcStaticBase::DeleteIfUnheld(built);
            }
        } else {
            root = static_cast<LcOcTraversable *>(built);
        }
        if (root) {
            m_trav_root = root;
            root->Update();
            root->AddParent(m_anchor);
        } else {
            // Out of node memory for the root: the partition is left without
            // a hierarchy, to be built again whole by the next update, and
            // the pager reports the failure.
            LcUPageExhausted::Report();
            m_partial_build = 1;
            done = 0;
        }
    }
    NotifyParents(kUpdatedNotify);
    m_updating = 0;
    return done;
}
