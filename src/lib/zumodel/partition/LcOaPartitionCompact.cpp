// Compaction: a partition's fragments kept without a runtime hierarchy
// (with the link tree that holds them), or given back to their geometry
// nodes, so that an unchanged model or sub-partition is built again without
// running its geometry.
#include <algorithm>
#include <vector>

#include "attribute/LcOaRenderAttribute.h"
#include "geometry/LcOaGeometryResult.h"
#include "geomnode/LcOaExGeometry.h"
#include "geomnode/LcOaExGeometryAttribute.h"
#include "graph/LcOaGraphFragData.h"
#include "graph/LcOaGraphReader.h"
#include "graph/LcOaGraphWriter.h"
#include "instance/LcOaGraphAccumData.h"
#include "partition/LcOaLinkTree.h"
#include "partition/LcOaPartition.h"
#include "shape/LcOaCoreShape.h"
#include "shape/LcOaRunPath.h"

// Drops whatever Compact kept: the fragments, the pending-add flag and the link tree. Run paths in
// the tree point at the fragments, so all paths are cleared in a first pass while every fragment
// is still alive, and the second pass deletes. With a single loop, a later GetRunPath or
// ClearShapes could meet shapes already gone. Calling it with nothing kept does no harm.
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
    // The tree goes last, because the run paths cleared above are links in it.
    if (m_kept_root_link) {
        DeleteUnchainedLinkTree(m_kept_root_link);
        m_kept_root_link = nullptr;
    }
}

// Compares the kept link tree with the present graph and returns the modified bits of all nodes in
// it, or kStale at once when the structure no longer fits. 0 means the kept fragments still match.
// The root link is used without a test, so call this only while a tree is kept.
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
            // An attribute that is not loaded is passed over before GetAttribute is called for it.
            if (node->IsUnloadedAttributeInternal(i))
                continue;
            // Only the low eight flag bits join the mask: flags of 0x104 add 0x04.
            if (const LcOaRenderAttribute *attribute =
                    dynamic_cast<const LcOaRenderAttribute *>(node->GetAttribute(i)))
                changed |= attribute->GetFlags() & 0xFFu;
        }
        // A node that is no group has no children, so a link below it stems from an earlier
        // structure.
        if (!node->IsGroup()) {
            if (link->GetFirstChild())
                return kStale;
            continue;
        }
        const std::vector<LcOaNode *> &children = static_cast<const LcOaGroup *>(node)->GetChildren();
        // The check runs one way, from links to children. A child without a link is not noticed
        // here, only through the bits its parent carries.
        for (const LcOaPathLink *child = link->GetFirstChild(); child; child = child->GetNextSibling()) {
            if (std::find(children.begin(), children.end(), child->GetNode()) == children.end())
                return kStale;
            work.push_back(child);
        }
    }
    return changed;
}

// Hands the kept fragments to the writer, each as a record made from its own shape and then
// combined with the outer data. With m_compact_frags_once set, the swap leaves this partition's
// list empty; otherwise the list is copied and can be added again. The link tree is left alone in
// both cases.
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
        // Takes back the user-owned mark that Compact set, before the writer gets the shape.
        shape->SetUserOwned(0);
        writer->AddShapes(&record, 0);
    }
}

void LcOaPartition::ApplyInstanceData(LcOaGraphReader *reader, LcOaGraphNodeData *data,
                                      LcOaGraphAccumData *accum)
{
    // Outermost means that no node stands above this one: the accumulator has no parent, or its
    // parent has no node.
    const int outermost = !accum->m_parent || !accum->m_parent->m_node;
    if (outermost || (m_compact_frags.empty() && !m_add_compact_frags)) {
        LcOaGroup::ApplyInstanceData(reader, data, accum);
        return;
    }
    // Added just now (visited to build) and unchanged, with its links
    // grafted: its kept fragments go in as they are.
    if (reader->GetMode() != LcOaGraphReader::eMODE_BUILD && accum->m_mode == LcOaGraphReader::eMODE_BUILD &&
        GetModified() == 0 && m_add_compact_frags && reader->GetWriter()) {
        // Everything is marked modified before the outer data is made from the accumulator, and
        // that one record then serves all kept fragments.
        LcOaGraphFragData outer;
        accum->MarkAllModified();
        reader->MakeFragData(accum, &outer);
        AddCompactFragsTo(reader->GetWriter(), outer);
        return;
    }
    // Something is kept or pending but cannot go in as it is. It is dropped before the ordinary
    // traversal, which produces the fragments afresh; otherwise both sets would exist.
    DeleteCompactFrags();
    LcOaGroup::ApplyInstanceData(reader, data, accum);
}

// Moves the kept links and fragments one level down, so that each sub-partition can reuse or drop
// its own share. This needs every child to be a partition; if one is not, this partition's own
// list and tree stay as they are.
void LcOaPartition::PushCompactFragsToChildren()
{
    for (LcOaNode *child : GetChildren()) {
        if (!child->IsPartition())
            return;
        LcOaPartition *sub = static_cast<LcOaPartition *>(child);
        // Emptying the children first means that a kept root found in the loop below was put there
        // by this same call.
        sub->DeleteCompactFrags();
        sub->m_compact_frags_once = m_compact_frags_once;
    }
    // The fragments go down with the links that hold them.
    m_compact_frags.clear();
    // The list was cleared without deleting anything, so the fragments are now reached only
    // through the run paths of this tree.
    LcOaPathLink *root = m_kept_root_link;
    m_kept_root_link = nullptr;
    if (!root)
        return;
    LcOaPathLink *next = nullptr;
    for (LcOaPathLink *top = root->GetFirstChild(); top; top = next) {
        // Read before top is cut from its siblings, which would otherwise end the loop after one
        // round.
        next = top->GetNextSibling();
        top->SetParent(nullptr);
        top->SetNextSibling(nullptr);
        LcOaPartition *sub = static_cast<LcOaPartition *>(top->GetNode());
        std::vector<LcOaPathLink *> links;
        LcOaForEachLinkInTree(top, [&links](LcOaPathLink *link) { links.push_back(link); });
        // For example, with two links to one sub-partition, the first becomes its kept root and
        // the second lands here and is deleted with its shapes.
        if (sub->m_kept_root_link) {
            // A second instance of one model: the partition keeps one link
            // tree, so this one goes with its fragments.
            for (LcOaPathLink *link : links)
                if (LcOaRunPath *path = dynamic_cast<LcOaRunPath *>(link)) {
                    // The shapes are copied out so that the path can be cleared before they are
                    // deleted.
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
        // The sub-partition takes over the tree, and its fragment list is rebuilt from the run
        // paths in it.
        sub->m_kept_root_link = top;
        for (LcOaPathLink *link : links)
            if (LcOaRunPath *path = dynamic_cast<LcOaRunPath *>(link))
                for (int i = 0; i < path->GetNumShapes(); ++i)
                    if (LcOaCoreShape *shape = path->GetShape(i))
                        sub->m_compact_frags.push_back(shape);
    }
    // The child trees have new owners or are gone, so the root is deleted without pointing at
    // them.
    root->SetFirstChild(nullptr);
    delete root;
}

// Stores a fragment's geometry in its node as a result attribute. If an attribute already holds
// the same geometry reference, only its execute-once setting changes, so repeated calls do not
// pile up attributes. Different geometries on one node each get their own.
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
    // Storing waits until the walk over the fragment paths has ended, because StoreInNode may add
    // attributes to the nodes.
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

// Gives up the runtime hierarchy but saves its fragments first. The meaning of value depends on
// kind: for eCOMPACT_FRAGMENTS it says whether the fragments are added only once, for
// eCOMPACT_TO_GEOMETRY it is the execute-once setting of the nodes. Any other kind keeps nothing.
void LcOaPartition::Compact(int kind, int value)
{
    if (!m_trav_root)
        return;
    if (IsUpdateNeeded())
        Update(eUPDATE_IF_NEEDED);
    // Tested again because the update above may have left no hierarchy.
    if (!m_trav_root)
        return;
    std::vector<LcOaFragment *> fragments;
    CollectFragments(&fragments);
    // This has to come before the invalidation below, while the fragments and their paths still
    // exist.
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
        // The root link is remembered before the run paths are invalidated and becomes the kept
        // tree afterwards.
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
