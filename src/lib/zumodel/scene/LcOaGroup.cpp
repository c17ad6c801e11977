// Groups: children, the cycle test, boxes and the stream form.
#include "scene/LcOaGroup.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "container/LcUVoidPtrDict.h"
#include "error/LcUComponent.h"
#include "object/LcOaExplicitDict.h"
#include "error/LcUError.h"
#include "graph/LcOaGraphReader.h"
#include "instance/LcOaGraphAccumData.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOaExGroup.h"
#include "scene/LcOaLegacyRecord.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "stream/LcUWriteStream.h"

// Keeps an ordered list of reference-counted children for a node that can hold others, and derives
// sizes, boxes, explicit copies and the stream form from it. Insert, replace and remove first
// check the index and, for a new child, that the graph stays free of cycles; then they change the
// list, renew its stamp and notify. The walks for size, ancestry and boxes, and the release of
// children, use their own work lists instead of recursion, while explicit conversion does recurse
// and is bounded by a per-thread depth. Class type numbers stay 0 until Initialise registers the
// group and its explicit form.
int LcOaGroup::m_class_type = 0;

namespace
{

LcUComponent s_component;

// Children of groups being destroyed and not yet released. Releasing them
// from one loop instead of from each destructor keeps a long chain of
// groups from nesting one destructor call per level.
thread_local std::vector<LcOaNode *> s_pending_release;
// True while an outer group destructor on this thread drains the pending list; destructors that
// run meanwhile only append to it.
thread_local bool s_releasing = false;

// Groups being made explicit on this thread, outermost first.
thread_local int s_explicit_depth = 0;

// A count read from a damaged document reserves no more than this.
constexpr int kMaxReserveChildren = 100000;

} // namespace

LcOaGroup::LcOaGroup()
{
    MakeGroup();
    TouchChildren();
}

// Must follow each change to the list of a live group. FindWhetherEachChildOnce stores its answer
// together with this stamp, so an unchanged stamp would make an outdated answer look current. The
// counter is shared by all groups, and relaxed order is enough because only distinct numbers are
// needed.
void LcOaGroup::TouchChildren()
{
    m_children_stamp = s_next_children_stamp.fetch_add(1, std::memory_order_relaxed);
}

LcOaGroup::~LcOaGroup()
{
    // The list's references move along with the pointers, so nothing is released here. For a chain
    // A, B, C, the destructor of A queues B and releases it; the destructor of B queues C and
    // returns at once, and the loop in A then releases C.
    s_pending_release.insert(s_pending_release.end(), m_children.begin(), m_children.end());
    m_children.clear();
    if (s_releasing)
        return;
    s_releasing = true;
    while (!s_pending_release.empty()) {
        LcOaNode *child = s_pending_release.back();
        // Popped before the release, because Unref can run another group's destructor, which
        // appends to this same vector.
        s_pending_release.pop_back();
        child->Unref();
    }
    s_releasing = false;
}

int LcOaGroup::GetType() const
{
    return m_class_type;
}

unsigned LcOaGroup::InternalSizeOf() const
{
    return sizeof(LcOaGroup);
}

std::uint64_t LcOaGroup::ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location where) const
{
    std::uint64_t size = LcOaNode::ExternalSizeOf(visited, type, where);
    // Plain groups below are counted here rather than through their own
    // CalcSizeOf, so that a deep graph does not nest one call per level;
    // other nodes count themselves.
    std::vector<const LcOaGroup *> work;
    work.push_back(this);
    while (!work.empty()) {
        const LcOaGroup *group = work.back();
        work.pop_back();
        // Only the pointer arrays are added here, by number of children and not by reserved
        // capacity.
        if (group->IsSizeOfType(type))
            size += sizeof(LcOaNode *) * group->m_children.size();
        for (const LcOaNode *child : group->m_children) {
            int childType = child->GetType();
            // The exact type test sends any further derived class to its own CalcSizeOf, and it is
            // also what makes the cast to a group below valid.
            if (childType != m_class_type && childType != LcOaExGroup::m_class_type) {
                size += child->CalcSizeOf(visited, type, where);
                continue;
            }
            // A group reached through several parents is counted once, at the first visit.
            if (visited->Find(child, nullptr))
                continue;
            visited->Enter(child, nullptr);
            // The qualified call skips the group override, which would start a nested walk. As
            // CalcSizeOf is bypassed too, the object's own size has to be added separately.
            size += child->LcOaNode::ExternalSizeOf(visited, type, where);
            if (child->IsSizeOfType(type))
                size += child->InternalSizeOf();
            work.push_back(static_cast<const LcOaGroup *>(child));
        }
    }
    return size;
}

void *LcOaGroup::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaGroup);
}

// Returns the first position when the node occurs more than once, and -1 when it is not a child.
int LcOaGroup::FindChild(const LcOaNode *node) const
{
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i] == node)
            return (int)i;
    return -1;
}

int LcOaGroup::FindWhetherEachChildOnce() const
{
    // An open-addressed table of the children at most half full, kept for
    // the thread: one probe sequence a child, no allocation once grown.
    thread_local std::vector<const LcOaNode *> table;
    // The smallest power of two, at least 16, that is no less than twice the number of children:
    // 10 children need 20 and get 32 slots. An empty slot therefore always remains to end a probe,
    // and the mask can replace a modulo.
    size_t size = 16;
    while (size < 2 * m_children.size())
        size *= 2;
    if (table.size() < size)
        table.resize(size);
    // The table may be larger from an earlier call on this thread; only the part used now is
    // cleared and probed.
    std::fill(table.begin(), table.begin() + (std::ptrdiff_t)size, nullptr);
    const size_t mask = size - 1;
    int once = 1;
    for (const LcOaNode *child : m_children) {
        size_t slot = (size_t)((std::uintptr_t)child * 0x9E3779B97F4A7C15ull >> 32) & mask;
        while (table[slot] && table[slot] != child)
            slot = (slot + 1) & mask;
        if (table[slot]) {
            once = 0;
            break;
        }
        table[slot] = child;
    }
    // Stamp and answer share one atomic word, so a reader cannot pair the answer with another
    // stamp. Stamp 5 with every child distinct is stored as 11, with a repeat as 10.
    m_once_answer.store(m_children_stamp << 1 | (std::uint64_t)once, std::memory_order_relaxed);
    return once;
}

// Searches downward from node for this group, so the cost depends on the size of the graph under
// node and not on the number of parents here. A node that is not a group cannot contain anything
// and is answered at once.
int LcOaGroup::IsSelfOrAncestorOfThis(const LcOaNode *node) const
{
    if (node == this)
        return 1;
    if (!node || !node->IsGroup())
        return 0;
    // Depth first over the groups below node, each visited once.
    std::unordered_set<const LcOaNode *> seen;
    std::vector<const LcOaGroup *> work;
    work.push_back(static_cast<const LcOaGroup *>(node));
    seen.insert(node);
    while (!work.empty()) {
        const LcOaGroup *group = work.back();
        work.pop_back();
        for (const LcOaNode *child : group->m_children) {
            if (child == this)
                return 1;
            if (child->IsGroup() && seen.insert(child).second)
                work.push_back(static_cast<const LcOaGroup *>(child));
        }
    }
    return 0;
}

int LcOaGroup::CanHoldChild(const LcOaNode *node, const char *operation) const
{
    if (!node) {
        LcUError::Log("LcOaGroup::%s: no node given\n", operation);
        return 0;
    }
    if (IsSelfOrAncestorOfThis(node)) {
        LcUError::Log("LcOaGroup::%s: refused, the group would contain itself\n", operation);
        return 0;
    }
    return 1;
}

int LcOaGroup::AddChild(LcOaNode *node)
{
    return InsertChild((int)m_children.size(), node);
}

// An index equal to the number of children appends. The same node may be inserted repeatedly; each
// occurrence holds its own reference.
int LcOaGroup::InsertChild(int index, LcOaNode *node)
{
    if (index < 0 || index > (int)m_children.size() || !CanHoldChild(node, "InsertChild"))
        return 0;
    // ApplyInstanceData tests this mark to build the new child in full even when the rest of the
    // graph is only being updated.
    node->MarkLocalModified(eMODIFY_CHILD_ADDED);
    node->Ref();
    m_children.insert(m_children.begin() + index, node);
    TouchChildren();
    Notify(eMODIFY_CHILD_ADDED);
    return 1;
}

int LcOaGroup::ReplaceChild(int index, LcOaNode *node)
{
    if (index < 0 || index >= (int)m_children.size() || !CanHoldChild(node, "ReplaceChild"))
        return 0;
    // With instances present the replacement runs as a removal and an insertion, so that the
    // partition hears of the old child and the new one is marked as added.
    if (GetFirstInstance()) {
        // The kept node must survive its removal.
        node->Ref();
        // The index stays valid for the insertion: removing child 2 of 3 leaves two, and inserting
        // at 2 appends.
        RemoveChild(index);
        int done = InsertChild(index, node);
        node->Unref();
        return done;
    }
    LcOaNode *old = m_children[(size_t)index];
    // Referenced before the old child is released, so replacing a child with itself cannot destroy
    // it.
    node->Ref();
    m_children[(size_t)index] = node;
    TouchChildren();
    old->Unref();
    Notify(eMODIFY_CHILD_REPLACED);
    return 1;
}

int LcOaGroup::RemoveChild(int index)
{
    if (index < 0 || index >= (int)m_children.size())
        return 0;
    LcOaNode *child = m_children[(size_t)index];
    if (LcOaPathLink *instance = GetFirstInstance()) {
        LcOaNode *head = instance->GetHead();
        // The partition is told while the child is still in the list and alive.
        if (head && head->IsPartition())
            static_cast<LcOaPartition *>(head)->PreRemove(this, child);
    }
    m_children.erase(m_children.begin() + index);
    TouchChildren();
    // May destroy the child, so it comes after the list has let go of it and the pointer is not
    // used again.
    child->Unref();
    Notify(eMODIFY_CHILD_REMOVED);
    return 1;
}

void LcOaGroup::RemoveAllChildren()
{
    // Going from the end keeps the remaining indices valid and moves no elements. Each child still
    // gets its own partition call and notification.
    for (int i = (int)m_children.size() - 1; i >= 0; --i)
        RemoveChild(i);
}

void LcOaGroup::ApplyInstanceData(LcOaGraphReader *reader, LcOaGraphNodeData *data, LcOaGraphAccumData *accum)
{
    LcOaNode::ApplyInstanceData(reader, data, accum);
    for (LcOaNode *child : m_children) {
        // A build, or a child added since, is visited with all kinds in build mode; the others
        // keep the mask and mode of the current pass.
        if (accum->m_mode == LcOaGraphReader::eMODE_BUILD ||
            (child->GetLocalModified() & eMODIFY_CHILD_ADDED))
            reader->VisitNode(child, accum->m_modified_flags, LcOaGraphReader::kAllKinds,
                              LcOaGraphReader::eMODE_BUILD, accum);
        else
            reader->VisitNode(child, accum->m_modified_flags, accum->m_mask, accum->m_mode, accum);
    }
}

LcLBox3f LcOaGroup::CalcBoundingBox(int skipHidden) const
{
    // Post-order over the groups below, each shared node's box (in its
    // parent's coordinates, which do not depend on the parent) computed once.
    struct Frame
    {
        const LcOaGroup *m_group;
        size_t m_next;
        LcLBox3f m_box;
    };
    std::unordered_map<const LcOaNode *, LcLBox3f> done;
    std::vector<Frame> stack;
    LcLBox3f empty;
    empty.MakeEmpty();
    stack.push_back({this, 0, empty});
    for (;;) {
        Frame &frame = stack.back();
        if (frame.m_next < frame.m_group->m_children.size()) {
            const LcOaNode *child = frame.m_group->m_children[frame.m_next++];
            auto known = done.find(child);
            if (known != done.end()) {
                frame.m_box.ExtendBy(known->second);
                continue;
            }
            // Plain groups are walked here; other nodes (geometry, nested
            // partitions) give their own box.
            if (child->IsGroup() && !child->IsPartition() && !(skipHidden && child->IsOverrideHide())) {
                // The push may move the stack's storage and leave the frame reference dangling, so
                // the loop restarts and fetches it again.
                stack.push_back({static_cast<const LcOaGroup *>(child), 0, empty});
                continue;
            }
            LcLBox3f box = child->BoundingBox(skipHidden, 1);
            done.emplace(child, box);
            if (!box.IsEmpty())
                frame.m_box.ExtendBy(box);
            continue;
        }
        const LcOaGroup *group = frame.m_group;
        // Copied out because the pop below ends the life of the frame.
        LcLBox3f own = frame.m_box;
        stack.pop_back();
        // The starting group's box is returned without its own transform; groups below it have
        // theirs applied before they extend their parent.
        if (stack.empty())
            return own;
        LcLBox3f inParent = group->ApplyOwnTransform(own);
        done.emplace(group, inParent);
        if (!inParent.IsEmpty())
            stack.back().m_box.ExtendBy(inParent);
    }
}

LcOaSceneBase *LcOaGroup::MakeExplicit(LcOaExplicitDict *dict)
{
    // A group shared by several parents is converted once, so its explicit form is shared in the
    // same way.
    if (LcOaSceneBase *known = dict->Find(this))
        return known;
    LcOaExGroup *copy = new LcOaExGroup;
    // A temporary reference keeps the copy alive while its contents are filled in. It is given
    // back without deletion, so the caller receives an object on which no reference is held for
    // it.
    copy->Ref();
    MakeContentsExplicit(dict, copy);
    dict->Enter(this, copy);
    copy->UnrefNoDelete();
    return copy;
}

void LcOaGroup::MakeContentsExplicit(LcOaExplicitDict *dict, LcOaNode *target)
{
    LcOaNode::MakeContentsExplicit(dict, target);
    LcOaGroup *group = static_cast<LcOaGroup *>(target);
    // Beyond the depth limit children are kept in their present form instead of being converted,
    // which bounds the recursion through MakeExplicit.
    int convert = s_explicit_depth < kMaxExplicitDepth;
    ++s_explicit_depth;
    for (size_t i = 0; i < m_children.size(); ++i) {
        LcOaNode *child = m_children[i];
        LcOaNode *converted = child;
        if (convert) {
            LcOaSceneBase *form = child->MakeExplicit(dict);
            // A result that is null or not a node leaves the original child in place.
            if (form && form->IsOfType(LcOaNode::GetClassType()))
                converted = static_cast<LcOaNode *>(form);
        }
        // When the target is this group, children are swapped in place, and the new one is
        // referenced before the old one is released. Otherwise the copy takes its own references
        // and this group's list stays as it was.
        if (group == this) {
            if (converted != child) {
                converted->Ref();
                m_children[i] = converted;
                TouchChildren();
                child->Unref();
            }
            continue;
        }
        converted->Ref();
        group->m_children.push_back(converted);
        group->TouchChildren();
    }
    --s_explicit_depth;
}

void LcOaGroup::WriteContents(LcUWriteStream *stream) const
{
    LcOaNode::WriteContents(stream);
    stream->WriteInt32((int)m_children.size());
    for (const LcOaNode *child : m_children)
        LcOaBase::Write(stream, child);
}

void LcOaGroup::ReadContents(LcUReadStream *stream)
{
    LcOaNode::ReadContents(stream);
    if (stream->IsError())
        return;
    // Reading into a group that already has children replaces them.
    for (LcOaNode *child : m_children)
        child->Unref();
    m_children.clear();
    TouchChildren();
    int count = stream->ReadInt32();
    if (stream->IsError())
        return;
    if (count < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    // The limit applies to the reservation only: a count of 5000000 reserves 100000 places, and
    // the vector grows further as children really arrive.
    m_children.reserve((size_t)(count < kMaxReserveChildren ? count : kMaxReserveChildren));
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        // A reference back to a group still being read (a cycle) and nesting
        // beyond the archive's depth limit are refused by the object reader.
        LcOaBase *object = LcOaBase::ReadChecked(stream, LcOaNode::GetClassType());
        // A missing child is a parse error, as the list never holds null. Children read before an
        // error stay in the list with their references.
        if (!object) {
            if (!stream->IsError())
                stream->SetError(LcUStream::ePARSE_ERROR);
            break;
        }
        LcOaNode *child = static_cast<LcOaNode *>(object);
        child->Ref();
        m_children.push_back(child);
        TouchChildren();
    }
    if (stream->IsError())
        return;
    if (stream->GetCurrentReadVersion() <= 0)
        LcOaLegacyRecord::ReadAndDiscard(stream, LcOaLegacyRecord::eGROUP_MODIFIED);
}

int LcOaGroup::Initialise()
{
    if (s_component.Initialise("LcOaGroup", "LcOaGroup.cpp")) {
        // The order matters: the node class must be registered before its type is passed as the
        // parent of the group, and the group before the explicit group.
        LcOaNode::Initialise();
        RegisterSubClass(&m_class_type, "LcOaGroup", LcOaNode::GetClassType(), &LcOaGroup::Create);
        LcOaLegacyRecord::Register(LcOaLegacyRecord::eGROUP_MODIFIED);
        RegisterSubClass(&LcOaExGroup::m_class_type, "LcOaExGroup", m_class_type, &LcOaExGroup::Create);
    }
    return 1;
}

int LcOaGroup::Terminate()
{
    if (s_component.Terminate()) {
        // Undone in the reverse order of Initialise, derived class before base.
        UnregisterSubClass(&LcOaExGroup::m_class_type);
        LcOaLegacyRecord::Unregister(LcOaLegacyRecord::eGROUP_MODIFIED);
        UnregisterSubClass(&m_class_type);
        LcOaExGroup::m_class_type = m_class_type = 0;
        LcOaNode::Terminate();
    }
    return 1;
}

int LcOaGroup::IsInitialised()
{
    return s_component.IsInitialised();
}

// ---------------------------------------------------------------------------

int LcOaExGroup::m_class_type = 0;

LcOaExGroup::~LcOaExGroup() = default;

int LcOaExGroup::GetType() const
{
    return m_class_type;
}

void *LcOaExGroup::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaExGroup);
}

LcOaSceneBase *LcOaExGroup::MakeExplicit(LcOaExplicitDict *dict)
{
    // A class derived from the explicit group is not converted in place; it gets a separate
    // explicit copy like a plain group.
    if (GetType() != m_class_type)
        return LcOaGroup::MakeExplicit(dict);
    MakeContentsExplicit(dict, this);
    return this;
}

void LcOaExGroup::WriteContents(LcUWriteStream *stream) const
{
    LcOaGroup::WriteContents(stream);
    // The names follow the group's contents, and ReadContents must take them in the same order.
    WriteExplicitNamesIfOldVersion(stream);
}

void LcOaExGroup::ReadContents(LcUReadStream *stream)
{
    LcOaGroup::ReadContents(stream);
    if (!stream->IsError())
        ReadExplicitNamesIfOldVersion(stream);
}
