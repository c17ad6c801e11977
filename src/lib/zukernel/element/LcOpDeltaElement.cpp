#include "element/LcOpDeltaElement.h"

#include "action/LcOpModelAction.h"
#include "element/LcOpDelta.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "watcher/LcOpStateWatcher.h"

namespace
{

int IsForwardAction(LcOpElementRWContext::Action action)
{
    return action == LcOpElementRWContext::eACTION_DO || action == LcOpElementRWContext::eACTION_REDO;
}

} // namespace

LcOpDeltaElement::~LcOpDeltaElement()
{
    ClearDeltas();
}

void LcOpDeltaElement::ClearDeltas()
{
    delete m_do_delta;
    delete m_undo_delta;
    delete m_notify_delta;
    m_do_delta = m_undo_delta = m_notify_delta = nullptr;
}

void LcOpDeltaElement::RemoveNotifyDelta()
{
    delete m_notify_delta;
    m_notify_delta = nullptr;
}

LcOpDelta *LcOpDeltaElement::EditDelta() const
{
    delete m_do_delta;
    m_do_delta = const_cast<LcOpDeltaElement *>(this)->CreateDelta();
    return m_do_delta;
}

const LcOpDelta *LcOpDeltaElement::GetForwardDelta(LcOpElementRWContext::Action action) const
{
    if (IsForwardAction(action))
        return m_do_delta;
    return action == LcOpElementRWContext::eACTION_UNDO ? m_undo_delta : nullptr;
}

const LcOpDelta *LcOpDeltaElement::GetBackwardDelta(LcOpElementRWContext::Action action) const
{
    if (IsForwardAction(action))
        return m_undo_delta;
    return action == LcOpElementRWContext::eACTION_UNDO ? m_do_delta : nullptr;
}

void LcOpDeltaElement::ApplyInto(LcOpDelta **from, LcOpDelta **slot)
{
    LcOpDelta *delta = *from;
    *from = nullptr;
    delete *slot;
    *slot = nullptr;
    if (!delta)
        return;
    LcOpDelta *inverse = ApplyDelta(delta);
    if (inverse != delta)
        delete delta;
    *slot = inverse;
}

int LcOpDeltaElement::ApplyForwardDelta(LcOpElementRWContext::Action action)
{
    RemoveNotifyDelta();
    if (IsForwardAction(action) && m_do_delta) {
        ApplyInto(&m_do_delta, &m_notify_delta);
        return 1;
    }
    if (action == LcOpElementRWContext::eACTION_UNDO && m_undo_delta) {
        ApplyInto(&m_undo_delta, &m_notify_delta);
        return 1;
    }
    return 0;
}

void LcOpDeltaElement::CopyFrom(const LcOpElement *other)
{
    LcOpElement::CopyFrom(other);
    ClearDeltas();
}

void LcOpDeltaElement::WriteDeltas(LcOpElementWriteContext *context, void *detail, LcOpDelta **forward,
                                   LcOpDelta **backward) const
{
    LcUWriteStream *stream = context->GetStream();
    LcOpDeltaElement *self = const_cast<LcOpDeltaElement *>(this);
    if (*forward) {
        if (*backward) {
            stream->WriteNat32(eRECORD_DELTA);
            (*backward)->WriteContents(context);
        } else {
            stream->WriteNat32(0);
        }
        self->ApplyInto(forward, backward);
        return;
    }
    if (*backward) {
        stream->WriteNat32(eRECORD_DELTA | eRECORD_VALUE);
        (*backward)->WriteContents(context);
        delete *backward;
        *backward = nullptr;
    } else {
        stream->WriteNat32(eRECORD_VALUE);
    }
    WriteValue(context, detail);
}

void LcOpDeltaElement::WriteContents(LcOpElementWriteContext *context, void *detail) const
{
    if (!context || !context->GetStream())
        return;
    LcOpElementRWContext::Action action = context->GetAction();
    if (IsForwardAction(action))
        WriteDeltas(context, detail, &m_do_delta, &m_undo_delta);
    else if (action == LcOpElementRWContext::eACTION_UNDO)
        WriteDeltas(context, detail, &m_undo_delta, &m_do_delta);
    else
        WriteValue(context, detail);
}

void LcOpDeltaElement::ReadContents(LcOpElementReadContext *context, void *detail)
{
    if (!context || !context->GetStream())
        return;
    LcUReadStream *stream = context->GetStream();
    LcOpElementRWContext::Action action = context->GetAction();
    LcOpDelta **slot = nullptr;
    if (IsForwardAction(action))
        slot = &m_do_delta;
    else if (action == LcOpElementRWContext::eACTION_UNDO)
        slot = &m_undo_delta;
    if (!slot) {
        ReadValue(context, detail);
        ClearDeltas();
        return;
    }
    unsigned flags = stream->ReadNat32();
    if (stream->IsError())
        return;
    if (flags & eRECORD_DELTA) {
        if (!*slot)
            *slot = CreateDelta();
        if (*slot)
            (*slot)->ReadContents(context);
    }
    if (flags & eRECORD_VALUE)
        ReadValue(context, detail);
}

void LcOpDeltaElement::UpdateModel(LcOpModelAction *action)
{
    if (!action)
        return;
    if (action->GetType() == LcOpModelAction::eVALIDATE) {
        ClearDeltas();
        UpdateValue(action);
        return;
    }
    LcOpElementWriteContext *context = action->PrewritePathLinkContext();
    if (action->GetType() != LcOpModelAction::ePREWRITE || !context) {
        UpdateValue(action);
        return;
    }
    LcOpElementRWContext::Action writing = context->GetAction();
    if (IsForwardAction(writing)) {
        if (m_undo_delta)
            m_undo_delta->UpdateModel(action);
        if (!m_do_delta)
            UpdateValue(action);
    } else if (writing == LcOpElementRWContext::eACTION_UNDO) {
        if (m_do_delta)
            m_do_delta->UpdateModel(action);
        if (!m_undo_delta)
            UpdateValue(action);
    } else {
        UpdateValue(action);
    }
}

void LcOpDeltaElement::UpdateValue(LcOpModelAction *) {}

int LcOpDeltaElement::CommitDelta(LcOpState *state, int classIndex)
{
    LcOpAutoLock lock(LcOpElement::GetClass(classIndex), state, 0);
    return lock.IsLocked();
}

int LcOpDeltaElement::CommitDelta(LcOpStateWatcher *watcher, int classIndex)
{
    if (!watcher || watcher->IsWriteLocked())
        return 0;
    int began = watcher->BeginWrite(LcOpElement::GetClass(classIndex), 0);
    int locked = began && watcher->IsWriteLocked();
    if (began)
        watcher->EndWrite(1);
    return locked;
}
