// The graph reader: a work-list walk of the node graph that accumulates the
// attribute state along every path and hands each geometry instance's
// fragment record to the graph writer.
#include "graph/LcOaGraphReader.h"

#include <algorithm>
#include <new>

#include "appearance/ZuglAppearance.h"
#include "attribute/LcOaAttribute.h"
#include "attribute/LcOaMaterial.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geometry/LcOaGeometryResult.h"
#include "geomnode/LcOaExGeometry.h"
#include "graph/LcOaGraphFragData.h"
#include "graph/LcOaGraphWriter.h"
#include "instance/LcOaGraphAccumData.h"
#include "instance/LcOaGraphGeometryData.h"
#include "instance/LcOaGraphNodeData.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPageExhausted.h"
#include "path/LcOaFragPath.h"
#include "scene/LcOaNode.h"
#include "shape/LcOaCoreShape.h"
#include "shape/LcOaRunPath.h"
#include "transform/LcOaRunTransform.h"

namespace
{

// Walks the node graph with an explicit stack instead of recursion, and turns the state gathered
// on the way into fragment records for the writer. Run seeds the stack with the root; DoVisit puts
// each node on the current path and lets it apply its data, during which it may ask for further
// visits or have its geometry written. WriteGeometry then has new shapes added or replaced, or
// existing ones updated. Records of shared objects live until End, which processes and frees them.
// A cancelled run still empties the stack but executes no more geometry.
constexpr int kChangeTransform = LcOaSceneBase::eMODIFY_TRANSFORM;
constexpr int kChangeMaterial = LcOaSceneBase::eMODIFY_MATERIAL;
constexpr int kChangeWeight = LcOaSceneBase::eMODIFY_SEMANTIC_PRIORITY;
constexpr int kChangeGeometry = LcOaSceneBase::eMODIFY_GEOMETRY;
// Node flag bits the pass reads: the modified byte, "collect everything"
// and the partition bit.
constexpr unsigned kModifiedBits = 0xFFu << LcOaNode::eMODIFIED_SHIFT;
constexpr unsigned kCollectAll = 1u << 10;
// Records made for roughly this many objects before the table grows.
constexpr size_t kRecordReserve = 100;

// A node reached through one instance only gets a record for the visit; a
// node with none or several shares one record in the pass.
int HasSingleInstance(const LcOaNode *node)
{
    const LcOaPathLink *first = node->GetFirstInstance();
    return first && !first->GetNextInstance();
}

// A missing reference counts as having no offset. The comparison with zero is exact, so even a
// tiny offset counts as one.
int HasUserOffset(const ZuglGeomRef *ref)
{
    if (!ref)
        return 0;
    const LcLVec3f &offset = ref->GetUserOffset();
    return offset[0] != 0.0 || offset[1] != 0.0 || offset[2] != 0.0;
}

} // namespace

LcOaGraphReader::LcOaGraphReader() = default;

LcOaGraphReader::~LcOaGraphReader()
{
    // The cache can hold null for a material that gave no appearance; the other entries each own
    // one reference, released here.
    for (auto &entry : m_appearance_cache)
        if (entry.second)
            entry.second->Unref();
    m_appearance_cache.clear();
    m_geometry_cache.clear();
    m_geometry_slots.Clear();
}

void LcOaGraphReader::AskProgress()
{
    // The callback gets the number of geometry executions so far, and a return of 0 cancels the
    // run. After that it is not asked again until Begin resets the flag.
    if (m_progress && !m_cancelled && !m_progress(m_geometry_count, m_progress_data))
        m_cancelled = 1;
}

void LcOaGraphReader::Begin(LcOaNode *root, int mode, LcOaGraphWriter *writer)
{
    m_records.clear();
    m_record_slots.Clear();
    m_records.reserve(kRecordReserve);
    m_record_order.clear();
    m_writer = writer;
    m_mode = mode;
    m_geometry_count = 0;
    m_cancelled = 0;
    AskProgress();
    const unsigned flags = root->GetFlags();
    // An incremental pass gathers only the kinds of change the root reports, unless the root asks
    // for everything. FillNodeRecord uses this mask to leave out attributes of other kinds.
    if (mode == eMODE_INCREMENTAL && !(flags & kCollectAll)) {
        m_collection_mask = (int)root->GetModified();
        // New geometry has to be placed, so transform attributes are gathered as well even if no
        // transform changed.
        if (m_collection_mask & kChangeGeometry)
            m_collection_mask |= kChangeTransform;
    } else {
        m_collection_mask = kAllKinds;
    }
}

void LcOaGraphReader::End()
{
    // The list is moved aside and the lookup tables are emptied before any object is called, so no
    // lookup can return a record that is about to be deleted.
    std::vector<LcOaGraphBaseData *> records;
    records.swap(m_record_order);
    m_records.clear();
    m_record_slots.Clear();
    for (LcOaGraphBaseData *record : records)
        record->m_object->ProcessUpdate(record);
    // A separate loop, because node records point at attribute records: nothing is released until
    // every object has processed its update. The reference dropped here is the one EnterRecord
    // took.
    for (LcOaGraphBaseData *record : records) {
        record->m_object->Unref();
        delete record;
    }
    // Nodes whose new geometry was put off by a cancel are marked and notified again after the
    // update processing above, so the change is still pending for a later pass. Each was
    // referenced once when it was queued.
    std::vector<LcOaExGeometry *> pending;
    pending.swap(m_left_pending);
    m_left_pending_set.clear();
    for (LcOaExGeometry *node : pending) {
        node->MarkLocalModified(kChangeGeometry);
        node->Notify(kChangeGeometry);
        node->Unref();
    }
    ClearPath();
    m_work.clear();
    m_asked.clear();
    AskProgress();
}

// Reuses the storage of a finished accumulator where there is one, destroying the old object and
// constructing the new one in the same place. This saves an allocation per visited node, and no
// state from the earlier visit survives.
std::unique_ptr<LcOaGraphAccumData> LcOaGraphReader::TakeAccum(LcOaGraphAccumData *parent, LcOaNode *node,
                                                               int modified, int mask, int mode)
{
    if (m_spare_accums.empty())
        return std::make_unique<LcOaGraphAccumData>(parent, node, modified, mask, mode);
    std::unique_ptr<LcOaGraphAccumData> accum = std::move(m_spare_accums.back());
    m_spare_accums.pop_back();
    LcOaGraphAccumData *at = accum.get();
    at->~LcOaGraphAccumData();
    new (at) LcOaGraphAccumData(parent, node, modified, mask, mode);
    return accum;
}

void LcOaGraphReader::PopPath()
{
    // The entry owns one reference on the run transform it may have shared with its children. Its
    // accumulator goes to the spares, so pointers to it must not be used after the pop.
    PathEntry &entry = m_path.back();
    if (entry.m_run_transform)
        entry.m_run_transform->Unref();
    if (entry.m_accum)
        m_spare_accums.push_back(std::move(entry.m_accum));
    m_path.pop_back();
}

void LcOaGraphReader::ClearPath()
{
    while (!m_path.empty())
        PopPath();
}

int LcOaGraphReader::Run(LcOaNode *root, int mode, LcOaGraphWriter *writer)
{
    ClearPath();
    // The bottom entry is an accumulator without a node. It serves as the root's parent, and
    // ChildLink recognises the root by it.
    m_path.push_back({std::make_unique<LcOaGraphAccumData>(), nullptr, nullptr});
    LcOaGraphAccumData *top = m_path.back().m_accum.get();
    Begin(root, mode, writer);
    const int incremental = mode == eMODE_INCREMENTAL;
    // A build starts with all kinds in force; an incremental run starts with an empty mask, so
    // DoVisit can skip subtrees that have nothing modified.
    m_work.push_back(
        {root, 0, incremental ? 0 : kAllKinds, incremental ? eMODE_UPDATE_SHAPES : eMODE_BUILD, top});
    // The loop does not stop on a cancel: transform and material changes still reach existing
    // shapes, while GeometryOf declines to execute further nodes.
    while (!m_work.empty()) {
        Visit visit = m_work.back();
        m_work.pop_back();
        DoVisit(visit);
    }
    // Read before End, which asks for progress once more; a cancel given there comes after the
    // work is done and does not change the result.
    const int done = !m_cancelled;
    End();
    return done;
}

// Nodes call this from ApplyInstanceData. The request is only noted, and DoVisit moves it to the
// work list afterwards, so the depth of the graph does not use up the call stack.
void LcOaGraphReader::VisitNode(LcOaNode *node, int modified, int mask, int mode, LcOaGraphAccumData *parent)
{
    m_asked.push_back({node, modified, mask, mode, parent});
}

// Looks first in a small slot table and then in the map. Different objects can fall on the same
// slot, so the key is compared before the value is used. A miss is not remembered, because the
// caller usually enters a record next.
LcOaGraphBaseData *LcOaGraphReader::FindRecord(LcOaSceneBase *object) const
{
    auto &slot = m_record_slots.At(object);
    if (slot.m_key == object)
        return slot.m_value;
    auto it = m_records.find(object);
    if (it == m_records.end())
        return nullptr;
    slot.m_key = object;
    slot.m_value = it->second;
    return it->second;
}

void LcOaGraphReader::EnterRecord(LcOaSceneBase *object, LcOaGraphBaseData *record)
{
    // Keeps the object alive until End, even if the graph lets go of it during the pass.
    object->Ref();
    m_records[object] = record;
    auto &slot = m_record_slots.At(object);
    slot.m_key = object;
    slot.m_value = record;
    m_record_order.push_back(record);
}

void LcOaGraphReader::FillNodeRecord(LcOaNode *node, LcOaGraphNodeData *record)
{
    for (int i = 0; i < node->GetNumAttributes(); ++i) {
        // Unloaded entries are paged properties, which carry no change kind:
        // they are not loaded for the pass.
        if (node->IsUnloadedAttributeInternal(i))
            continue;
        LcOaAttribute *attribute = node->GetAttribute(i);
        if (!attribute || !(attribute->GetModifyFlag() & (unsigned)m_collection_mask))
            continue;
        // An attribute shared by several nodes has one record in the pass, and m_count tells how
        // many node records refer to it. The node record only borrows the pointer; End deletes the
        // record.
        LcOaGraphAttribData *data = static_cast<LcOaGraphAttribData *>(FindRecord(attribute));
        if (!data) {
            data = attribute->MakeInstanceData();
            EnterRecord(attribute, data);
        }
        ++data->m_count;
        record->m_attributes.push_back(data);
    }
}

void LcOaGraphReader::DoVisit(const Visit &visit)
{
    LcOaNode *node = visit.m_node;
    // With no change inherited from above, a node that is neither modified nor a partition has
    // nothing to do, and its subtree is left out.
    if (visit.m_mask == 0 && !(node->GetFlags() & (kModifiedBits | LcOaNode::ePARTITION)))
        return;
    // The records below the parent belong to subtrees already finished.
    while (!m_path.empty() && m_path.back().m_accum.get() != visit.m_parent)
        PopPath();
    // Has to come before the push below, since ChildLink takes the last path entry to be the
    // parent.
    LcOaPathLink *link = ChildLink(node);
    m_path.push_back(
        {TakeAccum(visit.m_parent, node, visit.m_modified, visit.m_mask, visit.m_mode), link, nullptr});
    LcOaGraphAccumData *accum = m_path.back().m_accum.get();

    LcOaGraphNodeData *record = nullptr;
    std::unique_ptr<LcOaGraphNodeData> temporary;
    // With a single instance no later visit can need the record, so it lives only for this call
    // and stays out of the tables. Attribute records are entered even then, because other nodes
    // may share them.
    if (HasSingleInstance(node)) {
        temporary.reset(node->MakeInstanceData());
        record = temporary.get();
        FillNodeRecord(node, record);
    } else {
        record = static_cast<LcOaGraphNodeData *>(FindRecord(node));
        if (!record) {
            record = node->MakeInstanceData();
            EnterRecord(node, record);
            FillNodeRecord(node, record);
        }
    }
    ++record->m_count;

    m_asked.clear();
    node->ApplyInstanceData(this, record, accum);
    // The work list is a stack, so requests go on in reverse: if a node asks for A, B and C, then
    // A is popped first and its whole subtree is finished before B.
    for (auto it = m_asked.rbegin(); it != m_asked.rend(); ++it)
        m_work.push_back(*it);
    m_asked.clear();

    if (temporary) {
        // A temporary record gets its update processing now, as End never sees it. The accumulator
        // stays on the path for the children, so its pointer is cleared before the record is
        // destroyed.
        node->ProcessUpdate(temporary.get());
        accum->m_node_data = nullptr;
    }
}

// Finds the instance of node below the parent's instance. The search goes on from the last link
// found, so a node that is listed twice gets both its links in turn: for children A, B, A the
// visits take the first, second and third link. Null means the parent has no link or no child link
// matches.
LcOaPathLink *LcOaGraphReader::ChildLink(LcOaNode *node)
{
    if (m_path.empty())
        return nullptr;
    PathEntry &parent = m_path.back();
    if (!parent.m_accum->m_node) {
        // The root: its own instance heads the run paths.
        LcOaPathLink *first = node->GetFirstInstance();
        return first && !first->GetParent() ? first : nullptr;
    }
    if (!parent.m_link)
        return nullptr;
    LcOaPathLink *start =
        parent.m_cursor ? parent.m_cursor->GetNextSibling() : parent.m_link->GetFirstChild();
    for (LcOaPathLink *link = start; link; link = link->GetNextSibling())
        if (link->GetNode() == node)
            return parent.m_cursor = link;
    // Wraps round to the links before the starting point. If the cursor was on the last child,
    // start is null and this loop looks through all children.
    for (LcOaPathLink *link = parent.m_link->GetFirstChild(); link != start; link = link->GetNextSibling())
        if (link->GetNode() == node)
            return parent.m_cursor = link;
    return nullptr;
}

// Returns the results of executing node, or null when they are not cached and the run is
// cancelled. A node with one instance gives its store to temporary, which the caller has to keep
// while it uses the results; otherwise the cache owns the store. A shared node must not be
// executed per instance, since execute-once attributes leave it the first time and later instances
// would lack their geometry. fresh is 1 only for the call that executed the node.
LcOaGeometryImpl *LcOaGraphReader::GeometryOf(LcOaExGeometry *node,
                                              std::unique_ptr<LcOaGeometryImpl> *temporary, int *fresh)
{
    *fresh = 0;
    const int shared = !HasSingleInstance(node);
    if (shared) {
        auto &slot = m_geometry_slots.At(node);
        if (slot.m_key == node)
            return slot.m_value;
        auto it = m_geometry_cache.find(node);
        if (it != m_geometry_cache.end()) {
            slot.m_key = node;
            slot.m_value = it->second.get();
            return it->second.get();
        }
    }
    if (m_cancelled)
        return nullptr;
    std::unique_ptr<LcOaGeometryImpl> store = std::make_unique<LcOaGeometryImpl>();
    store->Begin();
    node->Execute(store.get());
    store->End();
    ++m_geometry_count;
    // Asked after the store is complete, so a cancel here still keeps this node's results and
    // takes effect from the next node on.
    AskProgress();
    *fresh = 1;
    // The plain pointer stays valid when ownership moves below, as the store itself does not move.
    LcOaGeometryImpl *results = store.get();
    if (shared) {
        auto &slot = m_geometry_slots.At(node);
        slot.m_key = node;
        slot.m_value = results;
        m_geometry_cache[node] = std::move(store);
    } else
        *temporary = std::move(store);
    return results;
}

// Makes one core shape per geometry result and appends it to the record, which owns it from then
// on. It also adds to the record's change and node bits, so MakeFragData has to set their starting
// values first.
void LcOaGraphReader::MakeShapes(LcOaGraphAccumData *accum, LcOaGraphFragData *record)
{
    if (!accum->m_node || !accum->m_node->IsGeometry())
        return;
    // The node being written is known; any other is looked at.
    LcOaExGeometry *node =
        m_writing && accum->m_node == m_writing ? m_writing : dynamic_cast<LcOaExGeometry *>(accum->m_node);
    if (!node)
        return;
    std::unique_ptr<LcOaGeometryImpl> temporary;
    int fresh = 0;
    LcOaGeometryImpl *store = GeometryOf(node, &temporary, &fresh);
    if (!store)
        return;
    const LcUOwnPtrVector<LcOaGeometryResult> &results = store->GetResult();
    // The node's record describes what the node generated just now.
    if (LcOaGraphGeometryData *data =
            fresh ? dynamic_cast<LcOaGraphGeometryData *>(accum->m_node_data) : nullptr) {
        // Replaces the box and count the record was made with; a cached store skips this because
        // its results were counted when the node was executed.
        data->m_box.MakeEmpty();
        data->m_tris = 0;
        for (int i = 0; i < results.Size(); ++i) {
            data->m_box.ExtendBy(results[i]->GetBox());
            data->m_tris += results[i]->GetCount();
        }
    }
    for (int i = 0; i < results.Size(); ++i) {
        LcOaGeometryResult *result = results[i];
        LcOaCoreShape *shape = new LcOaCoreShape;
        if (!shape) {
            // Out of node memory: the run ends as a cancelled one does, so
            // that the node's shapes are made again by the next update, and
            // the pager reports the failure.
            LcUPageExhausted::Report();
            m_cancelled = 1;
            return;
        }
        ZuglGeomRef *ref = result->ChecksumGeomRef();
        shape->SetGeometryRef(ref);
        shape->SetTris(result->GetCount());
        shape->SetPrimitives(result->GetPrimitiveTypes() & 0xFu);
        // The placement flags belong to the shape's own transform.
        shape->SetShapeFlags(result->GetFlags() & ~unsigned(LcOaFragment::eOFFSET_TRANSLATION |
                                                            LcOaFragment::eTRANSFORM_OVERRIDE));
        // Node bits gather over all results: one scaled result is enough to set 0x20 in the
        // record, which is 0x2000 in a shape's flags after the shift by 8.
        if (ref && ref->GetUserScale() != 1.0f)
            record->m_node_bits |= LcOaGraphFragData::eNODE_USER_SCALE;
        if (ref) {
            const LcLVec3f &offset = ref->GetUserOffset();
            if (offset[0] != 0.0 || offset[1] != 0.0 || offset[2] != 0.0) {
                // An offset needs a transform even if none changed on the path, so the transform
                // kind is switched on here and MakeFragData tests for it afterwards.
                record->m_changed |= kChangeTransform;
                record->m_changed_mask |= kChangeTransform;
                record->m_node_bits |= LcOaGraphFragData::eNODE_USER_OFFSET;
            }
        }
        record->m_shapes.push_back(shape);
    }
}

// Gives the appearance for the material in force, or null if there is none or its kind is not in
// changedMask. The cache keeps its own reference and the caller borrows the pointer, so
// SetAppearance takes another one.
ZuglAppearance *LcOaGraphReader::FindAppearance(LcOaGraphAccumData *accum, int changedMask)
{
    LcOaSceneBase *key = nullptr;
    if (accum->m_material_data && accum->m_material_data->m_object) {
        LcOaAttribute *material = static_cast<LcOaAttribute *>(accum->m_material_data->m_object);
        if ((int)material->GetModifyFlag() & changedMask)
            key = material;
    }
    if (!key)
        return nullptr;
    auto it = m_appearance_cache.find(key);
    if (it != m_appearance_cache.end())
        return it->second;
    std::vector<LcOaAttribute *> attributes{static_cast<LcOaAttribute *>(key)};
    ZuglAppearance *appearance = LcOaMaterial::MakeAppearance(attributes);
    if (appearance)
        appearance->Ref();
    // A null is stored too, so a material without an appearance is not tried again for every
    // instance.
    m_appearance_cache[key] = appearance;
    return appearance;
}

// Fills the record from the accumulated state and returns 1 on every path. The fields are assigned
// afresh because the build record serves many instances, but shapes are appended, so the list must
// be empty on entry.
int LcOaGraphReader::MakeFragData(LcOaGraphAccumData *accum, LcOaGraphFragData *record)
{
    record->m_changed = accum->m_modified_flags;
    // Geometry counts as changed only when it was really modified; an inherited geometry bit in
    // the mask does not make the writer apply geometry.
    record->m_changed_mask = accum->m_modified_flags | (accum->m_mask & ~kChangeGeometry);
    record->m_overrides = accum->m_override_flags;
    record->m_node_bits = 0;
    record->m_extra_bits = 0;
    record->m_mark = 0;
    record->m_reverses = accum->m_reverses;
    record->m_weight = ((accum->m_modified_flags | accum->m_mask) & kChangeWeight) ? accum->m_weight : 1.0;
    if (accum->m_modified_flags & kChangeGeometry) {
        MakeShapes(accum, record);
        // New shapes are placed whatever else changed: one left over after
        // a replacement is inserted with the record's transform.
        if (!record->m_shapes.empty())
            record->m_changed_mask |= kChangeTransform;
    }
    if (record->m_changed_mask & kChangeTransform) {
        int identity = 0;
        LcOaRunTransform *shared = nullptr;
        if (accum->m_mode == eMODE_BUILD && !record->m_shapes.empty()) {
            // The parent's run transform is shared only when every new shape has its own user
            // offset; one shape without an offset, or without a geometry reference, gives the
            // instance a transform of its own.
            int offsets = 1;
            for (LcOaCoreShape *shape : record->m_shapes)
                if (!HasUserOffset(shape->GetGeomRef()))
                    offsets = 0;
            if (offsets)
                shared = SharedRunTransform(accum, &identity);
        }
        // A null shared transform together with identity is a valid answer and is not computed
        // again.
        if (shared || identity)
            record->SetRunTransform(shared);
        else
            record->SetRunTransform(LcOaRunTransform::CreateFromTransform(accum->m_transform));
    } else {
        record->SetRunTransform(nullptr);
    }
    if (record->m_changed_mask & kChangeMaterial)
        record->SetAppearance(FindAppearance(accum, record->m_changed_mask));
    else
        record->SetAppearance(nullptr);
    return 1;
}

// Lets instances that add no transform use one run transform kept in the parent's path entry: ten
// such children under one group cause one creation instead of ten. A null return with identity 0
// means sharing is not possible, and with identity 1 that the parent's transform gave no run
// transform.
LcOaRunTransform *LcOaGraphReader::SharedRunTransform(const LcOaGraphAccumData *accum, int *identity)
{
    *identity = 0;
    const size_t n = m_path.size();
    if (n < 2 || m_path[n - 1].m_accum.get() != accum)
        return nullptr;
    PathEntry &parent = m_path[n - 2];
    const LcOaGraphAccumData *above = parent.m_accum.get();
    // The instance adds no transform of its own: its transform is the
    // parent's, copied when its record was made.
    if (above != accum->m_parent || above->m_transform_data != accum->m_transform_data ||
        above->m_reverses != accum->m_reverses || !(above->m_transform == accum->m_transform))
        return nullptr;
    // A separate flag is needed because null is also a computed result; testing the pointer alone
    // would repeat the creation for each child.
    if (!parent.m_has_run_transform) {
        parent.m_run_transform = LcOaRunTransform::CreateFromTransform(above->m_transform);
        if (parent.m_run_transform)
            parent.m_run_transform->Ref();
        parent.m_has_run_transform = 1;
    }
    *identity = parent.m_run_transform == nullptr;
    return parent.m_run_transform;
}

// For the node on top of the path the link found by ChildLink is used, which spares a search. If
// that link is missing or is not a fragment path the answer is null; other accumulators are asked
// for their own path.
LcOaRunPath *LcOaGraphReader::CurrentRunPath(const LcOaGraphAccumData *accum) const
{
    if (m_path.empty() || m_path.back().m_accum.get() != accum)
        return dynamic_cast<LcOaRunPath *>(accum->GetFragPath());
    LcOaPathLink *link = m_path.back().m_link;
    return link && link->IsFragPath() ? dynamic_cast<LcOaRunPath *>(link) : nullptr;
}

void LcOaGraphReader::WriteGeometry(LcOaExGeometry *node, LcOaGraphAccumData *accum)
{
    if (!m_writer)
        return;
    if (accum->m_mode == eMODE_BUILD) {
        // An incremental pass builds the instances below added children; an
        // instance that was there already (below a shared node or group that
        // was added somewhere else too) keeps the shapes it has.
        if (m_mode != eMODE_BUILD)
            if (const LcOaRunPath *path = CurrentRunPath(accum))
                if (path->GetNumShapes() > 0)
                    return;
        // Setting geometry in both words makes MakeFragData generate shapes for an instance that
        // is built, even if its node is not modified.
        accum->m_modified_flags |= kChangeGeometry;
        accum->m_mask |= kChangeGeometry;
        // One record serves every instance of the pass, so that its shape
        // list is not made again for each.
        LcOaGraphFragData &record = m_build_record;
        // Tells MakeShapes the node's type for the length of this call, so it needs no dynamic
        // cast.
        m_writing = node;
        MakeFragData(accum, &record);
        m_writing = nullptr;
        // Has to follow MakeFragData, since the path is given only to shapes already in the
        // record.
        record.SetRunPath(CurrentRunPath(accum));
        m_writer->AddShapes(&record, 0);
        // Shapes a writer left in the record are not kept for the next.
        for (LcOaCoreShape *shape : record.m_shapes)
            delete shape;
        record.m_shapes.clear();
        // The record is a member and outlives this call, so its references are dropped now and not
        // held until the next instance.
        record.SetRunTransform(nullptr);
        record.SetAppearance(nullptr);
        return;
    }
    if (accum->m_mode != eMODE_UPDATE_SHAPES)
        return;
    LcOaRunPath *path = CurrentRunPath(accum);
    if (!path)
        return;
    // After a cancel the new geometry cannot be generated, so the instance keeps its old shapes
    // and the node is queued for End. The set keeps a node with three instances from being queued
    // and referenced three times.
    if ((node->GetLocalModified() & kChangeGeometry) && m_cancelled) {
        if (m_left_pending_set.insert(node).second) {
            node->Ref();
            m_left_pending.push_back(node);
        }
        return;
    }
    LcOaGraphFragData record;
    m_writing = node;
    MakeFragData(accum, &record);
    m_writing = nullptr;
    // Modified geometry swaps the path's shapes for the new ones; other changes are applied to the
    // shapes that are already there.
    if (node->GetLocalModified() & kChangeGeometry) {
        m_writer->ReplaceShapes(path, &record);
        return;
    }
    std::vector<LcOaCoreShape *> shapes;
    for (int i = 0; i < path->GetNumShapes(); ++i)
        if (LcOaCoreShape *shape = path->GetShape(i))
            shapes.push_back(shape);
    m_writer->UpdateShapes(shapes, &record);
}

// Rebuilds a record from an existing shape, so the shape can go through the writer again. With
// copy the source is left as it is and a new shape with the same geometry goes into the record.
// Without it the record takes the shape itself, rewrites its flags and deletes it unless the
// shapes are taken out.
void LcOaGraphReader::MakeFragDataFromShape(LcOaCoreShape *shape, LcOaGraphFragData *record, int copy)
{
    // Read once at the start, because the flags of the shape itself are overwritten further down
    // when no copy is made.
    const unsigned flags = shape->GetShapeFlags();
    record->m_changed_mask = kAllKinds;
    record->m_reverses = (flags & LcOaGraphFragData::kShapeReverses) ? 1 : 0;
    // Flags of 0x30100, for example, give node bits 1 and, below, extra bits 3.
    record->m_node_bits =
        (int)((flags & LcOaGraphFragData::kShapeNodeBits) >> LcOaGraphFragData::kNodeBitsShift);
    record->m_extra_bits =
        (int)((flags & LcOaGraphFragData::kShapeExtraBits) >> LcOaGraphFragData::kExtraBitsShift);
    record->m_mark = (flags & LcOaGraphFragData::kShapeMark) ? 1 : 0;
    record->m_overrides =
        record->m_extra_bits | (shape->IsHideRender() ? 1 : 0) | (shape->IsForceRender() ? 2 : 0);
    record->m_changed = record->m_node_bits;

    ZuglGeomRef *ref = shape->GetGeomRef();
    const double userScale = ref ? (double)ref->GetUserScale() : 1.0;
    // Takes the geometry's own scale out of the shape's: a scale of 6 with a user scale of 2
    // leaves a weight of 3. A user scale of 0 cannot be divided by and gives 1.
    record->m_weight = userScale != 0.0 ? shape->GetScale() / userScale : 1.0;
    if (record->m_weight != 1.0)
        record->m_changed |= kChangeWeight;

    // The writer puts the geometry's own offset first again.
    LcLTransform3f transform;
    shape->GetLocalToWorldMatrix(&transform);
    if (ref) {
        const LcLVec3f &offset = ref->GetUserOffset();
        if (offset[0] != 0.0 || offset[1] != 0.0 || offset[2] != 0.0) {
            // The offset is part of the shape's matrix, so its inverse is multiplied in; otherwise
            // the offset would be applied twice. An offset of (5, 0, 0) is undone by a translation
            // of (-5, 0, 0).
            LcLTransform3f back;
            back.MakeTranslation(-offset);
            transform.MultLeft(back);
        }
    }
    record->SetRunTransform(LcOaRunTransform::CreateFromTransform(transform));
    if (record->m_run_transform)
        record->m_changed |= kChangeTransform;
    ZuglAppearance *appearance = shape->Appearance();
    record->SetAppearance(appearance);
    if (appearance && appearance->GetMaterial())
        record->m_changed |= kChangeMaterial;

    // The shape keeps bits 0-7 and 24-30; its node and extra bits travel in
    // the record, from which the writer sets them again.
    constexpr unsigned kOwnBits = 0xFFu | (0x7Fu << 24);
    LcOaCoreShape *kept = shape;
    if (copy) {
        kept = new LcOaCoreShape;
        kept->SetGeometryRef(ref);
        kept->SetTris(shape->GetTris());
        kept->SetPrimitives(shape->GetPrimitives());
    }
    // The record carries the offset and the reverses bit; the writer sets
    // them again.
    kept->SetShapeFlags(flags & kOwnBits &
                        ~(unsigned(LcOaFragment::eOFFSET_TRANSLATION) | LcOaGraphFragData::kShapeReverses));
    record->m_shapes.push_back(kept);
    record->m_changed |= kChangeGeometry;
}

// Puts the state of an enclosing record on top of an inner one and leaves outer unchanged. The
// inner change bits are merged last, because the tests before that need to know what the inner
// record set for itself.
void LcOaGraphReader::CombineFragData(const LcOaGraphFragData &outer, LcOaGraphFragData *inner, int)
{
    // Weights multiply when the inner record has one of its own, so 2 inside 3 gives 6; otherwise
    // the outer weight is taken as it is.
    inner->m_weight = (inner->m_changed & kChangeWeight) ? inner->m_weight * outer.m_weight : outer.m_weight;
    if (outer.m_changed & kChangeTransform) {
        // Without an outer run transform the inner one stays as it is. Otherwise the inner
        // transform goes on the left of the outer, and swapping the two would give a different
        // placement.
        if (outer.m_run_transform) {
            LcLTransform3f combined;
            outer.m_run_transform->GetTransform(&combined);
            if (inner->m_run_transform) {
                LcLTransform3f own;
                inner->m_run_transform->GetTransform(&own);
                combined.MultLeft(own);
            }
            inner->SetRunTransform(LcOaRunTransform::CreateFromTransform(combined));
        }
        // Two reversals cancel out: 1 and 1 give 0, while a single one gives 1.
        inner->m_reverses ^= outer.m_reverses;
    }
    // A material set on the inner record wins; the outer appearance only fills the gap.
    if (!(inner->m_changed & kChangeMaterial))
        inner->SetAppearance(outer.m_appearance);
    inner->m_changed |= outer.m_changed;
    inner->m_changed_mask |= outer.m_changed_mask;
    inner->m_overrides |= outer.m_overrides;
}
