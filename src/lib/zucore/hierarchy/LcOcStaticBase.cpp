// Children, ownership and summary of the static hierarchy's nodes.

#include "hierarchy/LcOcStaticBase.h"

#include <bit>
#include <cfloat>

#include "error/LcUError.h"
#include "hierarchy/LcOcStaticGroup.h"
#include "memory/LcUMemory.h"
#include "node/LcOcNodeMemory.h"
#include "node/LcOcShape.h"
#include "render/LcOcRenderTraversal.h"

namespace
{

// Child arrays are 32-byte aligned blocks of the sized allocator.
const unsigned kChildAlignment = 32;

// Slots a child array of count children has: exact for a few, else the
// next power of two, so that adding children one by one to a node (an
// update inserting many new shapes into one leaf) copies the array only
// when it doubles.
constexpr int kExactChildSlots = 16;

// Gives the same slots for a count at allocation and at release, which is why no capacity is
// stored: 15 gives 15, 16 gives 16, 17 gives 32 and 33 gives 64.
unsigned long long ChildSlots(int count)
{
    if (count < kExactChildSlots)
        return static_cast<unsigned long long>(count);
    return std::bit_ceil(static_cast<unsigned long long>(count));
}

unsigned long long ChildBytes(int count)
{
    return ChildSlots(count) * sizeof(LcOcBaseTraversable *);
}

} // namespace

LcOcBaseTraversable **LcOcStaticBase::AllocChildren(int count)
{
    if (count <= 0)
        return nullptr;
    // The size is computed in 64 bits and checked before it is narrowed to unsigned, so a huge
    // count yields null instead of a block that is too small.
    if (ChildBytes(count) > 0x7fffffffu)
        return nullptr;
    return static_cast<LcOcBaseTraversable **>(
        LcUMemory::Alloc(static_cast<unsigned>(ChildBytes(count)), kChildAlignment));
}

// The size is worked out again from count, so count must give the same number of slots as the one
// the array was allocated with. An array made for 17 children may be freed with 20, as both mean
// 32 slots, but not with 16.
void LcOcStaticBase::FreeChildren(LcOcBaseTraversable **children, int count)
{
    if (children)
        LcUMemory::Dealloc(children, static_cast<unsigned>(ChildBytes(count)), kChildAlignment);
}

LcOcStaticBase::LcOcStaticBase() : m_children(nullptr), m_num_children(0) {}

LcOcStaticBase::LcOcStaticBase(LcOcBaseTraversable **children, int count)
    : m_children(nullptr), m_num_children(0)
{
    InitChildren(children, count);
    Notify(eMOD_ALL);
}

LcOcStaticBase::~LcOcStaticBase()
{
    DeleteChildren();
}

// Overwrites the array pointer without freeing it, so a caller with existing children must save
// them first, as SetChildren does. No Notify is sent from here; the callers do that once the links
// are made.
void LcOcStaticBase::InitChildren(LcOcBaseTraversable **children, int count)
{
    m_children = nullptr;
    m_num_children = 0;
    if (count <= 0 || !children)
        return;
    // The array is made for the children there are, so that its size is
    // the count it is freed with.
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (children[i])
            ++n;
        else
            LcUError::Post(LcUError::ePRECONDITION, LcOcStaticGroup::GetComponent(), "Null child %d skipped",
                           i);
    }
    if (n == 0)
        return;
    // Allocation comes before any linking, so on failure the node is empty and none of the given
    // children has gained a parent.
    m_children = AllocChildren(n);
    if (!m_children) {
        LcUError::Post(LcUError::eERROR, LcOcStaticGroup::GetComponent(), "No memory for %d children", n);
        return;
    }
    int k = 0;
    for (int i = 0; i < count; ++i) {
        if (!children[i])
            continue;
        m_children[k++] = children[i];
        children[i]->AddParent(this);
    }
    m_num_children = n;
}

void LcOcStaticBase::DeleteIfUnheld(LcOcBaseTraversable *child)
{
    if (child && !child->HasParent() && !child->IsUserOwned() && !child->HasMultipleParents())
        delete child;
}

void LcOcStaticBase::ReleaseChild(LcOcBaseTraversable *child)
{
    // The link must go first: DeleteIfUnheld tests HasParent, which would otherwise still count
    // this node.
    child->RemoveParent(this);
    DeleteIfUnheld(child);
}

void LcOcStaticBase::DeleteChildren()
{
    // The members are cleared before any child is released, so the node already reads as empty
    // while child destructors run. The local count still frees the array with its right size.
    LcOcBaseTraversable **children = m_children;
    int count = m_num_children;
    m_children = nullptr;
    m_num_children = 0;
    for (int i = 0; i < count; ++i)
        ReleaseChild(children[i]);
    FreeChildren(children, count);
}

LcOcBaseTraversable *LcOcStaticBase::GetChild(int index) const
{
    if (index < 0 || index >= m_num_children)
        return nullptr;
    return m_children[index];
}

void LcOcStaticBase::SetChildren(LcOcBaseTraversable **children, int count)
{
    // Take the new children first, so that a child kept from the old set
    // never drops to no parent (and is not deleted) in between.
    LcOcBaseTraversable **old = m_children;
    int oldCount = m_num_children;
    // This resets the members, hence the copies in old and oldCount. If it finds no memory, the
    // old children are released all the same and the node ends empty.
    InitChildren(children, count);
    for (int i = 0; i < oldCount; ++i)
        ReleaseChild(old[i]);
    FreeChildren(old, oldCount);
    Notify(eMOD_ALL);
}

void LcOcStaticBase::BeginSet(int count)
{
    DeleteChildren();
    if (count <= 0)
        return;
    m_children = AllocChildren(count);
    if (!m_children) {
        LcUError::Post(LcUError::eERROR, LcOcStaticGroup::GetComponent(), "No memory for %d children", count);
        return;
    }
    // Null marks a slot as not set, which is how EndSet finds the gaps.
    for (int i = 0; i < count; ++i)
        m_children[i] = nullptr;
    // From here until EndSet the slots may be null or hold children without a parent link. Update,
    // Render and the release code call through each slot without a test, so EndSet has to run
    // before any of them.
    m_num_children = count;
}

void LcOcStaticBase::PartSet(int index, LcOcBaseTraversable *child)
{
    if (index < 0 || index >= m_num_children) {
        LcUError::Post(LcUError::ePRECONDITION, LcOcStaticGroup::GetComponent(),
                       "PartSet: index %d outside the %d children begun", index, m_num_children);
        return;
    }
    // Only the pointer is stored. Setting the same index twice replaces the earlier child without
    // releasing it.
    m_children[index] = child;
}

void LcOcStaticBase::EndSet()
{
    // Closes the gaps in place; n never passes i, so no unread slot is overwritten. With A, null,
    // B the array becomes A, B, B and n is 2, and the block for three is then exchanged for one
    // for two.
    int n = 0;
    for (int i = 0; i < m_num_children; ++i) {
        LcOcBaseTraversable *child = m_children[i];
        if (!child) {
            LcUError::Post(LcUError::ePRECONDITION, LcOcStaticGroup::GetComponent(),
                           "EndSet: child %d not set", i);
            continue;
        }
        m_children[n++] = child;
    }
    if (n < m_num_children) {
        // The array shrinks to the children set, so that its size stays the
        // count it is freed with.
        LcOcBaseTraversable **shorter = n > 0 ? AllocChildren(n) : nullptr;
        if (n > 0 && !shorter) {
            // No memory even for that: the node ends empty, and the children
            // it was given go as the node's own children would.
            LcUError::Post(LcUError::eERROR, LcOcStaticGroup::GetComponent(), "No memory for %d children", n);
            for (int i = 0; i < n; ++i)
                DeleteIfUnheld(m_children[i]);
            n = 0;
        }
        for (int i = 0; i < n; ++i)
            shorter[i] = m_children[i];
        // m_num_children still holds the count from BeginSet here, which is the size this block
        // was allocated with; it may change only afterwards.
        FreeChildren(m_children, m_num_children);
        m_children = shorter;
        m_num_children = n;
    }
    // Parent links are made only now, when the final array stands, so children dropped by a failed
    // allocation above never had one from this node.
    for (int i = 0; i < n; ++i)
        m_children[i]->AddParent(this);
    Notify(eMOD_ALL);
}

int LcOcStaticBase::AddChild(LcOcBaseTraversable *child)
{
    if (!child) {
        LcUError::Post(LcUError::ePRECONDITION, LcOcStaticGroup::GetComponent(), "AddChild: null child");
        return 0;
    }
    // The array has room when one more child needs no more slots. Going from 17 to 18 stays within
    // 32 and stores in place, while 16 to 17 moves to a new array, as does each addition below 16.
    if (m_num_children > 0 && ChildSlots(m_num_children + 1) == ChildSlots(m_num_children)) {
        m_children[m_num_children++] = child;
    } else {
        LcOcBaseTraversable **children = AllocChildren(m_num_children + 1);
        if (!children) {
            // Out of node memory: the caller keeps the child and fails.
            LcUError::Post(LcUError::eWARNING, LcOcStaticGroup::GetComponent(), "No memory for %d children",
                           m_num_children + 1);
            return 0;
        }
        for (int i = 0; i < m_num_children; ++i)
            children[i] = m_children[i];
        children[m_num_children] = child;
        // The old array is freed with the old count, so the increment has to come after this.
        FreeChildren(m_children, m_num_children);
        m_children = children;
        ++m_num_children;
    }
    child->AddParent(this);
    Notify(eMOD_ALL);
    return 1;
}

LcOcBaseTraversable *LcOcStaticBase::RemoveChild(int index)
{
    if (index < 0 || index >= m_num_children) {
        LcUError::Post(LcUError::ePRECONDITION, LcOcStaticGroup::GetComponent(),
                       "RemoveChild: index %d outside the %d children", index, m_num_children);
        return nullptr;
    }
    LcOcBaseTraversable *child = m_children[index];
    // Removing the last child asks for 0 slots and gets null, which is the proper empty array. The
    // test below therefore treats null as a failure only when more than one child was present.
    LcOcBaseTraversable **children = AllocChildren(m_num_children - 1);
    if (m_num_children > 1 && !children) {
        // The node keeps its children unchanged.
        LcUError::Post(LcUError::eERROR, LcOcStaticGroup::GetComponent(), "No memory for %d children",
                       m_num_children - 1);
        return nullptr;
    }
    int n = 0;
    for (int i = 0; i < m_num_children; ++i)
        if (i != index)
            children[n++] = m_children[i];
    FreeChildren(m_children, m_num_children);
    m_children = children;
    m_num_children = n;
    // The child is unlinked but not deleted, even if nobody else holds it; the caller decides, as
    // DeleteChild does.
    child->RemoveParent(this);
    Notify(eMOD_ALL);
    return child;
}

void LcOcStaticBase::DeleteChild(int index)
{
    LcOcBaseTraversable *child = RemoveChild(index);
    // child is null when the index was bad or the smaller array could not be allocated, and then
    // nothing is deleted.
    if (child && !child->HasParent() && !child->IsUserOwned() && !child->HasMultipleParents())
        delete child;
}

void LcOcStaticBase::RemoveAllChildren(int del)
{
    if (del) {
        DeleteChildren();
    } else {
        // Children held by nobody else survive this branch, so the caller must have its own
        // pointers to them.
        for (int i = 0; i < m_num_children; ++i)
            m_children[i]->RemoveParent(this);
        FreeChildren(m_children, m_num_children);
        m_children = nullptr;
        m_num_children = 0;
    }
    Notify(eMOD_ALL);
}

// Brings the summary up to date from the bottom up, descending only into children that are marked
// modified. An unmodified node returns at once, so changes to the children must reach it through
// Notify.
void LcOcStaticBase::Update()
{
    unsigned modified = GetModified();
    if (!modified)
        return;
    // The box is rebuilt only when its bit is set; the other summary values are recomputed on
    // every pass.
    int rebuildBox = (modified & eMOD_BOX) != 0;
    if (rebuildBox)
        ClearBoundingBox();
    unsigned tris = 0;
    // These start values are also the summary of a node without children: hidden, not forced, no
    // triangles, no primitive kinds and the largest scale.
    double scale = DBL_MAX;
    int allHidden = 1;
    int anyForced = 0;
    unsigned primitives = 0;
    for (int i = 0; i < m_num_children; ++i) {
        LcOcBaseTraversable *child = m_children[i];
        // The child must be current before its values are read below.
        if (child->GetModified())
            child->Update();
        if (rebuildBox) {
            if (child->IsShape())
                ExtendBoundingBox(static_cast<LcOcShape *>(child)->CalcShapeBox());
            else
                ExtendBoundingBox(static_cast<LcOcTraversable *>(child)->GetBoundingBox());
        }
        // Triangles add up and the smallest scale wins: children with 100 and 50 triangles and
        // scales 4 and 2 give 150 and 2.
        tris += child->GetTris();
        if (child->GetScale() < scale)
            scale = child->GetScale();
        if (!child->IsHideRender())
            allHidden = 0;
        if (child->IsForceRender())
            anyForced = 1;
        // The union of the kinds lets a traversal skip this whole node when it draws none of them.
        primitives |= child->GetPrimitives();
    }
    UpdateTris(tris);
    UpdateScale(scale);
    UpdateHideRender(allHidden);
    UpdateForceRender(anyForced);
    UpdatePrimitives(primitives);
    SetModified(0);
}

void LcOcStaticBase::Render(LcOcRenderTraversal *traversal)
{
    unsigned frame = LcOcRenderTraversal::GetFrameId();
    unsigned drawn = traversal->GetPrimitiveBits();
    for (int i = 0; i < m_num_children; ++i) {
        LcOcBaseTraversable *child = m_children[i];
        // A child is skipped when it is hidden or shares no primitive bit with the traversal; its
        // frame id then keeps its old value.
        if (child->IsHideRender() || !(child->GetPrimitives() & drawn))
            continue;
        if (!child->IsShape())
            static_cast<LcOcTraversable *>(child)->SetHysteresisId(frame);
        child->Render(traversal);
        child->SetFrameId(frame);
    }
}

void LcOcStaticBase::PostPruneInEndVisit()
{
    // By the time EndVisit answers, the children have already been visited or appended, so there
    // is nothing left to prune.
    LcUError::Post(LcUError::eWARNING, LcOcStaticGroup::GetComponent(), "Prune in end visit has no effect");
}

// Static nodes start a cache line like every inner node: the priority test
// of a child reads one line.
void *LcOcStaticBase::operator new(std::size_t size) noexcept
{
    // As this operator is noexcept, a null from Alloc makes the new expression yield null without
    // running the constructor.
    return LcOcNodeMemory::Alloc(size);
}

void LcOcStaticBase::operator delete(void *block, std::size_t size)
{
    // The destructor is virtual, so size is that of the object's actual class, even when it is
    // deleted through a base pointer.
    LcOcNodeMemory::Dealloc(block, size);
}
