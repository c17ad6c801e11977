// An IIR object's surface nodes with their shared surface records and
// holders. Every record it makes is added to the object's memory count at
// its nominal size and taken away when freed.
#pragma once

#include "RlIIRSurfaceNode.h"

class RlIIRSurfaceTree
{
public:
    // `buffer` points at the object's cache screen buffer, which may be made
    // after the tree. The root holder is part of the object's own record.
    RlIIRSurfaceTree(LtScreenBuffer *buffer, LtNat32 *memoryCount, LtNat32 *sampleMemory);
    ~RlIIRSurfaceTree();
    RlIIRSurfaceTree(const RlIIRSurfaceTree &) = delete;
    RlIIRSurfaceTree &operator=(const RlIIRSurfaceTree &) = delete;

    // The top-level node of the surface, made (kind 5) when missing.
    LtStatus TopLevel(const RlIIRSurface &surface, RlIIRSurfaceNode **node);
    // The child of ray kind `kind` (0 to 3) below `parent`, made when
    // missing.
    LtStatus Child(RlIIRSurfaceNode *parent, LtNat32 kind, const RlIIRSurface &surface,
                   RlIIRSurfaceNode **node);
    // The child of the kind whose pixels hold (x, y), moved to the front of
    // its holder's list; null when none does.
    RlIIRSurfaceNode *ChildCovering(RlIIRSurfaceNode *parent, LtNat32 kind, LtInt32 x, LtInt32 y);
    // The node's light samples, made on first use with `slots` entries.
    LtStatus LightSamples(RlIIRSurfaceNode *node, LtNat32 slots, RlIIRLightSamples **samples);
    // The node's shading records, made on first use.
    LtStatus ShadingRecords(RlIIRSurfaceNode *node, RlIIRShadingRecords **records);
    // Takes a top-level node out of the tree and frees it.
    void Drop(RlIIRSurfaceNode *node);
    // Frees the children of ray kind `kind` (0 to 3) below the node, with
    // everything below them.
    void DropChildren(RlIIRSurfaceNode *node, LtNat32 kind);
    // Clears the bits of `mask` in every surface record's flags.
    void ClearRecordFlags(LtNat32 mask);
    // Frees the node's light samples.
    void DropLightSamples(RlIIRSurfaceNode *node);
    // Frees every node and record.
    void Clear();

    const RlIIRNodeHolder &Root() const { return m_root; }
    // Every pixel some top-level surface covers (null before the first).
    LtScreenBufferRegion Captured() const { return m_captured; }
    // Records alive and the references one holds (for change detection).
    size_t RecordCount() const { return m_records.size(); }
    const RlIIRSurfaceRecord *Record(const RlIIRSurfaceKey &key) const;

private:
    LtStatus Make(const RlIIRSurface &surface, LtNat32 rayKind, RlIIRSurfaceNode *parent,
                  RlIIRNodeHolder &holder, RlIIRSurfaceNode **node);
    void Free(RlIIRSurfaceNode *node);
    void FreeHolder(RlIIRNodeHolder &holder);
    void Release(RlIIRSurfaceRecord *record);

    LtScreenBuffer *m_buffer;
    LtNat32 *m_memory;
    LtNat32 *m_sampleMemory;
    RlIIRNodeHolder m_root;
    std::map<RlIIRSurfaceKey, RlIIRSurfaceRecord *> m_records;
    LtScreenBufferRegion m_captured = nullptr;
};
