#pragma once
// The common base of every node that the traversals walk: inner nodes
// (LcOcTraversable) and drawable leaves (LcOcShape).
//
// Every node carries a small summary (triangle count, primitive kinds, a
// priority scale, hide and force flags) that the traversals read for culling
// and prioritising. Changing the summary marks the node modified and tells its
// parents, so that the summary of the whole graph can be repaired lazily by
// Update from the root just before the next traversal.

#include <cstddef>

class LcOcTraversable;
class LcOcRenderTraversal;
class LcOcPrioritizedTraversal;
class LcOcPickFrustumTraversal;
class LcOcPickSweepTraversal;
class LcOcTravState;
class LcUComponent;
template <class T>
class LcUPtrVector;

class LcOcBaseTraversable
{
public:
    // Returned by Prioritized and PrioritizedVisit.
    enum TraversalStatus
    {
        eFINISHED = 0, // nothing to expand
        eEXPAND = 1    // child states were appended and want expanding
    };

    // Modified bits (flag word bits 0-15).
    enum ModifiedBits : unsigned
    {
        eMOD_BOX = 0x1,
        eMOD_SCALE = 0x2,
        eMOD_TRIS = 0x4,
        eMOD_HIDE = 0x8,
        eMOD_FORCE = 0x10,
        eMOD_PRIMITIVES = 0x20,
        eMOD_ALL = 0x3f
    };

    // Flag word layout.
    enum FlagBits : unsigned
    {
        eFLAG_MODIFIED_MASK = 0xffffu,
        eFLAG_PRIMITIVES_SHIFT = 16,
        eFLAG_PRIMITIVES_MASK = 0xfu << 16,
        eFLAG_TRAVERSED = 1u << 20,
        eFLAG_LEAF = 1u << 21,
        eFLAG_SHAPE = 1u << 22,
        eFLAG_HIDE_RENDER = 1u << 23,
        eFLAG_FORCE_RENDER = 1u << 24,
        eFLAG_MULTIPLE_PARENTS = 1u << 25,
        eFLAG_USER_OWNED = 1u << 26,
        eFLAG_OUTSIDE_MASK = 0xf8000000u // bits 27-31, kept by InitCommon
    };

    LcOcBaseTraversable();
    LcOcBaseTraversable(double scale, unsigned tris, unsigned primitives);
    // Copies the summary, not the parents: a copy starts without parents.
    LcOcBaseTraversable(const LcOcBaseTraversable &other);
    LcOcBaseTraversable &operator=(const LcOcBaseTraversable &other);

    // A node is destroyed only after its parents have released it. A parent
    // vector still held is freed.
    virtual ~LcOcBaseTraversable();
    virtual void Update();
    virtual void Render(LcOcRenderTraversal *traversal);
    virtual TraversalStatus Prioritized(LcOcPrioritizedTraversal *traversal, LcOcTravState *state);
    virtual void PickFrustum(LcOcPickFrustumTraversal *traversal);
    virtual void PickSweep(LcOcPickSweepTraversal *traversal);
    // ORs bits into the modified bits; when that changed them, passes the
    // whole mask on to every parent.
    virtual void Notify(unsigned bits);

    double GetScale() const { return m_scale; }
    unsigned GetTris() const { return m_tris; }
    unsigned GetPrimitives() const { return (m_flags & eFLAG_PRIMITIVES_MASK) >> eFLAG_PRIMITIVES_SHIFT; }
    unsigned GetModified() const { return m_flags & eFLAG_MODIFIED_MASK; }
    unsigned GetFrameId() const { return m_frame_id; }
    unsigned GetFlags() const { return m_flags; }
    int IsHideRender() const { return (m_flags & eFLAG_HIDE_RENDER) != 0; }
    int IsForceRender() const { return (m_flags & eFLAG_FORCE_RENDER) != 0; }
    int IsLeaf() const { return (m_flags & eFLAG_LEAF) != 0; }
    int IsShape() const { return (m_flags & eFLAG_SHAPE) != 0; }
    int IsUserOwned() const { return (m_flags & eFLAG_USER_OWNED) != 0; }
    int IsTraversed() const { return (m_flags & eFLAG_TRAVERSED) != 0; }
    int HasMultipleParents() const { return (m_flags & eFLAG_MULTIPLE_PARENTS) != 0; }
    int HasParent() const { return HasMultipleParents() || m_parent != nullptr; }
    int IsOwned() const { return HasMultipleParents() || IsUserOwned() || m_parent != nullptr; }
    // The single parent, or null (also when the node has several parents).
    LcOcTraversable *GetSingleParent() const
    {
        return HasMultipleParents() ? nullptr : static_cast<LcOcTraversable *>(m_parent);
    }
    // The number of parents, and parent i of them (i from 0).
    int GetNumParents() const;
    LcOcTraversable *GetParent(int index) const;
    // Nonzero when the node is on the current path or was drawn or culled in
    // the given frame.
    int IsCulled(unsigned frameId) const { return IsTraversed() || m_frame_id == frameId; }

    // Summary setters: store the value, then Notify with its modified bit.
    void SetScale(double scale);
    void SetTris(unsigned tris);
    void SetPrimitives(unsigned primitives);
    void SetHideRender(int hide);
    void SetForceRender(int force);

    void SetUserOwned(int owned);
    void SetFrameId(unsigned frameId) { m_frame_id = frameId; }
    // Replaces bits 0-15.
    void SetModified(unsigned bits)
    {
        m_flags = (m_flags & ~eFLAG_MODIFIED_MASK) | (bits & eFLAG_MODIFIED_MASK);
    }
    void SetTraversed() { m_flags |= eFLAG_TRAVERSED; }
    void ClearTraversed() { m_flags &= ~eFLAG_TRAVERSED; }
    void MakeShape() { m_flags |= eFLAG_LEAF | eFLAG_SHAPE; }
    void SetLeaf(int leaf);
    void SetSingleParent(LcOcTraversable *parent);
    void AddParent(LcOcTraversable *parent);
    // The parent must be one of the node's parents; a node that does not
    // have it is left unchanged (and the fault is posted).
    void RemoveParent(LcOcTraversable *parent);

    // Sized allocator blocks, 8-byte aligned. A failed allocation yields a
    // null node instead of ending the process.
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block, std::size_t size);

protected:
    // Store without notifying; for a node's own Update.
    void UpdateScale(double scale) { m_scale = scale; }
    void UpdateTris(unsigned tris) { m_tris = tris; }
    void UpdatePrimitives(unsigned primitives)
    {
        m_flags = (m_flags & ~eFLAG_PRIMITIVES_MASK) | ((primitives & 0xfu) << eFLAG_PRIMITIVES_SHIFT);
    }
    void UpdateHideRender(int hide);
    void UpdateForceRender(int force);
    void SetMultipleParents(LcUPtrVector<LcOcTraversable> *parents);

private:
    void InitCommon(unsigned primitives);
    LcUPtrVector<LcOcTraversable> *GetParentVector() const
    {
        return static_cast<LcUPtrVector<LcOcTraversable> *>(m_parent);
    }

    // The summary the walk reads for every node it tests comes first and
    // leaves no hole: an inner node (LcOcTraversable) puts its hysteresis id
    // and its cull box straight after it, all within the node's first 64
    // bytes.
    double m_scale;
    void *m_parent; // LcOcTraversable*, or LcUPtrVector<LcOcTraversable>* with multiple parents
    unsigned m_tris;
    unsigned m_flags;
    unsigned m_frame_id;
};
