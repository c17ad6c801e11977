// Summary, flag word and parent links of every traversable node.

#include "node/LcOcBaseTraversable.h"

#include <new>

#include "container/LcUPtrVector.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "node/LcOcTraversable.h"

namespace
{

// Parent vectors come from the sized allocator like the nodes themselves.
LcUPtrVector<LcOcTraversable> *NewParentVector()
{
    // The allocator returns raw memory, so the vector is built in it with placement new. A null
    // block is passed on as null, which lets AddParent keep the node as it was.
    void *block = LcUMemory::Alloc(sizeof(LcUPtrVector<LcOcTraversable>), 4);
    return block ? new (block) LcUPtrVector<LcOcTraversable>() : nullptr;
}

// A plain delete would not match the sized allocator, so the destructor is run by hand and the
// block goes back with the size and alignment it was allocated with. The parents themselves are
// not touched.
void DeleteParentVector(LcUPtrVector<LcOcTraversable> *parents)
{
    parents->~LcUPtrVector<LcOcTraversable>();
    LcUMemory::Dealloc(parents, sizeof(LcUPtrVector<LcOcTraversable>), 4);
}

} // namespace

LcOcBaseTraversable::LcOcBaseTraversable()
    : m_scale(1.0), m_parent(nullptr), m_tris(0), m_flags(0), m_frame_id(0)
{
    // The flag word must already be zero here, because InitCommon keeps bits 27-31 of whatever it
    // finds.
    InitCommon(0);
}

LcOcBaseTraversable::LcOcBaseTraversable(double scale, unsigned tris, unsigned primitives)
    : m_scale(scale), m_parent(nullptr), m_tris(tris), m_flags(0), m_frame_id(0)
{
    InitCommon(primitives);
}

// The multiple-parents bit says how m_parent is to be read. It is dropped because the copy starts
// with a null m_parent, which would otherwise be used as a vector. The other flags, modified bits
// included, are copied as they are.
LcOcBaseTraversable::LcOcBaseTraversable(const LcOcBaseTraversable &other)
    : m_scale(other.m_scale), m_parent(nullptr), m_tris(other.m_tris),
      m_flags(other.m_flags & ~eFLAG_MULTIPLE_PARENTS), m_frame_id(other.m_frame_id)
{}

LcOcBaseTraversable &LcOcBaseTraversable::operator=(const LcOcBaseTraversable &other)
{
    if (this != &other) {
        // The parents of this node stay its parents.
        m_scale = other.m_scale;
        m_tris = other.m_tris;
        // m_parent is not assigned, so the bit that describes it must keep this node's own value
        // while the rest of the word comes from other.
        m_flags = (other.m_flags & ~eFLAG_MULTIPLE_PARENTS) | (m_flags & eFLAG_MULTIPLE_PARENTS);
        m_frame_id = other.m_frame_id;
    }
    return *this;
}

LcOcBaseTraversable::~LcOcBaseTraversable()
{
    // Only the vector belongs to the node; a single parent is a plain back link and is left alone.
    if (HasMultipleParents())
        DeleteParentVector(GetParentVector());
}

void LcOcBaseTraversable::InitCommon(unsigned primitives)
{
    m_parent = nullptr;
    // Only the low four bits of primitives fit the field: 0x13 is cut to 0x3 and stored as
    // 0x30000. The modified, leaf, shape and ownership bits are cleared.
    m_flags = (m_flags & eFLAG_OUTSIDE_MASK) | ((primitives & 0xfu) << eFLAG_PRIMITIVES_SHIFT);
    m_frame_id = 0;
}

void LcOcBaseTraversable::Update() {}

void LcOcBaseTraversable::Render(LcOcRenderTraversal *) {}

LcOcBaseTraversable::TraversalStatus LcOcBaseTraversable::Prioritized(LcOcPrioritizedTraversal *,
                                                                      LcOcTravState *)
{
    return eFINISHED;
}

void LcOcBaseTraversable::PickFrustum(LcOcPickFrustumTraversal *) {}

void LcOcBaseTraversable::PickSweep(LcOcPickSweepTraversal *) {}

// The climb stops at a node whose mask gains nothing. With 0x2 set, Notify(0x1) stores 0x3 and
// passes 0x3 up; a second Notify(0x1) returns at once. An ancestor reached by several paths
// therefore passes the same bits on only once, and a node hears of later changes only after its
// modified bits have been cleared.
void LcOcBaseTraversable::Notify(unsigned bits)
{
    unsigned current = GetModified();
    unsigned mask = (current | bits) & eFLAG_MODIFIED_MASK;
    if (mask == current)
        return;
    SetModified(mask);
    if (HasMultipleParents()) {
        LcUPtrVector<LcOcTraversable> *parents = GetParentVector();
        for (int i = 0; i < parents->Size(); ++i)
            (*parents)[i]->Notify(mask);
    } else if (m_parent) {
        static_cast<LcOcTraversable *>(m_parent)->Notify(mask);
    }
}

int LcOcBaseTraversable::GetNumParents() const
{
    if (HasMultipleParents())
        return GetParentVector()->Size();
    return m_parent ? 1 : 0;
}

LcOcTraversable *LcOcBaseTraversable::GetParent(int index) const
{
    // GetNumParents covers both forms of m_parent, so past this check a node without a vector can
    // only have been asked for index 0 and has a parent to return.
    if (index < 0 || index >= GetNumParents())
        return nullptr;
    if (HasMultipleParents())
        return (*GetParentVector())[index];
    return static_cast<LcOcTraversable *>(m_parent);
}

void LcOcBaseTraversable::SetScale(double scale)
{
    m_scale = scale;
    Notify(eMOD_SCALE);
}

void LcOcBaseTraversable::SetTris(unsigned tris)
{
    m_tris = tris;
    Notify(eMOD_TRIS);
}

void LcOcBaseTraversable::SetPrimitives(unsigned primitives)
{
    // The value is stored before Notify, so parents that react to the notification already see the
    // new summary.
    UpdatePrimitives(primitives);
    Notify(eMOD_PRIMITIVES);
}

void LcOcBaseTraversable::SetHideRender(int hide)
{
    UpdateHideRender(hide);
    Notify(eMOD_HIDE);
}

void LcOcBaseTraversable::SetForceRender(int force)
{
    UpdateForceRender(force);
    Notify(eMOD_FORCE);
}

// Changes the bit silently; SetHideRender adds the notification.
void LcOcBaseTraversable::UpdateHideRender(int hide)
{
    if (hide)
        m_flags |= eFLAG_HIDE_RENDER;
    else
        m_flags &= ~eFLAG_HIDE_RENDER;
}

void LcOcBaseTraversable::UpdateForceRender(int force)
{
    if (force)
        m_flags |= eFLAG_FORCE_RENDER;
    else
        m_flags &= ~eFLAG_FORCE_RENDER;
}

void LcOcBaseTraversable::SetUserOwned(int owned)
{
    if (owned)
        m_flags |= eFLAG_USER_OWNED;
    else
        m_flags &= ~eFLAG_USER_OWNED;
}

void LcOcBaseTraversable::SetLeaf(int leaf)
{
    if (leaf)
        m_flags |= eFLAG_LEAF;
    else
        m_flags &= ~eFLAG_LEAF;
}

// Replaces all parents at once, and null leaves the node without any. The former parents are not
// told, so their child lists are the caller's concern.
void LcOcBaseTraversable::SetSingleParent(LcOcTraversable *parent)
{
    if (HasMultipleParents()) {
        DeleteParentVector(GetParentVector());
        m_flags &= ~eFLAG_MULTIPLE_PARENTS;
    }
    m_parent = parent;
}

// The node takes over the vector and later frees it with DeleteParentVector, so it must come from
// NewParentVector.
void LcOcBaseTraversable::SetMultipleParents(LcUPtrVector<LcOcTraversable> *parents)
{
    m_parent = parents;
    m_flags |= eFLAG_MULTIPLE_PARENTS;
}

// Storage grows with need: null, then a direct pointer, then a vector from the second parent on.
// Duplicates are kept: adding A twice gives the vector A, A, and each entry needs its own
// RemoveParent.
void LcOcBaseTraversable::AddParent(LcOcTraversable *parent)
{
    if (HasMultipleParents()) {
        GetParentVector()->PushBack(parent);
        return;
    }
    if (!m_parent) {
        m_parent = parent;
        return;
    }
    LcUPtrVector<LcOcTraversable> *parents = NewParentVector();
    if (!parents) {
        // Without memory for the vector the node keeps its first parent;
        // the new one can still release it (RemoveParent posts the fault).
        LcUError::Post(LcUError::eERROR, LcOcTraversable::GetComponent(),
                       "No memory for the parents of a traversable node");
        return;
    }
    // The first parent is read from m_parent before SetMultipleParents overwrites that field with
    // the vector.
    parents->PushBack(static_cast<LcOcTraversable *>(m_parent));
    parents->PushBack(parent);
    SetMultipleParents(parents);
}

void LcOcBaseTraversable::RemoveParent(LcOcTraversable *parent)
{
    if (!HasMultipleParents()) {
        if (m_parent != parent) {
            LcUError::Post(LcUError::ePRECONDITION, LcOcTraversable::GetComponent(),
                           "RemoveParent: not a parent of the node");
            return;
        }
        m_parent = nullptr;
        return;
    }
    LcUPtrVector<LcOcTraversable> *parents = GetParentVector();
    int index = parents->Find(parent);
    if (index < 0) {
        LcUError::Post(LcUError::ePRECONDITION, LcOcTraversable::GetComponent(),
                       "RemoveParent: not a parent of the node");
        return;
    }
    // Going from two parents to one returns to the direct pointer, so a vector built by AddParent
    // never drops below two entries. The survivor is at 1 - index: removing entry 0 keeps entry 1.
    // It must be read before the vector is freed.
    if (parents->Size() == 2) {
        LcOcTraversable *kept = (*parents)[1 - index];
        DeleteParentVector(parents);
        m_flags &= ~eFLAG_MULTIPLE_PARENTS;
        m_parent = kept;
    } else {
        parents->Erase(parents->Begin() + index);
    }
}

// Being noexcept, a null result makes the new expression skip the constructor and yield null, so
// callers have to test the pointer.
void *LcOcBaseTraversable::operator new(std::size_t size) noexcept
{
    return LcUMemory::Alloc(static_cast<unsigned>(size), 8);
}

void LcOcBaseTraversable::operator delete(void *block, std::size_t size)
{
    // The size is the dynamic type's, so every derived class gives its
    // block back with the size it was allocated with.
    if (block)
        LcUMemory::Dealloc(block, static_cast<unsigned>(size), 8);
}
