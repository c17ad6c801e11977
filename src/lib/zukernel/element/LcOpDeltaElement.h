// LcOpDeltaElement: the base of elements whose changes are described by
// deltas instead of whole new values, so that undo and redo store only the
// change and watchers learn exactly what changed.
//
// Three slots: the do delta (the change a client asked for), the undo delta
// (its inverse, after it was applied) and the notify delta (the inverse of
// the change just applied, for the watchers; released with the write lock).
// Recording for undo (actions do and redo) writes the forward delta against
// the backward one and applies it; undo the other way round. The record is a
// Nat32 flag word (0x2: a delta follows, 0x1: the whole value follows), the
// delta, and the value.
#pragma once

#include "element/LcOpElement.h"
#include "element/LcOpElementRWContext.h"

class LcOpDelta;
class LcOpState;
class LcOpStateWatcher;

class LcOpDeltaElement : public LcOpElement
{
public:
    // Flag word bits of the undo record.
    enum : unsigned
    {
        eRECORD_VALUE = 0x1,
        eRECORD_DELTA = 0x2
    };

    LcOpDeltaElement() = default;
    ~LcOpDeltaElement() override;

    // The base copy, then every delta is cleared.
    void CopyFrom(const LcOpElement *other) override;
    void WriteContents(LcOpElementWriteContext *context, void *detail) const override;
    void ReadContents(LcOpElementReadContext *context, void *detail) override;
    void UpdateModel(LcOpModelAction *action) override;

    virtual LcOpDelta *CreateDelta() = 0;
    virtual void UpdateValue(LcOpModelAction *action);
    virtual void WriteValue(LcOpElementWriteContext *context, void *detail) const = 0;
    virtual void ReadValue(LcOpElementReadContext *context, void *detail) = 0;
    // Applies a delta to the value; the delta that undoes it (which may be
    // the argument, changed), owned by the caller.
    virtual LcOpDelta *ApplyDelta(LcOpDelta *delta) = 0;

    const LcOpDelta *GetDoDelta() const { return m_do_delta; }
    const LcOpDelta *GetUndoDelta() const { return m_undo_delta; }
    const LcOpDelta *GetNotifyDelta() const { return m_notify_delta; }
    const LcOpDelta *GetForwardDelta(LcOpElementRWContext::Action action) const;
    const LcOpDelta *GetBackwardDelta(LcOpElementRWContext::Action action) const;
    // Applies the pending forward delta at once, into the notify delta; 1
    // when one was applied.
    int ApplyForwardDelta(LcOpElementRWContext::Action action);
    void RemoveNotifyDelta();

    // Applies the do delta under a write lock on the class (an auto lock
    // taken and released at once); 1 when the lock was granted.
    static int CommitDelta(LcOpState *state, int classIndex);
    // The same through a watcher's write; 0 at once when the watcher holds
    // a write lock already.
    static int CommitDelta(LcOpStateWatcher *watcher, int classIndex);

    // A fresh do delta, replacing a pending one. Logically a change of the
    // element's pending request, not of its value.
    LcOpDelta *EditDelta() const;

protected:
    void ClearDeltas();

private:
    // Deletes what slot holds, stores the inverse of delta there and
    // deletes delta unless it became the inverse; *from is emptied.
    void ApplyInto(LcOpDelta **from, LcOpDelta **slot);
    // Writes forward against backward (see the class comment).
    void WriteDeltas(LcOpElementWriteContext *context, void *detail, LcOpDelta **forward,
                     LcOpDelta **backward) const;

    mutable LcOpDelta *m_do_delta = nullptr;
    mutable LcOpDelta *m_undo_delta = nullptr;
    mutable LcOpDelta *m_notify_delta = nullptr;
};
