/*
 * Reads go to the kernel, and changes go to its view watcher, under a write the caller may hold.
 * Without a kernel or a watcher, reads give null and changes do nothing.
 */
#include "kernelex/LcOpCurrentSavedView.h"

#include "kernelex/LcOpKernelEx.h"
#include "kernelex/LcOpViewWatcher.h"
#include "watcher/LcOpStateWatcher.h"

const LcOpSavedView *LcOpCurrentSavedView::Get() const
{
    return m_kernel ? m_kernel->GetCurrentSavedView() : nullptr;
}

const LcOpAnimView *LcOpCurrentSavedView::GetAnim() const
{
    LcOpViewWatcher *watcher = m_kernel ? m_kernel->GetCurrentSavedViewEvent() : nullptr;
    return watcher ? watcher->GetCurrentSavedAnimation() : nullptr;
}

void LcOpCurrentSavedView::Set(const LcOpSavedView *view, LcOpStateWatcher *caller)
{
    // Views are compared by address, so clearing with null is no change either when nothing is
    // current.
    if (view == Get())
        return;
    ForceSet(view, LcOpViewWatcher::eSET_ALL, -1, caller);
}

void LcOpCurrentSavedView::ForceSet(const LcOpSavedView *view, unsigned flags, int commentIndex,
                                    LcOpStateWatcher *caller)
{
    LcOpViewWatcher *watcher = m_kernel ? m_kernel->GetCurrentSavedViewEvent() : nullptr;
    if (!watcher)
        return;
    // A count, not a flag: a watcher that calls ForceSet again takes it from 1 to 2 and back, and
    // IsUpdating holds until the outer call ends.
    ++m_updating;
    // The caller holds the watcher's event for the change, so that its own
    // watchers can tell it from other changes.
    int locked = caller && caller->BeginWrite(const_cast<LcOpStateEvent *>(watcher->GetEvent()));
    watcher->SetCurrentSavedView(view, commentIndex, flags);
    if (locked)
        caller->EndWrite(1);
    --m_updating;
}
