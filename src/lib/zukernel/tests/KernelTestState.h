// KernelTestState: a review state over the real lock table and a real
// element list, standing in for the review kernel in the library's tests and
// benchmarks. It grants elements for change by the kernel's rules, and
// records what the lock table's hooks report, so tests can check the order
// of undo records, reactions and edit events.
#pragma once

#include <string>
#include <vector>

#include "element/LcOpElement.h"
#include "element/LcOpElementClass.h"
#include "element/LcOpElementList.h"
#include "state/LcOpLock.h"
#include "state/LcOpLockTable.h"
#include "state/LcOpState.h"

class KernelTestState : public LcOpState, public LcOpLockTable::Host
{
public:
    KernelTestState() : m_table(this) {}

    LcOpLockTable &Table() { return m_table; }
    LcOpElementList &Elements() { return m_elements; }

    int GetNumElements() const override { return LcOpElement::GetNumElements(); }
    const LcOpElement *GetElement(int index) const override { return m_elements.GetElement(index); }

    // A write lock on the class: an element lock on it, or a parts lock on
    // exactly its part for a class locked as parts; node, fragment and event
    // write locks are not checked further.
    LcOpElement *EditElement(int index, LcOpLock *lock) override
    {
        const LcOpElementClass *c = LcOpElement::GetClass(index);
        if (!c || !lock || !m_table.IsLocked(lock) || lock->GetAccess() != eACCESS_WRITE)
            return nullptr;
        int granted = 0;
        switch (lock->GetLockType()) {
        case eLOCK_ELEMENT:
            granted = lock->GetObject() == c;
            break;
        case eLOCK_PARTS:
            granted =
                c->GetShadowedType() == eLOCK_PARTS && lock->GetParts() == (unsigned)c->GetShadowedPart();
            break;
        default:
            granted = 1;
            break;
        }
        return granted ? m_elements.RequireElement(index) : nullptr;
    }
    int DeleteElement(int index, LcOpLock *lock) override
    {
        const LcOpElementClass *c = LcOpElement::GetClass(index);
        if (!c || !lock || !m_table.IsLocked(lock) || lock->GetAccess() != eACCESS_WRITE ||
            lock->GetLockType() != eLOCK_ELEMENT || lock->GetObject() != c)
            return 0;
        m_elements.DeleteElement(index);
        return 1;
    }

    LcOpLock *Lock(const LcOpStateEvent *event, Access access, LcOpNotify *notify) override
    {
        return m_table.Lock(event, access, notify);
    }
    LcOpLock *Lock(const LcOpElementClass *c, Access access, LcOpNotify *notify, unsigned parts) override
    {
        return m_table.Lock(c, access, notify, parts);
    }
    LcOpLock *Lock(const LcOaFragment *fragment, unsigned parts, Access access, LcOpNotify *notify) override
    {
        return m_table.Lock(fragment, parts, access, notify);
    }
    LcOpLock *Lock(const LcOaNode *node, unsigned parts, Access access, LcOpNotify *notify) override
    {
        return m_table.Lock(node, parts, access, notify);
    }
    LcOpLock *Lock(unsigned parts, Access access, LcOpNotify *notify) override
    {
        return m_table.Lock(parts, access, notify);
    }
    void Update(LcOpLock *lock, Part parts) override { m_table.Update(lock, parts); }
    void Unlock(LcOpLock *lock) override { m_table.Unlock(lock); }
    void BeginEdit(const char *name) override { m_table.BeginEdit(name); }
    void EndEdit() override { m_table.EndEdit(); }

    // Hooks: what the kernel would do, recorded.
    int RecordUndo(LcOpLock *, const LcOpElementClass *c, int noUndo) override
    {
        m_log.push_back(std::string(noUndo ? "no-undo " : "undo ") + (c ? c->GetName() : "-"));
        return 0;
    }
    LcOpElement *GetHostElement(int index) override { return m_elements.GetElement(index); }
    void CloseUndoRecord() override { m_log.push_back("close"); }
    // An edit may have no name, as the kernel allows.
    void BeginEditEvent(const char *name) override
    {
        m_log.push_back(std::string("begin-edit ") + (name ? name : "-"));
    }
    void EndEditEvent() override { m_log.push_back("end-edit"); }

    std::vector<std::string> m_log;

private:
    LcOpLockTable m_table;
    LcOpElementList m_elements;
};
