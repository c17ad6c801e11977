/*
 * Keeps a dictionary from paths and nodes to values in a state element, and edits, copies and
 * streams it. The static add and remove calls go through AddEntry or RemoveEntry, which fill a
 * delta from EditDelta and pass it to CommitDelta. ApplyDelta carries a delta out on m_dict and
 * turns that same object into its inverse, so values move between dictionary and delta without
 * being copied. CopyFrom duplicates values through the protocol, while AppendContents takes them
 * over from the source.
 */
#include "dictelem/LcOpPathDictElement.h"

#include "action/LcOpModelAction.h"
#include "dictelem/LcOpPathDictElementDelta.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "error/LcUComponent.h"
#include "partition/LcOaPartition.h"
#include "pathset/LcOaObjectProtocol.h"
#include "pathset/LcOaPathMap.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

LcUComponent s_component;

using Delta = LcOpPathDictElementDelta;

} // namespace

LcOpPathDictElement::LcOpPathDictElement(const LcOaObjectProtocol *protocol) : m_dict(protocol) {}

LcOpPathDictElement::~LcOpPathDictElement()
{
    // Pending deltas hold values of the protocol: free them while it lives.
    ClearDeltas();
}

void LcOpPathDictElement::CopyFrom(const LcOpElement *other)
{
    // The type test makes the cast below valid; the test for self keeps RemoveAll from emptying
    // the source before it is read.
    if (!other || other == this || other->GetTypeData() != GetTypeData())
        return;
    const LcOaPathVoidPtrDict &from = static_cast<const LcOpPathDictElement *>(other)->m_dict;
    const LcOaObjectProtocol *protocol = m_dict.GetObjectProtocol();
    m_dict.RemoveAll(1);
    for (LcOaPathVoidPtrDictPathIt it = from.BeginPaths(); it.IsValid(); it.Next())
        m_dict.Enter(it.GetKey(), protocol ? protocol->CopyObject(it.GetValue()) : nullptr);
    for (LcOaPathVoidPtrDictNodeIt it = from.BeginNodes(); it.IsValid(); it.Next())
        m_dict.Enter(it.GetKey(), protocol ? protocol->CopyObject(it.GetValue()) : nullptr);
    ClearDeltas();
}

void LcOpPathDictElement::AppendContents(LcOpElement *other, const unsigned short *)
{
    if (!other || other == this || other->GetTypeData() != GetTypeData())
        return;
    LcOaPathVoidPtrDict &from = static_cast<LcOpPathDictElement *>(other)->m_dict;
    for (LcOaPathVoidPtrDictPathIt it = from.BeginPaths(); it.IsValid(); it.Next())
        m_dict.Enter(it.GetKey(), it.GetValue());
    for (LcOaPathVoidPtrDictNodeIt it = from.BeginNodes(); it.IsValid(); it.Next())
        m_dict.Enter(it.GetKey(), it.GetValue());
    // The same value pointers now sit in m_dict, so the source must give them up without freeing
    // them; hence 0 here, where CopyFrom and ReadValue pass 1.
    from.RemoveAll(0);
}

unsigned LcOpPathDictElement::EstimateWriteSize(LcOpElementWriteContext *, void *) const
{
    return kEstimatedEntrySize * (unsigned)m_dict.Size();
}

LcOpDelta *LcOpPathDictElement::CreateDelta()
{
    return new Delta(m_dict.GetObjectProtocol());
}

void LcOpPathDictElement::UpdateValue(LcOpModelAction *action)
{
    if (action)
        action->Apply(&m_dict);
}

void LcOpPathDictElement::WriteValue(LcOpElementWriteContext *context, void *) const
{
    LcUWriteStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    if (stream->GetFormatVersion() >= kDictFormVersion) {
        m_dict.WriteContents(stream);
        return;
    }
    // The older form puts the path map first and then the contents, which are written with the
    // help of that map. ReadValue takes the two in the same order, so both must change together.
    LcOaPathMap map;
    m_dict.AddWritePathTK3(&map);
    unsigned bits = 0;
    if (context->GetAction() == LcOpElementRWContext::eACTION_TKD)
        bits = kUndoRedundantBits;
    else if (context->GetAction() == LcOpElementRWContext::eACTION_TKF)
        bits = LcOaBasePath::RedundantBitsForVersion(stream);
    else
        stream->SetError(LcUStream::ePARSE_ERROR);
    map.WriteContentsImplicit(stream, bits);
    m_dict.WriteContentsTK3(stream, &map);
}

void LcOpPathDictElement::ReadValue(LcOpElementReadContext *context, void *)
{
    LcUReadStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    m_dict.RemoveAll(1);
    if (stream->GetCurrentReadVersion() >= kDictFormVersion) {
        m_dict.ReadContents(stream, 0);
        return;
    }
    LcOaPartition *partition = context->GetPartition();
    // The older form cannot be read without a partition: the context's own comes first, then the
    // state's, and with neither the stream gets an error.
    if (!partition && context->GetState())
        partition = const_cast<LcOaPartition *>(context->GetState()->GetPartition());
    if (!partition) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    LcOaPathMap map;
    map.ReadContentsImplicit(partition, stream, 0);
    // After a failed map read the contents are left unread, since they would be resolved against
    // an incomplete map.
    if (!stream->IsError())
        m_dict.ReadContentsTK3(stream, &map, 0);
}

// Applying the returned delta again undoes the change. Adding path p with value v puts v into
// m_dict and leaves eREMOVE_PATH; the next apply takes v back out into the delta and leaves
// eADD_PATH. A delta that is null or has no key comes back unchanged.
LcOpDelta *LcOpPathDictElement::ApplyDelta(LcOpDelta *delta)
{
    Delta *change = static_cast<Delta *>(delta);
    if (!change || !change->GetKey())
        return delta;
    const int node = change->IsNodeKind();
    const void *key = change->GetKey();
    auto enter = [&](void *value) {
        if (node)
            m_dict.Enter(static_cast<const LcOaNode *>(key), value);
        else
            m_dict.Enter(static_cast<const LcOaPathLink *>(key), value);
    };
    auto take = [&]() {
        return node ? m_dict.FindAndRemove(static_cast<const LcOaNode *>(key))
                    : m_dict.FindAndRemove(static_cast<const LcOaPathLink *>(key));
    };
    switch (change->GetKind()) {
    case Delta::eADD_PATH:
    case Delta::eADD_NODE:
        enter(change->TakeValue());
        change->SetKind(node ? Delta::eREMOVE_NODE : Delta::eREMOVE_PATH);
        break;
    case Delta::eREMOVE_PATH:
    case Delta::eREMOVE_NODE:
        change->SetValue(take());
        change->SetKind(node ? Delta::eADD_NODE : Delta::eADD_PATH);
        break;
    case Delta::eREPLACE_PATH:
    case Delta::eREPLACE_NODE: {
        // The old value must be out before the new one goes in, because it becomes the delta's
        // value. The kind stays, so a second apply swaps the two back.
        void *old = take();
        enter(change->TakeValue());
        change->SetValue(old);
        break;
    }
    default:
        break;
    }
    return delta;
}

// Takes charge of value: it goes to the delta, into a newly made element, or to the protocol's
// FreeObject when neither took it. classIndex must name a class derived from this one, as the
// casts are unchecked.
int LcOpPathDictElement::AddEntry(LcOpState *state, int classIndex, const void *key, int isNode, void *value)
{
    const LcOpElementClass *c = LcOpElement::GetClass(classIndex);
    const LcOpPathDictElement *element =
        state ? static_cast<const LcOpPathDictElement *>(state->GetElement(classIndex)) : nullptr;
    if (element) {
        // The kind must fit what the element holds now: an add over an existing key would turn
        // into a plain remove on undo and lose the old value.
        void *present = nullptr;
        int exists = isNode ? element->Find(static_cast<const LcOaNode *>(key), &present)
                            : element->Find(static_cast<const LcOaPathLink *>(key), &present);
        Delta *delta = static_cast<Delta *>(element->EditDelta());
        if (exists)
            delta->SetKind(isNode ? Delta::eREPLACE_NODE : Delta::eREPLACE_PATH);
        else
            delta->SetKind(isNode ? Delta::eADD_NODE : Delta::eADD_PATH);
        delta->SetKey(key);
        delta->SetValue(value);
        return CommitDelta(state, classIndex);
    }
    LcOpPathDictElement *created = nullptr;
    if (state && c) {
        // No element exists yet, so the entry goes straight into the one EditElement returns,
        // under the lock and without a delta.
        LcOpAutoLock lock(c, state, 0);
        created = static_cast<LcOpPathDictElement *>(state->EditElement(classIndex, lock));
        if (created) {
            if (isNode)
                created->m_dict.Enter(static_cast<const LcOaNode *>(key), value);
            else
                created->m_dict.Enter(static_cast<const LcOaPathLink *>(key), value);
            return 1;
        }
    }
    // No element took the value: free it as its class would.
    LcOpElement *prototype = c ? LcOpElement::Create(classIndex) : nullptr;
    // The prototype serves only to reach the protocol of its class.
    if (prototype && value) {
        const LcOaObjectProtocol *protocol =
            static_cast<LcOpPathDictElement *>(prototype)->m_dict.GetObjectProtocol();
        if (protocol)
            protocol->FreeObject(value);
    }
    delete prototype;
    return 0;
}

int LcOpPathDictElement::RemoveEntry(LcOpState *state, int classIndex, const void *key, int isNode)
{
    const LcOpPathDictElement *element =
        state ? static_cast<const LcOpPathDictElement *>(state->GetElement(classIndex)) : nullptr;
    if (!element)
        return 0;
    // No value is set here, as ApplyDelta puts the removed one into the delta. Whether the key is
    // present is not checked first.
    Delta *delta = static_cast<Delta *>(element->EditDelta());
    delta->SetKind(isNode ? Delta::eREMOVE_NODE : Delta::eREMOVE_PATH);
    delta->SetKey(key);
    return CommitDelta(state, classIndex);
}

// The flag must match the key's type, since AddEntry gets only a void pointer and casts by it; the
// same goes for the three calls below.
int LcOpPathDictElement::DeltaAddEntry(LcOpState *state, int classIndex, const LcOaPathLink *key, void *value)
{
    return AddEntry(state, classIndex, key, 0, value);
}

int LcOpPathDictElement::DeltaAddEntry(LcOpState *state, int classIndex, const LcOaNode *key, void *value)
{
    return AddEntry(state, classIndex, key, 1, value);
}

int LcOpPathDictElement::DeltaRemoveEntry(LcOpState *state, int classIndex, const LcOaPathLink *key)
{
    return RemoveEntry(state, classIndex, key, 0);
}

int LcOpPathDictElement::DeltaRemoveEntry(LcOpState *state, int classIndex, const LcOaNode *key)
{
    return RemoveEntry(state, classIndex, key, 1);
}

int LcOpPathDictElement::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpPathDictElement", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpElement::Initialise();
    return 1;
}

int LcOpPathDictElement::Terminate()
{
    // The base class is released only after this component's own Terminate has returned nonzero.
    if (!s_component.Terminate())
        return 0;
    LcOpElement::Terminate();
    return 1;
}

int LcOpPathDictElement::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOpPathDictElement::GetComponent()
{
    return &s_component;
}
