// LcOpKernel: undo and redo. Write locks record element states into the
// open context list; a closed context becomes one compressed step on the
// undo list (on the redo list while an undo replays); a replay reads the
// newest step back into the elements as one edit, whose own context records
// the states it overwrites for the opposite direction.
#include <cstring>
#include <string>

#include "element/LcOpDeltaElement.h"
#include "element/LcOpElement.h"
#include "element/LcOpElementClass.h"
#include "kernel/LcOpKernel.h"
#include "resource/LcUResource.h"
#include "state/LcOpLock.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "undo/LcOpUndoReadToken.h"
#include "undo/LcOpUndoWriteToken.h"

namespace
{

// A user's text in UTF-8; empty for none, or for the class's internal
// name, which users cannot read.
std::string ReadableName(const unsigned short *text, const char *internal)
{
    if (!text || !*text)
        return std::string();
    LcUStringBuffer name;
    LcUWideString::ExtractMultiString(text, &name);
    if (!name.GetString() || (internal && std::strcmp(name.GetString(), internal) == 0))
        return std::string();
    return name.GetString();
}

// The name an element class gives an undo step: its user name; for a
// built-in class that is still nameless (the string tables came after the
// start-up), its text in the kernel's string table; for a class registered
// under its internal name, the text the string tables hold under that
// name. Empty when there is none.
std::string StepName(const LcOpElementClass *elementClass)
{
    const char *internal = elementClass->GetName();
    std::string name = ReadableName(elementClass->GetUserNameA(), internal);
    if (name.empty())
        name = ReadableName(LcOpKernel::GetBuiltInUserName(internal), internal);
    if (name.empty() && internal)
        name = ReadableName(LcUResource::FindString(internal), internal);
    return name;
}

} // namespace

int LcOpKernel::InitElementBit(InitBit bit, int index)
{
    const LcOpElementClass *c = LcOpElement::GetClass(index);
    if (!c)
        return 0;
    unsigned flags = c->GetFlags();
    switch (bit) {
    case eINIT_UNDO_ABLE:
        return (flags & eELEMENT_UNDO) && !(flags & eELEMENT_UNDO_OFF);
    case eINIT_TKD_ABLE:
        return (flags & eELEMENT_TKD) && !(flags & eELEMENT_TKD_OFF);
    case eINIT_TKF_ABLE:
        return (flags & eELEMENT_TKF) && !(flags & eELEMENT_TKF_OFF);
    }
    return 0;
}

int LcOpKernel::InitUndoAble(int index, void *kernel)
{
    const LcOpElementClass *c = LcOpElement::GetClass(index);
    if (!c || !(c->GetFlags() & eELEMENT_UNDO))
        return 0;
    return static_cast<LcOpKernel *>(kernel)->InitElementBit(eINIT_UNDO_ABLE, index);
}

int LcOpKernel::InitTkdAble(int index, void *kernel)
{
    const LcOpElementClass *c = LcOpElement::GetClass(index);
    if (!c || !(c->GetFlags() & eELEMENT_TKD))
        return 0;
    return static_cast<LcOpKernel *>(kernel)->InitElementBit(eINIT_TKD_ABLE, index);
}

int LcOpKernel::InitTkfAble(int index, void *kernel)
{
    const LcOpElementClass *c = LcOpElement::GetClass(index);
    if (!c || !(c->GetFlags() & eELEMENT_TKF))
        return 0;
    return static_cast<LcOpKernel *>(kernel)->InitElementBit(eINIT_TKF_ABLE, index);
}

void LcOpKernel::SetSwitch(LcOpElementBitmask *mask, int index, int on, unsigned optionFlag)
{
    const LcOpElementClass *c = LcOpElement::GetClass(index);
    if (c && (c->GetFlags() & optionFlag))
        mask->Set(index, on ? 1 : 0);
}

void LcOpKernel::SetUndoAble(int index, int on)
{
    SetSwitch(&m_undo_able, index, on, eELEMENT_UNDO_OPTION);
}

void LcOpKernel::SetTkdAble(int index, int on)
{
    SetSwitch(&m_tkd_able, index, on, eELEMENT_TKD_OPTION);
}

void LcOpKernel::SetTkfAble(int index, int on)
{
    SetSwitch(&m_tkf_able, index, on, eELEMENT_TKF_OPTION);
}

void LcOpKernel::SetOverrideUndoNone(int on)
{
    m_lock_table.SetUndoOff(on);
}

void LcOpKernel::SetUndoBufferSize(unsigned bytes)
{
    m_undo_buffer_size = bytes;
    LimitUndoBuffer();
}

int LcOpKernel::RecordUndo(LcOpLock *lock, const LcOpElementClass *elementClass, int noUndo)
{
    if (!elementClass)
        return 0;
    int index = elementClass->GetIndex();
    if (noUndo)
        return 0;
    if (!m_undo_able.Get(index)) {
        // A user's edit all the same: only its class keeps no steps.
        m_step_unrecorded = 1;
        return 0;
    }
    LcOpElementRWContext::Action action = m_lock_table.GetUndoAction();
    if (!m_token) {
        m_token = m_context.BeginWrite(this, action);
        m_context_classes.Reset();
    }
    // An unnamed step takes the name of the first class recorded that has
    // one, so that a step whose first class is nameless is named all the
    // same.
    if (m_context_name.empty())
        m_context_name = StepName(elementClass);
    unsigned flags = elementClass->GetFlags();
    LockType type = lock->GetLockType();
    void *object = const_cast<void *>(lock->GetObject());
    LcOpElement *element = (flags & eELEMENT_SHADOW) ? m_scene_set.EditElements().RequireElement(index)
                                                     : m_scene_set.EditElements().GetElement(index);
    // A whole element changed several times in one context is recorded
    // once: its state before the first change is the one to go back to. A
    // delta element with a change pending records each change.
    if ((flags & eELEMENT_UNDO_ONCE) && (type == eLOCK_ELEMENT || !object)) {
        int pendingDelta = (flags & eELEMENT_DELTA) && element &&
                           static_cast<LcOpDeltaElement *>(element)->GetForwardDelta(action);
        if (!pendingDelta) {
            if (m_context_classes.Get(index))
                return 1;
            m_context_classes.Set(index, 1);
        }
    }
    m_context.PushElement(m_token, elementClass, element, type, object);
    return 1;
}

void LcOpKernel::EndCurrUndoContext()
{
    if (m_interactive_depth > 0 || m_lock_table.GetEditDepth() > 0 || HasHeldWrite())
        return;
    std::string name;
    name.swap(m_context_name);
    // Writes made for the user rather than by the user (with ePART_UNDO, or
    // while undo is overridden off) record nothing and are no step.
    const int modifies = m_step_modifies;
    const int unrecorded = m_step_unrecorded;
    m_step_modifies = 0;
    m_step_unrecorded = 0;
    if (!m_token) {
        if (modifies && unrecorded)
            OnUndoStep(1);
        return;
    }
    int ended = m_context.EndWrite(m_token);
    m_token = nullptr;
    if (m_context.IsEmpty()) {
        // Nothing reached the list (no room for a block): no step.
        ClearUndo();
        OnUndoStep(modifies);
        return;
    }
    LcOpElementRWContext::Action action = m_lock_table.GetUndoAction();
    LcOpUndoBlockList &steps = action == LcOpElementRWContext::eACTION_UNDO ? m_redo : m_undo;
    // A context without its object table cannot be read back: it is no
    // step, and the steps before it no longer lead back to the present.
    int pushed = ended && steps.PushCompressed(this, &m_context, name.c_str());
    m_context.Clear();
    if (!pushed)
        ClearUndo();
    else if (action == LcOpElementRWContext::eACTION_DO)
        LimitUndoBuffer();
    OnUndoStep(modifies);
}

void LcOpKernel::OnUndoStep(int) {}

void LcOpKernel::ClearCurrUndoContext()
{
    if (m_token) {
        m_context.EndWrite(m_token);
        m_token = nullptr;
    }
    m_context.Clear();
}

void LcOpKernel::ClearUndo()
{
    ClearCurrUndoContext();
    m_undo.Clear();
    m_redo.Clear();
}

void LcOpKernel::LimitUndoBuffer()
{
    if ((unsigned long long)m_undo.GetSize() + m_redo.GetSize() < m_undo_buffer_size)
        return;
    unsigned kept = m_redo.LimitSize(m_undo_buffer_size);
    m_undo.LimitSize(m_undo_buffer_size - kept);
}

int LcOpKernel::Undo()
{
    return RestoreUndoData(&m_undo, eUNDO);
}

int LcOpKernel::Redo()
{
    return RestoreUndoData(&m_redo, eREDO);
}

int LcOpKernel::GetNextUndo(LcUWideStringBuffer *name) const
{
    if (m_token || m_undo.IsEmpty())
        return 0;
    name->SetFromMultiString(m_undo.GetHeadName());
    return 1;
}

int LcOpKernel::GetNextRedo(LcUWideStringBuffer *name) const
{
    if (m_token || m_redo.IsEmpty())
        return 0;
    name->SetFromMultiString(m_redo.GetHeadName());
    return 1;
}

void LcOpKernel::EndInteractive()
{
    if (m_interactive_depth > 1) {
        --m_interactive_depth;
        return;
    }
    m_interactive_depth = 0;
    EndCurrUndoContext();
}

LcOpLock *LcOpKernel::LockForReplay(const LcOpElementClass *elementClass, LockType type, void *object)
{
    unsigned part = (unsigned)elementClass->GetShadowedPart();
    switch (type) {
    case eLOCK_PARTS:
        return m_lock_table.Lock(part, eACCESS_WRITE, &m_own_notify);
    case eLOCK_NODE:
        return m_lock_table.Lock(static_cast<const LcOaNode *>(object), part, eACCESS_WRITE, &m_own_notify);
    case eLOCK_FRAGMENT:
        return m_lock_table.Lock(static_cast<const LcOaFragment *>(object), part, eACCESS_WRITE,
                                 &m_own_notify);
    case eLOCK_ELEMENT:
        return m_lock_table.Lock(elementClass, eACCESS_WRITE, &m_own_notify, 0);
    default:
        return nullptr;
    }
}

int LcOpKernel::RestoreUndoData(LcOpUndoBlockList *list, UndoStatus status)
{
    if (list->IsEmpty() || m_token || m_lock_table.GetUndoAction() != LcOpElementRWContext::eACTION_DO)
        return 0;
    LcOpElementRWContext::Action action =
        status == eUNDO ? LcOpElementRWContext::eACTION_UNDO : LcOpElementRWContext::eACTION_REDO;
    m_lock_table.SetUndoAction(action);
    const char *head = list->GetHeadName();
    std::string name = head ? head : "";
    LcOpUndoBlockList scratch;
    int ok = list->ReadCompressed(this, &scratch);
    list->Pop();
    if (!ok) {
        m_lock_table.SetUndoAction(LcOpElementRWContext::eACTION_DO);
        ClearUndo();
        return 0;
    }
    BeginEdit(name.c_str());
    LcOpUndoReadToken *token = scratch.BeginRead(this, action);
    ok = token != nullptr;
    // The records this replay writes may copy the routes it reads.
    m_context.SetKnownRoute(token ? token->GetRoute() : nullptr);
    while (ok && scratch.CanRead(token)) {
        void *object = nullptr;
        LockType recorded = eLOCK_PARTS;
        const LcOpElementClass *c = scratch.ReadElementHdr(token, &object, &recorded);
        if (!c) {
            ok = 0;
            break;
        }
        LockType type = (unsigned)recorded == LcOpUndoBlockList::kLockAbsent ? eLOCK_ELEMENT : recorded;
        LcOpLock *lock = LockForReplay(c, type, object);
        if (!lock) {
            ok = 0;
            break;
        }
        ok = scratch.ReadElement(token, &m_scene_set.EditElements(), c, object, recorded);
        if (ok)
            Update(lock, c->GetShadowedPart());
        Unlock(lock);
    }
    m_context.SetKnownRoute(nullptr);
    if (token)
        scratch.EndRead(token);
    EndEdit();
    m_lock_table.SetUndoAction(LcOpElementRWContext::eACTION_DO);
    if (!ok) {
        // What was restored stays; the rest of the history no longer
        // matches the elements.
        ClearUndo();
        return 0;
    }
    return 1;
}
