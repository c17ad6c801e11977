// The render queue and its thread. One queue lock (recursive, counted on
// the application thread so that its nested holds make one take) guards
// the queued requests and the flags; the render lock is held by whoever
// renders a queued request, and taking it and letting it go at once is how
// a thread waits for the running render to end. Lock order: the queue lock
// before the render lock.
//
// The render thread takes the render lock before it lets the queue lock
// go, and marks the request as being rendered while it still holds the
// queue lock: an edit lock taken just after a request left the queue then
// sees it and waits for (or interrupts) its render, instead of missing a
// render that is about to start.
#include "sn_rqueu.h"

#include "sn_entty.h"
#include "sn_notfy.h"
#include "sn_svupd.h"
#include "sn_vars.h"
#include "sn_view.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <vector>
#include <thread>
#include <unistd.h>

namespace
{

constexpr LtStatus kBadArgument = 0x20000012;
constexpr LtStatus kOutOfMemory = 0x20000006;
constexpr LtStatus kNoThread = 0x20000022;
constexpr LtStatus kInterrupted = 0x40;

// State bits.
constexpr LtNat32 kEditLocked = 0x01, kRendering = 0x02, kStop = 0x08, kDisabled = 0x20;

struct Request
{
    RlSessionViewRecord *view;
    LtNat32 flags;
};

struct Queue
{
    std::recursive_mutex queueLock;
    std::mutex renderLock;
    // The work event: auto-reset, created signalled; guarded by the queue
    // lock.
    std::condition_variable_any work;
    bool workSignalled = true;
    std::thread thread;
    std::atomic<bool> hasThread{false};
    std::atomic<LtNat32> renderThreadId{0};
    std::deque<Request> queued;
    // The request the thread rendered last; kept after an interrupted
    // render. Its own lock is a leaf: nothing is waited for under it.
    std::mutex currentLock;
    std::optional<Request> current;
    // Views dropped from inside a render (guarded by the current lock): the
    // render thread cannot wait for the queue lock there, since the
    // application thread may hold it while it waits for that very render.
    // Their queued requests go when the queue lock is next taken.
    std::vector<RlSessionViewRecord *> dropped;
    bool droppedAll = false;
    // The application thread's edit lock depth and queue lock holds.
    LtNat32 editCount = 0;
    LtNat32 holds = 0;
    std::atomic<LtNat32> state{kDisabled};
};

Queue g_queue;
std::atomic<RlRenderQueueExecuteFunc> g_execute{nullptr};
// True on the render thread while it renders a queued request.
thread_local bool t_rendering = false;

bool OnApplicationThread()
{
    return RlThreadGetKind() == 0;
}

LtStatus Execute(RlSessionViewRecord *view, LtNat32 flags)
{
    RlRenderQueueExecuteFunc f = g_execute.load();
    return f ? f(view, flags) : RlSessionViewExecute(view, flags);
}

void RemoveRequests(RlSessionViewRecord *view, LtNat32 mask);

// Removes the queued requests of the views dropped from inside a render;
// the queue lock is held.
void RemoveDropped()
{
    Queue &q = g_queue;
    std::vector<RlSessionViewRecord *> dropped;
    bool all;
    {
        std::lock_guard<std::mutex> guard(q.currentLock);
        dropped.swap(q.dropped);
        all = q.droppedAll;
        q.droppedAll = false;
    }
    if (all) {
        q.queued.clear();
        return;
    }
    for (RlSessionViewRecord *view : dropped)
        std::erase_if(q.queued, [&](const Request &r) { return r.view == view; });
}

void LockQueue()
{
    Queue &q = g_queue;
    if (OnApplicationThread()) {
        if (q.holds++ == 0)
            q.queueLock.lock();
    } else {
        q.queueLock.lock();
    }
    RemoveDropped();
}

void ReleaseQueue()
{
    Queue &q = g_queue;
    if (OnApplicationThread()) {
        if (q.holds > 0 && --q.holds == 0)
            q.queueLock.unlock();
        return;
    }
    q.queueLock.unlock();
}

void WaitForRender()
{
    // The render thread itself never waits for its own render.
    if (t_rendering)
        return;
    std::lock_guard<std::mutex> wait(g_queue.renderLock);
}

// Waits for the running render while holding the queue lock; what the
// render dropped meanwhile leaves the queue before the caller goes on.
void WaitForRenderLocked()
{
    WaitForRender();
    RemoveDropped();
}

// Asks the running render to stop, waits for it to end and lets the
// request go.
void InterruptAndWait(bool queueHeld)
{
    RlSessionInterruptHold(true);
    if (queueHeld)
        WaitForRenderLocked();
    else
        WaitForRender();
    RlSessionInterruptHold(false);
}

void SignalWork()
{
    g_queue.workSignalled = true;
    g_queue.work.notify_all();
}

bool HasCurrent()
{
    std::lock_guard<std::mutex> guard(g_queue.currentLock);
    return g_queue.current.has_value();
}

std::optional<Request> Current()
{
    std::lock_guard<std::mutex> guard(g_queue.currentLock);
    return g_queue.current;
}

const char *NameOf(const RlSessionViewRecord *view)
{
    const char *name = view && view->entity ? RlEntityGetName(view->entity) : nullptr;
    return name ? name : "";
}

// Interrupts the running render and waits for it to end; with `clear` the
// queue is emptied as well. The queue lock is taken before the render is
// asked to stop: otherwise the thread could take the next request between
// the interrupted render and the clearing, and render it.
LtStatus CancelRender(bool clear)
{
    if (clear)
        LockQueue();
    RlSessionInterruptHold(true);
    WaitForRenderLocked();
    if (clear) {
        g_queue.queued.clear();
        ReleaseQueue();
    }
    RlSessionInterruptHold(false);
    return 0;
}

void RemoveRequests(RlSessionViewRecord *view, LtNat32 mask)
{
    std::deque<Request> &queued = g_queue.queued;
    if (!view && mask == kRlQueueReplaced) {
        queued.clear();
        return;
    }
    std::erase_if(queued, [&](const Request &r) { return (!view || r.view == view) && (r.flags & mask); });
}

LtStatus Append(RlSessionViewRecord *view, LtNat32 flags)
{
    const Request r{view, flags & ~(kRlQueueInterrupt | kRlQueueEmpty)};
    try {
        if ((flags & kRlQueueFront) && !g_queue.queued.empty())
            g_queue.queued.push_front(r);
        else
            g_queue.queued.push_back(r);
    } catch (const std::bad_alloc &) {
        return kOutOfMemory;
    }
    return 0;
}

// Queues the current (interrupted) request again; the queue lock is held.
// With `restart` its view's resume row is cleared, so that its render
// starts over from the first row.
LtStatus Repush(bool restart = false)
{
    std::optional<Request> current = Current();
    if (!current)
        return 0;
    const Request r = *current;
    if (r.flags & kRlQueueRender)
        RemoveRequests(r.view, kRlQueueReplaced);
    else if (!(r.flags & kRlQueueUpdate))
        RemoveRequests(r.view, kRlQueueRedisplay);
    const LtStatus status = Append(r.view, r.flags);
    if (restart && r.view && r.view->renderState)
        r.view->renderState->resumeRow = 0;
    RlSessionTrace(nullptr, "Render queue re-push [%u] 0x%p (%s) 0x%x\n", unsigned(g_queue.queued.size()),
                   static_cast<void *>(r.view), NameOf(r.view), r.flags);
    std::lock_guard<std::mutex> guard(g_queue.currentLock);
    g_queue.current.reset();
    return status;
}

// Stops the current request (waiting for it when its flags ask not to be
// interrupted) and queues it again when it was interrupted.
LtStatus StopAndRepush()
{
    const std::optional<Request> current = Current();
    if (!current)
        return 0;
    LtStatus status = 0;
    if (current->flags & kRlQueueNoInterrupt)
        WaitForRenderLocked();
    else
        status |= CancelRender(false);
    if (HasCurrent())
        status |= Repush();
    return status;
}

void ThreadMain()
{
    Queue &q = g_queue;
    RlThreadMarkRenderQueue();
    q.renderThreadId.store(static_cast<LtNat32>(gettid()));
    std::unique_lock<std::recursive_mutex> queueLock(q.queueLock);
    for (;;) {
        while (q.queued.empty()) {
            if (q.state.load() & kStop)
                return;
            q.work.wait(queueLock, [&] { return q.workSignalled; });
            q.workSignalled = false;
        }
        if (q.state.load() & kStop)
            return;
        const Request r = q.queued.front();
        q.queued.pop_front();
        {
            std::lock_guard<std::mutex> guard(q.currentLock);
            q.current = r;
        }
        q.state.fetch_or(kRendering);
        std::unique_lock<std::mutex> renderLock(q.renderLock);
        queueLock.unlock();
        t_rendering = true;
        const LtStatus status = Execute(r.view, r.flags);
        t_rendering = false;
        {
            // A finished request is done with; so is an interrupted one
            // whose view was dropped during its render, which must not be
            // queued again.
            std::lock_guard<std::mutex> guard(q.currentLock);
            const bool dropped =
                q.droppedAll || std::find(q.dropped.begin(), q.dropped.end(), r.view) != q.dropped.end();
            if (!(status & kInterrupted) || dropped)
                q.current.reset();
        }
        q.state.fetch_and(~kRendering);
        renderLock.unlock();
        if (q.state.load() & kStop)
            return;
        queueLock.lock();
        RemoveDropped();
    }
}

// Wakes the thread, waits for it to end and drops what the queue holds.
// The application thread must not hold the queue lock here: its holds (an
// edit lock left open) are given up first, or the thread could never see
// the stop.
LtStatus Destroy()
{
    Queue &q = g_queue;
    if (q.holds > 0) {
        q.holds = 0;
        q.queueLock.unlock();
    }
    q.editCount = 0;
    q.state.fetch_and(~kEditLocked);
    if (q.hasThread.load()) {
        {
            std::lock_guard<std::recursive_mutex> guard(q.queueLock);
            q.state.fetch_or(kStop);
            SignalWork();
        }
        q.thread.join();
        q.hasThread.store(false);
    }
    {
        std::lock_guard<std::mutex> guard(q.currentLock);
        q.current.reset();
        q.dropped.clear();
        q.droppedAll = false;
    }
    q.queued.clear();
    q.renderThreadId.store(0);
    return 0;
}

LtStatus StartThread()
{
    Queue &q = g_queue;
    q.queued.clear();
    q.editCount = 0;
    q.holds = 0;
    q.workSignalled = true;
    q.state.fetch_and(~(kStop | kEditLocked | kRendering));
    try {
        q.thread = std::thread(ThreadMain);
    } catch (...) {
        Destroy();
        return kNoThread;
    }
    q.hasThread.store(true);
    return 0;
}

bool Disabled()
{
    return (g_queue.state.load() & kDisabled) != 0;
}

} // namespace

LtStatus RlRenderQueuePush(RlSessionViewRecord *view, LtNat32 flags)
{
    Queue &q = g_queue;
    if (Disabled())
        return Execute(view, flags);
    const bool application = OnApplicationThread();
    if (application && !q.hasThread.load()) {
        const LtStatus started = StartThread();
        if (started != 0)
            return started;
    }
    if (!application) {
        flags |= kRlQueueSynchronous;
        // The render thread asking from inside its render is that render:
        // it renders at once, without the queue lock the application
        // thread may hold while it waits for this very render.
        if (!q.hasThread.load() || t_rendering)
            return Execute(view, flags);
    }
    LockQueue();
    LtStatus status = 0;
    if ((flags & kRlQueueInterrupt) && HasCurrent())
        status |= StopAndRepush();
    if (flags & kRlQueueInterrupt)
        flags |= kRlQueueFront;
    if (flags & kRlQueueEmpty)
        q.queued.clear();
    if (flags & kRlQueueRender) {
        const std::optional<Request> current = Current();
        if (current && (!view || view == current->view))
            status |= StopAndRepush();
        RemoveRequests(view, kRlQueueReplaced);
    } else if (!(flags & kRlQueueUpdate)) {
        RemoveRequests(view, kRlQueueRedisplay);
    }
    LtStatus rendered = 0;
    if (flags & kRlQueueSynchronous) {
        WaitForRenderLocked();
        rendered = Execute(view, flags);
    } else {
        const LtStatus appended = Append(view, flags);
        if (appended != 0) {
            ReleaseQueue();
            return appended;
        }
        RlSessionTrace(nullptr, "Render queue push [%u] 0x%p (%s) 0x%x\n", unsigned(q.queued.size()),
                       static_cast<void *>(view), NameOf(view), flags);
    }
    if (!q.queued.empty())
        SignalWork();
    ReleaseQueue();
    return (status & 2) | rendered;
}

LtStatus RlRenderQueueDropView(RlSessionViewRecord *view)
{
    Queue &q = g_queue;
    if (!q.hasThread.load() || Disabled())
        return 0;
    if (t_rendering) {
        // From inside a render: waiting for the queue lock here could wait
        // for the application thread, which may be waiting for this render.
        // The requests go at the queue lock's next take, before anything
        // leaves the queue, and the running request is not queued again.
        std::lock_guard<std::mutex> guard(q.currentLock);
        try {
            if (view)
                q.dropped.push_back(view);
            else
                q.droppedAll = true;
        } catch (const std::bad_alloc &) {
            return kOutOfMemory;
        }
        return 0;
    }
    LockQueue();
    // Every request of the view goes, updates (0x02) too: the view is
    // being destroyed, and a request left behind would render a freed
    // record.
    if (view)
        std::erase_if(g_queue.queued, [&](const Request &r) { return r.view == view; });
    else
        g_queue.queued.clear();
    ReleaseQueue();
    return 0;
}

LtStatus RlRenderQueueLockForEdit(LtNat32 options)
{
    Queue &q = g_queue;
    if (!OnApplicationThread() || !q.hasThread.load() || Disabled())
        return 0;
    ++q.editCount;
    if (q.state.load() & kEditLocked)
        return 0;
    LockQueue();
    q.state.fetch_or(kEditLocked);
    LtStatus result = 0;
    if (q.state.load() & kRendering) {
        if (options & kRlEditWait)
            WaitForRenderLocked();
        else
            InterruptAndWait(true);
    }
    if (options & kRlEditEmpty)
        q.queued.clear();
    if (HasCurrent() && !(options & kRlEditDrop))
        result |= Repush((options & kRlEditRestart) != 0);
    return result;
}

LtStatus RlRenderQueueUnlockForEdit(void)
{
    Queue &q = g_queue;
    if (!OnApplicationThread() || !q.hasThread.load() || Disabled())
        return 0;
    if (!(q.state.load() & kEditLocked))
        return kBadArgument;
    if (--q.editCount == 0) {
        q.state.fetch_and(~kEditLocked);
        ReleaseQueue();
    }
    return 0;
}

LtStatus RlRenderQueueAction(LtNat32 action, void *data)
{
    Queue &q = g_queue;
    switch (action) {
    case 0:
        q.state.fetch_and(~kDisabled);
        return 0;
    case 4:
        // A disabled queue's renders run on their callers' threads: the
        // flag stays set until the running render's progress ends.
        if (Disabled()) {
            RlSessionInterruptSet(1);
            return 0;
        }
        InterruptAndWait(false);
        return 0;
    default:
        break;
    }
    if (Disabled())
        return kBadArgument;
    switch (action) {
    case 1:
        // The render thread cannot wait for itself to end.
        if (t_rendering)
            return kBadArgument;
        q.state.fetch_or(kDisabled);
        if (q.hasThread.load()) {
            CancelRender(true);
            Destroy();
        }
        return 0;
    case 2: {
        const auto *value = static_cast<const LtData *>(data);
        return RlRenderQueueLockForEdit(value ? static_cast<LtNat32>(value->value.i32) : 0);
    }
    case 3:
        if (OnApplicationThread() && q.hasThread.load() && !(q.state.load() & kEditLocked))
            return kBadArgument;
        return RlRenderQueueUnlockForEdit();
    default:
        return kBadArgument;
    }
}

int RlRenderQueueIsEnabled()
{
    return Disabled() ? 0 : 1;
}

bool RlRenderQueueInterruptRequested()
{
    return RlSessionInterruptGet() != 0;
}

LtStatus RlRenderQueueTerminate(void)
{
    Queue &q = g_queue;
    if (q.hasThread.load()) {
        LockQueue();
        InterruptAndWait(true);
        q.queued.clear();
        ReleaseQueue();
        Destroy();
    }
    q.state.store(kDisabled);
    RlSessionInterruptSet(0);
    return 0;
}

RlRenderQueueExecuteFunc RlRenderQueueSetExecute(RlRenderQueueExecuteFunc execute)
{
    return g_execute.exchange(execute);
}

LtNat32 RlRenderQueueEditDepth(void)
{
    return OnApplicationThread() ? g_queue.editCount : 0;
}
