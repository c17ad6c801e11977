// Scene nodes: flags, attributes, change notification and the stream form.
#include "scene/LcOaNode.h"

#include <cstring>

#include "attribute/LcOaAttribute.h"
#include "attribute/LcOaRenderAttribute.h"
#include "attribute/LcOaTransform.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "instance/LcOaGraphAccumData.h"
#include "instance/LcOaGraphNodeData.h"
#include "object/LcOaBaseStreamContext.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "scene/LcOaLegacyRecord.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "stream/LcUWriteStream.h"
#include "transform/LcLTransform3f.h"

// Zero while the class is not registered: Initialise has RegisterSubClass fill it in and Terminate
// sets it back to 0.
int LcOaNode::m_class_type = 0;

namespace
{

LcUComponent s_component;

// Kinds of change that go straight to the fragments instead of climbing.
constexpr unsigned kDirectKinds = LcOaSceneBase::eMODIFY_TRANSFORM |
                                  LcOaSceneBase::eMODIFY_SEMANTIC_PRIORITY |
                                  LcOaSceneBase::eMODIFY_VISIBILITY;

// Fragment notification bits of the traversal layer.
constexpr unsigned kFragBox = 0x01;
constexpr unsigned kFragScale = 0x02;
constexpr unsigned kFragHideAndForce = 0x18;

// Stored flag word: where the flags that are not at their own place go.
constexpr unsigned kStoredInsert = 1u << 18;
// The stored word differs from m_flags in memory, where bits 16-23 hold the override byte. On the
// stream that byte moves up to bits 24-31, which leaves bits 18-21 for these flags, so neither
// word can be copied whole into the other.
constexpr unsigned kStoredDirect = 1u << 19;
constexpr unsigned kStoredDynamic = 1u << 20;
constexpr unsigned kStoredComposite = 1u << 21;
// Bits 16 and 17, the same places that hide and show take in m_flags, so ReadContents can OR them
// in without a shift.
constexpr unsigned kStoredOldHideShow = 3u << 16;
// The composite flag is stored from this version on.
constexpr int kVersionComposite = 5;

} // namespace

LcOaNode::LcOaNode() = default;

// Takes the node off the owners of its dynamic render attributes while they are all still held,
// and only then gives up the counts.
LcOaNode::~LcOaNode()
{
    for (LcOaAttribute *attribute : m_attributes)
        if (attribute && attribute->IsDynamicRenderAttribute())
            attribute->RemoveOwner(this);
    // The list is emptied before the first Unref, so whatever a release sets off finds no entry
    // pointing at a freed attribute.
    std::vector<LcOaAttribute *> attributes;
    attributes.swap(m_attributes);
    for (LcOaAttribute *attribute : attributes)
        if (attribute)
            attribute->Unref();
}

int LcOaNode::GetType() const
{
    return m_class_type;
}

unsigned LcOaNode::InternalSizeOf() const
{
    return sizeof(LcOaNode);
}

std::uint64_t LcOaNode::ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location where) const
{
    std::uint64_t size = LcOaSceneBase::ExternalSizeOf(visited, type, where);
    if (IsSizeOfType(type))
        size += sizeof(LcOaAttribute *) * m_attributes.size();
    // Walks by index and asks for the size again on every round, because GetAttribute may load
    // paged properties and change the entries during the walk.
    for (int i = 0; i < (int)m_attributes.size(); ++i)
        if (const LcOaAttribute *attribute = GetAttribute(i))
            size += attribute->CalcSizeOf(visited, type, where);
    return size;
}

void LcOaNode::ProcessUpdate(LcOaGraphBaseData *)
{
    // Only bits 0-15 go; the overrides and the kind and state bits above them must outlive an
    // update.
    m_flags &= ~0xFFFFu;
}

LcOaGraphNodeData *LcOaNode::MakeInstanceData() const
{
    return new LcOaGraphNodeData(const_cast<LcOaNode *>(this));
}

void LcOaNode::ApplyInstanceData(LcOaGraphReader *, LcOaGraphNodeData *data, LcOaGraphAccumData *accum)
{
    accum->m_node_data = data;
    const int local = (int)GetLocalModified();
    // The node's own kinds enter the mask before the attributes are looked at. If the mask is 0
    // and the node has kind 0x01 marked, an attribute of kind 0x01 below counts as changed
    // although nothing above asked for it.
    accum->m_modified_flags |= local;
    accum->m_mask |= local;
    for (LcOaGraphAttribData *record : data->m_attributes) {
        const LcOaAttribute *attribute = static_cast<const LcOaAttribute *>(record->m_object);
        const int kind = (int)attribute->GetModifyFlag();
        if (kind & accum->m_mask) {
            accum->m_modified_flags |= kind;
        } else {
            // Widening the mask here also affects the attributes later in the list, so the order
            // of the records matters: a later one whose kind is among these bits takes the branch
            // above.
            const int own = (int)(attribute->GetFlags() & LcOaAttribute::eLOCAL_MODIFIED_MASK);
            accum->m_modified_flags |= own;
            accum->m_mask |= own;
        }
        attribute->ApplyInstanceData(record, accum);
    }
    accum->m_override_flags |= (int)GetOverrides();
}

LcLBox3f LcOaNode::CalcBoundingBox(int) const
{
    LcLBox3f box;
    box.MakeEmpty();
    return box;
}

LcLBox3f LcOaNode::BoundingBox(int skipHidden, int applyTransform) const
{
    if (skipHidden && IsOverrideHide()) {
        LcLBox3f empty;
        empty.MakeEmpty();
        return empty;
    }
    LcLBox3f box = CalcBoundingBox(skipHidden);
    return applyTransform ? ApplyOwnTransform(box) : box;
}

LcLBox3f LcOaNode::ApplyOwnTransform(const LcLBox3f &box) const
{
    // An empty box has no extent to transform and goes back as it is.
    if (box.IsEmpty())
        return box;
    // Only the first transform in the list counts. The lookup may load paged properties, since a
    // transform is not a render attribute.
    LcOaAttribute *attribute = FindAttribute(LcOaTransform::GetClassType());
    if (!attribute)
        return box;
    LcLTransform3f transform;
    static_cast<LcOaTransform *>(attribute)->Execute(&transform);
    return box.TransformedBy(transform);
}

// ---------------------------------------------------------------------------
// Overrides and notification

void LcOaNode::SetOverrides(unsigned value)
{
    value &= 0xFFu;
    m_flags = (m_flags & ~(0xFFu << eOVERRIDES_SHIFT)) | (value << eOVERRIDES_SHIFT);
    unsigned flag = eMODIFY_VISIBILITY;
    if (value & eOVERRIDE_MATERIAL)
        flag |= eMODIFY_MATERIAL;
    // Marking must come before Notify, which clears the local bits of the kinds it pushes straight
    // to the fragments. The other way round, those bits would stay set after the change had been
    // delivered.
    MarkLocalModified(flag);
    Notify(flag);
}

void LcOaNode::SetOverrideFlag(int on, unsigned flag)
{
    unsigned old = GetOverrides();
    unsigned now = on ? (old | flag) : (old & ~flag);
    // SetOverrides is given the whole new byte, so the other override bits are kept: setting show
    // (2) on a byte of 8 passes 10.
    if (now != old)
        SetOverrides(now);
}

// Picks one of two routes for the whole set of flags. If even one kind is not direct, all of them
// are made pending and climb, and no fragment is told from here; only a purely direct set reaches
// the fragments at once.
void LcOaNode::Notify(unsigned int flags)
{
    if (flags & ~kDirectKinds) {
        unsigned old = GetModified();
        unsigned now = (old | flags) & 0xFFu;
        // Nothing new means the parents were told before, so the climb ends. This also keeps
        // shared nodes cheap: a parent reached through a second link finds the kinds already
        // pending and stops.
        if (now != old) {
            SetModifiedInternal(now);
            // Parents get the kinds already pending here along with the new ones: with 0x04
            // pending and 0x08 arriving, 0x0C is stored and passed up.
            NotifyParents(old | flags);
        }
        return;
    }
    // The fragments receive the modify kinds in the second byte, with the traversal layer's own
    // bits added in the low byte.
    unsigned bits = flags << 8;
    if (flags & eMODIFY_VISIBILITY)
        bits |= kFragHideAndForce;
    if (flags & eMODIFY_SEMANTIC_PRIORITY)
        bits |= kFragScale;
    if (flags & eMODIFY_TRANSFORM)
        bits |= kFragBox;
    // Kinds pushed to the fragments are done with, unless an update is
    // pending for them anyway.
    m_flags &= ~(flags & ~GetModified() & eLOCAL_MODIFIED_MASK);
    // A node without an instance has no fragment paths, so the loop ends at once.
    for (ImplicitFragPathIt it = GetImplicitFragPathBegin(); it.IsValid(); ++it)
        it->Notify(bits);
}

// Climbs by path links, not by groups: a node that has no instance yet tells nobody, and a link
// without a parent ends its branch.
void LcOaNode::NotifyParents(unsigned flags)
{
    // The link tree is at most the partition's depth limit deep, which bounds
    // the climb of a notification.
    for (LcOaPathLink *link = m_first_instance; link; link = link->GetNextInstance())
        if (LcOaPathLink *parent = link->GetParent())
            if (LcOaNode *node = parent->GetNode())
                node->Notify(flags);
}

// ---------------------------------------------------------------------------
// Attributes

void LcOaNode::LoadPagedAttributes() const
{
    if (!m_first_instance)
        return;
    // Follows the first instance only and starts at its parent, so a partition never asks itself.
    // The nearest partition above that has a properties reader does the loading and ends the
    // search.
    for (LcOaPathLink *link = m_first_instance->GetParent(); link; link = link->GetParent()) {
        LcOaNode *node = link->GetNode();
        if (node && node->IsPartition()) {
            LcOaPartition *partition = static_cast<LcOaPartition *>(node);
            if (partition->HasPropsReader()) {
                partition->LoadPropsFor(const_cast<LcOaNode *>(this));
                return;
            }
        }
    }
}

// Loads on demand although it is const: a null entry makes the partition load this node's
// properties, and the entry is then read again. The result carries no count for the caller, and is
// null for an index out of range or a failed load.
LcOaAttribute *LcOaNode::GetAttribute(int index) const
{
    if (index < 0 || index >= (int)m_attributes.size())
        return nullptr;
    if (LcOaAttribute *attribute = m_attributes[(size_t)index])
        return attribute;
    // Without an instance there is no link to climb, so no partition can be found to load from.
    if (!m_first_instance) {
        LcUError::Log("%s::GetAttribute(%d): Type %d has NULL attribute before hierarchy complete\n",
                      GetClassNameA(), index, GetType());
        return nullptr;
    }
    LoadPagedAttributes();
    // The index is checked again because the load runs other code that may have changed the list.
    LcOaAttribute *attribute = index < (int)m_attributes.size() ? m_attributes[(size_t)index] : nullptr;
    if (!attribute)
        LcUError::Log("%s::GetAttribute(%d): Type %d has NULL attribute after props load\n", GetClassNameA(),
                      index, GetType());
    return attribute;
}

void LcOaNode::SetLoadedAttributeInternal(int index, LcOaAttribute *attribute)
{
    if (index < 0 || index >= (int)m_attributes.size())
        return;
    // The new attribute is counted before the old one is released, so putting the same attribute
    // back cannot free it.
    if (attribute)
        attribute->Ref();
    LcOaAttribute *old = m_attributes[(size_t)index];
    m_attributes[(size_t)index] = attribute;
    if (old)
        old->Unref();
}

LcOaAttribute *LcOaNode::FindAttribute(int type) const
{
    // Render attributes are never paged: unloaded entries cannot be one.
    int skipUnloaded = IsTypeOfType(type, LcOaRenderAttribute::GetClassType());
    for (int i = 0; i < (int)m_attributes.size(); ++i) {
        LcOaAttribute *attribute = m_attributes[(size_t)i];
        // Loads only when the wanted type could be a paged one, so a search for a render attribute
        // never triggers a load. The search stops at the first match and leaves later entries
        // unloaded.
        if (!attribute && !skipUnloaded)
            attribute = GetAttribute(i);
        if (attribute && attribute->IsOfType(type))
            return attribute;
    }
    return nullptr;
}

LcOaAttribute *LcOaNode::FindAttribute(const char *name) const
{
    for (int i = 0; i < (int)m_attributes.size(); ++i) {
        // The name says nothing about whether the type is paged, so every unloaded entry on the
        // way is loaded.
        LcOaAttribute *attribute = GetAttribute(i);
        if (attribute && name && std::strcmp(attribute->GetClassNameA(), name) == 0)
            return attribute;
    }
    return nullptr;
}

int LcOaNode::FindAttributeIndex(const LcOaAttribute *attribute) const
{
    // Compares pointers, after loading: an unloaded entry may turn out to be the attribute asked
    // for. With the same attribute in several entries, the first one is found.
    for (int i = 0; i < (int)m_attributes.size(); ++i)
        if (GetAttribute(i) == attribute)
            return i;
    return -1;
}

unsigned LcOaNode::LeaveOwners(LcOaAttribute *attribute)
{
    if (!attribute || !attribute->IsDynamicRenderAttribute())
        return 0;
    // Needs a live attribute, so callers leave the owners before they give up their count.
    attribute->RemoveOwner(this);
    return attribute->GetModifyFlag();
}

unsigned LcOaNode::JoinOwners(LcOaAttribute *attribute)
{
    if (!attribute || !attribute->IsDynamicRenderAttribute())
        return 0;
    attribute->AddOwner(this);
    return attribute->GetModifyFlag();
}

// The 0 that LeaveOwners and JoinOwners return for other attributes ends up here, so adding or
// removing anything but a dynamic render attribute sends no notification.
void LcOaNode::MarkAndNotify(unsigned flag)
{
    if (!flag)
        return;
    MarkLocalModified(flag);
    Notify(flag);
}

void LcOaNode::AddAttribute(LcOaAttribute *attribute)
{
    InsertAttribute((int)m_attributes.size(), attribute);
}

void LcOaNode::InsertAttribute(int index, LcOaAttribute *attribute)
{
    if (!attribute)
        return;
    // An index out of range appends: with three entries, both -1 and 7 become 3.
    if (index < 0 || index > (int)m_attributes.size())
        index = (int)m_attributes.size();
    attribute->Ref();
    m_attributes.insert(m_attributes.begin() + index, attribute);
    MarkAndNotify(JoinOwners(attribute));
}

void LcOaNode::RemoveAttributeIndex(int index)
{
    if (index < 0 || index >= (int)m_attributes.size())
        return;
    LcOaAttribute *attribute = m_attributes[(size_t)index];
    // The modify flag is fetched now because the Unref below may free the attribute. The
    // notification waits until the entry is gone, so those told see the new list.
    unsigned flag = LeaveOwners(attribute);
    m_attributes.erase(m_attributes.begin() + index);
    if (attribute)
        attribute->Unref();
    MarkAndNotify(flag);
}

void LcOaNode::RemoveAttribute(LcOaAttribute *attribute)
{
    int index = FindAttributeIndex(attribute);
    if (index >= 0)
        RemoveAttributeIndex(index);
}

void LcOaNode::RemoveAttributeOfType(int type)
{
    int skipUnloaded = IsTypeOfType(type, LcOaRenderAttribute::GetClassType());
    // Goes from the end so that the last match is the one removed, and returns right after, as the
    // removal shifts the entries behind it.
    for (int i = (int)m_attributes.size() - 1; i >= 0; --i) {
        LcOaAttribute *attribute = m_attributes[(size_t)i];
        if (!attribute && !skipUnloaded)
            attribute = GetAttribute(i);
        if (attribute && attribute->IsOfType(type)) {
            RemoveAttributeIndex(i);
            return;
        }
    }
}

void LcOaNode::ReplaceAttributeIndex(int index, LcOaAttribute *attribute)
{
    if (index < 0 || index >= (int)m_attributes.size() || !attribute)
        return;
    // Read directly, without loading: an unloaded entry can be replaced as it is, and LeaveOwners
    // accepts the null.
    LcOaAttribute *old = m_attributes[(size_t)index];
    if (old == attribute)
        return;
    unsigned flag = LeaveOwners(old);
    attribute->Ref();
    m_attributes[(size_t)index] = attribute;
    if (old)
        old->Unref();
    // The kinds of the old and the new attribute are joined, so one notification covers both, sent
    // when the entry is already in its final state.
    flag |= JoinOwners(attribute);
    MarkAndNotify(flag);
}

void LcOaNode::ReplaceAttribute(LcOaAttribute *oldAttribute, LcOaAttribute *newAttribute)
{
    // The search loads unloaded entries; if the old attribute is not found, nothing changes.
    int index = FindAttributeIndex(oldAttribute);
    if (index >= 0)
        ReplaceAttributeIndex(index, newAttribute);
}

// ---------------------------------------------------------------------------
// Explicit copies

void LcOaNode::MakeContentsExplicit(LcOaExplicitDict *dict, LcOaNode *target)
{
    LcOaSceneBase::MakeContentsExplicit(dict, target);
    for (int i = 0; i < (int)m_attributes.size(); ++i) {
        // Loads paged properties first, so that the explicit form holds the attribute itself and
        // not an empty entry.
        LcOaAttribute *attribute = GetAttribute(i);
        LcOaAttribute *converted = attribute;
        if (attribute) {
            // The result replaces the attribute only if it is itself an attribute; otherwise the
            // original is carried over and shared.
            LcOaSceneBase *form = attribute->MakeExplicit(dict);
            if (form && form->IsOfType(LcOaAttribute::GetClassType()))
                converted = static_cast<LcOaAttribute *>(form);
        }
        // In place, an entry is touched only if its form differs. That can happen only for a
        // non-null attribute, which is why the Unref below needs no check.
        if (target == this) {
            if (converted == attribute)
                continue;
            // Quietly: the conversion changes no content.
            LeaveOwners(attribute);
            // Counted before the old attribute is released, since the old one may be all that
            // holds the new one.
            converted->Ref();
            m_attributes[(size_t)i] = converted;
            attribute->Unref();
            JoinOwners(converted);
            continue;
        }
        if (converted)
            converted->Ref();
        // A null is appended too, so the target receives one entry for each of this node's.
        target->m_attributes.push_back(converted);
        target->JoinOwners(converted);
    }
    if (target != this) {
        // The whole word is taken over, the modified bytes and the group, geometry and partition
        // bits included. The target also points at this node's chain of instances, not at a copy
        // of it.
        target->m_flags = m_flags;
        target->m_first_instance = m_first_instance;
    }
}

// ---------------------------------------------------------------------------
// Stream form

void LcOaNode::WriteContents(LcUWriteStream *stream) const
{
    LcOaSceneBase::WriteContents(stream);
    int version = stream->GetFormatVersion();
    // The two modified bytes are stored at their own places. A node with only insert set and hide
    // (1) as override byte gives 0x01040000: bit 18 for insert, bit 24 for hide.
    unsigned bits = m_flags & 0xFFFFu;
    if (IsInsert())
        bits |= kStoredInsert;
    if (IsDirect())
        bits |= kStoredDirect;
    if (IsDynamic())
        bits |= kStoredDynamic;
    if (IsComposite() && version >= kVersionComposite)
        bits |= kStoredComposite;
    bits |= GetOverrides() << 24;
    stream->WriteBitfield(bits);

    LcOaBaseStreamContext *context = GetBaseStreamContext(stream);
    int pagedProps = context && context->IsPagedProps();
    // The count covers null entries, and the loop below writes one object for each, so count and
    // objects stay in step.
    stream->WriteInt32((int)m_attributes.size());
    for (int i = 0; i < (int)m_attributes.size(); ++i) {
        // Taken from the list without GetAttribute: with paged properties an unloaded entry is
        // written as null and causes no load.
        LcOaAttribute *attribute = m_attributes[(size_t)i];
        if (pagedProps) {
            // A partition's property chunk carries the properties of the
            // nodes its walk over the run paths meets; a node without an
            // instance (a child added since the last update) keeps its own.
            const int inChunk = m_first_instance || !context->GetRootPartition();
            if (attribute && inChunk && !context->ShouldNodeWriteAttribute(attribute))
                attribute = nullptr;
        } else if (!attribute) {
            // Without paged properties a reader refuses null attributes, so the entry must be
            // loaded now, or the stream is put in error.
            attribute = GetAttribute(i);
            if (!attribute) {
                LcUError::Log("%s::WriteContents(attrib %d): NULL attribute when no paged props\n",
                              GetClassNameA(), i);
                stream->SetError(LcUStream::ePARSE_ERROR);
            }
        }
        LcOaBase::Write(stream, attribute);
    }
}

void LcOaNode::ReadContents(LcUReadStream *stream)
{
    LcOaSceneBase::ReadContents(stream);
    if (stream->IsError())
        return;
    int version = stream->GetCurrentReadVersion();
    unsigned bits = stream->ReadBitfield();
    if (stream->IsError())
        return;
    // What kind of node this is comes from the object that was created, not from the stream, so
    // these three bits survive the new word.
    unsigned kept = m_flags & (eGROUP | eGEOMETRY | ePARTITION);
    // Undoes the move made by WriteContents: 0x01040000 gives override byte 1 at bit 16, and
    // SetInsert below sets bit 28 from stored bit 18.
    m_flags = kept | (bits & 0xFFFFu) | ((bits >> 24) << eOVERRIDES_SHIFT);
    SetDynamic((bits & kStoredDynamic) ? 1 : 0);
    SetInsert((bits & kStoredInsert) ? 1 : 0);
    SetDirect((bits & kStoredDirect) ? 1 : 0);
    SetComposite(version >= kVersionComposite && (bits & kStoredComposite) ? 1 : 0);

    // A node that already holds attributes gives them up before the new list is read, leaving the
    // owners first as the destructor does.
    for (LcOaAttribute *attribute : m_attributes)
        if (attribute) {
            if (attribute->IsDynamicRenderAttribute())
                attribute->RemoveOwner(this);
            attribute->Unref();
        }
    m_attributes.clear();
    int count = stream->ReadInt32();
    if (stream->IsError())
        return;
    if (count < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    LcOaBaseStreamContext *context = GetBaseStreamContext(stream);
    int pagedProps = context && context->IsPagedProps();
    // The cap limits only the memory reserved up front. A larger count is still read, the list
    // growing as objects arrive, until the stream reports an error.
    m_attributes.reserve((size_t)(count < kMaxReserveAttributes ? count : kMaxReserveAttributes));
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        LcOaBase *object = LcOaBase::ReadChecked(stream, LcOaAttribute::GetClassType());
        if (stream->IsError())
            break;
        if (!object) {
            // A null stands for a property to be loaded later and keeps its index in the list; in
            // a document without paged properties it is bad data.
            if (pagedProps) {
                m_attributes.push_back(nullptr);
                continue;
            }
            stream->SetError(LcUStream::ePARSE_ERROR);
            break;
        }
        LcOaAttribute *attribute = static_cast<LcOaAttribute *>(object);
        attribute->Ref();
        m_attributes.push_back(attribute);
        if (attribute->IsDynamicRenderAttribute())
            attribute->AddOwner(this);
    }
    // Version 0 kept hide and show in bits 16-17 and put a modification record after the
    // attributes. The record has to be consumed even though it is dropped, or the next read would
    // start in the middle of it.
    if (version <= 0 && !stream->IsError()) {
        m_flags |= (bits & kStoredOldHideShow);
        LcOaLegacyRecord::ReadAndDiscard(stream, LcOaLegacyRecord::eNODE_MODIFIED);
    }
}

// ---------------------------------------------------------------------------
// Fragment paths of every instance

LcOaNode::ImplicitFragPathIt::ImplicitFragPathIt(LcOaPathLink *instance) : m_instance(instance)
{
    // Moves on at once, so a new iterator is either at a fragment path or at the end.
    SkipEmptyInstances();
}

void LcOaNode::ImplicitFragPathIt::SkipEmptyInstances()
{
    for (; m_instance; m_instance = m_instance->GetNextInstance()) {
        m_frag = m_instance->GetImplicitFragPathBegin();
        if (m_frag.IsValid())
            return;
    }
    // Equality looks at m_frag alone, so it has to be cleared here for a finished iterator to
    // match the end value.
    m_frag.Invalidate();
}

void LcOaNode::ImplicitFragPathIt::Next()
{
    // Advancing an iterator that is already at the end does nothing.
    if (!m_frag.IsValid())
        return;
    m_frag.Next();
    if (m_frag.IsValid())
        return;
    // This instance is used up. Stepping on before the skip matters, because SkipEmptyInstances
    // begins with the current instance and would start its paths over.
    if (m_instance)
        m_instance = m_instance->GetNextInstance();
    SkipEmptyInstances();
}

// ---------------------------------------------------------------------------

int LcOaNode::Initialise()
{
    // The body runs only when the component says so; the base and attribute classes come first
    // because RegisterSubClass needs the class type of LcOaSceneBase.
    if (s_component.Initialise("LcOaNode", "LcOaNode.cpp")) {
        LcOaSceneBase::Initialise();
        LcOaAttribute::Initialise();
        RegisterSubClass(&m_class_type, "LcOaNode", LcOaSceneBase::GetClassType(), nullptr);
        LcOaLegacyRecord::Register(LcOaLegacyRecord::eNODE_MODIFIED);
    }
    return 1;
}

int LcOaNode::Terminate()
{
    if (s_component.Terminate()) {
        // Undoes Initialise in reverse order, so the classes this one builds on are shut down
        // last.
        LcOaLegacyRecord::Unregister(LcOaLegacyRecord::eNODE_MODIFIED);
        UnregisterSubClass(&m_class_type);
        m_class_type = 0;
        LcOaAttribute::Terminate();
        LcOaSceneBase::Terminate();
    }
    return 1;
}

int LcOaNode::IsInitialised()
{
    return s_component.IsInitialised();
}
