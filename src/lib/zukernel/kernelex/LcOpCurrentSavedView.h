// LcOpCurrentSavedView: the handle through which hosts read and choose the
// current saved view of an extended kernel. While Set or ForceSet runs,
// IsUpdating tells the host's own watchers that the change is the host's.
#pragma once

class LcOpAnimView;
class LcOpKernelEx;
class LcOpSavedView;
class LcOpStateWatcher;

class LcOpCurrentSavedView
{
public:
    explicit LcOpCurrentSavedView(LcOpKernelEx *kernel = nullptr) : m_kernel(kernel) {}
    void Init(LcOpKernelEx *kernel) { m_kernel = kernel; }

    const LcOpSavedView *Get() const;
    operator const LcOpSavedView *() const { return Get(); }
    const LcOpAnimView *GetAnim() const;
    int IsUpdating() const { return m_updating > 0; }

    // Chooses view with everything it carries; nothing when it is current
    // already. With a caller, the caller holds the view watcher's event for
    // the change.
    void Set(const LcOpSavedView *view, LcOpStateWatcher *caller);
    // Applies view as flags say (see LcOpViewWatcher) even when current.
    void ForceSet(const LcOpSavedView *view, unsigned flags, int commentIndex, LcOpStateWatcher *caller);

private:
    LcOpKernelEx *m_kernel;
    int m_updating = 0;
};
