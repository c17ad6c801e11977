// LcOpKernel: locks, updates and edit brackets. The lock table carries out
// the requests, revocations, batching and deliveries; the kernel answers
// its hooks with undo recording and its own bookkeeping of every change.
#include <cstring>
#include <string>

#include "element/LcOpDeltaElement.h"
#include "element/LcOpElementClass.h"
#include "kernel/LcOpKernel.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaNode.h"
#include "shadow/LcOpShadNodeAttribsDelta.h"
#include "shadow/LcOpShadNodeAttribsElement.h"
#include "shadow/LcOpShadOrientationElement.h"
#include "state/LcOpLock.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "viewer/LcOaViewer.h"

LcOpLock *LcOpKernel::Lock(const LcOpStateEvent *event, Access access, LcOpNotify *notify)
{
    return m_lock_table.Lock(event, access, notify);
}

LcOpLock *LcOpKernel::Lock(const LcOpElementClass *elementClass, Access access, LcOpNotify *notify,
                           unsigned parts)
{
    return m_lock_table.Lock(elementClass, access, notify, parts);
}

LcOpLock *LcOpKernel::Lock(const LcOaFragment *fragment, unsigned parts, Access access, LcOpNotify *notify)
{
    return m_lock_table.Lock(fragment, parts, access, notify);
}

LcOpLock *LcOpKernel::Lock(const LcOaNode *node, unsigned parts, Access access, LcOpNotify *notify)
{
    return m_lock_table.Lock(node, parts, access, notify);
}

LcOpLock *LcOpKernel::Lock(unsigned parts, Access access, LcOpNotify *notify)
{
    return m_lock_table.Lock(parts, access, notify);
}

void LcOpKernel::Update(LcOpLock *lock, Part part)
{
    m_lock_table.Update(lock, part);
}

void LcOpKernel::Unlock(LcOpLock *lock)
{
    m_lock_table.Unlock(lock);
}

void LcOpKernel::BeginEdit(const char *name)
{
    m_lock_table.BeginEdit(name ? name : "");
}

void LcOpKernel::BeginEditW(const unsigned short *name)
{
    LcUStringBuffer text;
    if (name)
        LcUWideString::ExtractMultiString(name, &text);
    BeginEdit(text.GetString() ? text.GetString() : "");
}

void LcOpKernel::EndEdit()
{
    m_lock_table.EndEdit();
}

LcOpElement *LcOpKernel::GetHostElement(int classIndex)
{
    return m_scene_set.EditElements().GetElement(classIndex);
}

int LcOpKernel::HasHeldWrite() const
{
    for (int i = 0; i < m_lock_table.GetNumHeldLocks(); ++i)
        if (m_lock_table.GetHeldLock(i)->GetAccess() == eACCESS_WRITE)
            return 1;
    return 0;
}

void LcOpKernel::BeginEditEvent(const char *name)
{
    if (m_context_name.empty() && name)
        m_context_name = name;
    RaiseEvent(&m_begin_edit_event);
}

void LcOpKernel::EndEditEvent()
{
    // The edit is one undo step: its context closes before the watchers of
    // the end of the edit hear of it.
    EndCurrUndoContext();
    RaiseEvent(&m_end_edit_event);
}

void LcOpKernel::CloseUndoRecord()
{
    EndCurrUndoContext();
}

int LcOpKernel::IsNodeInReview(const void *node) const
{
    const LcOaPathLink *link = node ? static_cast<const LcOaNode *>(node)->GetFirstInstance() : nullptr;
    if (!link || !m_root)
        return 0;
    return link->GetHeadLink()->GetNode() == m_root;
}

int LcOpKernel::IsModelPartition(const void *node) const
{
    // The root itself, or a partition placed directly in it.
    const LcOaNode *n = static_cast<const LcOaNode *>(node);
    if (!n || !m_root || !n->IsPartition() || !n->GetFirstInstance())
        return 0;
    return n == m_root || n->GetFirstInstance()->GetLength() == 2;
}

int LcOpKernel::AcceptUpdate(const LcOpLock *lock, unsigned mask)
{
    if (m_closing_scope)
        return 1;
    const LcOpElementClass *undoClass = lock->GetUndoClass();
    if (m_lock_table.GetUndoAction() == LcOpElementRWContext::eACTION_DO && m_token) {
        // A new change makes the redo steps meaningless; a class whose
        // edits cannot be undone past takes the undo steps with it.
        m_redo.Clear();
        if (undoClass && (undoClass->GetFlags() & kElementEditClearsUndo)) {
            m_undo.Clear();
            ClearCurrUndoContext();
        }
    }
    // The node a change is about: a node lock's, or the node whose own
    // attributes (a model's placement) the node attributes' delta changed.
    int marksClass = 1;
    const void *node = nullptr;
    int placement = 0;
    const LcOpElementClass *lockedClass = lock->GetLockType() == eLOCK_ELEMENT
                                              ? static_cast<const LcOpElementClass *>(lock->GetObject())
                                              : nullptr;
    if (lock->GetLockType() == eLOCK_NODE) {
        node = lock->GetObject();
    } else if (lockedClass && !std::strcmp(lockedClass->GetName(), LcOpShadNodeAttribsElement::kClassName)) {
        if (LcOpElement *e = m_scene_set.EditElements().GetElement(lockedClass->GetIndex())) {
            const LcOpDeltaElement *de = static_cast<const LcOpDeltaElement *>(e);
            const LcOpDelta *delta = de->GetNotifyDelta()
                                         ? de->GetNotifyDelta()
                                         : de->GetBackwardDelta(m_lock_table.GetUndoAction());
            if (delta) {
                node = static_cast<const LcOpShadNodeAttribsDelta *>(delta)->GetNode();
                placement = 1;
            }
        }
    } else if (lockedClass && !std::strcmp(lockedClass->GetName(), LcOpShadOrientationElement::kClassName)) {
        // The review's up and north follow the root partition's.
        if (m_root) {
            m_scene_set.SetUpVector(LcLUnitVec3f(m_root->GetUpVector()));
            m_scene_set.SetNorthVector(LcLUnitVec3f(m_root->GetNorthVector()));
        }
        marksClass = 0;
    }
    // A node outside the review's root partition is nobody's business.
    if ((node || lock->GetLockType() == eLOCK_NODE) && !IsNodeInReview(node))
        return 0;
    if (placement && IsModelPartition(node)) {
        // A model's own placement or units changed, not an element's data.
        if (node == m_root && m_scene_set.GetLinearUnits() != (LcOaUnit::Linear)m_root->GetLinearUnits()) {
            int old = m_scene_set.GetLinearUnits();
            m_scene_set.SetLinearUnits((LcOaUnit::Linear)m_root->GetLinearUnits());
            ModelUnitsChanged(old, m_root->GetLinearUnits());
        }
        m_model_transform_changed = 1;
        m_step_modifies = 1;
        marksClass = 0;
    }
    if (marksClass && undoClass && (undoClass->GetFlags() & eELEMENT_MODIFIES)) {
        m_modified_classes.Set(undoClass->GetIndex(), 1);
        m_step_modifies = 1;
    }
    if (mask & kModelDataParts)
        m_model_data_changed = 1;
    if (mask & kSceneSetParts)
        m_scene_set_changed = 1;
    if (mask & (kModelDataParts | kSceneSetParts))
        m_step_modifies = 1;
    return 1;
}

void LcOpKernel::ReactToUpdate(const LcOpLock *, unsigned mask)
{
    if (mask & ePART_SELECTION)
        UpdateSelectionHighlight();
    if (mask & kRedrawParts)
        RedrawViewers(0, LcOaViewer::eREDRAW_VIEWER);
    if (mask & ePART_CURRENT_VIEW)
        ApplyCurrentView();
}
