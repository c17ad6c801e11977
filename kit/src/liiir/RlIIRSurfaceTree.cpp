/*
 * Keeps a tree of surface nodes: one holder at the root and, below a node, one holder for each ray
 * kind in use. TopLevel and Child look a surface up by key and turn to Make when it is missing;
 * Make ties the new node to a surface record that nodes with the same key share through a
 * reference count. LightSamples and ShadingRecords attach sample stores on first use and need the
 * screen buffer behind m_buffer to exist by then. Free and FreeHolder call each other to take a
 * subtree down, subtracting the byte amounts added when it was built.
 */
#include "RlIIRSurfaceTree.h"

#include "ii_object.h"

#include <new>

// Ids without a case add nothing, and a null list skips the loop whatever the count says. For
// example, ids 1025 and 1030 with transformed set and primitiveFlags 0 give 0x20000 | 0x8016 | 0x8
// = 0x2801E.
LtNat32 RlIIRChannelFlags(const LtNat32 *properties, LtNat32 count, bool transformed, LtNat32 primitiveFlags)
{
    LtNat32 flags = 0x20000;
    for (LtNat32 i = 0; properties && i < count; ++i) {
        switch (properties[i]) {
        case 1025: // world vertices
            flags |= 0x4 | 0x8010 | (transformed ? 0x2 : 0);
            break;
        case 1028: // vertex colours
            flags |= 0x4000;
            break;
        case 1030: // vertex normals
            flags |= 0x8;
            break;
        case 1034:
            flags |= 0x60;
            break;
        case 1031:
            flags |= 0x80;
            break;
        case 1033:
            flags |= 0x100;
            break;
        case 1044:
            flags |= 0x400;
            break;
        case 1045:
            flags |= 0x800;
            break;
        case 1046:
            flags |= 0x200;
            break;
        case 1047:
            flags |= 0x1000;
            break;
        case 1048:
            flags |= 0x2000;
            break;
        default:
            break;
        }
    }
    if (primitiveFlags & 0x40)
        flags |= 0xC0000;
    return flags;
}

RlIIRSurfaceTree::RlIIRSurfaceTree(LtScreenBuffer *buffer, LtNat32 *memoryCount, LtNat32 *sampleMemory)
    : m_buffer(buffer), m_memory(memoryCount), m_sampleMemory(sampleMemory)
{}

RlIIRSurfaceTree::~RlIIRSurfaceTree()
{
    Clear();
}

LtStatus RlIIRSurfaceTree::LightSamples(RlIIRSurfaceNode *node, LtNat32 slots, RlIIRLightSamples **samples)
{
    if (!node || !samples || !*m_buffer || !node->primitive)
        return kRlIIRBad;
    if (!node->light) {
        node->light.reset(new (std::nothrow) RlIIRLightSamples(*m_buffer, m_sampleMemory));
        if (!node->light)
            return kRlIIRNoMemory;
    }
    // Runs for an existing store too, so a later call may ask for another slot count. On failure
    // the store stays with the node and *samples is left untouched.
    if (LtStatus status = node->light->SetSlotCount(slots))
        return status;
    *samples = node->light.get();
    return 0;
}

const RlIIRSurfaceRecord *RlIIRSurfaceTree::Record(const RlIIRSurfaceKey &key) const
{
    auto at = m_records.find(key);
    return at == m_records.end() ? nullptr : at->second;
}

// The key must not be in the holder yet, which both callers check first: emplace would skip a
// duplicate while the list still took a second node. *node is written only on success.
LtStatus RlIIRSurfaceTree::Make(const RlIIRSurface &surface, LtNat32 rayKind, RlIIRSurfaceNode *parent,
                                RlIIRNodeHolder &holder, RlIIRSurfaceNode **node)
{
    auto *n = new (std::nothrow) RlIIRSurfaceNode;
    if (!n)
        return kRlIIRNoMemory;
    n->primary = LiScreenBufferRegionCreate();
    // Nothing is counted or linked yet, so a plain delete is enough here. Once the node's bytes
    // are added below, a failure has to go through Free, which subtracts them again.
    if (!n->primary) {
        delete n;
        return kRlIIRNoMemory;
    }
    n->parent = parent;
    n->primitive = surface.primitive;
    // Surfaces without a primitive all get the default key, so they share one record, and one node
    // per holder. Their ray kind becomes 0 even at the root, which keeps them out of m_captured in
    // ShadingRecords.
    n->key = surface.primitive ? surface.key : RlIIRSurfaceKey{};
    n->channelFlags = surface.channelFlags;
    n->rayKind = surface.primitive ? rayKind : 0;
    *m_memory += kRlIIRNodeBytes;
    try {
        auto at = m_records.find(n->key);
        if (at != m_records.end()) {
            n->record = at->second;
            ++n->record->references;
        } else {
            auto *r = new RlIIRSurfaceRecord;
            r->key = n->key;
            r->primitive = surface.primitive;
            r->primitiveTag = surface.primitiveTag;
            r->material = surface.material;
            if (!surface.primitive)
                r->flags |= 0x1;
            // Until the map holds r, nothing else owns it, so a failed insertion must delete it
            // before the outer handler runs.
            try {
                m_records.emplace(r->key, r);
            } catch (...) {
                delete r;
                throw;
            }
            *m_memory += kRlIIRSurfaceRecordBytes;
            n->record = r;
        }
        holder.byKey.emplace(n->key, n);
        // The map and the list must hold the same nodes. If the list insertion fails, the map
        // entry goes too, or it would point at the node freed below.
        try {
            holder.nodes.push_front(n);
        } catch (...) {
            holder.byKey.erase(n->key);
            throw;
        }
    } catch (const std::bad_alloc &) {
        Free(n);
        return kRlIIRNoMemory;
    }
    *node = n;
    return 0;
}

LtStatus RlIIRSurfaceTree::TopLevel(const RlIIRSurface &surface, RlIIRSurfaceNode **node)
{
    if (!node)
        return kRlIIRBad;
    const RlIIRSurfaceKey key = surface.primitive ? surface.key : RlIIRSurfaceKey{};
    // A node found here is returned as it is; the channel flags in the passed surface matter only
    // when the node is made.
    auto at = m_root.byKey.find(key);
    if (at != m_root.byKey.end()) {
        *node = at->second;
        return 0;
    }
    return Make(surface, 5, nullptr, m_root, node);
}

LtStatus RlIIRSurfaceTree::Child(RlIIRSurfaceNode *parent, LtNat32 kind, const RlIIRSurface &surface,
                                 RlIIRSurfaceNode **node)
{
    if (!parent || !node || kind > 3)
        return kRlIIRBad;
    // The holder is counted once, when made. It stays in place, empty, if Make then fails, and the
    // next call uses it again.
    if (!parent->children[kind]) {
        parent->children[kind].reset(new (std::nothrow) RlIIRNodeHolder);
        if (!parent->children[kind])
            return kRlIIRNoMemory;
        *m_memory += kRlIIRHolderBytes;
    }
    RlIIRNodeHolder &holder = *parent->children[kind];
    const RlIIRSurfaceKey key = surface.primitive ? surface.key : RlIIRSurfaceKey{};
    auto at = holder.byKey.find(key);
    if (at != holder.byKey.end()) {
        *node = at->second;
        return 0;
    }
    return Make(surface, kind, parent, holder, node);
}

RlIIRSurfaceNode *RlIIRSurfaceTree::ChildCovering(RlIIRSurfaceNode *parent, LtNat32 kind, LtInt32 x,
                                                  LtInt32 y)
{
    if (!parent || kind > 3 || !parent->children[kind])
        return nullptr;
    auto &nodes = parent->children[kind]->nodes;
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        if (LiScreenBufferRegionContainsPixel((*it)->primary, x, y)) {
            RlIIRSurfaceNode *found = *it;
            // Splicing within one list relinks the element without copying or allocating, so byKey
            // stays valid. A following lookup in the same surface then hits on its first test.
            nodes.splice(nodes.begin(), nodes, it);
            return found;
        }
    }
    return nullptr;
}

LtStatus RlIIRSurfaceTree::ShadingRecords(RlIIRSurfaceNode *node, RlIIRShadingRecords **records)
{
    if (!node || !records || !*m_buffer)
        return kRlIIRBad;
    if (!node->shading) {
        // Only root nodes with a primitive pass this test, and they all get the same m_captured
        // region. Children and the root node without a primitive get null.
        const bool top = node->parent == nullptr && node->rayKind == 5;
        if (top && !m_captured) {
            m_captured = LiScreenBufferRegionCreate();
            if (!m_captured)
                return kRlIIRNoMemory;
        }
        node->shading.reset(new (std::nothrow) RlIIRShadingRecords(
            *m_buffer, node->primary, node->channelFlags, m_sampleMemory, top ? m_captured : nullptr));
        if (!node->shading)
            return kRlIIRNoMemory;
    }
    *records = node->shading.get();
    return 0;
}

void RlIIRSurfaceTree::Release(RlIIRSurfaceRecord *record)
{
    if (!record || --record->references)
        return;
    // The erase reads the key out of the record, so it has to come before the delete.
    m_records.erase(record->key);
    delete record;
    *m_memory -= kRlIIRSurfaceRecordBytes;
}

void RlIIRSurfaceTree::FreeHolder(RlIIRNodeHolder &holder)
{
    // Free leaves the holder alone, so the loop can walk the list safely; the pointers in it
    // dangle until both containers are cleared.
    for (RlIIRSurfaceNode *n : holder.nodes)
        Free(n);
    holder.nodes.clear();
    holder.byKey.clear();
}

void RlIIRSurfaceTree::Free(RlIIRSurfaceNode *node)
{
    for (auto &h : node->children) {
        if (!h)
            continue;
        FreeHolder(*h);
        h.reset();
        *m_memory -= kRlIIRHolderBytes;
    }
    Release(node->record);
    // The shading records were built on node->primary, so they go before that region is destroyed.
    node->shading.reset();
    if (node->primary)
        LiScreenBufferRegionDestroy(node->primary);
    node->light.reset();
    delete node;
    *m_memory -= kRlIIRNodeBytes;
}

void RlIIRSurfaceTree::Drop(RlIIRSurfaceNode *node)
{
    if (!node)
        return;
    // Children and nodes of another tree fail this test and are left alone, since only the root
    // holder is searched. m_captured is not reduced when a node goes.
    auto at = m_root.byKey.find(node->key);
    if (at == m_root.byKey.end() || at->second != node)
        return;
    m_root.byKey.erase(at);
    m_root.nodes.remove(node);
    Free(node);
}

void RlIIRSurfaceTree::DropChildren(RlIIRSurfaceNode *node, LtNat32 kind)
{
    if (!node || kind > 3 || !node->children[kind])
        return;
    FreeHolder(*node->children[kind]);
    node->children[kind].reset();
    *m_memory -= kRlIIRHolderBytes;
}

void RlIIRSurfaceTree::ClearRecordFlags(LtNat32 mask)
{
    for (auto &[key, record] : m_records)
        record->flags &= ~mask;
}

void RlIIRSurfaceTree::DropLightSamples(RlIIRSurfaceNode *node)
{
    if (node)
        node->light.reset();
}

void RlIIRSurfaceTree::Clear()
{
    // Nodes go before m_captured because top-level shading records were given that region.
    // Resetting it to null lets the tree be filled again and lets the destructor call Clear a
    // second time.
    FreeHolder(m_root);
    if (m_captured)
        LiScreenBufferRegionDestroy(m_captured);
    m_captured = nullptr;
}
